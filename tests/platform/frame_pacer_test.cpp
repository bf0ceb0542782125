// Frame pacing: refreshes per frame by display rate, the 60 Hz timer, and falling back to
// the timer when presents do not wait for the refresh.
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

TEST(FramePacerTest, RefreshesPerFrameKeepFiftyToNinetyFramesASecond) {
  struct Case {
    int32_t refresh;
    int32_t expected;
  };
  for (Case c : {Case{50, 1}, Case{60, 1}, Case{75, 1}, Case{90, 1}, Case{120, 2}, Case{144, 2}, Case{165, 2},
                 Case{240, 3}, Case{360, 4}}) {
    FramePacer pacer(c.refresh, true);
    EXPECT_FALSE(pacer.timed()) << c.refresh;
    EXPECT_EQ(pacer.refreshesPerFrame(), c.expected) << c.refresh;
    int32_t rate = c.refresh / pacer.refreshesPerFrame();
    EXPECT_GE(rate, 50);
    EXPECT_LE(rate, 90);
  }
}

TEST(FramePacerTest, NoSyncOrUnknownRefreshRunsOnTheTimer) {
  EXPECT_TRUE(FramePacer(60, false).timed());
  EXPECT_TRUE(FramePacer(0, true).timed());
  EXPECT_EQ(FramePacer(0, true).refreshesPerFrame(), 1);
}

// Simulates frames of `work` µs each and returns the frames shown in one second.
int32_t framesInOneSecond(FramePacer& pacer, int64_t work, int64_t presentWait) {
  int64_t now = 0;
  int32_t frames = 0;
  while (now < 1000000) {
    now += work + presentWait;
    ++frames;
    now += pacer.afterPresent(now);
  }
  return frames;
}

TEST(FramePacerTest, TimerGivesSixtyFramesASecondWhateverTheWork) {
  for (int64_t work : {0, 2000, 15000}) {
    FramePacer pacer(0, false);
    int32_t frames = framesInOneSecond(pacer, work, 0);
    EXPECT_GE(frames, 59) << work;
    EXPECT_LE(frames, 61) << work;
  }
}

TEST(FramePacerTest, SlowFramesAreNotRushedToCatchUp) {
  FramePacer pacer(0, false);
  EXPECT_EQ(framesInOneSecond(pacer, 40000, 0), 25);
}

TEST(FramePacerTest, PresentsThatWaitForTheRefreshNeedNoSleep) {
  FramePacer pacer(60, true);
  int64_t slept = 0, now = 0;
  for (int i = 0; i < 100; ++i) {
    now += 16667;  // the present waited for the refresh
    int64_t sleep = pacer.afterPresent(now);
    slept += sleep;
    now += sleep;
  }
  EXPECT_FALSE(pacer.timed());
  EXPECT_EQ(slept, 0);
}

TEST(FramePacerTest, PresentsThatReturnAtOnceFallBackToTheTimer) {
  FramePacer pacer(60, true);
  int32_t frames = framesInOneSecond(pacer, 500, 0);
  EXPECT_TRUE(pacer.timed());
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 70);  // the probe frames before the fallback run unpaced
}

}  // namespace
