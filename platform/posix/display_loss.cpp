// A lost X server ends the program through Xlib's fatal I/O error handler, set to ours.
#include "platform/display_loss.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

const char* lossProgram = "";
int lossStatus = 1;

// Xlib calls this once its connection is gone and exits if it returns, so it never returns:
// our line, then the status, without running exit handlers that would talk to the display.
// Nothing is left behind: the sound thread ends with the process, and there are no children.
int onDisplayLost(void*) {
  std::fflush(stdout);
  char line[160];
  int length = std::snprintf(line, sizeof line, "%s: the display went away; the show ends\n", lossProgram);
  if (length > 0) {
    ssize_t written = write(STDERR_FILENO, line, std::min(static_cast<size_t>(length), sizeof line - 1));
    (void)written;
  }
  _exit(lossStatus);
}

}  // namespace

// Looked up at run time in the libX11 that SDL's X11 driver has loaded (the same copy it
// uses), so the program neither links Xlib nor loads it when another driver runs.
void catchDisplayLoss(const char* program, int exitStatus) {
  lossProgram = program;
  lossStatus = exitStatus;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  auto setHandler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setHandler) setHandler(onDisplayLost);
  dlclose(xlib);  // only drops the count taken here: SDL keeps the library loaded
}
