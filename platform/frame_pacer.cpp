// Frame pacing by the display's refresh, or by a 60 Hz timer when there is none.
#include "platform/frame_pacer.h"

#include <algorithm>

namespace {
constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int32_t kMinSyncedRate = 50;
}  // namespace

FramePacer::FramePacer(int32_t refreshRate, bool vsync) : timerMode(!vsync || refreshRate < kMinSyncedRate) {
  if (timerMode) return;
  // Faster displays show each frame for several refreshes, keeping 50-90 frames a second.
  refreshes = (refreshRate + kMaxFrameRate - 1) / kMaxFrameRate;
  refreshPeriodUs = kMicrosPerSecond / refreshRate;
}

int64_t FramePacer::afterPresent(int64_t nowUs) {
  noteFrameTime(nowUs);
  int64_t sleep = timerMode ? timerAfterPresent(nowUs) : syncAfterPresent(nowUs);
  frameStartUs = nowUs + sleep;
  return sleep;
}

// A present that waits for the refresh counts its wait: the frame is seen when it returns.
void FramePacer::noteFrameTime(int64_t nowUs) {
  if (frameStartUs < 0) return;
  // A frame held up for longer (the window hidden, the machine stalled) says nothing of the next.
  int64_t sample = nowUs - frameStartUs;
  if (sample < 0 || sample > 4 * framePeriodUs()) return;
  // Smoothed over about eight frames: one slow frame moves the aim by an eighth of its delay.
  toScreenUs = toScreenUs < 0 ? sample : toScreenUs + (sample - toScreenUs) / 8;
}

int64_t FramePacer::framePeriodUs() const {
  return timerMode ? kMicrosPerSecond / kTimerFrameRate : refreshes * refreshPeriodUs;
}

int64_t FramePacer::presentLeadUs() const { return std::max<int64_t>(0, toScreenUs) + framePeriodUs() / 2; }

int64_t FramePacer::syncAfterPresent(int64_t nowUs) {
  if (probeFrames > kSyncProbeFrames) return 0;
  if (probeStartUs < 0) {
    probeStartUs = nowUs;
    return 0;
  }
  if (++probeFrames < kSyncProbeFrames) return 0;
  // Presents that return in under half a refresh do not wait for it: fall back to the timer.
  int64_t expected = static_cast<int64_t>(kSyncProbeFrames) * refreshes * refreshPeriodUs;
  if (nowUs - probeStartUs < expected / 2) {
    timerMode = true;
    refreshes = 1;
    return timerAfterPresent(nowUs);
  }
  probeFrames = kSyncProbeFrames + 1;
  return 0;
}

int64_t FramePacer::timerAfterPresent(int64_t nowUs) {
  constexpr int64_t period = kMicrosPerSecond / kTimerFrameRate;
  int64_t target = (wakeUs < 0 ? nowUs : wakeUs) + period;
  // Too far behind to catch up: start the beat afresh rather than rush frames out.
  if (nowUs > target + period) target = nowUs;
  wakeUs = target;
  return target > nowUs ? target - nowUs : 0;
}
