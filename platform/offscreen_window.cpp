// A window without a windowing system, for tests and offline rendering.
#include "platform/offscreen_window.h"

OffscreenWindow::OffscreenWindow(const Rect& clientArea, const DisplayMode& desktopMode, Presenter* presenter)
    : client(clientArea), desktop(desktopMode), target(presenter) {}

Status OffscreenWindow::setFullScreen(bool full) {
  fullScreen = full;
  return S_OK;
}

void OffscreenWindow::waitSystemMessage() {
  ++waits;
  if (waitHook) {
    waitHook();
  } else {
    postQuit(0);
  }
}
