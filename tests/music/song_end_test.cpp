// Songs that never reach the show's last order: they end where they stop or loop back, both
// offline and in the player, so the show can end with them instead of running for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio_clock.h"
#include "platform/music_player.h"
#include "platform/offline_song.h"
#include "tests/music/xm_fixture.h"

namespace {

constexpr int kRate = 44100;
constexpr int32_t kVideoFrame = 735;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

// A four-channel ProTracker module of `orders` empty patterns, no samples, speed 1 set on
// each pattern's first row: 64 rows of 882 frames a pattern.
std::vector<uint8_t> buildMod(int orders) {
  std::vector<uint8_t> out(20, 0);  // title
  for (int sample = 0; sample < 31; ++sample) {
    std::vector<uint8_t> header(30, 0);
    header[29] = 1;  // repeat length 1 word: no loop
    out.insert(out.end(), header.begin(), header.end());
  }
  out.push_back(static_cast<uint8_t>(orders));
  out.push_back(127);
  for (int i = 0; i < 128; ++i) out.push_back(static_cast<uint8_t>(i < orders ? i : 0));
  out.insert(out.end(), {'M', '.', 'K', '.'});
  for (int pattern = 0; pattern < orders; ++pattern) {
    std::vector<uint8_t> cells(64 * 4 * 4, 0);
    cells[2] = 0x0F;  // effect F01: speed 1
    cells[3] = 0x01;
    out.insert(out.end(), cells.begin(), cells.end());
  }
  return out;
}

// Eleven orders of one 4-row pattern, but order 10 plays a copy that jumps back to order 0.
XmFixture loopingSong() {
  XmFixture fixture;
  fixture.speed = 1;
  fixture.patternRows = {4, 4};
  fixture.patternJumps = {-1, 0};
  fixture.orders = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return fixture;
}

XmFixture oneOrderSong() {
  XmFixture fixture;
  fixture.speed = 1;
  fixture.orders = {0};
  fixture.patternRows = {8};
  return fixture;
}

struct ShortSong {
  const char* name;
  std::vector<uint8_t> bytes;
  int32_t lastOrder;
  int64_t longestFrames;  // the song may not run longer than this
};

std::vector<ShortSong> shortSongs() {
  return {
      {"one_order.xm", buildXm(oneOrderSong()), 0, 8 * 882 + kVideoFrame},
      {"nine_orders.mod", buildMod(9), 8, 9 * 64 * 882 + kVideoFrame},
      // Played through once, up to the jump; never a second time round.
      {"loops_at_10.xm", buildXm(loopingSong()), 10, 11 * 4 * 882 + kVideoFrame},
  };
}

TEST(SongEnd, OfflineSongEndsWhereItStopsOrLoopsBack) {
  for (const ShortSong& song : shortSongs()) {
    SCOPED_TRACE(song.name);
    std::string path = writeTempFile(song.name, song.bytes);
    OfflineSong offline;
    ASSERT_EQ(offline.load(path.c_str(), kRate), S_OK) << offline.loadError();
    EXPECT_EQ(offline.orderCount(), song.lastOrder + 1);
    std::vector<int16_t> buffer(static_cast<size_t>(kVideoFrame) * 2);
    int32_t furthest = 0;
    while (!offline.ended() && offline.songFrames() < 2 * song.longestFrames) {
      ASSERT_EQ(offline.render(buffer.data(), kVideoFrame), S_OK);
      furthest = std::max(furthest, offline.order());
      EXPECT_EQ(offline.order(), furthest) << "the position never goes back";
    }
    EXPECT_TRUE(offline.ended());
    EXPECT_EQ(offline.order(), song.lastOrder);
    EXPECT_LE(offline.songFrames(), song.longestFrames);
    std::filesystem::remove(path);
  }
}

TEST(SongEnd, PlayerReportsTheEndOfALoopingSong) {
  std::string path = writeTempFile("player_loop.xm", buildXm(loopingSong()));
  ManualAudioClock clock;
  MusicPlayer player({MusicOutput::Silent, &clock});
  ASSERT_EQ(player.init(kRate), S_OK);
  ASSERT_EQ(player.load(path.c_str()), S_OK);
  ASSERT_EQ(player.play(), S_OK);
  SongPosition& position = player;
  const int64_t songUs = 11 * 4 * 882 * kMicrosecondsPerSecond / kRate;
  clock.set(songUs / 2);
  EXPECT_FALSE(position.ended());
  clock.set(songUs + 100000);
  EXPECT_TRUE(position.ended());
  EXPECT_EQ(position.order(), 10);
  // Long after, it has not started over.
  clock.set(10 * songUs);
  EXPECT_TRUE(position.ended());
  EXPECT_EQ(position.order(), 10);
  player.close();
  std::filesystem::remove(path);
}

}  // namespace
