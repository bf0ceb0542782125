// Which order and row the sound leaving the audio device belongs to, shared without locks
// between the audio thread (writer) and the main thread (reader).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct SongPlace {
  int32_t order = 0;
  int32_t row = 0;
};

// The audio thread renders in slices and records where the position changes, then states how
// many frames it handed to the device and when, with what the sound system said it still held
// then. The main thread estimates the frame leaving the device now (frames handed over before
// the last callback, minus what the system still held then, plus the time since) and looks it
// up. Neither side ever waits for the other.
class AudioTimeline {
 public:
  // Position changes kept: a row lasts at least 432 frames, so this spans seconds, far more
  // than any device buffers.
  static constexpr int32_t kRingSize = 1024;

  // Starts over at frame 0 and (0, 0). latencyFrames: what the device is taken to hold at a
  // callback's start while the system has not told. Not while the audio thread runs.
  void reset(int32_t mixRate, int32_t latencyFrames);

  // Audio thread: the frames from `frame` on belong to `place` (until the next change).
  void publish(int64_t frame, SongPlace place);
  // Audio thread: a callback that began at `startUs` handed `frames` more to the device.
  // reportedFrames: what the sound system reported still unheard at startUs (-1: no report; the
  // last one stands, or the assumed latency before any). The heard frame's place against the
  // clock is the median of the last three reports' places: one stray report (a time stamp read
  // across an update) moves nothing.
  void handOver(int64_t startUs, int32_t frames, int32_t reportedFrames = -1);
  // Audio thread: total frames handed over so far.
  int64_t framesHandedOver() const { return handed; }

  // Main thread: the frame leaving the device at `nowUs`, never less than an earlier answer and
  // never past what was handed over; -1 before the first callback. aheadUs looks that much
  // further on, beyond what was handed over (a frame drawn now is seen a little later); a
  // stalled device still holds the answer.
  int64_t frameLeavingDevice(int64_t nowUs, int64_t aheadUs = 0);
  // Main thread: `frame`, as the sound system itself placed it at the moment asked about (one
  // that times every block it plays), held like frameLeavingDevice's answers: never less than
  // an earlier answer, never more than aheadUs past what was handed over.
  int64_t frameToldBySystem(int64_t frame, int64_t aheadUs);
  // Audio thread: the queue last reported by the system, or the assumed latency.
  int32_t queuedAtLastCallback() const { return queued; }
  // Main thread: the position `frame` belongs to; (0, 0) before the first change.
  SongPlace placeAt(int64_t frame) const;

 private:
  struct Handover {
    int64_t callbackUs = 0;
    int64_t framesBefore = 0;
    int64_t framesAfter = 0;
    int64_t queuedFrames = 0;
  };
  void writeHandover(const Handover& h);
  Handover readHandover() const;

  int32_t rate = 44100;

  // Each entry packs frame (high 32 bits), order and row (16 bits each) in one atomic word, so a
  // read never sees half an entry; an entry overwritten during a walk shows a newer frame.
  std::array<std::atomic<uint64_t>, kRingSize> ring{};
  std::atomic<int64_t> published{0};

  // Seqlock over the last handover: odd while the audio thread writes it.
  std::atomic<uint32_t> sequence{0};
  std::atomic<int64_t> callbackUs{0};
  std::atomic<int64_t> framesBefore{0};
  std::atomic<int64_t> framesAfter{0};
  std::atomic<int64_t> queuedFrames{0};

  int64_t handed = 0;                // audio thread only
  int32_t queued = 0;                // audio thread only: the queue in use, or latency
  std::array<int64_t, 3> reports{};  // audio thread only: where the last reports put the heard
                                     // frame against the clock, for their median
  int32_t reportCount = 0;
  int64_t lastEstimate = -1;  // main thread only
};
