// A clipper ties a primary surface to a window, so windowed presents stay inside it.
#pragma once

#include "platform/ref_counted.h"
#include "platform/status.h"

class Window;

class Clipper : public RefCounted {
 public:
  Status setWindow(Window* window) {
    clipWindow = window;
    return S_OK;
  }
  Window* window() const { return clipWindow; }

 private:
  Window* clipWindow = nullptr;
};
