// A window with no windowing system behind it: its messages are posted by the caller and
// its frames go to a presenter the caller gives. Tests and the capture tool use it.
#pragma once

#include <functional>

#include "platform/window.h"

class OffscreenWindow final : public Window {
 public:
  OffscreenWindow(const Rect& client, const DisplayMode& desktop, Presenter* presenter);

  void show() override { shown = true; }
  void hideCursor() override { cursorHidden = true; }
  Rect clientRect() override { return client; }
  DisplayMode desktopMode() override { return desktop; }
  Status setFullScreen(bool full) override;
  Presenter* presenter() override { return target; }

  void setClientRect(const Rect& rect) { client = rect; }
  void setPresenter(Presenter* presenter) { target = presenter; }
  // Called when the loop would sleep; it may post messages. Without one, waiting posts a
  // quit so a test can never hang.
  void setOnWait(std::function<void()> onWait) { waitHook = std::move(onWait); }

  bool shown = false;
  bool cursorHidden = false;
  bool fullScreen = false;
  int32_t waits = 0;

 protected:
  bool pollSystemMessage(Message*) override { return false; }
  void waitSystemMessage() override;
  void destroyWindow() override {}

 private:
  Rect client;
  DisplayMode desktop;
  Presenter* target;
  std::function<void()> waitHook;
};
