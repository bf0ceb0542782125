// Measures of the flight's look, on frames drawn through the show's store and software device.
#include "tools/render/flight_looks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/surface.h"
#include "scene/camera_path.h"
#include "tools/scene/flight_plan.h"

namespace looks {

namespace {

// The tick count is cast to double first, so a length that is not a whole number of seconds keeps
// its fraction.
double seconds(int32_t ticks) { return static_cast<double>(ticks) / flight::kTicksPerSecond; }

// Draws the frame at flight time t; the first call after an origin reset fixes time 0.
void drawAt(RoomSession& session, double t) { renderRoomFrame(session, static_cast<float>(t)); }

// Resetting the origin and then drawing at 0 makes every later draw's time count from this
// flight's start.
void startFlight(RoomSession& session) {
  CameraPath::resetTimeOrigin();
  drawAt(session, 0.0);
}

}  // namespace

// The top two bits of each pixel's red, green and blue pick one of 64 bins. For example, red 200,
// green 100 and blue 30 give 3*16 + 1*4 + 0 = bin 52. Counts are then divided by the pixel count
// so the shares sum to 1.
Histogram histogramOf(const RoomSession& session) {
  const Surface& frame = *session.backBuffer;
  Histogram h(kHistogramBins, 0.0);
  for (int32_t y = 0; y < frame.height(); ++y) {
    const uint8_t* row = frame.row(y);
    for (int32_t x = 0; x < frame.width(); ++x) {
      const uint8_t* p = row + x * 4;  // blue, green, red
      h[static_cast<size_t>((p[2] >> 6) * 16 + (p[1] >> 6) * 4 + (p[0] >> 6))] += 1.0;
    }
  }
  const double pixels = static_cast<double>(frame.width()) * frame.height();
  for (double& share : h) share /= pixels;
  return h;
}

// Loops over a's size, so b must be at least as long. All pixels in bin 0 against all in bin 1
// gives (1 + 1) * 0.5 = 1.
double distance(const Histogram& a, const Histogram& b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
  return sum * 0.5;
}

std::vector<Group> groupFrames(const std::vector<Histogram>& frames, std::vector<int32_t>* membership) {
  std::vector<Group> groups;
  for (size_t f = 0; f < frames.size(); ++f) {
    // nearest starts one past the last group, meaning no group is close enough. Only a distance
    // strictly below kNewGroupDistance replaces it, so on a tie the earlier group keeps the frame.
    size_t nearest = groups.size();
    double nearestDistance = kNewGroupDistance;
    for (size_t g = 0; g < groups.size(); ++g) {
      // A frame is compared only with each group's opening frame, never with later members, so a
      // slow drift opens a new group even when every step is small.
      const double d = distance(frames[f], frames[static_cast<size_t>(groups[g].firstFrame)]);
      if (d < nearestDistance) {
        nearestDistance = d;
        nearest = g;
      }
    }
    // After the push, groups[nearest] is the new group, so the increment below counts its opening
    // frame.
    if (nearest == groups.size()) groups.push_back({static_cast<int32_t>(f), 0});
    ++groups[nearest].frames;
    if (membership != nullptr) membership->push_back(static_cast<int32_t>(nearest));
  }
  return groups;
}

FlightLooks measureFlight(RoomSession& session) {
  FlightLooks looks;
  startFlight(session);
  const double length = seconds(flight::kFlightTicks);
  std::vector<Histogram> frames;
  // kFramesPerSecond is a double, so n / kFramesPerSecond gives times 0, 0.5, 1.0 and so on while
  // below the flight's length.
  for (int32_t n = 0; n / kFramesPerSecond < length; ++n) {
    drawAt(session, n / kFramesPerSecond);
    frames.push_back(histogramOf(session));
  }
  looks.groups = groupFrames(frames, &looks.membership);
  for (int32_t order = flight::kFirstInnerOrder; order <= flight::kLastInnerOrder; ++order) {
    const double start = seconds(flight::orderTick(order));
    // The order samples are drawn after the whole grouping pass, so each pair jumps back in flight
    // time from wherever the previous draw left off.
    drawAt(session, start - 0.5);
    const Histogram before = histogramOf(session);
    drawAt(session, start + 1.0);
    looks.orderChanges.push_back({order, distance(before, histogramOf(session))});
  }
  // Leaves the origin reset so the next measure's first draw fixes it anew.
  CameraPath::resetTimeOrigin();
  return looks;
}

double meanFrameDifference(RoomSession& session, int32_t framesPerSecond, double* largest, double* largestAt) {
  startFlight(session);
  const Surface& frame = *session.backBuffer;
  // Rows are copied one at a time through frame.row(y) into a packed buffer of width*4 bytes per
  // row, so padding between rows never enters the comparison.
  const size_t rowBytes = static_cast<size_t>(frame.width()) * 4;
  std::vector<uint8_t> previous;
  std::vector<uint8_t> current(rowBytes * static_cast<size_t>(frame.height()));
  // n runs from 0 to count, giving count+1 frames and count differences, which is what sum is
  // finally divided by.
  const int32_t count = static_cast<int32_t>(std::lround(seconds(flight::kFlightTicks) * framesPerSecond));
  double sum = 0.0;
  *largest = 0.0;
  *largestAt = 0.0;
  for (int32_t n = 0; n <= count; ++n) {
    const double t = static_cast<double>(n) / framesPerSecond;
    drawAt(session, t);
    for (int32_t y = 0; y < frame.height(); ++y) {
      std::copy_n(frame.row(y), rowBytes,
                  current.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<size_t>(y)));
    }
    if (!previous.empty()) {
      uint64_t total = 0;
      // Only the first three bytes of each four-byte pixel are compared. The mean is per colour
      // byte: at 320x240 the divisor is 76800 * 3 = 230400.
      for (size_t i = 0; i < current.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) total += static_cast<uint64_t>(std::abs(current[i + c] - previous[i + c]));
      }
      const double d = static_cast<double>(total) / static_cast<double>(current.size() / 4 * 3);
      sum += d;
      // largestAt records the time of the later frame of the pair.
      if (d > *largest) {
        *largest = d;
        *largestAt = t;
      }
    }
    // The swap hands this frame to previous and leaves current with the older buffer, which is
    // empty on the first pass. Resizing gives copy_n its full room again.
    previous.swap(current);
    current.resize(previous.size());
  }
  CameraPath::resetTimeOrigin();
  return sum / count;
}

}  // namespace looks
