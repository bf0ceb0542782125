// The shell: command line, window procedure gates, and the message loop driven by posted
// messages on an off-screen window.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/show_start.h"
#include "ase/scene_loader.h"
#include "platform/clock.h"
#include "platform/song_position.h"
#include "support/display_fixture.h"

namespace {

TEST(CommandLineTest, OnlyTheFirstCharacterOfTheArgumentsCounts) {
  struct Case {
    std::vector<const char*> argv;
    int32_t windowed;
  };
  const Case cases[] = {
      {{"zotintro", "1"}, 1}, {{"zotintro", "12"}, 1}, {{"zotintro", "1abc"}, 1},
      {{"zotintro"}, 0},      {{"zotintro", ""}, 0},   {{"zotintro", "0"}, 0},
      {{"zotintro", "2"}, 0}, {{"zotintro", " 1"}, 0}, {{"zotintro", "x", "1"}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windowedFromArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.windowed)
        << (c.argv.size() > 1 ? c.argv[1] : "(none)");
  }
}

// Counts frames; can end the loop after a number of them.
class CountingFrame final : public ShowFrame {
 public:
  explicit CountingFrame(Window* owner) : window(owner) {}
  Status update() override {
    ++updates;
    return S_OK;
  }
  Status draw() override {
    ++draws;
    if (draws == quitAfter) window->postQuit(0);
    return S_OK;
  }
  Window* window;
  int32_t updates = 0, draws = 0, quitAfter = -1;
};

class ApplicationTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    frameGates() = FrameGates{};
  }
  void TearDown() override {
    frameGates() = FrameGates{};
    DisplayFixture::TearDown();
  }
  // An application whose show is a counting frame over a set-up display device.
  Application* build(int32_t windowed) {
    auto* app = new Application(&window, windowed, [this](Window* w, int32_t mode) {
      DisplayDevice& d = displayDevice();
      d.ownerWindow = w;
      d.windowed = mode;
      EXPECT_EQ(d.setup(), S_OK);
      frame = new CountingFrame(w);
      return frame;
    });
    frameGates().ready = 1;
    return app;
  }
  CountingFrame* frame = nullptr;
};

TEST_F(ApplicationTest, WindowProcedureGateTransitions) {
  struct Case {
    int32_t activeBefore;
    Message message;
    int32_t activeAfter;
  };
  const Case cases[] = {
      {1, {MessageKind::Size, SIZE_MINIMIZED}, 0}, {1, {MessageKind::Size, SIZE_MAXHIDE}, 0},
      {0, {MessageKind::Size, SIZE_RESTORED}, 1},  {0, {MessageKind::Size, SIZE_MAXIMIZED}, 1},
      {1, {MessageKind::Activate, 1}, 0},          {0, {MessageKind::Activate, 0}, 1},
      {0, {MessageKind::KeyDown, 'a'}, 0},         {1, {MessageKind::Move, 0}, 1},
  };
  Application app(&window, 1, nullptr);
  EXPECT_TRUE(window.shown);
  EXPECT_EQ(frameGates().active, 1);  // set at the end of construction
  EXPECT_FALSE(app.frameTest());      // not ready yet
  frameGates().ready = 1;
  for (const Case& c : cases) {
    frameGates().active = c.activeBefore;
    app.windowProcedure(c.message);
    EXPECT_EQ(frameGates().active, c.activeAfter) << int(c.message.kind) << "/" << c.message.param;
    EXPECT_EQ(app.frameTest(), c.activeAfter != 0);
  }
}

// Escape and the close box end the show the same way.
class EndingTest : public ApplicationTest, public testing::WithParamInterface<Message> {};

TEST_P(EndingTest, DestroysTheWindowAndQuitsWithZero) {
  Application* app = build(1);
  window.postMessage(GetParam());
  EXPECT_EQ(app->run(), 0);
  EXPECT_TRUE(window.destroyed());
  EXPECT_EQ(frame->draws, 0);  // every waiting message is handled before a frame
  delete app;
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest,
                         testing::Values(Message{MessageKind::KeyDown, VK_ESCAPE}, Message{MessageKind::Close, 0}),
                         [](const testing::TestParamInfo<Message>& ending) {
                           return std::string(ending.param.kind == MessageKind::Close ? "CloseBox" : "Escape");
                         });

TEST_F(ApplicationTest, OtherKeysDoNotEndTheShow) {
  Application* app = build(1);
  window.postMessage({MessageKind::KeyDown, 'a'});
  frame->quitAfter = 3;
  EXPECT_EQ(app->run(), 0);
  EXPECT_FALSE(window.destroyed());
  EXPECT_EQ(frame->draws, 3);
  delete app;
}

TEST_F(ApplicationTest, FramesRunAndPresentUntilQuitAndHideTheCursor) {
  Application* app = build(1);
  frame->quitAfter = 5;
  EXPECT_EQ(app->run(), 0);
  EXPECT_EQ(frame->updates, 5);
  EXPECT_EQ(presenter.presents.size(), 5u);
  EXPECT_TRUE(window.cursorHidden);
  EXPECT_EQ(window.waits, 0);  // frames never wait
  delete app;
}

