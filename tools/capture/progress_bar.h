// A one-line progress report on a terminal: frames, song position, speed, time left.
#pragma once

#include <cstdint>
#include <cstdio>

class ProgressBar {
 public:
  // Draws only when stream is a terminal.
  explicit ProgressBar(FILE* stream);
  // frame of totalFrames (an estimate), the song's order and row, seconds of show rendered
  // and of wall time spent.
  void update(int32_t frame, int32_t totalFrames, int32_t order, int32_t row, double showSeconds, double wallSeconds);
  void finish();

 private:
  FILE* stream;
  bool enabled;
  double lastDrawn = -1.0;
};
