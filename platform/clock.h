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

// What the real clock follows while a song is heard.
class HeardSound {
 public:
  virtual ~HeardSound() = default;
  // Microseconds of the song heard at the moment a frame begun now is seen; -1 when no sound
  // is heard (none plays, or it plays silently by the clock).
  virtual int64_t heardMicroseconds() = 0;
};

// The real clock: monotonic time since the process began, or, while it follows a sound, the
// time of that sound as heard, steered smoothly (a dropout delays the picture with the sound).
// Main thread only.
class SystemClock final : public Clock {
 public:
  int64_t milliseconds() override;
};

// The process-wide clock follows `sound` from now on (null: the wall clock's pace again, from
// where it stands). A sound that goes away must stop being followed first.
void followSound(HeardSound* sound);
// The sound followed now, or null.
HeardSound* followedSound();

// From a frame's start to the middle of its time on screen, as the presenter last judged it:
// a frame's song position and time are those heard when it is seen. 0 until a frame is shown.
void setPresentLead(int64_t us);
int64_t presentLead();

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
