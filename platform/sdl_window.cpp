// The main window on SDL2 and the translation of its events.
#include "platform/sdl_window.h"

#include <SDL.h>

#include <cstring>

#include "platform/window_class.h"

bool startVideo(const char* className, const char** reason) {
  useWindowClass(className);
  // A full-screen show must not minimise itself when another window takes the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // SIGINT and SIGTERM keep their default: they end the program at once, message boxes
  // included (SDL's own handlers would only queue a quit that an open box never reads).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *reason = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // Through SDL: on Windows the C library does not see what SDL_setenv sets.
  const char* named = SDL_getenv("SDL_VIDEODRIVER");
  bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && (!named || !*named)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *reason = "no display to show the window on (is DISPLAY set?)";
    return false;
  }
  return true;
}

void stopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

bool translateEvent(const SDL_Event& event, Message* out) {
  switch (event.type) {
    case SDL_QUIT: *out = {MessageKind::Close, 0}; return true;
    case SDL_KEYDOWN: *out = {MessageKind::KeyDown, static_cast<int32_t>(event.key.keysym.sym)}; return true;
    case SDL_WINDOWEVENT: break;
    default: return false;
  }
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE: *out = {MessageKind::Close, 0}; return true;
    case SDL_WINDOWEVENT_MINIMIZED: *out = {MessageKind::Size, SIZE_MINIMIZED}; return true;
    case SDL_WINDOWEVENT_RESTORED: *out = {MessageKind::Size, SIZE_RESTORED}; return true;
    case SDL_WINDOWEVENT_MAXIMIZED: *out = {MessageKind::Size, SIZE_MAXIMIZED}; return true;
    case SDL_WINDOWEVENT_MOVED: *out = {MessageKind::Move, 0}; return true;
    default:
      // Hidden and shown come and go at start; minimising is told by its own events.
      return false;
  }
}

SdlWindow* SdlWindow::create(const WindowParams& params) {
  SDL_Window* window =
      SDL_CreateWindow(params.title, params.x, params.y, params.clientWidth, params.clientHeight, SDL_WINDOW_HIDDEN);
  if (!window) return nullptr;
  SdlPresenter* presenter = SdlPresenter::create(window);
  if (!presenter) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return new SdlWindow(window, presenter);
}

SdlWindow::SdlWindow(SDL_Window* sdlWindow, SdlPresenter* presenter) : window(sdlWindow), framePresenter(presenter) {}

SdlWindow::~SdlWindow() {
  delete framePresenter;
  if (window) SDL_DestroyWindow(window);
}

void SdlWindow::show() {
  if (!window) return;
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
}

void SdlWindow::hideCursor() { SDL_ShowCursor(SDL_DISABLE); }

Rect SdlWindow::clientRect() {
  if (!window) return Rect{0, 0, 0, 0};
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  return Rect{x, y, x + w, y + h};
}

DisplayMode SdlWindow::desktopMode() {
  SDL_DisplayMode mode{};
  int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return DisplayMode{0, 0, 0, 0};
  return DisplayMode{mode.w, mode.h, static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate};
}

Status SdlWindow::setFullScreen(bool fullScreen) {
  if (!window) return DDERR_GENERIC;
  // The display's mode is never changed: the frame is scaled to fill the desktop instead.
  uint32_t flags = fullScreen ? static_cast<uint32_t>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u;
  return SDL_SetWindowFullscreen(window, flags) == 0 ? S_OK : DDERR_GENERIC;
}

bool SdlWindow::pollSystemMessage(Message* out) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (translateEvent(event, out)) return true;
  }
  return false;
}

void SdlWindow::waitSystemMessage() { SDL_WaitEvent(nullptr); }

void SdlWindow::destroyWindow() {
  framePresenter->detach();
  SDL_DestroyWindow(window);
  window = nullptr;
}
