// Message boxes through SDL, echoed on standard error.
#include "platform/message_box.h"

#include <SDL.h>
#include <pthread.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/prctl.h>
#endif

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/sdl_window.h"

namespace {

MessageBoxHandler* installed = nullptr;

// SDL shows an X11 box from a child process it forks. Such a child must not outlive us: a
// signal that ends the program would otherwise leave the box on screen.
std::atomic<pid_t> boxParent{0};

#ifdef __EMSCRIPTEN__
// In a web page the box is the browser's own: no child process to watch.
void watchBoxChildren() {}
#else
void endWithBoxParent() {
  pid_t parent = boxParent.load();
  if (parent == 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);  // the parent is already gone
}

void watchBoxChildren() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  pthread_atfork(nullptr, nullptr, endWithBoxParent);
}
#endif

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
  watchBoxChildren();
  boxParent.store(getpid());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent);
  boxParent.store(0);
}

MessageBoxHandler* setMessageBoxHandler(MessageBoxHandler* handler) {
  MessageBoxHandler* previous = installed;
  installed = handler;
  return previous;
}
