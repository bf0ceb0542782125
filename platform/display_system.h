// The display object: cooperative level, display modes, surfaces, window clip lists and the 3D object.
#pragma once

#include <cstdint>

#include "platform/ref_counted.h"
#include "platform/status.h"
#include "platform/surface.h"
#include "platform/surface_desc.h"

class ClipList;
class Direct3D;
class Window;

constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_NORMAL = 0x8;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

class DisplaySystem : public RefCounted {
 public:
  // Makes the display object of the default display.
  static Status create(DisplaySystem** out);

  // Ties the display to window; exclusive full screen makes the window fill the screen.
  Status setCooperativeLevel(Window* window, uint32_t flags);
  // The current mode: width, height and pixelFormat.rgbBitCount (the desktop's until a
  // mode is set).
  Status getDisplayMode(SurfaceDesc* out);
  // Needs the exclusive level and 32 bits per pixel. The real display keeps its mode: the
  // frames of this size are scaled to fill it.
  Status setDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel);
  // Colour surfaces are 32-bit; a primary presents through the cooperative window and, with
  // DDSCAPS_FLIP and a back buffer count, gets its back buffer attached.
  Status createSurface(const SurfaceDesc& desc, Surface** out);
  Status createClipList(uint32_t flags, ClipList** out);
  Status queryDirect3D(Direct3D** out);

  Window* window() const { return cooperativeWindow; }
  uint32_t cooperativeFlags() const { return cooperativeLevel; }

 protected:
  ~DisplaySystem() override = default;

 private:
  Status createPrimary(const SurfaceDesc& desc, Surface** out);
  void currentMode(SurfaceDesc* out);

  Window* cooperativeWindow = nullptr;
  uint32_t cooperativeLevel = 0;
  bool modeSet = false;
  int32_t modeWidth = 0;
  int32_t modeHeight = 0;
};
