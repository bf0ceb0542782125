// Monotonic milliseconds since process start, following the heard sound while one plays.
#include "platform/clock.h"

#include <chrono>

#include "platform/heard_clock.h"

namespace {
// Taken during static initialisation, before main runs: the process's start.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

struct Following {
  HeardClock steering;
  HeardSound* sound = nullptr;
  int64_t originUs = 0;  // the show's time when the sound began to be followed
  int64_t leadUs = 0;
};

Following& following() {
  static Following state;
  return state;
}

int64_t wallMicroseconds() {
  auto elapsed = std::chrono::steady_clock::now() - processStart;
  return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

// The show's time now, in microseconds.
int64_t showMicroseconds() {
  Following& f = following();
  int64_t heard = f.sound ? f.sound->heardMicroseconds() : -1;
  return f.steering.at(wallMicroseconds(), heard < 0 ? -1 : f.originUs + heard);
}

}  // namespace

int64_t SystemClock::milliseconds() { return showMicroseconds() / 1000; }

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

void followSound(HeardSound* sound) {
  Following& f = following();
  f.originUs = f.steering.at(wallMicroseconds(), -1);
  f.sound = sound;
}

HeardSound* followedSound() { return following().sound; }

void setPresentLead(int64_t us) { following().leadUs = us; }

int64_t presentLead() { return following().leadUs; }
