// Frame-exact offline rendering: position after exactly N frames, the song's end, bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/offline_song.h"
#include "tests/music/xm_fixture.h"

namespace {

// With the fixture's defaults of speed 6 and 125 BPM, a row here lasts 6 * 44100 * 5 / 250 = 5292
// frames.
constexpr int kRate = 44100;
// 44100 / 60 = 735 exactly, so every piece rendered by the tests below is a whole number of
// frames.
constexpr int32_t kVideoFrame = 735;  // one 60 Hz frame of sound

// Renders `total` frames in pieces of at most `chunk`.
void renderFrames(OfflineSong& song, int64_t total, int32_t chunk) {
  // The buffer holds two int16 values per frame, sized for the largest piece, and is reused for
  // each call.
  std::vector<int16_t> buffer(static_cast<size_t>(chunk) * 2);
  // A total of 0 renders nothing, which lets a case check the position of a song that was just
  // loaded.
  for (int64_t done = 0; done < total; done += chunk) {
    // The last piece is whatever remains: 5292 frames in pieces of 735 are seven full pieces
    // (5145) and then 147.
    auto part = static_cast<int32_t>(std::min<int64_t>(chunk, total - done));
    // A failing ASSERT here returns only from this helper, so the calling test goes on to its own
    // checks.
    ASSERT_EQ(song.render(buffer.data(), part), S_OK);
  }
}

class OfflineSongTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must be set before buildXm, because the module's header is written from it; the tests
    // below then check that the end is kept rather than a jump back to order 1.
    fixture.restartPosition = 1;  // a looping song would come back to order 1
    path = writeTempFile("offline.xm", buildXm(fixture));
    // The load error is streamed only when the load fails.
    ASSERT_EQ(song.load(path.c_str(), kRate), S_OK) << song.loadError();
  }
  void TearDown() override { std::filesystem::remove(path); }

  XmFixture fixture;
  std::string path;
  OfflineSong song;
};

// Orders 0, 1, 2 play 16, 8 and 16 rows, which is 40 rows of 5292 frames. The position reported is
// that of frame n - 1, the last frame rendered.
TEST_F(OfflineSongTest, PositionIsTheRowOfTheLastFrameRendered) {
  const int64_t row = fixture.rowFrames(kRate);
  struct Case {
    int64_t frames;
    int32_t order;
    int32_t row;
  };
  // After exactly `row` frames the last one is still in row 0; one more frame gives row 1. After
  // 16 * row + 1 frames the song is in order 1, and after 24 * row + 1 it is in order 2. The last
  // case stops one frame before the song's end, at 40 * row.
  const Case cases[] = {
      {0, 0, 0},
      {1, 0, 0},
      {row, 0, 0},
      {row + 1, 0, 1},
      {16 * row, 0, 15},
      {16 * row + 1, 1, 0},
      {24 * row, 1, 7},
      {24 * row + 1, 2, 0},
      {40 * row - 1, 2, 15},
  };
  for (const Case& c : cases) {
    // Each case loads its own song so that counting starts from frame 0; the fixture's `song` is
    // not used here.
    OfflineSong fresh;
    ASSERT_EQ(fresh.load(path.c_str(), kRate), S_OK);
    renderFrames(fresh, c.frames, kVideoFrame);
    EXPECT_EQ(fresh.order(), c.order) << "after " << c.frames << " frames";
    EXPECT_EQ(fresh.row(), c.row) << "after " << c.frames << " frames";
    EXPECT_FALSE(fresh.ended());
    // The frame count follows every frame rendered while the song has not ended.
    EXPECT_EQ(fresh.songFrames(), c.frames);
  }
}

TEST_F(OfflineSongTest, RendersTheSongAsSound) {
  std::vector<int16_t> buffer(kVideoFrame * 2);
  ASSERT_EQ(song.render(buffer.data(), kVideoFrame), S_OK);
  // The fixture strikes its square-wave instrument on row 0, so the first 735 frames cannot all be
  // zero.
  EXPECT_TRUE(std::any_of(buffer.begin(), buffer.end(), [](int16_t v) { return v != 0; }));
}

