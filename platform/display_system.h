// The display object: cooperative level, display modes, surfaces, clippers and the 3D object.
#pragma once

#include <cstdint>

#include "platform/ref_counted.h"
#include "platform/status.h"
#include "platform/surface.h"
#include "platform/surface_desc.h"

class Clipper;
class Direct3D;
class Window;

constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_NORMAL = 0x8;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

class DisplaySystem : public RefCounted {
 public:
  // Makes the display object of the default display.
  static Status create(DisplaySystem** out);

  Status setCooperativeLevel(Window* window, uint32_t flags);
  // The desktop's mode: width, height and pixelFormat.rgbBitCount.
  Status getDisplayMode(SurfaceDesc* out);
  Status setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel);
  // Colour surfaces are 32-bit; a primary is tied to the cooperative level's window.
  Status createSurface(const SurfaceDesc& desc, Surface** out);
  Status createClipper(uint32_t flags, Clipper** out);
  Status queryDirect3D(Direct3D** out);

  Window* window() const { return cooperativeWindow; }
  uint32_t cooperativeFlags() const { return cooperativeLevel; }

 protected:
  ~DisplaySystem() override = default;

 private:
  Window* cooperativeWindow = nullptr;
  uint32_t cooperativeLevel = 0;
};