TEST_F(ApplicationTest, MinimisedWindowSleepsUntilRestored) {
  Application* app = build(1);
  window.postMessage({MessageKind::Size, SIZE_MINIMIZED});
  int32_t drawsWhileMinimised = -1;
  window.setOnWait([&] {
    drawsWhileMinimised = frame->draws;
    window.postMessage({MessageKind::Size, SIZE_RESTORED});
  });
  frame->quitAfter = 2;
  EXPECT_EQ(app->run(), 0);
  EXPECT_EQ(window.waits, 1);
  EXPECT_EQ(drawsWhileMinimised, 0);
  EXPECT_EQ(frame->draws, 2);
  delete app;
}

TEST_F(ApplicationTest, MoveUpdatesWhereTheNextWindowedFrameLands) {
  Application* app = build(1);
  window.setClientRect(Rect{200, 100, 520, 340});
  window.postMessage({MessageKind::Move, 0});
  frame->quitAfter = 1;
  EXPECT_EQ(app->run(), 0);
  ASSERT_EQ(presenter.presents.size(), 1u);
  EXPECT_EQ(presenter.presents[0].dest.left, 200);
  EXPECT_EQ(presenter.presents[0].dest.top, 100);
  delete app;
}

TEST_F(ApplicationTest, MoveBeforeReadyLeavesTheScreenRect) {
  Application app(&window, 1, nullptr);
  displayDevice().screenRect = Rect{1, 2, 3, 4};
  app.windowProcedure({MessageKind::Move, 0});
  EXPECT_EQ(displayDevice().screenRect.left, 1);
}

TEST_F(ApplicationTest, FullScreenFramesFlip) {
  Application* app = build(0);
  frame->quitAfter = 1;
  EXPECT_EQ(app->run(), 0);
  ASSERT_EQ(presenter.presents.size(), 1u);
  EXPECT_FALSE(presenter.presents[0].windowed);
  delete app;
}

// The start shared by the entries: each way the show's build can go, with the status the
// program ends with and, after a failed setup, the loop ending with it before any frame.
struct StartCase {
  const char* name;
  SetupStep failStep;
  bool withPictures;    // the folder holds the show's pictures (else it is empty)
  bool malformedScene;  // the folder holds a malformed scene file (else none)
  int32_t status;
};

class ShowStartTest : public ApplicationTest, public testing::WithParamInterface<StartCase> {
 protected:
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    ApplicationTest::TearDown();
  }
  // A folder of its own holding what the case asks for, made current.
  void enterFolder(const StartCase& c) {
    folder = std::filesystem::path(::testing::TempDir()) / (std::string("show_start_") + c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (c.withPictures) {
      for (const auto& entry : std::filesystem::directory_iterator(ZOT_DATA_DIR)) {
        std::string ext = entry.path().extension().string();
        if (ext == ".bmp" || ext == ".pcx")
          std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
      }
    }
    if (c.malformedScene) {
      std::FILE* f = std::fopen((folder / kSceneFile).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs("*GEOMOBJECT {\n  *NODE_NAME \"Box01\n}\n", f);
      std::fclose(f);
    }
    std::filesystem::current_path(folder);
  }
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::path folder;
};

TEST_P(ShowStartTest, MapsTheBuildToItsStatus) {
  const StartCase& c = GetParam();
  faultInjection().failStep = c.failStep;
  enterFolder(c);
  ManualClock clock;
  FixedSongPosition song;
  ShowStart start = buildShow(&window, 1, clock, song);
  std::filesystem::current_path(previous);
  ASSERT_NE(start.application, nullptr);
  EXPECT_EQ(start.exitCode, c.status);
  EXPECT_EQ(start.sceneMalformed, c.malformedScene);
  EXPECT_EQ(frameGates().ready, c.status == 0 ? 1 : 0);  // only a show that may run is ready
  EXPECT_TRUE(window.shown);
  if (c.status != 0 && !c.malformedScene) {
    // The failed setup posted its quit: the loop ends with the status before any frame.
    frameGates().ready = 1;
    EXPECT_EQ(start.application->run(), c.status);
    EXPECT_TRUE(presenter.presents.empty());
  }
  delete start.application;
}

INSTANTIATE_TEST_SUITE_P(Start, ShowStartTest,
                         testing::Values(StartCase{"Runs", SetupStep::None, true, false, 0},
                                         StartCase{"Display", SetupStep::CreateDevice, true, false,
                                                   kExitShowSetupFailed},
                                         StartCase{"Pictures", SetupStep::None, false, false, kExitStageSetupFailed},
                                         // The scene's status wins over the stage's missing pictures, as it ends the
                                         // program before the song.
                                         StartCase{"MalformedScene", SetupStep::None, false, true, kLoadMalformed}),
                         [](const testing::TestParamInfo<StartCase>& c) { return std::string(c.param.name); });

}  // namespace
