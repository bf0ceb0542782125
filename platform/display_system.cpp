// The display object over memory surfaces.
#include "platform/display_system.h"

#include <new>

Status DisplaySystem::create(DisplaySystem** out) {
  *out = new (std::nothrow) DisplaySystem();
  return *out ? S_OK : E_OUTOFMEMORY;
}

Status DisplaySystem::setCooperativeLevel(Window* window, uint32_t flags) {
  cooperativeWindow = window;
  cooperativeLevel = flags;
  return S_OK;
}

Status DisplaySystem::getDisplayMode(SurfaceDesc* out) {
  *out = SurfaceDesc{};
  out->flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  out->width = 320;
  out->height = 240;
  out->pixelFormat = kPixelFormatXrgb32;
  return S_OK;
}

Status DisplaySystem::setDisplayMode(int32_t, int32_t, int32_t) { return S_OK; }

Status DisplaySystem::createSurface(const SurfaceDesc& desc, Surface** out) {
  *out = nullptr;
  bool sized = (desc.flags & DDSD_WIDTH) && (desc.flags & DDSD_HEIGHT);
  if (!sized || desc.width <= 0 || desc.height <= 0) return DDERR_INVALIDPARAMS;
  *out = new (std::nothrow) Surface(this, desc);
  return *out ? S_OK : DDERR_OUTOFMEMORY;
}

Status DisplaySystem::createClipper(uint32_t, Clipper** out) {
  *out = nullptr;
  return E_FAIL;
}

Status DisplaySystem::queryDirect3D(Direct3D** out) {
  *out = nullptr;
  return E_NOINTERFACE;
}
