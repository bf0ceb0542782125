// A one-line progress report on a terminal.
#include "tools/capture/progress_bar.h"

#include <unistd.h>

#include <algorithm>

// Drawing is on only when the stream is a terminal, so redirected output never gets the
// carriage-return lines.
ProgressBar::ProgressBar(FILE* out) : stream(out), enabled(isatty(fileno(out)) != 0) {}

void ProgressBar::update(int64_t frames, double fraction, int32_t order, int32_t row, double showSeconds,
                         double wallSeconds) {
  if (!enabled) return;
  // Redraws are limited by wall time, not by frames.
  if (wallSeconds - lastDrawn < 0.1) return;  // ten redraws a second are plenty
  lastDrawn = wallSeconds;
  constexpr int kWidth = 30;
  double done = std::clamp(fraction, 0.0, 1.0);
  int filled = static_cast<int>(done * kWidth);
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  // Speed is seconds of show per wall second: 30 s of show made in 10 s reads 3.0x.
  double speed = wallSeconds > 0.0 ? showSeconds / wallSeconds : 0.0;
  // The estimate assumes the pace so far holds: 25% done after 20 s gives 60 s left.
  double left = done > 0.0 ? wallSeconds * (1.0 - done) / done : 0.0;
  std::fprintf(stream, "\r[%s] %3.0f%%  %lld frames  order %2d row %2d  %5.1fx  %3.0f s left ", bar, done * 100.0,
               static_cast<long long>(frames), order, row, speed, left);
  std::fflush(stream);
}

void ProgressBar::finish() {
  if (!enabled) return;
  // This ends the line that the '\r' redraws kept rewriting.
  std::fputc('\n', stream);
  std::fflush(stream);
}
