// The director: the frame goes to the 3D scene for orders 3 to 10 and to the 2D stage
// otherwise; order 17 posts the quit; setup failures end the show after their boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/intro.h"
#include "display/display_device.h"
#include "fx/fx_stage.h"
#include "fx/show_timeline.h"
#include "platform/clock.h"
#include "platform/fault_injection.h"
#include "platform/message_box.h"
#include "platform/offscreen_window.h"
#include "platform/random.h"
#include "platform/song_position.h"
#include "scene/camera_path.h"
#include "scene/scene_store.h"
#include "support/display_fixture.h"

namespace fs = std::filesystem;

namespace {

// Hands out the given order readings one per call, then keeps the last.
class ScriptedSong final : public SongPosition {
 public:
  void script(std::vector<int32_t> orders) { readings.assign(orders.begin(), orders.end()); }
  int32_t order() override {
    if (!readings.empty()) {
      last = readings.front();
      readings.pop_front();
    }
    return last;
  }
  int32_t row() override { return 0; }
  bool ended() override { return songEnded; }
  void setEnded(bool value) { songEnded = value; }

 private:
  std::deque<int32_t> readings;
  int32_t last = 0;
  bool songEnded = false;
};

// A room of one triangle and a camera moving along x.
constexpr char kTinyScene[] =
    "*MATERIAL_LIST {\n *MATERIAL_COUNT 1\n *MATERIAL 0 {\n"
    "  *MATERIAL_AMBIENT 0.5 0.5 0.5\n  *MATERIAL_DIFFUSE 0.5 0.5 0.5\n"
    "  *MATERIAL_SPECULAR 0.9 0.9 0.9\n  *MATERIAL_SHINE 0.1\n }\n}\n"
    "*GEOMOBJECT {\n *NODE_NAME \"tri\"\n *MESH {\n  *MESH_NUMVERTEX 3\n  *MESH_NUMFACES 1\n"
    "  *MESH_VERTEX_LIST {\n   *MESH_VERTEX 0 -5.0 20.0 -5.0\n   *MESH_VERTEX 1 5.0 20.0 -5.0\n"
    "   *MESH_VERTEX 2 0.0 20.0 5.0\n  }\n"
    "  *MESH_FACE_LIST {\n   *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n  }\n"
    " }\n *MATERIAL_REF 0\n}\n"
    "*CAMERAOBJECT {\n *NODE_NAME \"cam\"\n *TM_ANIMATION {\n  *CONTROL_POS_TRACK {\n"
    "   *CONTROL_POS_SAMPLE 0 0.0 0.0 0.0\n   *CONTROL_POS_SAMPLE 480000 1.0 0.0 0.0\n  }\n }\n"
    " *TM_ANIMATION {\n  *CONTROL_POS_BEZIER {\n"
    "   *CONTROL_BEZIER_POS_KEY 0 0.0 20.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n"
    "   *CONTROL_BEZIER_POS_KEY 480000 1.0 20.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  }\n }\n}\n";

class IntroTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    resetFxState();
    randomSeed(1);
    CameraPath::resetTimeOrigin();
    previousDir = fs::current_path();
    stage = fs::temp_directory_path() / ("zot-director-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(stage);
    fs::create_directories(stage);
  }
  void TearDown() override {
    delete intro;
    intro = nullptr;
    fs::current_path(previousDir);
    fs::remove_all(stage);
    DisplayFixture::TearDown();
  }

  // A show folder with the real pictures, mask and song, the tiny scene, minus leaveOut.
  void makeShowFolder(const std::vector<std::string>& leaveOut = {}) {
    for (const auto& entry : fs::directory_iterator(ZOT_DATA_DIR)) {
      std::string name = entry.path().filename().string();
      if (name == "spiral.ase") continue;
      bool skip = false;
      for (const std::string& l : leaveOut) skip = skip || l == name;
      if (!skip) fs::copy_file(entry.path(), stage / name);  // copied: Windows has no plain symlinks
    }
    std::ofstream(stage / "spiral.ase") << kTinyScene;
    fs::current_path(stage);
  }

