// The music player: heard position against a simulated device, the song's end, the silent
// path on a manual clock, the fallback when no real-time device exists, files that won't load.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/music_player.h"
#include "tests/music/xm_fixture.h"

namespace {

constexpr int kRate = 44100;
constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kTargetUs = 5000;  // a row change is reported within 5 ms of being heard

int64_t frameTimeUs(int64_t frame) { return frame * kMicrosecondsPerSecond / kRate; }

class MusicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture.restartPosition = 1;
    path = writeTempFile("player.xm", buildXm(fixture));
    starts = rowStarts(fixture, kRate);
  }
  void TearDown() override { std::filesystem::remove(path); }

  XmFixture fixture;
  std::string path;
  std::vector<RowStart> starts;
};

// A sound card consuming frames steadily from time 0. It calls back for `period` frames whenever
// it holds no more than `queued` frames; each callback arrives up to `jitterUs` late (the device
// keeps playing from its buffer meanwhile).
struct SimulatedDevice {
  int32_t period;
  int32_t queued;
  int64_t jitterUs;
  uint32_t seed = 12345;

  int64_t nextCallbackUs(int64_t handed) {
    int64_t due = std::max<int64_t>(0, frameTimeUs(handed - queued));
    seed = seed * 1103515245u + 12345u;
    return due + (jitterUs > 0 ? static_cast<int64_t>((seed >> 8) % (jitterUs + 1)) : 0);
  }
};

struct DeviceCase {
  int32_t period;
  int32_t queued;
  int64_t jitterUs;
  // The device says at each callback how much it still holds, and the player is told nothing
  // beforehand (it would assume one period).
  bool reports = false;
};

class HeardPosition : public MusicFile, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(HeardPosition, EveryRowReportedWithinFiveMillisecondsOfBeingHeard) {
  const DeviceCase c = GetParam();
  ManualAudioClock clock;
  const int64_t baseUs = 7000000;  // the device clock need not start at zero
  clock.set(baseUs);
  MusicPlayer player({MusicOutput::Manual, &clock, c.period, c.reports ? -1 : c.queued});
  ASSERT_EQ(player.init(kRate), S_OK);
  ASSERT_EQ(player.load(path.c_str()), S_OK);
  ASSERT_EQ(player.play(), S_OK);

  SimulatedDevice device{c.period, c.queued, c.jitterUs};
  std::vector<int16_t> buffer(static_cast<size_t>(c.period) * 2);
  int64_t handed = 0;
  int64_t callbackUs = device.nextCallbackUs(handed);
  const int64_t stepUs = 250;
  const int64_t songEndUs = frameTimeUs(starts.back().frame);
  const int64_t stopUs = songEndUs + 1000000;

  size_t expected = 0;  // index in starts of the row reported now
  int64_t worstUs = 0;
  for (int64_t t = 0; t <= stopUs; t += stepUs) {
    while (callbackUs <= t) {
      clock.set(baseUs + callbackUs);
      // What the device holds now: all it was given, less what it has played since time 0.
      auto holds = static_cast<int32_t>(handed - std::min(handed, callbackUs * kRate / kMicrosecondsPerSecond));
      player.fillDevice(buffer.data(), c.period, c.reports ? holds : -1);
      handed += c.period;
      callbackUs = std::max(callbackUs, device.nextCallbackUs(handed));
    }
    clock.set(baseUs + t);
    int32_t order = player.order();
    int32_t row = player.row();
    if (order == starts[expected].order && row == starts[expected].row) continue;
    ++expected;
    ASSERT_LT(expected + 1, starts.size()) << "reported past the last row at " << t << " us";
    ASSERT_EQ(order, starts[expected].order) << "at " << t << " us";
    ASSERT_EQ(row, starts[expected].row) << "at " << t << " us";
    int64_t heardUs = frameTimeUs(starts[expected].frame);
    EXPECT_NEAR(static_cast<double>(t), static_cast<double>(heardUs), kTargetUs) << "order " << order << " row " << row;
    worstUs = std::max(worstUs, std::abs(t - heardUs));
  }
  RecordProperty("worst_us", static_cast<int>(worstUs));
  // Every row was reported, and the last one is kept after the end: the song does not loop.
  EXPECT_EQ(expected + 2, starts.size());
  EXPECT_EQ(player.order(), 2);
  EXPECT_EQ(player.row(), 15);
  EXPECT_TRUE(player.finished());
}

