// The posted-message queue and the default handling shared by every window.
#include "platform/window.h"

bool Window::peekMessage(Message* out) {
  if (!posted.empty()) {
    *out = posted.front();
    posted.pop_front();
    return true;
  }
  return pollSystemMessage(out);
}

void Window::waitMessage() {
  if (posted.empty()) waitSystemMessage();
}

void Window::defaultProcedure(const Message& message) {
  if (message.kind != MessageKind::Close || windowDestroyed) return;
  destroyWindow();
  windowDestroyed = true;
  postMessage({MessageKind::Destroy, 0});
}
