// A one-line progress report on a terminal: frames, song position, speed, time left.
#pragma once

#include <cstdint>
#include <cstdio>

class ProgressBar {
 public:
  // Draws only when stream is a terminal.
  explicit ProgressBar(FILE* stream);
  // frames made, how far through the show (0 to 1), the song's order and row, seconds of
  // show rendered and of wall time spent.
  void update(int64_t frames, double fraction, int32_t order, int32_t row, double showSeconds, double wallSeconds);
  void finish();

 private:
  FILE* stream;
  bool enabled;
  double lastDrawn = -1.0;
};
