// Microsecond time for the music: the device callbacks and the silent playback read it.
#pragma once

#include <atomic>
#include <cstdint>

class AudioClock {
 public:
  virtual ~AudioClock() = default;
  // Monotonic microseconds; may be read from the audio thread and the main thread at once.
  virtual int64_t microseconds() = 0;
};

// The real monotonic clock.
class SteadyAudioClock final : public AudioClock {
 public:
  int64_t microseconds() override;
};

// A clock that only moves when told to: tests drive the device and the silent path with it.
class ManualAudioClock final : public AudioClock {
 public:
  int64_t microseconds() override { return now.load(std::memory_order_relaxed); }
  void set(int64_t us) { now.store(us, std::memory_order_relaxed); }
  void advance(int64_t us) { now.fetch_add(us, std::memory_order_relaxed); }

 private:
  std::atomic<int64_t> now{0};
};

// The process-wide real clock.
AudioClock& steadyAudioClock();
