// Display and 3D device setup, release and present.
#include "display/display_device.h"

#include "platform/clip_list.h"
#include "platform/device3d.h"
#include "platform/direct3d.h"
#include "platform/display_system.h"
#include "platform/fault_injection.h"
#include "platform/message_box.h"
#include "platform/surface_desc.h"
#include "platform/window.h"

namespace {

constexpr uint32_t kAmbientWhite = 0x00FFFFFFu;

// Takes the first depth format without stencil (flags exactly DDPF_ZBUFFER).
EnumResult chooseZBufferFormat(const PixelFormat& format, void* context) {
  // Returning OK moves on to the next format and CANCEL stops the enumeration, so any format with
  // stencil or other extra flags is skipped. `context` must point to a PixelFormat. It is left
  // untouched when nothing matches, which createCommon detects from its size.
  if (format.flags != DDPF_ZBUFFER) return D3DENUMRET_OK;
  *static_cast<PixelFormat*>(context) = format;
  return D3DENUMRET_CANCEL;
}

// right and bottom are exclusive: {0, 0, 320, 240} is 320 wide and 240 high.
int32_t rectWidth(const Rect& r) { return r.right - r.left; }
int32_t rectHeight(const Rect& r) { return r.bottom - r.top; }

// The handle is cleared even when it was already null, so calling this again on the same handle
// does nothing.
template <typename T>
void releaseHandle(T*& handle) {
  if (handle) handle->release();
  handle = nullptr;
}

}  // namespace

// A single instance, built on first call and shared by every caller.
DisplayDevice& displayDevice() {
  static DisplayDevice device;
  return device;
}

// Shows the text in a message box owned by ownerWindow, then passes the code through so callers
// can fail in one statement.
Status DisplayDevice::reportSetupError(const char* text, Status code) {
  showMessageBox(ownerWindow, text, kSetupErrorCaption);
  return code;
}

Status DisplayDevice::setup() {
  // A release that finds references still held elsewhere stops setup before any new object is
  // made.
  if (failed(release())) return E_FAIL;
  if (succeeded(create(DeviceType::Hardware))) return S_OK;
  reportSetupError(kFallbackText, E_FAIL);
  // The objects of the failed attempt go; the software attempt rebuilds them all.
  release();
  // When the software attempt fails, its own step has already shown an error box.
  return succeeded(create(DeviceType::Software)) ? S_OK : E_FAIL;
}

// Order matters: the system object first, then the surfaces and clip list for the chosen mode,
// then the depth buffer and device. On failure the objects made so far stay held until the next
// release().
Status DisplayDevice::create(DeviceType type) {
  Status status = DisplaySystem::create(&ddraw);
  if (failed(status)) return reportSetupError("Pb : DirectDrawCreateEx", status);
  status = windowed ? createWindowed() : createFullScreen();
  if (failed(status)) return status;
  return createCommon(type);
}

Status DisplayDevice::createWindowed() {
  Status status = ddraw->setCooperativeLevel(ownerWindow, DDSCL_NORMAL);
  if (failed(status)) return reportSetupError("Pb : SetCooperativeLevel", status);

  SurfaceDesc primaryDesc{};
  primaryDesc.flags = DDSD_CAPS;
  primaryDesc.caps = DDSCAPS_PRIMARYSURFACE;
  status = ddraw->createSurface(primaryDesc, &primary);
  if (failed(status)) return reportSetupError("Pb : CreateSurface (Primaire)", status);

  // Without an owner window the rect is empty, so the back buffer is requested at 0 x 0.
  screenRect = ownerWindow ? ownerWindow->clientRect() : Rect{0, 0, 0, 0};
  SurfaceDesc backDesc{};
  backDesc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  backDesc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  backDesc.width = rectWidth(screenRect);
  backDesc.height = rectHeight(screenRect);
  status = ddraw->createSurface(backDesc, &backBuffer);
  if (failed(status)) return reportSetupError("Pb : CreateSurface (BackBuffer)", status);

  status = attachClipList();
  if (failed(status)) return status;
  status = ddraw->queryDirect3D(&d3d);
  if (failed(status)) return reportSetupError("Pb : QueryInterface", status);

  // A failed query leaves a zeroed mode, which the depth test below refuses too.
  SurfaceDesc mode{};
  ddraw->getDisplayMode(&mode);
  // Only display modes of more than 8 bits per pixel are accepted.
  if (mode.pixelFormat.rgbBitCount <= 8) {
    return reportSetupError("Pb : Ca marche po dans ce mode video de merde", DDERR_INVALIDMODE);
  }
  return S_OK;
}

