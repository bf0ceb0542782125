// The random generator's sequence and the clock that runs on while the process sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/random.h"

namespace {

TEST(FoundationTest, RandomGeneratorGivesTheKnownFirstValues) {
  uint32_t saved = randomState();
  randomSeed(1);
  for (int32_t expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(randomNext(), expected);
  randomSeed(saved);
}

TEST(FoundationTest, ClockRunsOnWhileTheProcessSleeps) {
  int64_t before = systemClock().milliseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  int64_t slept = systemClock().milliseconds() - before;
  EXPECT_GE(slept, 60);  // wall-clock time, not processor time
  EXPECT_LT(slept, 2000);
}

}  // namespace
