// The main window on SDL2: created hidden, fixed size, its events turned into messages,
// and its frames shown by an SdlPresenter.
#pragma once

#include <cstdint>

#include "platform/sdl_presenter.h"
#include "platform/window.h"

struct SDL_Window;
union SDL_Event;

struct WindowParams {
  const char* title;
  const char* className;  // the X11 class
  int32_t x, y;
  int32_t clientWidth, clientHeight;
};

// Starts SDL's video. False, with the reason, when there is no display to show on: with no
// driver named, SDL would otherwise fall back to its off-screen driver and run unseen.
bool startVideo(const char* className, const char** reason);
void stopVideo();

// The message an SDL event stands for; false for events the show does not handle.
bool translateEvent(const SDL_Event& event, Message* out);

class SdlWindow final : public Window {
 public:
  // Null when the window or its renderer cannot be made.
  static SdlWindow* create(const WindowParams& params);
  ~SdlWindow() override;

  void show() override;
  void hideCursor() override;
  Rect clientRect() override;
  DisplayMode desktopMode() override;
  Status setFullScreen(bool fullScreen) override;
  Presenter* presenter() override { return framePresenter; }

  SDL_Window* sdlWindow() const { return window; }

 protected:
  bool pollSystemMessage(Message* out) override;
  void waitSystemMessage() override;
  void destroyWindow() override;

 private:
  SdlWindow(SDL_Window* window, SdlPresenter* presenter);

  SDL_Window* window;
  SdlPresenter* framePresenter;
};
