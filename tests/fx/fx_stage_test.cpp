// The stage: init and its failures, phase selection, the opening frames with their clock,
// walker steps, bursts and cues, and the closing frames by order.
#include "fx/fx_stage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include "fx/pixel_ops.h"
#include "fx/show_timeline.h"
#include "platform/display_system.h"
#include "platform/random.h"
#include "platform/song_position.h"
#include "tests/fx/fx_fixtures.h"

namespace {

// Drives an FxStage through a FixedSongPosition: each frame sets an order and row, then calls
// update with an absolute time, and the checks read the result, canvas and enter surfaces, the
// particle list, the tracer's mask and shared globals such as tracePosition, openingClock, the
// random generator and WobbleBlend::previousTime. SetUp resets that global state and seeds the
// generator with 1 before creating the display system and running init, so every test starts from
// the same draws. Orders below kFirst3DOrder take the opening path (walker, bursts, picture cues),
// orders up to kEndOrder the closing path (logo, lens, text, frozen frames), and from kEndOrder on
// nothing changes.
constexpr uint32_t kEnter = 0x646464;      // 100 in each colour
constexpr uint32_t kThe = 0x505050;        // 80
constexpr uint32_t kGame = 0x3C3C3C;       // 60
constexpr uint32_t kCrosshair = 0x000032;  // blue 50
constexpr uint32_t kText = 0x003C01;       // green 60, blue 1
constexpr uint32_t kGrey = 0x808080;

// Gives each logo pixel a colour from its coordinates, so any moved or altered pixel shows up:
// blue from x*7+y*3, green from x^y, red from 2y, each cut to a byte; for (1, 2) that is blue 13,
// green 3, red 4, so 0x04030D.
uint32_t logoColor(int32_t x, int32_t y) {
  return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) | static_cast<uint32_t>((x ^ y) & 0xFF) << 8 |
         static_cast<uint32_t>((y * 2) & 0xFF) << 16;
}

// Every picture init must find; the init test removes each one in turn and the data test skips
// unless all are present.
const char* const kPictureNames[] = {"wubo-kezlogo.bmp", "enter.bmp", "the.bmp",  "game.bmp",
                                     "viseur.bmp",       "txt.bmp",   "part1.bmp"};

// The pictures, small where one colour will do (the loader scales them up).
std::string fixtureFolder() {
  // Static, so the folder and its pictures are written on the first call only and then shared by
  // every test, including the one that copies from it; an empty string means not yet written.
  static std::string folder;
  if (!folder.empty()) return folder;
  folder = makeTestFolder("stage");
  // Only the logo is screen sized and patterned; the other pictures are uniform so that scaling
  // cannot change their colour.
  writeBmp(folder + "/wubo-kezlogo.bmp", 320, 240, logoColor);
  writeUniformBmp(folder + "/enter.bmp", 8, 8, kEnter);
  writeUniformBmp(folder + "/the.bmp", 8, 8, kThe);
  writeUniformBmp(folder + "/game.bmp", 8, 8, kGame);
  writeUniformBmp(folder + "/viseur.bmp", 64, 64, kCrosshair);
  writeUniformBmp(folder + "/txt.bmp", 8, 8, kText);
  writeUniformBmp(folder + "/part1.bmp", 32, 32, 0xFFFFFF);
  return folder;
}

class FxStageTest : public testing::Test {
 protected:
  void SetUp() override {
    resetFxState();
    randomSeed(1);
    // An ASSERT failure here stops SetUp, and the test body does not run.
    ASSERT_EQ(DisplaySystem::create(&ddraw), S_OK);
    stage = std::make_unique<FxStage>(song, fixtureFolder());
    ASSERT_EQ(stage->init(ddraw), S_OK);
  }
  void TearDown() override {
    // The stage goes before the display system is released, the reverse of SetUp, and the globals
    // are reset so no state leaks into the next test.
    stage.reset();
    ddraw->release();
    resetFxState();
  }

  // The position is set before update so the frame sees this order and row; t is an absolute time,
  // and the stage takes the delta from its previous frame.
  void frame(int32_t order, int32_t row, float t) {
    song.set(order, row);
    stage->update(t);
  }
  Surface* result() const { return stage->resultSurface(); }
  // The tracer's raw 320x240 byte mask, indexed y * 320 + x, which tests overwrite to steer the
  // walker.
  uint8_t* mask() const { return stage->maskTracer()->mask(); }

