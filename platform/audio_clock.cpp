// Monotonic microseconds for the music.
#include "platform/audio_clock.h"

#include <chrono>

// Reads the steady clock in whole microseconds, and hands every caller one shared instance of that
// clock.
int64_t SteadyAudioClock::microseconds() {
  auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
}

AudioClock& steadyAudioClock() {
  // Built on the first call; each later call returns this same object.
  static SteadyAudioClock clock;
  return clock;
}
