// The 3D object: depth formats and device creation over the software rasterizer.
#include "platform/direct3d.h"

#include "platform/fault_injection.h"
#include "platform/software_device.h"
#include "platform/surface.h"
#include "platform/surface_desc.h"

// 24-bit depth with stencil first, as display drivers of the era listed them.
const PixelFormat kZBufferFormats[kZBufferFormatCount] = {
    {32, DDPF_ZBUFFER | DDPF_STENCILBUFFER, 0, 32, 0xFFFFFF00u, 0x000000FFu, 0, 0},
    {32, DDPF_ZBUFFER, 0, 16, 0x0000FFFFu, 0, 0, 0},
    {32, DDPF_ZBUFFER, 0, 32, 0xFFFFFFFFu, 0, 0, 0},
};

Status Direct3D::enumZBufferFormats(DeviceType, ZBufferFormatCallback callback, void* context) {
  if (!callback) return E_INVALIDARG;
  for (const PixelFormat& format : kZBufferFormats) {
    if (faultInjection().zBufferStencilOnly && !(format.flags & DDPF_STENCILBUFFER)) continue;
    if (callback(format, context) == D3DENUMRET_CANCEL) break;
  }
  return S_OK;
}

Status Direct3D::createDevice(DeviceType type, Surface* renderTarget, Device3D** out) {
  *out = nullptr;
  if (!renderTarget || !(renderTarget->desc().caps & DDSCAPS_3DDEVICE)) return E_INVALIDARG;
  if (Status s = injectedStatus(SetupStep::CreateDevice); failed(s)) return s;
  return createSoftwareDevice(type, renderTarget, out);
}