TEST_F(OfflineSongTest, EndKeepsTheLastRowWhateverTheChunkSize) {
  // The last entry of rowStarts marks the end: 40 rows * 5292 = 211680 frames.
  const int64_t songLength = rowStarts(fixture, kRate).back().frame;
  // The chunk sizes run from one frame to 1048576, which is more than the song plus two seconds
  // (299880), so a single call renders straight past the end.
  for (int32_t chunk : {1, 64, 735, 4096, 1 << 20}) {
    OfflineSong fresh;
    ASSERT_EQ(fresh.load(path.c_str(), kRate), S_OK);
    renderFrames(fresh, songLength + 2 * kRate, chunk);
    EXPECT_TRUE(fresh.ended()) << "chunk " << chunk;
    // The frame count stops at the song's length however far past the end the rendering goes.
    EXPECT_EQ(fresh.songFrames(), songLength) << "chunk " << chunk;
    // The end keeps order 2, row 15, and does not follow the restart position back to order 1.
    EXPECT_EQ(fresh.order(), 2) << "chunk " << chunk;
    EXPECT_EQ(fresh.row(), 15) << "chunk " << chunk;
  }
}

TEST_F(OfflineSongTest, AfterTheEndOnlySilence) {
  // This renders exactly up to the end, finishing with a partial piece.
  renderFrames(song, rowStarts(fixture, kRate).back().frame, 4096);
  // Filling the buffer with 7 means a render that left it untouched would fail the all-zero check;
  // rendering after the end has to write the zeros itself.
  std::vector<int16_t> buffer(kVideoFrame * 2, 7);
  ASSERT_EQ(song.render(buffer.data(), kVideoFrame), S_OK);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](int16_t v) { return v == 0; }));
  EXPECT_EQ(song.order(), 2);
  EXPECT_EQ(song.row(), 15);
}

TEST_F(OfflineSongTest, RowsOfEachOrderComeFromItsPattern) {
  // Orders 0, 1, 2 play patterns 0 (16 rows), 1 (8 rows), 0; anything else plays none.
  const int32_t cases[][2] = {{0, 16}, {1, 8}, {2, 16}, {3, 0}, {-1, 0}};
  // Out-of-range orders, both past the last one and negative, report 0 rows.
  for (const auto& c : cases) EXPECT_EQ(song.rowsInOrder(c[0]), c[1]) << "order " << c[0];
  // A song that was never loaded reports 0 rows as well.
  EXPECT_EQ(OfflineSong{}.rowsInOrder(0), 0);
}

TEST(OfflineSongErrors, BadArgumentsAndUnloadedSong) {
  OfflineSong song;
  int16_t buffer[2] = {};
  // Rendering before any successful load fails.
  EXPECT_EQ(song.render(buffer, 1), E_FAIL);
  EXPECT_EQ(song.load(nullptr), E_INVALIDARG);
  std::string path = writeTempFile("rate.xm", buildXm(XmFixture{}));
  // A mix rate of 1000 is refused as an argument error; the next line loads the same file at the
  // default rate.
  EXPECT_EQ(song.load(path.c_str(), 1000), E_INVALIDARG);
  ASSERT_EQ(song.load(path.c_str()), S_OK);
  EXPECT_EQ(song.render(nullptr, 1), E_INVALIDARG);
  // A null buffer or a negative frame count is refused even when the song is loaded.
  EXPECT_EQ(song.render(buffer, -1), E_INVALIDARG);
  std::filesystem::remove(path);
}

}  // namespace

namespace {

// What loading the file says on standard error.
std::string loadWarning(const std::string& path) {
  ::testing::internal::CaptureStderr();
  // Only the load itself runs between the start and the end of the capture.
  OfflineSong song;
  Status status = song.load(path.c_str(), kRate);
  std::string said = ::testing::internal::GetCapturedStderr();
  // This is EXPECT rather than ASSERT so that the captured text is still returned when the load
  // fails.
  EXPECT_EQ(status, S_OK) << song.loadError();
  return said;
}

TEST(OfflineSongWarnings, ATruncatedSongIsNamedOnceAndStillPlays) {
  std::vector<uint8_t> whole = buildXm(XmFixture{});
  std::string good = writeTempFile("whole.xm", whole);
  EXPECT_EQ(loadWarning(good), "");
  // The show's own data file must also load without any warning.
  EXPECT_EQ(loadWarning(std::string(ZOT_DATA_DIR) + "/zotintro.xm"), "") << "the show's own song is whole";

  // buildXm writes the instrument last, so cutting 100 bytes removes the end of the instrument,
  // its 64 sample bytes included.
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 100);
  std::string truncated = writeTempFile("cut.xm", cut);
  // The byte named in the warning is the length of the cut file, and the whole message ends in a
  // newline.
  EXPECT_EQ(loadWarning(truncated), "warning: song \"" + truncated +
                                        "\": truncated: its patterns or samples run past the file's end at byte " +
                                        std::to_string(cut.size()) + ", the rest plays silent\n");
  std::filesystem::remove(good);
  std::filesystem::remove(truncated);
}

}  // namespace