  FixedSongPosition song;
  DisplaySystem* ddraw = nullptr;
  std::unique_ptr<FxStage> stage;
};

// Where result differs from the logo, or (-1, -1).
std::pair<int32_t, int32_t> firstDifferenceFromLogo(const Surface* s) {
  // Scans row by row, so the pair returned is the first difference in reading order.
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    for (int32_t x = 0; x < kScreenWidth; ++x) {
      if (pixelAt(s, x, y) != logoColor(x, y)) return {x, y};
    }
  }
  return {-1, -1};
}

TEST_F(FxStageTest, InitShowsTheLogoOnScreenSizedWorkSurfaces) {
  // init alone, with no update, already puts the plain logo on the result surface.
  EXPECT_EQ(firstDifferenceFromLogo(result()), std::make_pair(-1, -1));
  for (Surface* s : {result(), stage->canvasSurface()}) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width(), kScreenWidth);
    EXPECT_EQ(s->height(), kScreenHeight);
  }
}

TEST(FxStageInit, AMissingPictureFailsBeforeTheWorkSurfaces) {
  DisplaySystem* ddraw = nullptr;
  ASSERT_EQ(DisplaySystem::create(&ddraw), S_OK);
  // For each picture, a folder holding every other one; init must return E_FAIL and leave both the
  // result surface and the mask tracer null.
  for (const char* missing : kPictureNames) {
    std::string folder = makeTestFolder(std::string("missing_") + missing);
    for (const char* name : kPictureNames) {
      if (std::string(name) != missing) std::filesystem::copy_file(fixtureFolder() + "/" + name, folder + "/" + name);
    }
    FixedSongPosition song;
    FxStage stage(song, folder);
    EXPECT_EQ(stage.init(ddraw), E_FAIL) << missing;
    EXPECT_EQ(stage.resultSurface(), nullptr) << missing;
    EXPECT_EQ(stage.maskTracer(), nullptr) << missing;
    stage.update(1.0f);  // a stage that did not init does nothing, and touches no surface
  }
  ddraw->release();
}

TEST(FxStagePhases, SelectionAndStepCounts) {
  const struct {
    int32_t order;
    StagePhase phase;
  } phases[] = {{-1, StagePhase::Opening},
                {0, StagePhase::Opening},
                {kFirst3DOrder - 1, StagePhase::Opening},
                {kFirst3DOrder, StagePhase::Closing},
                {kFirstClosingOrder, StagePhase::Closing},
                {kEndOrder - 1, StagePhase::Closing},
                {kEndOrder, StagePhase::None},
                {200, StagePhase::None}};
  // The boundaries on both sides of kFirst3DOrder and kEndOrder; a negative order still counts as
  // the opening.
  for (const auto& p : phases) EXPECT_EQ(selectPhase(p.order), p.phase) << p.order;
  struct Case {
    float delta;
    int32_t steps;
  };
  // The cases fit one step plus delta * 64 rounded up: 2.5 and 3.0 both give 1 + 3 = 4 and 0.64
  // gives 1 + 1 = 2, while zero or negative deltas give one step and a huge delta stops at 65537.
  const Case cases[] = {{2.5f / 64, 4}, {3.0f / 64, 4}, {0.0f, 1}, {-1.0f, 1}, {0.01f, 2}, {1e30f, 65537}};
  for (const Case& c : cases) EXPECT_EQ(openingStepCount(c.delta), c.steps) << c.delta;
}

TEST_F(FxStageTest, WalkerStepsFollowTheOpeningClock) {
  // Clearing the mask leaves only this stroke, which begins one pixel right of the walker's start
  // at (90, 151).
  std::fill(mask(), mask() + kScreenPixels, 0);
  for (int32_t x = 91; x < 300; ++x) mask()[151 * 320 + x] = 1;  // a stroke to the right
  frame(0, 0, 1.0f);                                             // the first frame makes one step whatever the time
  EXPECT_EQ(tracePosition.x, 91);
  frame(0, 0, 1.0390625f);  // delta * 64 = 2.5
  // Four steps from 91 reach 95, one pixel per step along the stroke.
  EXPECT_EQ(tracePosition.x, 95);
  frame(0, 0, 1.0859375f);  // delta * 64 = 3.0
  EXPECT_EQ(tracePosition.x, 99);
  frame(1, 0, 1.5f);  // the clock runs in the crosshair frames too
  frame(0, 0, 1.5390625f);
  // The order-1 frame recorded 1.5 as the last time, so this delta is 0.0390625 again, four more
  // steps to 103.
  EXPECT_EQ(tracePosition.x, 103);
  EXPECT_EQ(tracePosition.y, 151);
}

