// Presents frames through an SDL renderer: into the window's client area, or filling the
// screen with the frame's shape kept (integer nearest upscale, then linear), paced.
#pragma once

#include <cstdint>

#include "platform/frame_pacer.h"
#include "platform/surface.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

// Where a full-screen frame lands: the integer upscale and the final rectangle.
struct FullScreenLayout {
  int32_t scale;  // nearest-neighbour factor, at least 1
  Rect dest;      // the frame's place on the screen, centred, black bars around
};

// The largest rectangle of the frame's shape that fits the screen, and the integer factor
// that upscales the frame crisply to no more than it.
FullScreenLayout fullScreenLayout(int32_t screenWidth, int32_t screenHeight, int32_t frameWidth, int32_t frameHeight);

class SdlPresenter final : public Presenter {
 public:
  // Null when SDL cannot make a renderer for the window.
  static SdlPresenter* create(SDL_Window* window);
  ~SdlPresenter() override;

  // dest in screen coordinates (windowed), or null to fill the screen.
  Status present(Surface& source, const Rect* dest) override;
  // Drops the renderer: the window is going away; later presents fail.
  void detach();

 private:
  SdlPresenter(SDL_Window* window, SDL_Renderer* renderer, const FramePacer& pacer);
  bool uploadFrame(Surface& source);
  bool drawFullScreen();
  void pace();
  void reportFrames();

  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* frame = nullptr;     // the back buffer's pixels, sampled nearest
  SDL_Texture* upscaled = nullptr;  // the integer upscale, sampled linear
  int32_t frameWidth = 0, frameHeight = 0;
  int32_t upscaledWidth = 0, upscaledHeight = 0;
  FramePacer pacer;
  int32_t framesPresented = 0;
  int64_t nextReportMs = 0;
};
