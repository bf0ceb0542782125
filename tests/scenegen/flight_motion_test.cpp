// The flight as a visitor sees it, from the committed scene through the show's own loader, camera path and
// software device at 60 frames a second: the view never rolls, it turns smoothly but on the music's accents,
// and consecutive frames differ little enough to read as motion rather than shimmer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ase/scene_loader.h"
#include "ase/store_builder.h"
#include "platform/surface.h"
#include "scene/camera_path.h"
#include "scene/scene_store.h"
#include "tools/render/room_session.h"
#include "tools/scene/flight_plan.h"
#include "tools/scene/spiral_room.h"

namespace {

constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kTicksPerFrame = 80;
// Orders 3 to 10: every frame the show draws of the room at 60 frames a second.
constexpr int32_t kFlightFrames = flight::kFlightTicks / kTicksPerFrame;
constexpr double kMaxRollDegrees = 5.0;
constexpr double kMaxTurnRateJump = 4.0;  // degrees a second, from one frame to the next
constexpr double kMaxMeanFrameDifference = 8.0;  // levels of 255, over every channel of every pixel
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

struct ViewAxes {
  Vec3 right;
  Vec3 up;
  Vec3 view;
};

// The axes of a view matrix: right, up and view are its first three columns.
ViewAxes axesOf(const Matrix& m) {
  return {{m._11, m._21, m._31}, {m._12, m._22, m._32}, {m._13, m._23, m._33}};
}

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

// The rate changes from rates[n] to rates[n + 1] across frame n + 1; an accent between frames n and n + 2
// may change it at will.
bool nearAnAccent(size_t n) {
  const int32_t from = static_cast<int32_t>(n) * kTicksPerFrame;
  const int32_t to = from + 2 * kTicksPerFrame;
  return std::any_of(std::begin(flight::kAccentTicks), std::end(flight::kAccentTicks),
                     [&](int32_t tick) { return tick > from && tick < to; });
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

TEST(FlightMotion, TheTurnRateChangesSmoothlyButOnTheAccents) {
  const std::vector<double> rates = turnRates(flightViews());
  double worst = 0.0;
  double worstAnywhere = 0.0;
  size_t worstFrame = 0;
  for (size_t n = 0; n + 1 < rates.size(); ++n) {
    const double jump = std::fabs(rates[n + 1] - rates[n]);
    worstAnywhere = std::max(worstAnywhere, jump);
    if (!nearAnAccent(n) && jump > worst) {
      worst = jump;
      worstFrame = n + 1;
    }
  }
  std::printf("largest turn rate change: %.3f deg/s at frame %zu (%.3f with the accents)\n", worst, worstFrame,
              worstAnywhere);
  EXPECT_LE(worst, kMaxTurnRateJump) << "at frame " << worstFrame;
  // The accents are felt: the rate does change there.
  double accentJumps = 0.0;
  for (size_t n = 0; n + 1 < rates.size(); ++n) {
    if (nearAnAccent(n)) accentJumps = std::max(accentJumps, std::fabs(rates[n + 1] - rates[n]));
  }
  EXPECT_GT(accentJumps, kMaxTurnRateJump);
}

// Mean absolute difference of two B, G, R, X frames over their colour bytes.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  uint64_t sum = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) sum += static_cast<uint64_t>(std::abs(a[i + c] - b[i + c]));
  }
  return static_cast<double>(sum) / static_cast<double>(a.size() / 4 * 3);
}

std::vector<uint8_t> frameBytes(const Surface& frame) {
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < frame.height(); ++y) {
    const uint8_t* row = frame.row(y);
    bytes.insert(bytes.end(), row, row + frame.width() * 4);
  }
  return bytes;
}

TEST(FlightMotion, ConsecutiveFramesDifferLittle) {
  RoomSession session;
  std::string error;
  ASSERT_TRUE(succeeded(openRoom(ZOT_DATA_DIR, 320, 240, &session, &error))) << error;
  CameraPath::resetTimeOrigin();
  std::vector<uint8_t> previous;
  double sum = 0.0;
  double worst = 0.0;
  for (int32_t n = 0; n <= kFlightFrames; ++n) {
    renderRoomFrame(session, static_cast<float>(n) / kFramesPerSecond);
    std::vector<uint8_t> frame = frameBytes(*session.backBuffer);
    if (!previous.empty()) {
      const double difference = meanDifference(previous, frame);
      sum += difference;
      worst = std::max(worst, difference);
    }
    previous = std::move(frame);
  }
  closeRoom(&session);
  CameraPath::resetTimeOrigin();
  const double mean = sum / kFlightFrames;
  std::printf("mean difference of consecutive frames: %.2f levels (largest %.2f)\n", mean, worst);
  EXPECT_LE(mean, kMaxMeanFrameDifference);
}

}  // namespace