TEST_F(FxStageTest, FirstBurstFromTheUnseededGenerator) {
  // The generator from state 1 gives 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358,
  // 26962, 24464, 5705, 28145, 23281, ...: bound 3; energy 29, bound 2; energy 21, bound 3;
  // energy 25, bound 1; then the jitter (% 64) of each particle, x before y.
  const struct {
    float energy;
    int32_t jitterX, jitterY;
  } want[] = {{29.0f, 46, 18}, {21.0f, 16, 9}, {25.0f, 49, 49}};

  frame(0, 0, 1.0f);  // the fixture has no mask: the walker stays at the start
  // 16827 would be the thirteenth value from state 1.
  EXPECT_EQ(randomNext(), 16827) << "the frame drew 12 values";
  ASSERT_EQ(stage->particleList()->count(), 3);
  const Particle* p = stage->particleList()->first();
  for (const auto& w : want) {
    // Each burst particle has been moved once in the jitter model (state 3), which takes 0.5 from
    // its energy.
    EXPECT_EQ(p->energy, w.energy - 0.5f);
    EXPECT_EQ(p->state, 3);
    // The jitter moves x by jitter / 16 - 2 from the start; for the first particle 90 + 46 *
    // 0.0625 - 2 = 90.875.
    EXPECT_EQ(p->x, 90.0f + static_cast<float>(w.jitterX) * 0.0625f - 2.0f);
    EXPECT_EQ(p->y, 151.0f + static_cast<float>(w.jitterY) * 0.0625f - 2.0f);
    p = p->next;
  }
  EXPECT_EQ(surfaceBytes(stage->canvasSurface()), surfaceBytes(result())) << "the frame is kept on the canvas";
  EXPECT_NE(pixelAt(result(), 95, 156), 0u) << "the particles are drawn";
  EXPECT_EQ(pixelAt(result(), 300, 10), 0u) << "on black";
}

TEST_F(FxStageTest, BurstsHoldOneToThreeParticles) {
  std::set<int32_t> sizes;
  int32_t before = 0;
  for (int32_t i = 0; i < 19; ++i) {  // fewer frames than the shortest life, 20
    frame(0, 0, 1.0f + static_cast<float>(i) * 0.02f);
    int32_t now = stage->particleList()->count();
    // No particle can expire within 19 frames, so the growth of the list is exactly this frame's
    // burst.
    ASSERT_GE(now - before, 1);
    ASSERT_LE(now - before, 3);
    sizes.insert(now - before);
    before = now;
  }
  // With seed 1 the 19 bursts take all three sizes.
  EXPECT_EQ(sizes.size(), 3u);
}

