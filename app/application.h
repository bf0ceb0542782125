// The application shell: the main window's message handling and the message loop that
// alternates between messages and frames.
#pragma once

#include <cstdint>

#include "app/show_frame.h"
#include "platform/window.h"

// The frame gates: a frame runs only while both are set.
struct FrameGates {
  int32_t ready = 0;   // set once the application is built; never cleared
  int32_t active = 0;  // cleared while the window is minimised
};

// The process-wide gates.
FrameGates& frameGates();

class Application {
 public:
  // Builds the show for window, then shows the window.
  Application(Window* window, int32_t windowed, const ShowFactory& makeShow);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // True when ready and active are both set.
  bool frameTest() const;
  // The show's update, then its draw; results ignored.
  void runFrame();
  // The back buffer to the screen; result ignored.
  void present();
  // The window procedure: gates, screen rectangle, Escape; the rest to the default.
  void windowProcedure(const Message& message);
  // Messages first, else a frame, else sleep until a message; returns the quit's exit code.
  int32_t run();

  Window* window() const { return mainWindow; }
  ShowFrame* intro() const { return show; }

 private:
  Window* mainWindow;
  ShowFrame* show;
};
