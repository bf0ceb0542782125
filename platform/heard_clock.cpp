// Slewing the show's clock towards the heard sound.
#include "platform/heard_clock.h"

#include <algorithm>

int64_t HeardClock::at(int64_t wallUs, int64_t heardUs) {
  if (lastWallUs < 0) {
    lastWallUs = wallUs;
    current = wallUs;
  }
  int64_t elapsed = std::max<int64_t>(0, wallUs - lastWallUs);
  lastWallUs = std::max(lastWallUs, wallUs);
  if (heardUs < 0) {
    current += elapsed;
    return current;
  }
  int64_t error = heardUs - (current + elapsed);
  if (error > kSnapUs) {
    current = heardUs;
    return current;
  }
  // Proportional to the time passed, never past the error itself, and between standing still
  // (the sound has stalled: the picture waits for it) and twice the wall clock's pace.
  int64_t correction = elapsed * error / kSteerUs;
  correction = std::clamp(correction, -std::abs(error), std::abs(error));
  correction = std::clamp(correction, -elapsed, elapsed);
  current += elapsed + correction;
  return current;
}