TEST_F(FxStageTest, CuesDropTheirPictureOnEveryFrameOfTheirRow) {
  // An opening frame first, so the list has particles for the crosshair frames to clear.
  frame(0, 0, 1.0f);
  ASSERT_GT(stage->particleList()->count(), 0);
  // Each copy is smeared once: uniform 100 becomes 99; one more pass without the cue, 98.
  const PictureCue& enter = kPictureCues[0];
  const PictureCue& the = kPictureCues[1];
  const PictureCue& game = kPictureCues[2];
  const struct {
    int32_t order, row;
    uint32_t canvas;
  } steps[] = {{enter.order, enter.row, 0x636363},     {enter.order, enter.row, 0x636363},
               {enter.order, enter.row + 1, 0x626262}, {the.order, the.row, 0x4F4F4F},
               {the.order, the.row + 1, 0x4E4E4E},     {game.order, game.row, 0x3B3B3B},
               {game.order, game.row, 0x3B3B3B}};
  // Each step advances the time by 0.02.
  float t = 2.0f;
  for (const auto& s : steps) {
    frame(s.order, s.row, t += 0.02f);
    EXPECT_EQ(stage->particleList()->count(), 0) << "the crosshair frames empty the list";
    // Two far corners of the canvas, so the uniform picture must cover the whole screen.
    EXPECT_EQ(pixelAt(stage->canvasSurface(), 5, 5), s.canvas) << s.order << ":" << s.row;
    EXPECT_EQ(pixelAt(stage->canvasSurface(), 300, 230), s.canvas) << s.order << ":" << s.row;
  }
  // The guide lines cross at the crosshair's centre, where the crosshair is added.
  int32_t cx = -1, cy = -1;
  for (int32_t x = 0; x < 320; ++x) {
    // cx takes the first grey column of row 0, and any second grey column sets 1000, which the
    // range checks below then reject; cy works the same way down column 0.
    if (pixelAt(result(), x, 0) == kGrey) cx = cx < 0 ? x : 1000;
  }
  for (int32_t y = 0; y < 240; ++y) {
    if (pixelAt(result(), 0, y) == kGrey) cy = cy < 0 ? y : 1000;
  }
  // The crossing must lie within these ranges of x and y.
  ASSERT_GE(cx, 96);
  ASSERT_LE(cx, 224);
  ASSERT_GE(cy, 104);
  ASSERT_LE(cy, 136);
  // At the crossing the grey line has the crosshair's blue 50 added.
  EXPECT_EQ(pixelAt(result(), cx, cy), kGrey + 50);
  // The 64x64 crosshair spans cx - 32 to cx + 31; inside it blue 50 is added to the canvas value
  // 0x3B3B3B, and one column past it nothing is added.
  EXPECT_EQ(pixelAt(result(), cx - 32, cy - 32), 0x3B3B3Bu + 50);
  EXPECT_EQ(pixelAt(result(), cx + 31, cy + 31), 0x3B3B3Bu + 50);
  EXPECT_EQ(pixelAt(result(), cx + 32, cy + 31), 0x3B3B3Bu);
  EXPECT_EQ(pixelAt(result(), 319, cy), kGrey) << "the line's last pixel is drawn, the end point is off screen";
}

TEST_F(FxStageTest, ClosingOrders) {
  frame(0, 0, 49.0f);  // an opening frame: black with a burst
  // The first closing order shows the unchanged logo even right after an opening frame.
  frame(kFirstClosingOrder, 0, 50.0f);
  EXPECT_EQ(firstDifferenceFromLogo(result()), std::make_pair(-1, -1)) << "the plain logo";

  // The lens: the logo bent only inside a 100x100 square on the path.
  frame(kLensOrder, 0, 50.0f);
  // The bounding box of every pixel the lens changed; left stays 320 and right -1 if none changed.
  int32_t left = 320, right = -1, top = 240, bottom = -1;
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      if (pixelAt(result(), x, y) == logoColor(x, y)) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "the lens bends the logo";
  EXPECT_LE(right - left, 99);
  EXPECT_LE(bottom - top, 99);
  // The square's corner must lie within x 46 to 174 and y 54 to 86.
  EXPECT_GE(left, 46);
  EXPECT_LE(right, 174 + 99);
  EXPECT_GE(top, 54);
  EXPECT_LE(bottom, 86 + 99);
  // The displacement tables must read all zero again once the lens frame is over.
  for (int32_t i = 0; i < kScreenPixels; ++i) {
    ASSERT_EQ(displacementX[i], 0);
    ASSERT_EQ(displacementY[i], 0);
  }

  // The text is added on every frame until its channels saturate.
  frame(kFirstClosingOrder, 0, 51.0f);
  const int32_t x = 40, y = 30;
  const uint32_t logo = logoColor(x, y);
  // The text is added again on each frame and nothing resets the result between frames; at (40,
  // 30) the logo is blue 114, green 54, red 60, so green reads 234 after three frames and 255 from
  // the fourth on, while blue gains one per frame.
  for (int32_t n = 1; n <= 6; ++n) {
    frame(kTextOrder, 0, 51.0f + static_cast<float>(n));
    uint32_t p = pixelAt(result(), x, y);
    EXPECT_EQ(p & 0xFF, std::min<uint32_t>(255, (logo & 0xFF) + n)) << n;
    EXPECT_EQ((p >> 8) & 0xFF, std::min<uint32_t>(255, ((logo >> 8) & 0xFF) + 60u * n)) << n;
    EXPECT_EQ(p >> 16, logo >> 16) << n;
    // Column 319 keeps the logo, since the overlay never writes it.
    EXPECT_EQ(pixelAt(result(), 319, y), logoColor(319, y));
  }

  // The logo plus the rippled text (uniform, so unchanged by the lens).
  frame(kRippledTextOrder, 0, 60.0f);
  // A sample of every 7th row and 3rd column: each pixel must equal the logo with the text added
  // once.
  for (int32_t yy = 0; yy < 240; yy += 7) {
    for (int32_t xx = 0; xx < 320; xx += 3) {
      uint32_t l = logoColor(xx, yy);
      uint32_t want = xx == 319 ? l
                                : (std::min<uint32_t>(255, (l & 0xFF) + 1) |
                                   std::min<uint32_t>(255, ((l >> 8) & 0xFF) + 60) << 8 | (l & 0xFF0000));
      ASSERT_EQ(pixelAt(result(), xx, yy), want) << xx << "," << yy;
    }
  }
  EXPECT_EQ(pixelAt(stage->enterSurface(), 150, 100), kText) << "the enter picture is the scratch";

  // The frozen orders keep the frame; nothing happens from the end order on.
  std::vector<uint8_t> frozen = surfaceBytes(result());
  // State to compare after the frozen and ended orders, which must leave each of these untouched.
  uint32_t randomBefore = randomState();
  float wobbleBefore = WobbleBlend::previousTime;
  OpeningClock clockBefore = openingClock;
  // Each order gets row 5 and its own time, so a frame that read the clock or the position would
  // have cause to change something.
  for (int32_t order : {kFirstFrozenOrder, kEndOrder - 1, kEndOrder, 40}) {
    frame(order, 5, 70.0f + static_cast<float>(order));
    ASSERT_EQ(surfaceBytes(result()), frozen) << order;
  }
  EXPECT_EQ(randomState(), randomBefore);
  EXPECT_EQ(WobbleBlend::previousTime, wobbleBefore);
  EXPECT_EQ(openingClock.started, clockBefore.started);
  // draw copies the frozen result onto a screen-sized surface.
  SurfacePtr back = makeSurface(320, 240);
  stage->draw(back.get());
  EXPECT_EQ(surfaceBytes(back.get()), frozen);
}

