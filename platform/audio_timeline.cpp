// Lock-free record of the song's position per rendered slice, and the device clock mapping.
#include "platform/audio_timeline.h"

#include <algorithm>

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kMaxFrame = 0xFFFFFFFFll;
constexpr int32_t kMaxField = 0xFFFF;

uint64_t pack(int64_t frame, SongPlace place) {
  auto order = static_cast<uint64_t>(std::clamp(place.order, 0, kMaxField));
  auto row = static_cast<uint64_t>(std::clamp(place.row, 0, kMaxField));
  return static_cast<uint64_t>(frame) << 32 | order << 16 | row;
}

int64_t frameOf(uint64_t entry) { return static_cast<int64_t>(entry >> 32); }

SongPlace placeOf(uint64_t entry) {
  return {static_cast<int32_t>((entry >> 16) & kMaxField), static_cast<int32_t>(entry & kMaxField)};
}

}  // namespace

void AudioTimeline::reset(int32_t mixRate, int32_t latencyFrames) {
  rate = mixRate;
  published.store(0, std::memory_order_relaxed);
  handed = 0;
  queued = latencyFrames;
  reportCount = 0;
  lastEstimate = -1;
  writeHandover({});
}

void AudioTimeline::publish(int64_t frame, SongPlace place) {
  // Past 2^32 frames (27 hours at 44 100 Hz) the packing would wrap: keep the last change.
  if (frame < 0 || frame > kMaxFrame) return;
  int64_t index = published.load(std::memory_order_relaxed);
  ring[static_cast<size_t>(index % kRingSize)].store(pack(frame, place), std::memory_order_relaxed);
  published.store(index + 1, std::memory_order_release);
}

void AudioTimeline::handOver(int64_t startUs, int32_t frames, int32_t reportedFrames) {
  // A report past two seconds is no queue a device keeps: some counter has gone astray.
  if (reportedFrames >= 0 && reportedFrames <= 2 * rate) {
    // Each report places the heard frame against the clock; a late callback sees a shorter
    // queue but the same place, so the places are what is compared.
    int64_t clockFrames = startUs * rate / kMicrosecondsPerSecond;
    reports[static_cast<size_t>(reportCount % 3)] = handed - reportedFrames - clockFrames;
    ++reportCount;
    int64_t place = reports[static_cast<size_t>((reportCount - 1) % 3)];
    if (reportCount >= 3) {
      std::array<int64_t, 3> sorted = reports;
      std::sort(sorted.begin(), sorted.end());
      place = sorted[1];
    }
    queued = static_cast<int32_t>(std::clamp<int64_t>(handed - place - clockFrames, 0, 2 * rate));
  }
  writeHandover({startUs, handed, handed + frames, queued});
  handed += frames;
}

// Sequentially consistent throughout: a reader that sees any field of a write in progress also
// sees the odd count after it, and a few such operations per callback cost nothing.
void AudioTimeline::writeHandover(const Handover& h) {
  sequence.fetch_add(1);
  callbackUs.store(h.callbackUs);
  framesBefore.store(h.framesBefore);
  framesAfter.store(h.framesAfter);
  queuedFrames.store(h.queuedFrames);
  sequence.fetch_add(1);
}

AudioTimeline::Handover AudioTimeline::readHandover() const {
  for (;;) {
    uint32_t before = sequence.load();
    Handover h;
    h.callbackUs = callbackUs.load();
    h.framesBefore = framesBefore.load();
    h.framesAfter = framesAfter.load();
    h.queuedFrames = queuedFrames.load();
    uint32_t after = sequence.load();
    // Only the four stores above can come between: retry at once, the writer never waits.
    if (before == after && (before & 1) == 0) return h;
  }
}

int64_t AudioTimeline::frameLeavingDevice(int64_t nowUs, int64_t aheadUs) {
  Handover h = readHandover();
  if (h.framesAfter == 0) return lastEstimate;
  int64_t sinceCallback = std::max<int64_t>(0, nowUs - h.callbackUs);
  int64_t estimate = h.framesBefore - h.queuedFrames + sinceCallback * rate / kMicrosecondsPerSecond;
  // The device cannot play what it was not given: a stalled audio thread holds the position.
  estimate = std::min(estimate, h.framesAfter - 1);
  estimate += std::max<int64_t>(0, aheadUs) * rate / kMicrosecondsPerSecond;
  lastEstimate = std::max({estimate, lastEstimate, int64_t{0}});
  return lastEstimate;
}

int64_t AudioTimeline::frameToldBySystem(int64_t frame, int64_t aheadUs) {
  Handover h = readHandover();
  if (h.framesAfter == 0) return lastEstimate;
  int64_t limit = h.framesAfter - 1 + std::max<int64_t>(0, aheadUs) * rate / kMicrosecondsPerSecond;
  lastEstimate = std::max({std::min(frame, limit), lastEstimate, int64_t{0}});
  return lastEstimate;
}

SongPlace AudioTimeline::placeAt(int64_t frame) const {
  if (frame < 0) return {};
  int64_t count = published.load(std::memory_order_acquire);
  int64_t oldest = std::max<int64_t>(0, count - kRingSize);
  SongPlace found;
  int64_t newerFrame = kMaxFrame + 1;
  for (int64_t i = count - 1; i >= oldest; --i) {
    uint64_t entry = ring[static_cast<size_t>(i % kRingSize)].load(std::memory_order_relaxed);
    // Frames fall as the walk goes back; a newer one means the writer has lapped this entry.
    if (frameOf(entry) >= newerFrame) break;
    newerFrame = frameOf(entry);
    found = placeOf(entry);
    if (newerFrame <= frame) break;
  }
  return found;
}
