// Message boxes through SDL, echoed on standard error.
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/box_guard.h"
#include "platform/sdl_window.h"

namespace {

MessageBoxHandler* installed = nullptr;

// A box can only be shown on a real display; the dummy and off-screen drivers have none.
bool displayCanShowBoxes() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

}  // namespace

void showMessageBox(Window* owner, const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  if (installed) {
    installed->show(owner, text, caption);
    return;
  }
  if (!displayCanShowBoxes()) return;
  SDL_Window* parent = nullptr;
  if (auto* sdlOwner = dynamic_cast<SdlWindow*>(owner)) parent = sdlOwner->sdlWindow();
  beginBoxGuard();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent);
  endBoxGuard();
}

MessageBoxHandler* setMessageBoxHandler(MessageBoxHandler* handler) {
  MessageBoxHandler* previous = installed;
  installed = handler;
  return previous;
}
