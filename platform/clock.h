// Milliseconds since process start, behind a small interface so tests and the capture
// tool can drive time frame by frame.
#pragma once

#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall-clock milliseconds since process start (never CPU time).
  virtual int64_t milliseconds() = 0;
  // The frame time the show runs on: milliseconds converted to a float, times 0.001.
  // A capture overrides it to give frame n exactly n / fps.
  virtual float seconds() { return static_cast<float>(milliseconds()) * 0.001f; }
};

// The real clock: monotonic time since the process began.
class SystemClock final : public Clock {
 public:
  int64_t milliseconds() override;
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
 public:
  int64_t milliseconds() override { return now; }
  void set(int64_t ms) { now = ms; }
  void advance(int64_t ms) { now += ms; }

 private:
  int64_t now = 0;
};

// The process-wide real clock.
Clock& systemClock();
