// Monotonic milliseconds since process start.
#include "platform/clock.h"

#include <chrono>

namespace {
// Taken during static initialisation, before main runs: the process's start.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
}  // namespace

int64_t SystemClock::milliseconds() {
  auto elapsed = std::chrono::steady_clock::now() - processStart;
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}