  void build() {
    std::fflush(stdout);
    intro = new Intro(&window, 1, clock, song);
  }

  // The quit messages waiting in the window, with their exit codes.
  std::vector<int32_t> postedQuits() {
    std::vector<int32_t> codes;
    Message m;
    while (window.peekMessage(&m)) {
      if (m.kind == MessageKind::Quit) codes.push_back(m.param);
    }
    return codes;
  }

  RecordingPresenter presenter;
  OffscreenWindow window{Rect{0, 0, 320, 240}, DisplayMode{1024, 768, 32, 60}, &presenter};
  ManualClock clock;
  ScriptedSong song;
  Intro* intro = nullptr;
  fs::path previousDir;
  fs::path stage;
};

uint32_t pixel(Surface* s, int32_t x, int32_t y) { return reinterpret_cast<const uint32_t*>(s->row(y))[x]; }

std::vector<uint32_t> pixels(Surface* s) {
  std::vector<uint32_t> all;
  for (int32_t y = 0; y < s->height(); ++y) {
    for (int32_t x = 0; x < s->width(); ++x) all.push_back(pixel(s, x, y));
  }
  return all;
}

TEST_F(IntroTest, OrderDecidesWhoMakesTheFrame) {
  makeShowFolder();
  build();
  ASSERT_TRUE(postedQuits().empty()) << "a good setup posts nothing";
  ASSERT_NE(intro->fxStage, nullptr);

  struct Case {
    int32_t order;
    int32_t show3D;
    bool quit;
  };
  const Case cases[] = {{-1, 0, false},
                        {0, 0, false},
                        {kFirst3DOrder - 1, 0, false},
                        {kFirst3DOrder, 1, false},
                        {kFirstClosingOrder - 1, 1, false},
                        {kFirstClosingOrder, 0, false},
                        {kEndOrder - 1, 0, false},
                        {kEndOrder, 0, true},
                        {40, 0, true}};
  Surface* back = displayDevice().backBuffer;
  Surface* stageResult = intro->fxStage->resultSurface();
  for (const Case& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order));
    const std::vector<uint32_t> stageBefore = pixels(stageResult);
    song.script({c.order});
    clock.advance(20);
    intro->update();
    intro->draw();
    EXPECT_EQ(intro->show3D, c.show3D);
    std::vector<int32_t> quits = postedQuits();
    EXPECT_EQ(quits.size(), c.quit ? 1u : 0u);
    if (c.quit && !quits.empty()) {
      EXPECT_EQ(quits[0], 0);
    }
    if (c.show3D) {
      // The stage is not called; the device draws the triangle over its cleared frame.
      EXPECT_EQ(pixels(stageResult), stageBefore);
      EXPECT_NE(pixel(back, kScreenWidth / 2, kScreenHeight / 2), pixel(back, 0, 0));
    } else {
      EXPECT_EQ(pixels(back), pixels(stageResult));
    }
  }
}

TEST_F(IntroTest, EachComparisonReadsTheOrderAfresh) {
  makeShowFolder();
  build();
  // The outcome tells which reading decided what: the stage reads the song after these.
  struct Case {
    std::vector<int32_t> readings;
    int32_t show3D;
    bool quit;
  };
  const Case cases[] = {
      {{2, 17}, 0, true},       // below 3: the second reading is the quit test
      {{3, 11, 11}, 0, false},  // the song moved on between the first two readings
      {{3, 10, 17}, 1, true},   // at 3 or above the third reading is the quit test
      {{10, 10, 16}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.readings));
    song.script(c.readings);
    intro->update();
    EXPECT_EQ(intro->show3D, c.show3D);
    EXPECT_EQ(postedQuits().size(), c.quit ? 1u : 0u);
  }
}

