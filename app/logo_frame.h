// A stand-in for the show: sets up the display device and copies the logo into the back
// buffer on every frame.
#pragma once

#include <cstdint>

#include "app/show_frame.h"

class Surface;
class Window;

constexpr char kLogoFile[] = "wubo-kezlogo.bmp";
// Exit code of a run that could not set itself up.
constexpr int32_t kExitSetupFailed = 1;

class LogoFrame final : public ShowFrame {
 public:
  // Sets up the display device for window; on failure (after the boxes) posts the quit.
  LogoFrame(Window* window, int32_t windowed);
  ~LogoFrame() override;

  // Posts the quit once the song reaches its last order, as the show does.
  Status update() override;
  Status draw() override;

 private:
  Window* window;
  Surface* logo = nullptr;
};

// The factory the application takes.
ShowFrame* makeLogoFrame(Window* window, int32_t windowed);
