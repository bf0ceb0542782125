// A window's clip list, tied to a primary surface so windowed presents stay inside the window.
// (Triangles are clipped in platform/raster/clipper.h.)
#pragma once

#include "platform/ref_counted.h"
#include "platform/status.h"

class Window;

class ClipList : public RefCounted {
 public:
  Status setWindow(Window* window) {
    clipWindow = window;
    return S_OK;
  }
  Window* window() const { return clipWindow; }

 private:
  Window* clipWindow = nullptr;
};
