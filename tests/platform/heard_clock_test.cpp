// The show's clock steered towards the heard sound: fake wall and sound times, frame by frame.
#include "platform/heard_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int64_t kFrameUs = 16667;

// Reads the clock once a frame for `frames` frames; sound(wall) gives the heard time (-1: none).
// Checks on the way that it never goes back and never runs more than twice the wall's pace.
template <typename Sound>
int64_t runFrames(HeardClock& clock, int64_t& wall, int32_t frames, Sound sound) {
  int64_t last = clock.value();
  for (int32_t i = 0; i < frames; ++i) {
    wall += kFrameUs;
    int64_t now = clock.at(wall, sound(wall));
    EXPECT_GE(now, last) << "went back at " << wall;
    EXPECT_LE(now - last, 2 * kFrameUs) << "jumped at " << wall;
    last = now;
  }
  return last;
}

TEST(HeardClock, WithoutSoundItIsTheWallClock) {
  HeardClock clock;
  EXPECT_EQ(clock.at(5000, -1), 5000);
  EXPECT_EQ(clock.at(21000, -1), 21000);
  EXPECT_EQ(clock.at(20000, -1), 21000);  // a wall reading from the past moves nothing
  EXPECT_EQ(clock.at(30000, -1), 30000);
}

TEST(HeardClock, LeansTowardsTheSoundWithoutJumping) {
  struct Case {
    int64_t offsetUs;  // where the sound stands against the wall clock
  };
  for (Case c : {Case{30000}, Case{-30000}, Case{200000}, Case{-200000}}) {
    HeardClock clock;
    int64_t wall = 0;
    clock.at(wall, -1);
    int64_t now = runFrames(clock, wall, 90, [&](int64_t w) { return w + c.offsetUs; });
    EXPECT_LE(std::llabs(now - (wall + c.offsetUs)), 1000) << c.offsetUs;
  }
}

TEST(HeardClock, JitteryReportsGiveASteadyPace) {
  HeardClock clock;
  int64_t wall = 0;
  clock.at(wall, 0);
  uint32_t state = 1;
  auto noisy = [&](int64_t w) {
    state = state * 214013u + 2531011u;
    return w + static_cast<int64_t>((state >> 16) % 4001) - 2000;  // +-2 ms
  };
  int64_t last = clock.value();
  for (int i = 0; i < 600; ++i) {
    wall += kFrameUs;
    int64_t now = clock.at(wall, noisy(wall));
    // Within 5 % of the frame's wall time: no visible judder in a moving camera.
    EXPECT_LE(std::llabs(now - last - kFrameUs), kFrameUs / 20) << i;
    EXPECT_LE(std::llabs(now - wall), 2500) << i;
    last = now;
  }
}

TEST(HeardClock, AStalledSoundHoldsThePictureThenBothGoOn) {
  HeardClock clock;
  int64_t wall = 0;
  clock.at(wall, 0);
  runFrames(clock, wall, 30, [](int64_t w) { return w; });
  // The sound stops for 150 ms (a dropout), then plays on from where it stopped.
  int64_t stallAt = wall, stallUs = 150000;
  auto heard = [&](int64_t w) { return w < stallAt ? w : w < stallAt + stallUs ? stallAt : w - stallUs; };
  int64_t during = runFrames(clock, wall, 9, heard);
  EXPECT_LT(during - stallAt, 110000);  // slowed to a stop well before the wall's 150 ms
  // Within one frame of the sound a quarter of a second after it plays again.
  runFrames(clock, wall, 15, heard);
  EXPECT_LE(std::llabs(clock.value() - heard(wall)), kFrameUs);
}

TEST(HeardClock, FarBehindTheSoundItCatchesUpAtOnce) {
  // A page shown again after a while: the sound went on, frames did not.
  HeardClock clock;
  clock.at(0, 0);
  clock.at(kFrameUs, kFrameUs);
  EXPECT_EQ(clock.at(3000000, 3000000), 3000000);
  EXPECT_EQ(clock.at(3000000 + kFrameUs, 3000000 + kFrameUs), 3000000 + kFrameUs);
}

TEST(HeardClock, LettingGoOfTheSoundKeepsItsTimeAndThePace) {
  HeardClock clock;
  int64_t wall = 0;
  clock.at(wall, -1);
  int64_t followed = runFrames(clock, wall, 60, [](int64_t w) { return w - 50000; });
  EXPECT_EQ(clock.at(wall + 10000, -1), followed + 10000);
}

}  // namespace
