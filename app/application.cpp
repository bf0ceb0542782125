// The window procedure and the message loop.
#include "app/application.h"

#include "display/display_device.h"

FrameGates& frameGates() {
  static FrameGates gates;
  return gates;
}

// Application calls makeShow only here and does not keep it, so the factory runs once, before the
// window is shown. An empty factory leaves show null, and runFrame then does nothing.
Application::Application(Window* window, int32_t windowed, const ShowFactory& makeShow)
    : mainWindow(window), show(makeShow ? makeShow(window, windowed) : nullptr) {
  // This opens the active gate only. The ready gate stays 0 until buildShow sees a clean start, so
  // no frame can run before then.
  frameGates().active = 1;
  // Shown only now, once everything is loaded.
  mainWindow->show();
}

Application::~Application() { delete show; }

// A bitwise AND is enough because each gate only ever holds 0 or 1.
bool Application::frameTest() const { return (frameGates().ready & frameGates().active) != 0; }

void Application::runFrame() {
  if (!show) return;
  show->update();
  show->draw();
}

void Application::present() { displayDevice().present(); }

void Application::windowProcedure(const Message& message) {
  FrameGates& gates = frameGates();
  switch (message.kind) {
    // Quit is posted with code 0; run returns it when it peeks the Quit message.
    case MessageKind::Destroy: mainWindow->postQuit(0); return;
    case MessageKind::Move:
      // The screen rectangle follows the window only while frames could run. The message still
      // goes on to the default procedure.
      if (gates.active && gates.ready) displayDevice().screenRect = mainWindow->clientRect();
      break;
    case MessageKind::Size:
      gates.active = (message.param == SIZE_MINIMIZED || message.param == SIZE_MAXHIDE) ? 0 : 1;
      break;
    // Param 0 sets active and any other value clears it. The default procedure is skipped.
    case MessageKind::Activate: gates.active = message.param == 0 ? 1 : 0; return;
    case MessageKind::KeyDown:
      if (message.param == VK_ESCAPE) {
        // Escape is turned into a posted Close message and not passed on; every other key falls
        // through to the default procedure.
        mainWindow->postMessage({MessageKind::Close, 0});
        return;
      }
      break;
    default: break;
  }
  mainWindow->defaultProcedure(message);
}

int32_t Application::run() {
  Message message{};
  for (;;) {
    // All pending messages are handled before any frame.
    if (mainWindow->peekMessage(&message)) {
      if (message.kind == MessageKind::Quit) return message.param;
      windowProcedure(message);
      continue;
    }
    if (frameTest()) {
      runFrame();
      present();
      mainWindow->hideCursor();
      continue;
    }
    // With both gates not set, this blocks instead of spinning until a message arrives.
    mainWindow->waitMessage();
  }
}
