// The one set of display objects everything is shown through: display object, primary,
// back buffer, z-buffer, 3D object and 3D device, set up windowed or full screen.
#pragma once

#include <cstdint>

#include "platform/d3d_types.h"
#include "platform/screen_size.h"
#include "platform/status.h"
#include "platform/surface.h"

class Device3D;
class Direct3D;
class DisplaySystem;
class Window;

constexpr char kSetupErrorCaption[] = "Pb Init de DirectX";
constexpr char kFallbackText[] = "On esseye en RGBDevice now !!!";

class DisplayDevice {
 public:
  DisplaySystem* ddraw = nullptr;
  Surface* primary = nullptr;
  Surface* backBuffer = nullptr;
  Surface* zBuffer = nullptr;
  Direct3D* d3d = nullptr;
  Device3D* device = nullptr;
  int32_t windowed = 0;
  Rect screenRect{0, 0, 0, 0};
  Window* ownerWindow = nullptr;

  // The hardware device, else the software one; every failure shown in a box.
  // 0, or E_FAIL.
  Status setup();
  // Every object for the device type; the failing step's status after its box.
  Status create(DeviceType type);
  // Releases what is held; E_FAIL (handles kept) when the device or the display object is
  // still referenced elsewhere.
  Status release();
  // The back buffer to the window's client area (windowed) or to the screen (flip).
  Status present();
  // Shows text in the setup's box and hands code back.
  Status reportSetupError(const char* text, Status code);

 private:
  Status createWindowed();
  Status createFullScreen();
  Status attachClipList();
  Status createCommon(DeviceType type);
};

// The process-wide display device.
DisplayDevice& displayDevice();
