// Message boxes with an owner, a caption and a text (OK button only). The caption and the
// text also go to standard error at once, so a run with no display still says why it ended.
#pragma once

class Window;

// Where boxes go; tests install their own to record them.
class MessageBoxHandler {
 public:
  virtual ~MessageBoxHandler() = default;
  virtual void show(Window* owner, const char* text, const char* caption) = 0;
};

// Writes "caption: text" to standard error, then shows the box and waits for it to be
// answered (when a display can show one).
void showMessageBox(Window* owner, const char* text, const char* caption);

// Replaces where boxes go (null: back to the system's); returns the previous handler.
MessageBoxHandler* setMessageBoxHandler(MessageBoxHandler* handler);