Status DisplayDevice::createFullScreen() {
  Status status = ddraw->setCooperativeLevel(ownerWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (failed(status)) return reportSetupError("SetCooperativeLevel FAILED", status);
  status = ddraw->setDisplayMode(kScreenWidth, kScreenHeight, kScreenBitsPerPixel);
  if (failed(status)) return reportSetupError("SetDisplayMode FAILED", status);

  SurfaceDesc primaryDesc{};
  // One complex, flippable primary with one back buffer; the back buffer is fetched from it below
  // rather than created on its own.
  primaryDesc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  primaryDesc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  primaryDesc.backBufferCount = 1;
  status = ddraw->createSurface(primaryDesc, &primary);
  if (failed(status)) return reportSetupError("CreateSurface FAILED", status);

  // In full screen the rect is the whole mode; it sizes the depth buffer and the viewport in
  // createCommon.
  screenRect = Rect{0, 0, kScreenWidth, kScreenHeight};
  status = primary->getAttachedSurface(DDSCAPS_BACKBUFFER, &backBuffer);
  if (failed(status)) return reportSetupError("GetAttachedSurface FAILED", status);

  status = attachClipList();
  if (failed(status)) return status;
  status = ddraw->queryDirect3D(&d3d);
  if (failed(status)) return reportSetupError("Pb : QueryInterface", status);
  return S_OK;
}

// Both window modes call this, so blits to the primary are clipped to the owner window.
Status DisplayDevice::attachClipList() {
  ClipList* clipList = nullptr;
  Status status = ddraw->createClipList(0, &clipList);
  if (failed(status)) return reportSetupError("Pb : CreateClipper", status);
  clipList->setWindow(ownerWindow);
  primary->setClipList(clipList);
  clipList->release();  // the primary keeps its own reference
  return S_OK;
}

Status DisplayDevice::createCommon(DeviceType type) {
  PixelFormat zFormat{};
  d3d->enumZBufferFormats(type, chooseZBufferFormat, &zFormat);
  // zFormat is still zeroed here when the callback found no depth format without stencil.
  if (zFormat.size != sizeof(PixelFormat)) return reportSetupError("Pb : ZBuffer(pixel)", E_FAIL);

  bool hardware = type == DeviceType::Hardware;
  SurfaceDesc zDesc{};
  zDesc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  // A hardware device gets its depth buffer in video memory, a software one in system memory.
  zDesc.caps = DDSCAPS_ZBUFFER | (hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
  zDesc.width = rectWidth(screenRect);
  zDesc.height = rectHeight(screenRect);
  zDesc.pixelFormat = zFormat;
  Status status = ddraw->createSurface(zDesc, &zBuffer);
  if (failed(status)) return reportSetupError("Pb : ZBuffer(create)", status);
  // The depth buffer is attached to the back buffer before the device is created on that back
  // buffer.
  status = backBuffer->addAttachedSurface(zBuffer);
  if (failed(status)) return reportSetupError("Pb : ZBuffer(attach)", status);

  status = d3d->createDevice(type, backBuffer, &device);
  if (failed(status)) return reportSetupError("Pb : CreateDevice", status);

  // The viewport covers the whole screen rect with a depth range of 0 to 1.
  Viewport viewport{
      0, 0, static_cast<uint32_t>(rectWidth(screenRect)), static_cast<uint32_t>(rectHeight(screenRect)), 0.0f, 1.0f};
  status = device->setViewport(viewport);
  if (failed(status)) return reportSetupError("Pb : SetViewport", status);

  device->setRenderState(D3DRENDERSTATE_AMBIENT, kAmbientWhite);
  device->setRenderState(D3DRENDERSTATE_LIGHTING, 1);
  device->setRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
  // With culling off, both faces of every triangle are drawn.
  device->setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  // This is the viewport's success status; the render-state results are not checked.
  return status;
}

Status DisplayDevice::release() {
  releaseHandle(d3d);
  releaseHandle(backBuffer);
  releaseHandle(primary);
  releaseHandle(zBuffer);
  // A handle whose reference is given back is cleared even when others still hold the
  // object: releasing it twice would take one of theirs.
  if (device) {
    // `left` is the count of references still held. When it is not zero, release() returns E_FAIL
    // at once, before the system object is given back.
    uint32_t left = device->release();
    device = nullptr;
    if (left != 0) return E_FAIL;
  }
  if (ddraw) {
    uint32_t left = ddraw->release();
    ddraw = nullptr;
    if (left != 0) return E_FAIL;
  }
  return S_OK;
}

// Fails before setup and after release(), when there is no primary. Windowed, it blits the back
// buffer into screenRect. In full screen, it flips the chain.
Status DisplayDevice::present() {
  if (!primary) return E_FAIL;
  if (windowed) return primary->bltToRect(screenRect, backBuffer);
  return primary->flip();
}
