// Paces presents like the original's flips: one frame per refresh on a 50-90 Hz display,
// every second (third...) refresh on faster ones, and a 60 Hz timer where the display
// gives no vertical sync.
#pragma once

#include <cstdint>

class FramePacer {
 public:
  static constexpr int32_t kMaxFrameRate = 90;
  static constexpr int32_t kTimerFrameRate = 60;
  // Frames timed before deciding whether presents really wait for the refresh.
  static constexpr int32_t kSyncProbeFrames = 8;

  // refreshRate: the display's refresh in Hz, 0 when unknown; vsync: presents were asked to
  // wait for the refresh.
  FramePacer(int32_t refreshRate, bool vsync);

  // Presents per frame while synced to the refresh (1 on a 50-90 Hz display).
  int32_t refreshesPerFrame() const { return refreshes; }
  // True once frames are timed by the clock rather than by the refresh.
  bool timed() const { return timerMode; }
  // After a frame's presents, at nowUs (monotonic microseconds): how long to sleep.
  int64_t afterPresent(int64_t nowUs);
  // From a frame's start (the end of the sleep) to the middle of its time on screen: how long
  // frames take to reach the screen lately, plus half a frame. What a frame shows is best
  // taken at that moment: its step then costs at most half a frame either way.
  int64_t presentLeadUs() const;
  // The time between frames now.
  int64_t framePeriodUs() const;

 private:
  int64_t syncAfterPresent(int64_t nowUs);
  int64_t timerAfterPresent(int64_t nowUs);

  int32_t refreshes = 1;
  bool timerMode;
  int64_t refreshPeriodUs = 0;
  int64_t probeStartUs = -1;
  int32_t probeFrames = 0;
  int64_t wakeUs = -1;  // when the last timed sleep ends
  void noteFrameTime(int64_t nowUs);
  int64_t frameStartUs = -1;  // when the frame being presented began: the last sleep's end
  int64_t toScreenUs = -1;    // smoothed time from a frame's start to its present's end
};
