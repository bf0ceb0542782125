// The flight through the show's own loader, camera path and software device at 60 frames a second:
// consecutive frames differ little enough to read as motion rather than shimmer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "scene/camera_path.h"
#include "tools/render/room_session.h"
#include "tools/scene/flight_plan.h"

namespace {

constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kTicksPerFrame = 80;
// Orders 3 to 10: every frame the show draws of the room at 60 frames a second.
constexpr int32_t kFlightFrames = flight::kFlightTicks / kTicksPerFrame;
constexpr double kMaxMeanFrameDifference = 8.0;  // levels of 255, over every channel of every pixel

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