TEST_F(IntroTest, ASongThatEndsBeforeTheLastOrderEndsTheShow) {
  makeShowFolder();
  build();
  // A one-order song, a nine-order song, one that loops back from order 10: each has ended
  // where it stands, and the show ends with status 0 as it does at order 17.
  for (int32_t order : {0, 8, 10}) {
    SCOPED_TRACE("ended at order " + std::to_string(order));
    postedQuits();
    song.script({order});
    song.setEnded(false);
    intro->update();
    EXPECT_TRUE(postedQuits().empty());
    song.setEnded(true);
    intro->update();
    EXPECT_EQ(postedQuits(), std::vector<int32_t>{0});
  }
}

TEST_F(IntroTest, TimeComesFromTheClockInSeconds) {
  makeShowFolder();
  build();
  // The stage's opening clock takes the first time it sees; 1.5 s later the tracer has
  // made ceil(1.5 * 64) + 1 steps on that frame.
  song.script({0});
  clock.set(1000);
  intro->update();
  EXPECT_FLOAT_EQ(openingClock.previousTime, 1.0f);
  clock.set(2500);
  intro->update();
  EXPECT_FLOAT_EQ(openingClock.previousTime, 2.5f);
}

TEST_F(IntroTest, DisplaySetupFailureEndsTheShowWithoutTouchingMissingObjects) {
  makeShowFolder();
  faultInjection().failStep = SetupStep::CreateDevice;
  build();
  EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Pb Init de DirectX|Pb : CreateDevice",
                                                   "Pb Init de DirectX|On esseye en RGBDevice now !!!",
                                                   "Pb Init de DirectX|Pb : CreateDevice"}));
  EXPECT_EQ(postedQuits(), std::vector<int32_t>{kExitShowSetupFailed});
  EXPECT_EQ(intro->sceneStore, nullptr);
  EXPECT_EQ(intro->fxStage, nullptr);
  // The loop may still run a frame before it sees the quit: it must not touch the missing
  // objects.
  for (int32_t order : {0, kFirst3DOrder, kEndOrder}) {
    song.script({order});
    intro->update();
    intro->draw();
  }
}

TEST_F(IntroTest, MissingPictureShowsTheFxBoxAndQuitsWithItsOwnStatus) {
  makeShowFolder({"txt.bmp"});
  ::testing::internal::CaptureStderr();
  build();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("picture \"txt.bmp\": No such file or directory\n"), std::string::npos) << said;
  EXPECT_EQ(boxes.boxes, std::vector<std::string>{"fx|fx"});
  EXPECT_EQ(postedQuits(), std::vector<int32_t>{kExitStageSetupFailed});
  EXPECT_EQ(intro->setupExitCode(), kExitStageSetupFailed);
  // A frame before the quit is seen skips the stage that did not init.
  song.script({0});
  intro->update();
  intro->draw();
}

TEST_F(IntroTest, MissingOrBrokenTexturesAreNamedOnceAndTheShowGoesOn) {
  makeShowFolder({"tele.bmp", "mur.bmp"});
  std::ofstream(stage / "mur.bmp") << "not a picture";
  ::testing::internal::CaptureStderr();
  build();
  std::string said = ::testing::internal::GetCapturedStderr();
  // tele.bmp fills three texture slots, and is named once.
  EXPECT_EQ(said,
            "warning: texture \"tele.bmp\": No such file or directory; drawn untextured\n"
            "warning: texture \"mur.bmp\": not a BMP file; drawn untextured\n");
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(postedQuits().empty());
  EXPECT_EQ(intro->setupExitCode(), 0);
}

TEST_F(IntroTest, SceneFileFillsTheActiveStore) {
  makeShowFolder();
  build();
  ASSERT_NE(intro->sceneStore, nullptr);
  EXPECT_EQ(activeSceneStore, intro->sceneStore);
  ASSERT_NE(intro->sceneStore->meshHead, nullptr);
  EXPECT_EQ(intro->sceneStore->meshHead->vertexCount, 3);
  EXPECT_EQ(intro->sceneStore->meshHead->indexCount, 3);
  EXPECT_FALSE(intro->sceneMalformed());
}

}  // namespace
