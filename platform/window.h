// The main window as the show sees it: its messages, its client area on the screen, the
// desktop's mode, and where primaries tied to it present their frames.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/status.h"
#include "platform/surface.h"

enum class MessageKind : int32_t {
  Quit,      // param: the exit code
  Close,     // close box, or posted by Escape
  Destroy,   // the window is gone
  Activate,  // param: 1 when the window is minimised
  Size,      // param: SIZE_*
  Move,
  KeyDown,  // param: VK_* key code
};

struct Message {
  MessageKind kind;
  int32_t param;
};

constexpr int32_t SIZE_RESTORED = 0;
constexpr int32_t SIZE_MINIMIZED = 1;
constexpr int32_t SIZE_MAXIMIZED = 2;
constexpr int32_t SIZE_MAXHIDE = 4;
constexpr int32_t VK_ESCAPE = 27;

// A display mode: size, depth and refresh (0 when unknown).
struct DisplayMode {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  int32_t refreshRate;
};

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window() = default;

  // The next message, posted ones first; false when none is waiting.
  bool peekMessage(Message* out);
  // Sleeps until a message is waiting.
  void waitMessage();
  void postMessage(const Message& message) { posted.push_back(message); }
  void postQuit(int32_t exitCode) { postMessage({MessageKind::Quit, exitCode}); }
  // What a message does when its handler passes it on: Close destroys the window.
  void defaultProcedure(const Message& message);
  bool destroyed() const { return windowDestroyed; }

  // Shows the window (it is created hidden).
  virtual void show() = 0;
  // Hides the mouse pointer while it is over the window.
  virtual void hideCursor() = 0;
  // The client area in screen coordinates.
  virtual Rect clientRect() = 0;
  // The desktop's display mode.
  virtual DisplayMode desktopMode() = 0;
  // Fills the screen (true) or goes back to the window.
  virtual Status setFullScreen(bool fullScreen) = 0;
  // Where a primary tied to this window presents.
  virtual Presenter* presenter() = 0;

 protected:
  // The next message of the windowing system; false when none is waiting.
  virtual bool pollSystemMessage(Message* out) = 0;
  virtual void waitSystemMessage() = 0;
  virtual void destroyWindow() = 0;

 private:
  std::deque<Message> posted;
  bool windowDestroyed = false;
};
