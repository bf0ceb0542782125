// The committed song is exactly what the generator writes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/file_bytes.h"
#include "tools/song/song_composer.h"

namespace {

TEST(SongGenerator, WritesTheCommittedBytes) {
  // mkdtemp overwrites the trailing XXXXXX in place with a unique suffix, so it needs a writable
  // buffer, and pattern then names the folder it made.
  std::string pattern = (std::filesystem::temp_directory_path() / "zotgen-song-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;

  // Both the generator path from the ZOTGEN_SONG build macro and the folder are quoted so that
  // spaces survive the shell; the generator's normal output is discarded.
  const std::string command = std::string("\"") + ZOTGEN_SONG + "\" \"" + folder.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::vector<uint8_t> generated = readFileBytes(folder / "zotintro.xm");
  const std::vector<uint8_t> committed = readFileBytes(std::filesystem::path(ZOT_DATA_DIR) / "zotintro.xm");
  // The folder is removed before any assertion can return early, so a failing run leaves no
  // temporary folder behind.
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(committed.empty());
  // The sizes are compared first so that a length mismatch is reported with both numbers, not just
  // as a false comparison.
  EXPECT_EQ(generated.size(), committed.size());
  EXPECT_TRUE(generated == committed) << "data/zotintro.xm is stale: run tools/make-data.sh";
}

TEST(SongGenerator, RefusesAMissingFolder) {
  // Only stderr is silenced, and any nonzero exit status passes.
  const std::string command = std::string("\"") + ZOTGEN_SONG + "\" /nonexistent/zot/folder 2> /dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

// The flight gets something new every order: no two of orders 3 to 10 play the same notes.
TEST(SongComposer, NoFlightOrderRepeatsAnother) {
  const zotsong::XmModule module = zotsong::SongComposer::compose();
  // Effect and parameter are ignored: two patterns count as the same only when their row count,
  // cell count and every cell's note, instrument and volume all match.
  auto sameCells = [](const zotsong::XmPattern& a, const zotsong::XmPattern& b) {
    if (a.rows != b.rows || a.cells.size() != b.cells.size()) {
      return false;
    }
    for (size_t i = 0; i < a.cells.size(); ++i) {
      const zotsong::XmCell& x = a.cells[i];
      const zotsong::XmCell& y = b.cells[i];
      if (x.note != y.note || x.instrument != y.instrument || x.volume != y.volume) {
        return false;
      }
    }
    return true;
  };
  // Orders 3 to 10 give 28 pairs, and at() throws on an order or pattern index that is out of
  // range.
  for (int first = 3; first <= 10; ++first) {
    for (int second = first + 1; second <= 10; ++second) {
      const auto& a = module.patterns.at(module.orders.at(first));
      const auto& b = module.patterns.at(module.orders.at(second));
      EXPECT_FALSE(sameCells(a, b)) << "orders " << first << " and " << second;
    }
  }
}

}  // namespace
