// What the message loop runs on every frame: the show, or a stand-in until it is built.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/status.h"

class Window;

class ShowFrame {
 public:
  virtual ~ShowFrame() = default;
  // Advances the show to the current time and song position.
  virtual Status update() = 0;
  // Draws the frame into the display device's back buffer.
  virtual Status draw() = 0;
};

// Builds the show for the main window (setting up the display device, loading what it
// shows). A show that cannot run posts the quit message with a nonzero exit code.
using ShowFactory = std::function<ShowFrame*(Window* window, int32_t windowed)>;
