// The show's clock steered towards the sound being heard: it runs at the wall clock's pace and
// leans towards the song's heard time, so it neither jumps nor jitters, holds while the sound
// stalls, and catches up at once after a long gap (a hidden page, a suspended machine).
#pragma once

#include <cstdint>

class HeardClock {
 public:
  // An error is worked off at this fraction of itself per unit of time: a 10 ms lag runs the
  // clock 10 % fast, and halves in about 70 ms.
  static constexpr int64_t kSteerUs = 100000;
  // Further behind the sound than this, the clock jumps to it: no slewing makes up for it.
  static constexpr int64_t kSnapUs = 250000;

  // wallUs: the wall clock, microseconds. heardUs: where the heard sound stands on the show's
  // scale, or -1 to run with the wall clock. Returns the show's time in microseconds, never
  // less than before, advancing at most twice as fast as the wall clock except when it snaps.
  int64_t at(int64_t wallUs, int64_t heardUs);
  // The show's time of the last answer (the wall clock's first reading before any).
  int64_t value() const { return current; }

 private:
  int64_t lastWallUs = -1;
  int64_t current = 0;
};
