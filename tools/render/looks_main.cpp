// zotlooks: prints how the flight of DATA_DIR's room looks: colour groups, order-start changes and, with
// --motion, the mean difference of consecutive frames at 60 a second.
//   zotlooks DATA_DIR [--motion]
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/render/flight_looks.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--motion") != 0)) {
    std::fprintf(stderr, "usage: zotlooks DATA_DIR [--motion]\n");
    return 2;
  }
  RoomSession session;
  std::string error;
  if (failed(openRoom(argv[1], 320, 240, &session, &error))) {
    std::fprintf(stderr, "zotlooks: %s\n", error.c_str());
    return 1;
  }
  const looks::FlightLooks measured = looks::measureFlight(session);
  std::printf("groups (frames at %.0f a second):\n", looks::kFramesPerSecond);
  for (const looks::Group& g : measured.groups) {
    std::printf("  from %5.1f s: %5.1f s\n", g.firstFrame / looks::kFramesPerSecond,
                g.frames / looks::kFramesPerSecond);
  }
  std::printf("frame by frame (a letter a group, a space at each order start):\n  ");
  for (size_t f = 0; f < measured.membership.size(); ++f) {
    if (f > 0 && f % 16 == 0) std::printf(" ");  // 7.68 s is not a whole number of frames; near enough
    std::printf("%c", 'A' + measured.membership[f] % 26);
  }
  std::printf("\n");
  std::printf("order starts (0.5 s before against 1 s after):\n");
  for (const looks::OrderChange& c : measured.orderChanges) std::printf("  order %2d: %.3f\n", c.order, c.distance);
  if (argc == 3) {
    double largest = 0.0;
    double largestAt = 0.0;
    const double mean = looks::meanFrameDifference(session, 60, &largest, &largestAt);
    std::printf("consecutive frames at 60 a second: mean %.2f levels, largest %.2f at %.2f s\n", mean, largest,
                largestAt);
  }
  closeRoom(&session);
  return 0;
}
