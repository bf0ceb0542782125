// Status codes of the platform layer and the show: 0 success, negative failure.
#pragma once

#include <cstdint>

using Status = int32_t;

// Every failure value here has its top bit set, so the cast to int32_t makes it negative and
// failed() is true for it.
constexpr Status S_OK = 0;
constexpr Status E_FAIL = static_cast<Status>(0x80004005u);
constexpr Status E_INVALIDARG = static_cast<Status>(0x80070057u);
constexpr Status E_OUTOFMEMORY = static_cast<Status>(0x8007000Eu);
constexpr Status E_NOINTERFACE = static_cast<Status>(0x80004002u);

// Display and 3D codes: facility 0x876, the values callers compare against.
constexpr Status DDERR_GENERIC = E_FAIL;
constexpr Status DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr Status DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr Status DDERR_INVALIDMODE = static_cast<Status>(0x88760078u);
constexpr Status DDERR_NOTFOUND = static_cast<Status>(0x887600FFu);
constexpr Status DDERR_SURFACEBUSY = static_cast<Status>(0x887601AEu);
constexpr Status DDERR_SURFACELOST = static_cast<Status>(0x887601C2u);
constexpr Status DDERR_NOTLOCKED = static_cast<Status>(0x88760248u);
constexpr Status DDERR_NOEXCLUSIVEMODE = static_cast<Status>(0x887600E1u);
constexpr Status D3DERR_SCENE_IN_SCENE = static_cast<Status>(0x887602DAu);
constexpr Status D3DERR_SCENE_NOT_IN_SCENE = static_cast<Status>(0x887602DBu);

// Any non-negative value counts as success, positive codes included.
inline bool succeeded(Status s) { return s >= 0; }
inline bool failed(Status s) { return s < 0; }
