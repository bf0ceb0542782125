// The show's screen: every frame, the window's client area and the full-screen mode are
// 320 x 240 pixels at 32 bits.
#pragma once

#include <cstdint>

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 240;
constexpr int32_t kScreenPixels = kScreenWidth * kScreenHeight;
constexpr int32_t kScreenBitsPerPixel = 32;