INSTANTIATE_TEST_SUITE_P(Devices, HeardPosition,
                         ::testing::Values(DeviceCase{512, 512, 0}, DeviceCase{1024, 1024, 2000},
                                           DeviceCase{256, 512, 1000}, DeviceCase{2048, 4096, 0},
                                           DeviceCase{1024, 3000, 3000, true}, DeviceCase{512, 2048, 8000, true}),
                         [](const ::testing::TestParamInfo<DeviceCase>& param) {
                           return "period" + std::to_string(param.param.period) + "_queued" +
                                  std::to_string(param.param.queued) + "_jitter" +
                                  std::to_string(param.param.jitterUs) + "us" +
                                  (param.param.reports ? "_reported" : "");
                         });

// The platform's clock follows the song while a device plays it, and only then.
TEST_F(MusicFile, TheClockFollowsTheSoundOnlyWhileADevicePlaysIt) {
  ManualAudioClock clock;
  MusicPlayer silent({MusicOutput::Silent, &clock});
  ASSERT_EQ(silent.init(kRate), S_OK);
  ASSERT_EQ(silent.load(path.c_str()), S_OK);
  ASSERT_EQ(silent.play(), S_OK);
  EXPECT_EQ(followedSound(), nullptr);
  EXPECT_EQ(silent.heardMicroseconds(), -1);

  MusicPlayer device({MusicOutput::Manual, &clock, 1024, 1024});
  ASSERT_EQ(device.init(kRate), S_OK);
  ASSERT_EQ(device.load(path.c_str()), S_OK);
  ASSERT_EQ(device.play(), S_OK);
  EXPECT_EQ(followedSound(), &device);
  EXPECT_EQ(device.heardMicroseconds(), -1);  // nothing handed over yet
  std::vector<int16_t> buffer(2048 * 2);
  device.fillDevice(buffer.data(), 2048);
  clock.advance(frameTimeUs(1024) + 10000);
  EXPECT_LE(std::abs(device.heardMicroseconds() - frameTimeUs(441)), frameTimeUs(2));
  device.free();
  EXPECT_EQ(followedSound(), nullptr);
}

TEST_F(MusicFile, SilentPathFollowsTheClock) {
  ManualAudioClock clock;
  clock.set(123456);
  MusicPlayer player({MusicOutput::Silent, &clock});
  ASSERT_EQ(player.init(kRate), S_OK);
  EXPECT_TRUE(player.silent());
  ASSERT_EQ(player.load(path.c_str()), S_OK);
  EXPECT_EQ(player.order(), 0);  // not playing yet
  ASSERT_EQ(player.play(), S_OK);
  const int64_t songEndUs = frameTimeUs(starts.back().frame);
  // Uneven steps, one of them a long one (as while the window is minimised).
  for (int64_t t : {int64_t{0}, int64_t{1}, int64_t{119999}, int64_t{120000}, int64_t{2000000}, int64_t{2000100},
                    songEndUs - 100, songEndUs + 5000000}) {
    clock.set(123456 + t);
    int64_t frames = t * kRate / kMicrosecondsPerSecond;
    RowStart truth = rowOfFrame(starts, frames);
    EXPECT_EQ(player.order(), truth.order) << t << " us";
    EXPECT_EQ(player.row(), truth.row) << t << " us";
    EXPECT_EQ(player.finished(), t > songEndUs) << t << " us";
  }
  EXPECT_EQ(player.order(), 2);
  EXPECT_EQ(player.row(), 15);
}

TEST_F(MusicFile, SilentPathStandsStillWhileTheClockDoes) {
  ManualAudioClock clock;
  MusicPlayer player({MusicOutput::Silent, &clock});
  ASSERT_EQ(player.init(kRate), S_OK);
  ASSERT_EQ(player.load(path.c_str()), S_OK);
  ASSERT_EQ(player.play(), S_OK);
  clock.set(frameTimeUs(starts[3].frame) + 10);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(player.row(), 3);
  }
}

// SDL's dummy and disk drivers keep no real time, and a driver that cannot start is no device.
TEST_F(MusicFile, NoRealTimeDeviceFallsBackToTheClock) {
  for (const char* driver : {"dummy", "disk", "no_such_driver"}) {
    SDL_setenv("SDL_AUDIODRIVER", driver, 1);  // where SDL reads it, on Windows too
    ManualAudioClock clock;
    MusicPlayer player({MusicOutput::Automatic, &clock});
    ASSERT_EQ(player.init(kRate), S_OK) << driver;
    EXPECT_TRUE(player.silent()) << driver;
    ASSERT_EQ(player.load(path.c_str()), S_OK);
    ASSERT_EQ(player.play(), S_OK);
    clock.set(frameTimeUs(starts[17].frame + 1) + 1);
    EXPECT_EQ(player.order(), 1) << driver;
    EXPECT_EQ(player.row(), 1) << driver;
    player.close();
  }
  SDL_setenv("SDL_AUDIODRIVER", "", 1);  // empty: none named
}

