// The display object over memory surfaces, presenting through its cooperative window.
#include "platform/display_system.h"

#include <new>

#include "platform/clip_list.h"
#include "platform/direct3d.h"
#include "platform/fault_injection.h"
#include "platform/screen_size.h"
#include "platform/window.h"

// The out pointer is nulled before anything can fail, so every failure leaves it null. The
// injected fault is checked before allocating, and the nothrow new turns a failed allocation into
// E_OUTOFMEMORY instead of an exception.
Status DisplaySystem::create(DisplaySystem** out) {
  *out = nullptr;
  if (Status s = injectedStatus(SetupStep::DirectDrawCreate); failed(s)) return s;
  *out = new (std::nothrow) DisplaySystem();
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Both the window and the flags are stored only after every check and the window's setFullScreen
// have passed. A rejected or failing call therefore keeps the previous level. A null window is
// accepted for a windowed level and is stored as null.
Status DisplaySystem::setCooperativeLevel(Window* window, uint32_t flags) {
  if (Status s = injectedStatus(SetupStep::SetCooperativeLevel); failed(s)) return s;
  bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
  if (fullScreen && !(flags & DDSCL_EXCLUSIVE)) return DDERR_INVALIDPARAMS;
  if (fullScreen && !window) return DDERR_INVALIDPARAMS;
  if (window) {
    if (Status s = window->setFullScreen(fullScreen); failed(s)) return s;
  }
  cooperativeWindow = window;
  cooperativeLevel = flags;
  return S_OK;
}

Status DisplaySystem::getDisplayMode(SurfaceDesc* out) {
  if (Status s = injectedStatus(SetupStep::GetDisplayMode); failed(s)) return s;
  currentMode(out);
  // The faked desktop depth applies only until setDisplayMode succeeds. After that the caller sees
  // the 32-bit format of the set mode.
  if (faultInjection().desktopBitsPerPixel != 0 && !modeSet) {
    out->pixelFormat.rgbBitCount = static_cast<uint32_t>(faultInjection().desktopBitsPerPixel);
  }
  return S_OK;
}

// Sources are taken in a fixed order. A set mode gives its size with the 32-bit format. Otherwise
// the cooperative window's desktop gives its size and depth. With neither, the kScreen constants
// are used.
void DisplaySystem::currentMode(SurfaceDesc* out) {
  *out = SurfaceDesc{};
  out->flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  out->width = kScreenWidth;  // with no window to ask
  out->height = kScreenHeight;
  out->pixelFormat = kPixelFormatXrgb32;
  if (modeSet) {
    out->width = modeWidth;
    out->height = modeHeight;
  } else if (cooperativeWindow) {
    DisplayMode desktop = cooperativeWindow->desktopMode();
    out->width = desktop.width;
    out->height = desktop.height;
    out->pixelFormat.rgbBitCount = static_cast<uint32_t>(desktop.bitsPerPixel);
  }
}

// Only the size is recorded and the real display is not touched. Later primaries and back buffers,
// and currentMode, take this size.
Status DisplaySystem::setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (Status s = injectedStatus(SetupStep::SetDisplayMode); failed(s)) return s;
  if (!(cooperativeLevel & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
  if (width <= 0 || height <= 0 || bitsPerPixel != kScreenBitsPerPixel) return DDERR_INVALIDMODE;
  modeSet = true;
  modeWidth = width;
  modeHeight = height;
  return S_OK;
}

Status DisplaySystem::createSurface(const SurfaceDesc& desc, Surface** out) {
  *out = nullptr;
  if (desc.caps & DDSCAPS_PRIMARYSURFACE) return createPrimary(desc, out);
  // When a surface asks for both caps, the z-buffer step wins. Plain pictures map to
  // SetupStep::None, which injectedStatus never fails. Primaries branch off before this step and
  // have their own fault check.
  SetupStep step = (desc.caps & DDSCAPS_ZBUFFER)    ? SetupStep::CreateZBuffer
                   : (desc.caps & DDSCAPS_3DDEVICE) ? SetupStep::CreateBackBuffer
                                                    : SetupStep::None;
  if (Status s = injectedStatus(step); failed(s)) return s;
  bool sized = (desc.flags & DDSD_WIDTH) && (desc.flags & DDSD_HEIGHT);
  if (!sized || desc.width <= 0 || desc.height <= 0) return DDERR_INVALIDPARAMS;
  // Pictures asked with no pixel format take the display's, which is always 32-bit here.
  SurfaceDesc made = desc;
  if (!(made.flags & DDSD_PIXELFORMAT)) {
    made.flags |= DDSD_PIXELFORMAT;
    made.pixelFormat = kPixelFormatXrgb32;
  }
  *out = new (std::nothrow) Surface(this, made);
  return *out ? S_OK : DDERR_OUTOFMEMORY;
}

// The primary's size comes from currentMode, not from desc, so a caller cannot size it. Flipping
// needs a set mode and exactly one back buffer. The presenter is attached before any back buffer
// is made.
Status DisplaySystem::createPrimary(const SurfaceDesc& desc, Surface** out) {
  if (Status s = injectedStatus(SetupStep::CreatePrimary); failed(s)) return s;
  if (!cooperativeWindow) return DDERR_GENERIC;
  bool flipping = (desc.caps & DDSCAPS_FLIP) != 0;
  if (flipping && (!modeSet || !(desc.flags & DDSD_BACKBUFFERCOUNT) || desc.backBufferCount != 1)) {
    return DDERR_INVALIDPARAMS;
  }
  SurfaceDesc display{};
  currentMode(&display);
  SurfaceDesc primaryDesc = desc;
  primaryDesc.flags |= DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  primaryDesc.width = display.width;
  primaryDesc.height = display.height;
  primaryDesc.pixelFormat = kPixelFormatXrgb32;
  Surface* primary = new (std::nothrow) Surface(this, primaryDesc);
  if (!primary) return DDERR_OUTOFMEMORY;
  primary->setPresenter(cooperativeWindow->presenter());
  if (flipping) {
    SurfaceDesc backDesc{};
    backDesc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    // The back buffer keeps the caller's DDSCAPS_3DDEVICE, so createDevice accepts it as a render
    // target. It is sized to the set mode.
    backDesc.caps = DDSCAPS_BACKBUFFER | (desc.caps & DDSCAPS_3DDEVICE);
    backDesc.width = modeWidth;
    backDesc.height = modeHeight;
    backDesc.pixelFormat = kPixelFormatXrgb32;
    Surface* back = new (std::nothrow) Surface(this, backDesc);
    if (!back) {
      // The primary is released so a failed back buffer leaks nothing. Out is still null at this
      // point.
      primary->release();
      return DDERR_OUTOFMEMORY;
    }
    primary->addAttachedSurface(back);
    back->release();  // the chain holds it
  }
  *out = primary;
  return S_OK;
}

Status DisplaySystem::createClipList(uint32_t, ClipList** out) {
  *out = nullptr;
  if (Status s = injectedStatus(SetupStep::CreateClipper); failed(s)) return s;
  *out = new (std::nothrow) ClipList();
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Each call makes a new 3D object pointing back at this display, not a shared one.
Status DisplaySystem::queryDirect3D(Direct3D** out) {
  *out = nullptr;
  if (Status s = injectedStatus(SetupStep::QueryInterface); failed(s)) return s;
  *out = new (std::nothrow) Direct3D(this);
  return *out ? S_OK : E_OUTOFMEMORY;
}