TEST_F(FxStageTest, FramesWithALockedOutSurfaceGoOn) {
  // With the result surface unable to lock, each kind of frame must still return.
  result()->setLockFails(true);
  frame(0, 0, 1.0f);
  frame(kPictureCues[0].order, kPictureCues[0].row, 1.1f);
  frame(kLensOrder, 0, 2.0f);
  frame(kTextOrder, 0, 2.1f);
  frame(kRippledTextOrder, 0, 2.2f);
  result()->setLockFails(false);
  // After the failed frames the displacement tables are zero and neither surface is left locked.
  for (int32_t i = 0; i < kScreenPixels; ++i) ASSERT_EQ(displacementX[i] | displacementY[i], 0);
  EXPECT_FALSE(result()->isLocked());
  EXPECT_FALSE(stage->enterSurface()->isLocked());
}

TEST(FxStageData, TheWalkerFollowsTheShippedMask) {
  // The real pictures from the data folder set at build time; the test is skipped if any one of
  // them is missing.
  const std::string folder = ZOT_DATA_DIR;
  for (const char* name : kPictureNames) {
    if (!std::filesystem::exists(folder + "/" + name)) GTEST_SKIP() << name << " is not in data/";
  }
  resetFxState();
  randomSeed(1);
  DisplaySystem* ddraw = nullptr;
  ASSERT_EQ(DisplaySystem::create(&ddraw), S_OK);
  {
    FixedSongPosition song;
    FxStage stage(song, folder);
    ASSERT_EQ(stage.init(ddraw), S_OK);
    TracePosition start = tracePosition;
    float t = 0.5f;
    // Sixty frames 0.02 apart, the row moving on each frame, are enough for the walker to leave
    // its start on the real mask.
    for (int32_t i = 0; i < 60; ++i, t += 0.02f) {
      song.set(0, i);
      stage.update(t);
    }
    EXPECT_TRUE(tracePosition.x != start.x || tracePosition.y != start.y) << "the walker follows the mask";
  }
  ddraw->release();
  resetFxState();
}

}  // namespace
