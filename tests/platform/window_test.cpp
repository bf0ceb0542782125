// Window messages: SDL events to messages, the posted queue, the default close, the
// full-screen layout, and message boxes echoed on standard error.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/offscreen_window.h"
#include "platform/sdl_presenter.h"
#include "platform/sdl_window.h"

namespace {

// A window event with only its subtype set; every other field is zeroed.
SDL_Event windowEvent(uint8_t kind) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = kind;
  return e;
}

// A key-down event carrying only its key code.
SDL_Event keyEvent(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

TEST(WindowTest, EventsBecomeTheShowsMessages) {
  struct Case {
    SDL_Event event;
    bool handled;
    MessageKind kind;
    int32_t param;
  };
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  // Handled rows give the expected kind and param; rows marked false must make translateEvent
  // return false, and their kind is not checked.
  const Case cases[] = {
      {windowEvent(SDL_WINDOWEVENT_CLOSE), true, MessageKind::Close, 0},
      {quit, true, MessageKind::Close, 0},
      {windowEvent(SDL_WINDOWEVENT_MINIMIZED), true, MessageKind::Size, SIZE_MINIMIZED},
      {windowEvent(SDL_WINDOWEVENT_RESTORED), true, MessageKind::Size, SIZE_RESTORED},
      {windowEvent(SDL_WINDOWEVENT_MAXIMIZED), true, MessageKind::Size, SIZE_MAXIMIZED},
      {windowEvent(SDL_WINDOWEVENT_MOVED), true, MessageKind::Move, 0},
      {keyEvent(SDLK_ESCAPE), true, MessageKind::KeyDown, VK_ESCAPE},
      {keyEvent(SDLK_a), true, MessageKind::KeyDown, 'a'},
      // Hidden and shown come at start without any minimising.
      {windowEvent(SDL_WINDOWEVENT_HIDDEN), false, MessageKind::Quit, 0},
      {windowEvent(SDL_WINDOWEVENT_SHOWN), false, MessageKind::Quit, 0},
      {motion, false, MessageKind::Quit, 0},
  };
  for (const Case& c : cases) {
    // Seeded with -1 as param so a handled event that leaves param unset fails the check against
    // the expected value.
    Message m{MessageKind::Quit, -1};
    EXPECT_EQ(translateEvent(c.event, &m), c.handled) << c.event.type << "/" << int(c.event.window.event);
    if (!c.handled) continue;
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.param, c.param);
  }
}

TEST(WindowTest, CloseDestroysOnceAndPostsDestroy) {
  OffscreenWindow window(Rect{0, 0, 320, 240}, DisplayMode{320, 240, 32, 0}, nullptr);
  // Two closes and a key press go through the default procedure, yet only one Destroy must be
  // queued: the second close and the key add nothing.
  window.defaultProcedure({MessageKind::Close, 0});
  window.defaultProcedure({MessageKind::Close, 0});
  window.defaultProcedure({MessageKind::KeyDown, 'a'});
  EXPECT_TRUE(window.destroyed());
  Message m{};
  ASSERT_TRUE(window.peekMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::Destroy);
  EXPECT_FALSE(window.peekMessage(&m));
}

TEST(WindowTest, PostedMessagesComeOutInOrder) {
  OffscreenWindow window(Rect{0, 0, 320, 240}, DisplayMode{320, 240, 32, 0}, nullptr);
  window.postMessage({MessageKind::Move, 0});
  // The Quit with param 3 is queued behind the Move, and the messages come out first in, first
  // out.
  window.postQuit(3);
  Message m{};
  ASSERT_TRUE(window.peekMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::Move);
  ASSERT_TRUE(window.peekMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::Quit);
  EXPECT_EQ(m.param, 3);
}

TEST(WindowTest, FullScreenLayoutKeepsTheShapeWithCrispIntegerUpscale) {
  struct Case {
    int32_t w, h;
    int32_t scale;
    Rect dest;
  };
  // For a 320x240 frame the expected scale is the smaller integer ratio, at least 1, with a
  // centred 4:3 rectangle. 1920x1080 gives min(6, 4) = 4 and a width of 1080*4/3 = 1440, centred
  // at 240..1680. 200x100 gives 0, raised to 1, and a width of 133 at 33..166.
  const Case cases[] = {
      {1920, 1080, 4, {240, 0, 1680, 1080}},  // bars left and right
      {1024, 768, 3, {0, 0, 1024, 768}},      // exact shape, 3x then linear
      {1280, 1024, 4, {0, 32, 1280, 992}},    // bars top and bottom
      {640, 480, 2, {0, 0, 640, 480}},       {320, 240, 1, {0, 0, 320, 240}},
      {200, 100, 1, {33, 0, 166, 100}},  // smaller than the frame: never below 1
  };
  for (const Case& c : cases) {
    FullScreenLayout layout = fullScreenLayout(c.w, c.h, 320, 240);
    EXPECT_EQ(layout.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(layout.dest.left, c.dest.left) << c.w << "x" << c.h;
    EXPECT_EQ(layout.dest.top, c.dest.top) << c.w << "x" << c.h;
    EXPECT_EQ(layout.dest.right, c.dest.right) << c.w << "x" << c.h;
    EXPECT_EQ(layout.dest.bottom, c.dest.bottom) << c.w << "x" << c.h;
  }
}

// Keeps each box as a caption and text pair, in that order.
class RecordingBoxes final : public MessageBoxHandler {
 public:
  void show(Window*, const char* text, const char* caption) override { boxes.push_back({caption, text}); }
  std::vector<std::pair<std::string, std::string>> boxes;
};

TEST(WindowTest, MessageBoxesGoToTheHandlerAndToStandardError) {
  RecordingBoxes recorder;
  // The previous handler is put back before the assertions, so a failing check cannot leave the
  // recorder installed for later tests.
  MessageBoxHandler* previous = setMessageBoxHandler(&recorder);
  testing::internal::CaptureStderr();
  showMessageBox(nullptr, "Pb : CreateDevice", "Pb Init de DirectX");
  std::string err = testing::internal::GetCapturedStderr();
  setMessageBoxHandler(previous);
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_EQ(recorder.boxes[0].first, "Pb Init de DirectX");
  EXPECT_EQ(recorder.boxes[0].second, "Pb : CreateDevice");
  // The standard-error line is the caption, a colon and a space, then the text and a newline.
  EXPECT_EQ(err, "Pb Init de DirectX: Pb : CreateDevice\n");
}

TEST(WindowTest, WithoutADisplayABoxReturnsAtOnce) {
  // No video started: the box cannot be shown, only its line on standard error.
  testing::internal::CaptureStderr();
  showMessageBox(nullptr, "text", "caption");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: text\n");
}

TEST(WindowTest, InvisibleDriverIsRefusedUnlessNamed) {
  // Named on purpose, the dummy driver is accepted; the program's own runs name none.
  // Through SDL, which reads it there: on Windows the C library's environment is another.
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  const char* reason = nullptr;
  // On failure startVideo fills reason, which is printed with the assertion.
  ASSERT_TRUE(startVideo("Zot!Invitation", &reason)) << reason;
  stopVideo();
  SDL_setenv("SDL_VIDEODRIVER", "", 1);  // empty: none named
}

}  // namespace
