// The 3D object of a display object: z-buffer formats and the 3D devices, all served by
// our software rasterizer.
#pragma once

#include <cstdint>

#include "platform/d3d_types.h"
#include "platform/ref_counted.h"
#include "platform/status.h"

class Device3D;
class DisplaySystem;
class Surface;
struct PixelFormat;

class Direct3D : public RefCounted {
 public:
  explicit Direct3D(DisplaySystem* owner) : ownerSystem(owner) {}

  using ZBufferFormatCallback = EnumResult (*)(const PixelFormat& format, void* context);
  // Offers each depth format of the device type in turn until the callback cancels.
  Status enumZBufferFormats(DeviceType type, ZBufferFormatCallback callback, void* context);
  // A device drawing into renderTarget (a DDSCAPS_3DDEVICE surface) and its attached z-buffer.
  Status createDevice(DeviceType type, Surface* renderTarget, Device3D** out);

  DisplaySystem* owner() const { return ownerSystem; }

 protected:
  ~Direct3D() override = default;

 private:
  DisplaySystem* ownerSystem;
};

// The depth formats the rasterizer offers, in the order it offers them.
constexpr int32_t kZBufferFormatCount = 3;
extern const PixelFormat kZBufferFormats[kZBufferFormatCount];
