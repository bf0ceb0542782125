// The show's own song: it plays to order 17, where the show ends, and keeps it at its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "fx/show_timeline.h"
#include "platform/offline_song.h"

namespace {

constexpr int32_t kVideoFrame = 735;
// 44100 * 60 * 20 = 52920000 frames, twenty minutes at 44100 Hz; this caps the loop if the song
// never ends.
constexpr int64_t kLongestSong = int64_t{44100} * 60 * 20;

TEST(ZotintroSong, ReachesTheShowsLastOrderAndStopsThere) {
  std::string path = std::string(ZOT_DATA_DIR) + "/zotintro.xm";
  // The test is skipped, not failed, when the data file is absent.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path << " yet";
  OfflineSong song;
  ASSERT_EQ(song.load(path.c_str()), S_OK) << song.loadError();
  std::vector<int16_t> buffer(kVideoFrame * 2);
  int32_t lastOrder = 0;
  bool sound = false;
  while (!song.ended() && song.songFrames() < kLongestSong) {
    ASSERT_EQ(song.render(buffer.data(), kVideoFrame), S_OK);
    for (int16_t v : buffer) sound = sound || v != 0;
    // ASSERT stops the loop at the first step back, since a song that loops would otherwise keep
    // reporting the failure.
    ASSERT_GE(song.order(), lastOrder) << "the order went back at frame " << song.songFrames();
    lastOrder = song.order();
  }
  EXPECT_TRUE(song.ended());
  EXPECT_TRUE(sound);
  // The song may end on the show's last order or past it, but not before.
  EXPECT_GE(song.order(), kEndOrder);
}

}  // namespace
