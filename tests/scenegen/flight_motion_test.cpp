// The flight as a visitor sees it, from the committed scene through the show's own loader and camera path at
// 60 frames a second: the view never rolls, and it turns smoothly but where the flight cuts on an order start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ase/scene_loader.h"
#include "ase/store_builder.h"
#include "scene/camera_path.h"
#include "scene/scene_store.h"
#include "tools/scene/flight_plan.h"
#include "tools/scene/spiral_room.h"

namespace {

constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kTicksPerFrame = 80;
// Orders 3 to 10: every frame the show draws of the room at 60 frames a second.
constexpr int32_t kFlightFrames = flight::kFlightTicks / kTicksPerFrame;
constexpr double kMaxRollDegrees = 5.0;
constexpr double kMaxTurnRateJump = 4.0;  // degrees a second, from one frame to the next
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

struct ViewAxes {
  Vec3 right;
  Vec3 up;
  Vec3 view;
};

// The axes of a view matrix: right, up and view are its first three columns.
ViewAxes axesOf(const Matrix& m) { return {{m._11, m._21, m._31}, {m._12, m._22, m._32}, {m._13, m._23, m._33}}; }

// The view of every frame of the flight, as the show's camera path makes it from the committed file.
std::vector<ViewAxes> flightViews() {
  SceneStore store(nullptr);
  StoreBuilder builder(store);
  SceneLog log(SceneLog::Sink::Null);
  SceneLoader loader(builder, log);
  const std::string path = std::string(ZOT_DATA_DIR) + "/spiral.ase";
  EXPECT_EQ(loader.loadSceneFile(path.c_str()), kLoadDone);
  CameraPath::resetTimeOrigin();
  std::vector<ViewAxes> views;
  for (int32_t n = 0; n <= kFlightFrames; ++n) {
    store.cameraPath->evaluate(static_cast<float>(n) / kFramesPerSecond);
    views.push_back(axesOf(store.cameraPath->viewMatrix));
  }
  CameraPath::resetTimeOrigin();
  return views;
}

// Degrees a second that the view direction turns between frames n and n + 1.
std::vector<double> turnRates(const std::vector<ViewAxes>& views) {
  std::vector<double> rates;
  for (size_t n = 0; n + 1 < views.size(); ++n) {
    const double cosine = std::clamp(dot(views[n].view, views[n + 1].view), -1.0, 1.0);
    rates.push_back(std::acos(cosine) * kDegreesPerRadian * kFramesPerSecond);
  }
  return rates;
}

// The rate changes from rates[n] to rates[n + 1] over frames n to n + 2; a cut in that span (the eye jumps
// from the tick before the order start to the order start itself, which may be frame n + 2's own tick) may
// change it at will.
bool nearACut(size_t n) {
  const int32_t from = static_cast<int32_t>(n) * kTicksPerFrame;
  const int32_t to = from + 2 * kTicksPerFrame;
  return std::any_of(std::begin(flight::kCutOrders), std::end(flight::kCutOrders), [&](int32_t order) {
    const int32_t tick = flight::orderTick(order);
    return tick > from && tick <= to;
  });
}

TEST(FlightMotion, TheViewStaysUprightInTheRoom) {
  const std::vector<ViewAxes> views = flightViews();
  double worst = 0.0;
  size_t worstFrame = 0;
  for (size_t n = 0; n < views.size(); ++n) {
    // The room's vertical on screen, against the screen's own up.
    const double roll = std::atan2(dot(spiral::kRoomUp, views[n].right), dot(spiral::kRoomUp, views[n].up));
    if (std::fabs(roll) > worst) {
      worst = std::fabs(roll);
      worstFrame = n;
    }
  }
  std::printf("largest roll: %.3f degrees at frame %zu\n", worst * kDegreesPerRadian, worstFrame);
  EXPECT_LE(worst * kDegreesPerRadian, kMaxRollDegrees) << "at frame " << worstFrame;
}

TEST(FlightMotion, TheTurnRateChangesSmoothlyButOnTheCuts) {
  const std::vector<double> rates = turnRates(flightViews());
  double worst = 0.0;
  double worstAnywhere = 0.0;
  size_t worstFrame = 0;
  for (size_t n = 0; n + 1 < rates.size(); ++n) {
    const double jump = std::fabs(rates[n + 1] - rates[n]);
    worstAnywhere = std::max(worstAnywhere, jump);
    if (!nearACut(n) && jump > worst) {
      worst = jump;
      worstFrame = n + 1;
    }
  }
  std::printf("largest turn rate change: %.3f deg/s at frame %zu (%.3f with the cuts)\n", worst, worstFrame,
              worstAnywhere);
  EXPECT_LE(worst, kMaxTurnRateJump) << "at frame " << worstFrame;
  // Every cut is a cut: the view jumps there, far more than any steady turn.
  for (const int32_t order : flight::kCutOrders) {
    const auto frame = static_cast<size_t>(flight::orderTick(order) / kTicksPerFrame);
    double jump = 0.0;
    for (size_t n = frame - 1; n <= frame + 1 && n < rates.size(); ++n) jump = std::max(jump, rates[n]);
    EXPECT_GT(jump, 10.0 * kFramesPerSecond) << "order " << order;  // over 10 degrees within a frame
  }
}

}  // namespace
