// Frame pacing: refreshes per frame by display rate, the 60 Hz timer, and falling back to
// the timer when presents do not wait for the refresh.
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

// A frame is aimed at the middle of its time on screen: from its start, the work and any wait
// in the present, then half a frame.
TEST(FramePacerTest, PresentLeadIsTheWayToTheScreenPlusHalfAFrame) {
  struct Case {
    int32_t refresh;
    bool vsync;
    int64_t work;
    int64_t presentWait;
    int64_t expected;
  };
  for (Case c : {Case{0, false, 3000, 0, 3000 + 8333}, Case{0, false, 12000, 0, 12000 + 8333},
                 Case{60, true, 4000, 12667, 16667 + 8333}, Case{120, true, 2000, 14666, 16666 + 8333}}) {
    FramePacer pacer(c.refresh, c.vsync);
    EXPECT_EQ(pacer.presentLeadUs(), pacer.framePeriodUs() / 2);  // nothing measured yet
    framesInOneSecond(pacer, c.work, c.presentWait);
    EXPECT_LE(std::llabs(pacer.presentLeadUs() - c.expected), 200) << c.refresh << " " << c.work;
  }
}

TEST(FramePacerTest, OneFrameHeldUpLongDoesNotMoveTheAim) {
  FramePacer pacer(0, false);
  framesInOneSecond(pacer, 5000, 0);
  int64_t lead = pacer.presentLeadUs();
  int64_t now = 2000000;
  pacer.afterPresent(now);
  now += pacer.afterPresent(now + 5000000);  // a frame that took five seconds (window hidden)
  EXPECT_EQ(pacer.presentLeadUs(), lead);
}

}  // namespace
