// The flight as the show draws it, measured on its colours: distinct spaces one after another, and the
// picture answering the song where its sections change.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scene/camera_path.h"
#include "tools/render/flight_looks.h"

namespace {

constexpr double kLongGroupSeconds = 4.0;
constexpr int32_t kLongGroupsWanted = 5;
constexpr double kOrderChangeWanted = 0.15;
constexpr int32_t kChangingOrdersWanted = 5;  // of the seven order starts inside the flight

TEST(FlightLooksMeasure, HistogramsGroupByTheirFirstFrame) {
  // Three looks: all black, all white, and half and half, which is 0.5 from each and opens no group.
  // clang-format off
  const looks::Histogram black = [] { looks::Histogram h(looks::kHistogramBins, 0.0); h[0] = 1.0; return h; }();
  const looks::Histogram white = [] { looks::Histogram h(looks::kHistogramBins, 0.0); h[63] = 1.0; return h; }();
  const looks::Histogram half = [] { looks::Histogram h(looks::kHistogramBins, 0.0); h[0] = 0.5; h[63] = 0.5; return h; }();
  const looks::Histogram mostlyBlack = [] { looks::Histogram h(looks::kHistogramBins, 0.0); h[0] = 0.75; h[63] = 0.25; return h; }();
  // clang-format on
  EXPECT_DOUBLE_EQ(looks::distance(black, white), 1.0);
  EXPECT_DOUBLE_EQ(looks::distance(black, half), 0.5);
  EXPECT_DOUBLE_EQ(looks::distance(black, mostlyBlack), 0.25);
  const std::vector<looks::Group> groups = looks::groupFrames({black, black, mostlyBlack, white, half, white, black});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].firstFrame, 0);
  EXPECT_EQ(groups[0].frames, 4);  // black, black, mostly black (0.25 away) and the last black
  EXPECT_EQ(groups[1].firstFrame, 3);
  EXPECT_EQ(groups[1].frames, 2);
  EXPECT_EQ(groups[2].firstFrame, 4);  // half and half is 0.5 from both: a group of its own
  EXPECT_EQ(groups[2].frames, 1);
}

TEST(FlightLooks, DistinctSpacesAndOrderStartsThatShow) {
  RoomSession session;
  std::string error;
  ASSERT_TRUE(succeeded(openRoom(ZOT_DATA_DIR, 320, 240, &session, &error))) << error;
  const looks::FlightLooks measured = looks::measureFlight(session);
  closeRoom(&session);
  CameraPath::resetTimeOrigin();

  int32_t longGroups = 0;
  for (const looks::Group& g : measured.groups) {
    const double seconds = g.frames / looks::kFramesPerSecond;
    std::printf("group from %.1f s: %.1f s\n", g.firstFrame / looks::kFramesPerSecond, seconds);
    if (seconds >= kLongGroupSeconds) ++longGroups;
  }
  EXPECT_GE(longGroups, kLongGroupsWanted);

  int32_t changing = 0;
  ASSERT_EQ(measured.orderChanges.size(), 7u);
  for (const looks::OrderChange& c : measured.orderChanges) {
    std::printf("order %d start: %.3f\n", c.order, c.distance);
    if (c.distance >= kOrderChangeWanted) ++changing;
  }
  EXPECT_GE(changing, kChangingOrdersWanted);
}

}  // namespace
