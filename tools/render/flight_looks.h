// How the flight looks over time, measured on frames the show's own code draws: groups of frames with like
// colours, the change across each order start, the change between consecutive frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/room_session.h"

namespace looks {

constexpr int32_t kHistogramBins = 64;  // 4 levels of each of red, green and blue
constexpr double kNewGroupDistance = 0.3;
constexpr double kFramesPerSecond = 2.0;  // for the grouping

using Histogram = std::vector<double>;  // kHistogramBins shares summing to 1

// The colour histogram of the session's back buffer.
Histogram histogramOf(const RoomSession& session);

// Half the L1 difference: 0 for equal histograms, 1 for disjoint ones.
double distance(const Histogram& a, const Histogram& b);

// A run of frames grouped by likeness: the frame that opened it and how many frames joined it.
struct Group {
  int32_t firstFrame = 0;
  int32_t frames = 0;
};

// Each histogram joins the group whose first frame is nearest, or opens a new group when every group's first
// frame is kNewGroupDistance or more away. membership, when given, receives each frame's group number.
std::vector<Group> groupFrames(const std::vector<Histogram>& frames, std::vector<int32_t>* membership = nullptr);

// The change across an order start: the frame half a second before against the frame a second after.
struct OrderChange {
  int32_t order = 0;
  double distance = 0.0;
};

struct FlightLooks {
  std::vector<Group> groups;              // over frames at kFramesPerSecond from the flight's start
  std::vector<int32_t> membership;        // each of those frames' group
  std::vector<OrderChange> orderChanges;  // every order start inside the flight
};

// Renders the flight of the session's room and measures it.
FlightLooks measureFlight(RoomSession& session);

// Mean absolute difference of consecutive frames at framesPerSecond over the flight, per colour byte; the
// largest single difference in *largest and its flight time in *largestAt.
double meanFrameDifference(RoomSession& session, int32_t framesPerSecond, double* largest, double* largestAt);

}  // namespace looks