// The whole device path on SDL's dummy driver: its own audio thread, the callback, pausing.
TEST(MusicDevice, PlaysThroughAnSdlDevice) {
  XmFixture fast;
  fast.speed = 2;
  fast.bpm = 250;  // 882 frames a row: the whole song in under a second
  std::string path = writeTempFile("device.xm", buildXm(fast));
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  MusicPlayer player({MusicOutput::AnyDevice});
  ASSERT_EQ(player.init(kRate), S_OK);
  ASSERT_FALSE(player.silent());
  ASSERT_EQ(player.load(path.c_str()), S_OK);
  EXPECT_EQ(player.order(), 0);
  ASSERT_EQ(player.play(), S_OK);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool sawMiddle = false;
  while (!player.finished() && std::chrono::steady_clock::now() < deadline) {
    sawMiddle = sawMiddle || player.position().order == 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(sawMiddle);
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(player.order(), 2);
  EXPECT_EQ(player.row(), 15);
  player.free();
  EXPECT_EQ(player.order(), 0);
  player.close();
  SDL_setenv("SDL_AUDIODRIVER", "", 1);  // empty: none named
  std::filesystem::remove(path);
}

TEST_F(MusicFile, FilesThatCannotBeLoaded) {
  std::string empty = writeTempFile("empty.xm", {});
  std::string text = writeTempFile("text.xm", std::vector<uint8_t>(2000, 'x'));
  std::string folder = std::filesystem::temp_directory_path().string();
  std::string missing = path + ".missing";
  for (const std::string& name : {empty, text, folder, missing}) {
    ManualAudioClock clock;
    MusicPlayer player({MusicOutput::Silent, &clock});
    ASSERT_EQ(player.init(kRate), S_OK);
    EXPECT_EQ(player.load(name.c_str()), E_FAIL) << name;
    EXPECT_STRNE(player.loadError(), "") << name;
    EXPECT_EQ(player.play(), E_FAIL) << name;
    clock.set(10000000);
    EXPECT_EQ(player.order(), 0) << name;
    EXPECT_EQ(player.row(), 0) << name;
  }
  std::filesystem::remove(empty);
  std::filesystem::remove(text);
}

TEST_F(MusicFile, CallsOutOfOrder) {
  MusicPlayer player({MusicOutput::Silent});
  EXPECT_EQ(player.load(path.c_str()), E_FAIL);  // before init
  EXPECT_EQ(player.play(), E_FAIL);
  EXPECT_EQ(player.init(1000), E_INVALIDARG);
  ASSERT_EQ(player.init(kRate), S_OK);
  EXPECT_EQ(player.init(kRate), E_FAIL);
  EXPECT_EQ(player.load(nullptr), E_INVALIDARG);
  EXPECT_EQ(player.play(), E_FAIL);  // no song
  ASSERT_EQ(player.load(path.c_str()), S_OK);
  ASSERT_EQ(player.play(), S_OK);
  player.free();
  player.free();
  EXPECT_EQ(player.play(), E_FAIL);  // freed
  player.close();
  player.close();
  ASSERT_EQ(player.init(kRate), S_OK);  // open again after close
}

// The audio thread renders while the main thread asks: positions only move forward and the song
// is heard to its end. Meaningful under a thread sanitizer; quick everywhere.
TEST(MusicThreads, QueriesWhileTheAudioThreadRenders) {
  XmFixture fast;
  fast.speed = 2;
  fast.bpm = 250;  // 882 frames a row: the whole song in under a second
  std::string path = writeTempFile("threads.xm", buildXm(fast));
  MusicPlayer player({MusicOutput::Manual, nullptr, 256, 256});
  ASSERT_EQ(player.init(kRate), S_OK);
  ASSERT_EQ(player.load(path.c_str()), S_OK);
  ASSERT_EQ(player.play(), S_OK);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<int16_t> buffer(512);
    while (!stop.load()) {
      player.fillDevice(buffer.data(), 256);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int64_t last = 0;
  while (!player.finished() && std::chrono::steady_clock::now() < deadline) {
    SongPlace place = player.position();
    int64_t now = int64_t{place.order} * 1000 + place.row;
    EXPECT_GE(now, last);
    last = now;
  }
  stop.store(true);
  audio.join();
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(player.order(), 2);
  EXPECT_EQ(player.row(), 15);
  player.close();
  std::filesystem::remove(path);
}

}  // namespace
