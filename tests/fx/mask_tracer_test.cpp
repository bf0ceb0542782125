// The mask walker: PCX runs, neighbour order, edges, the column-order jump and the level.
#include "fx/mask_tracer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/fx/fx_fixtures.h"

namespace {

// Tests MaskTracer, which holds a 320x240 byte mask and a level: decodePcxRuns fills the mask from
// PCX run bytes, the constructor loads a file after its header and warns once on stderr if the
// file is wrong, and step moves a walker to a neighbour holding the level, erasing the pixel it
// left. When no neighbour holds the level, step raises the level by one and jumps to the first
// pixel holding it in column order, raising it once more after a jump; if no pixel holds it, the
// walker stays. Most tests build a tracer from a path that does not exist, which gives an all-zero
// mask, and set pixels directly.
constexpr int32_t W = kScreenWidth;
constexpr int32_t H = kScreenHeight;

// A tracer with an empty mask (no such file).
MaskTracer emptyTracer() { return MaskTracer("/nonexistent/mask.pcx"); }

// A writable reference to the mask byte at (x, y), stored row by row.
uint8_t& at(MaskTracer& t, int32_t x, int32_t y) { return t.mask()[y * W + x]; }

// The mask start expected from a run of 63 bytes of 0xC8 followed by a literal 1.
std::vector<uint8_t> runThenOne() {
  std::vector<uint8_t> pixels(63, 0xC8);
  pixels.push_back(1);
  return pixels;
}

struct RunCase {
  const char* name;
  std::vector<uint8_t> data;
  std::vector<uint8_t> firstPixels;  // what the mask starts with; the rest is zero
  size_t written;
};

TEST(MaskTracerPcx, RunBytes) {
  // A byte of 0xC0 or above is a run marker whose low six bits give the count and whose next byte
  // gives the value, and lower bytes are literal pixels; a count of zero takes the 0x07 but writes
  // nothing, leaving 5 as the first pixel, and a marker at the very end is dropped.
  const RunCase cases[] = {
      {"run of zero writes nothing", {0xC0, 0x07, 0x05}, {5}, 1},
      {"run of one", {0xC1, 0x05}, {5}, 1},
      {"literal 0xBF", {0xBF}, {191}, 1},
      {"run of 63 of a high value", {0xFF, 0xC8, 0x01}, runThenOne(), 64},
      {"marker without value byte", {0x02, 0xC3}, {2}, 1},
  };
  for (const RunCase& c : cases) {
    std::vector<uint8_t> mask(MaskTracer::kMaskBytes, 0);
    size_t written = MaskTracer::decodePcxRuns(c.data.data(), c.data.size(), mask.data());
    EXPECT_EQ(written, c.written) << c.name;
    for (size_t i = 0; i < c.firstPixels.size(); ++i) EXPECT_EQ(mask[i], c.firstPixels[i]) << c.name << " " << i;
    // The rest of the mask must still be zero; the loop stops at the first set pixel so a case
    // fails once.
    for (size_t i = c.firstPixels.size(); i < mask.size(); ++i) {
      if (mask[i] != 0) {
        ADD_FAILURE() << c.name << ": pixel " << i << " set";
        break;
      }
    }
  }
}

TEST(MaskTracerPcx, RunPastTheLastPixelIsCut) {
  // 76799 pixels, then a run of 5 of which only one fits; the guard byte must stay.
  std::vector<uint8_t> data;
  // 1219 full runs of 63 make 76797 pixels, and the two literals after them bring the count to
  // 76799.
  for (int32_t i = 0; i < 76799 / 63; ++i) {
    data.push_back(0xFF);
    data.push_back(0x01);
  }
  for (int32_t i = 0; i < 76799 % 63; ++i) data.push_back(0x01);
  data.push_back(0xC5);
  data.push_back(0x09);
  // One guard byte of 0xAA past the mask catches any write beyond it.
  std::vector<uint8_t> mask(MaskTracer::kMaskBytes + 1, 0xAA);
  // The count returned stops at the mask size, not at the five pixels the run asked for.
  EXPECT_EQ(MaskTracer::decodePcxRuns(data.data(), data.size(), mask.data()), MaskTracer::kMaskBytes);
  EXPECT_EQ(mask[76798], 1);
  EXPECT_EQ(mask[76799], 9);
  EXPECT_EQ(mask[76800], 0xAA);
}

TEST(MaskTracerPcx, LoadsAfterTheHeaderAndRunsCrossRows) {
  std::string folder = makeTestFolder("pcx");
  // A run that starts at the end of row 0 and goes on into row 1; the file then ends early.
  std::vector<uint8_t> data;
  // 318 zeros fill x 0 to 317 of row 0, so the run of four sevens fills x 318 and 319, then x 0
  // and 1 of row 1.
  for (int32_t i = 0; i < 318; ++i) data.push_back(0);
  data.push_back(0xC4);
  data.push_back(7);
  ASSERT_TRUE(writePcx(folder + "/mask.pcx", data));
  MaskTracer tracer(folder + "/mask.pcx");
  EXPECT_EQ(at(tracer, 317, 0), 0);
  EXPECT_EQ(at(tracer, 318, 0), 7);
  EXPECT_EQ(at(tracer, 319, 0), 7);
  EXPECT_EQ(at(tracer, 0, 1), 7);
  EXPECT_EQ(at(tracer, 1, 1), 7);
  EXPECT_EQ(at(tracer, 2, 1), 0);  // the short file leaves the rest zero
  // A freshly loaded tracer starts at level 1.
  EXPECT_EQ(tracer.level(), 1);
}

TEST(MaskTracerPcx, MissingOrHeaderOnlyFileGivesEmptyMask) {
  std::string folder = makeTestFolder("pcxshort");
  ASSERT_TRUE(writePcx(folder + "/short.pcx", {}));
  for (const std::string& path : {folder + "/none.pcx", folder + "/short.pcx"}) {
    // Neither a missing file nor a header with no pixels leaves any byte set.
    MaskTracer tracer(path);
    for (size_t i = 0; i < MaskTracer::kMaskBytes; ++i) ASSERT_EQ(tracer.mask()[i], 0) << path;
  }
}

TEST(MaskTracerPcx, AWrongFileIsNamedInOneWarning) {
  std::string folder = makeTestFolder("pcxwarn");
  std::vector<uint8_t> runs;  // 1280 runs of 60 zero pixels: the whole mask
  for (int32_t i = 0; i < 1280; ++i) runs.insert(runs.end(), {0xFC, 0});
  ASSERT_TRUE(writePcx(folder + "/good.pcx", runs));
  // The first 200 bytes are 100 runs, so 6000 pixels, the count the warning names.
  ASSERT_TRUE(writePcx(folder + "/short.pcx", std::vector<uint8_t>(runs.begin(), runs.begin() + 200)));
  ASSERT_TRUE(writePcx(folder + "/big.pcx", runs));
  {
    // A 640 x 480 header on the same pixels.
    std::FILE* f = std::fopen((folder + "/big.pcx").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // Bytes 8 to 11 of a PCX header hold the highest x and y, little endian, so 639 and 479 make a
    // 640 x 480 picture.
    std::fseek(f, 8, SEEK_SET);
    const uint8_t corner[4] = {639 & 0xFF, 639 >> 8, 479 & 0xFF, 479 >> 8};
    std::fwrite(corner, 1, 4, f);
    std::fclose(f);
  }
  std::FILE* text = std::fopen((folder + "/text.pcx").c_str(), "wb");
  ASSERT_NE(text, nullptr);
  std::fputs("this is not a picture\n", text);
  std::fclose(text);

  struct Case {
    const char* name;
    const char* warning;  // empty: no word at all
  };
  const Case cases[] = {
      {"good.pcx", ""},
      {"none.pcx", "No such file or directory"},
      {"text.pcx", "not a PCX file"},
      {"big.pcx", "a 640 x 480 picture of 8 bits in 1 plane(s), not 320 x 240 of 8 bits in one"},
      {"short.pcx", "truncated: 6000 of 76800 pixels, the rest left empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder + "/" + c.name;
    ::testing::internal::CaptureStderr();
    MaskTracer tracer(path);
    std::string said = ::testing::internal::GetCapturedStderr();
    // A warning is the prefix, the quoted path, a colon, the reason and a newline; an empty reason
    // means stderr stays silent.
    std::string expected = *c.warning ? "warning: mask \"" + path + "\": " + c.warning + "\n" : "";
    EXPECT_EQ(said, expected);
  }
}

struct Move {
  int32_t dx;
  int32_t dy;
};
// The neighbours clockwise from up-left, the order in which step is expected to prefer them.
const Move kOrder[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

TEST(MaskTracerStep, EarlierNeighbourInTheOrderWins) {
  // Every pair of neighbours, each set alone with the centre, so the earlier one in kOrder must
  // win every time.
  for (int32_t first = 0; first < 8; ++first) {
    for (int32_t second = first + 1; second < 8; ++second) {
      MaskTracer tracer = emptyTracer();
      at(tracer, 10, 10) = 1;
      at(tracer, 10 + kOrder[first].dx, 10 + kOrder[first].dy) = 1;
      at(tracer, 10 + kOrder[second].dx, 10 + kOrder[second].dy) = 1;
      int32_t x = 10, y = 10;
      tracer.step(x, y);
      EXPECT_EQ(x, 10 + kOrder[first].dx) << first << " vs " << second;
      EXPECT_EQ(y, 10 + kOrder[first].dy) << first << " vs " << second;
      EXPECT_EQ(at(tracer, 10, 10), 0) << "the pixel left is erased";
      EXPECT_EQ(at(tracer, x, y), 1) << "the pixel reached keeps its value";
      EXPECT_EQ(tracer.level(), 1);
    }
  }
}

TEST(MaskTracerStep, NeverLooksPastAnEdge) {
  // Pixels that a neighbour index would reach by running over a row's end: never followed.
  struct EdgeCase {
    int32_t x, y;
    std::vector<Move> aliased;  // positions holding the level that are not neighbours
  };
  // Each listed position is where a flat index one away would land across a row's end, or at the
  // far end of the mask from a corner; for (0, 1) one index back is (319, 0).
  const EdgeCase cases[] = {
      {0, 1, {{319, 0}, {319, 1}, {319, 2}}},
      {319, 1, {{0, 1}, {0, 2}, {0, 3}}},
      {0, 0, {{319, 239}, {319, 0}, {0, 239}}},
      {319, 239, {{0, 0}, {0, 239}, {319, 0}}},
  };
  for (const EdgeCase& c : cases) {
    MaskTracer tracer = emptyTracer();
    at(tracer, c.x, c.y) = 1;
    for (const Move& m : c.aliased) at(tracer, m.dx, m.dy) = 1;
    int32_t x = c.x, y = c.y;
    tracer.step(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(tracer.level(), 2) << "stuck: the level goes on by one";
    EXPECT_EQ(at(tracer, c.x, c.y), 1) << "a stuck walker does not erase";
  }
  // At the far corner the one neighbour inside is still followed.
  MaskTracer tracer = emptyTracer();
  // (318, 238) is the up-left neighbour of (319, 239).
  at(tracer, 318, 238) = 1;
  int32_t x = 319, y = 239;
  tracer.step(x, y);
  EXPECT_EQ(x, 318);
  EXPECT_EQ(y, 238);
}

TEST(MaskTracerStep, FollowsAStrokeToItsEndAndKeepsTheLastPixel) {
  MaskTracer tracer = emptyTracer();
  const Move stroke[] = {{50, 50}, {51, 50}, {52, 51}, {52, 52}, {51, 53}, {50, 53}};
  for (const Move& p : stroke) at(tracer, p.dx, p.dy) = 1;
  int32_t x = 50, y = 50;
  // Each step has one choice only: the pixel just left is erased, so the walker cannot turn back.
  for (size_t i = 1; i < std::size(stroke); ++i) {
    tracer.step(x, y);
    ASSERT_EQ(x, stroke[i].dx) << i;
    ASSERT_EQ(y, stroke[i].dy) << i;
  }
  // Every stroke pixel but the last has been erased.
  for (size_t i = 0; i + 1 < std::size(stroke); ++i) EXPECT_EQ(at(tracer, stroke[i].dx, stroke[i].dy), 0);
  EXPECT_EQ(at(tracer, 50, 53), 1);
  tracer.step(x, y);  // stuck at the end
  EXPECT_EQ(at(tracer, 50, 53), 1);
  EXPECT_EQ(tracer.level(), 2);
}

TEST(MaskTracerStep, JumpGoesToTheFirstPixelInColumnOrder) {
  MaskTracer tracer = emptyTracer();
  // (6, 0) comes first in row order, but column 5 is searched before column 6, and within column 5
  // row 200 before row 220.
  at(tracer, 6, 0) = 2;
  at(tracer, 5, 200) = 2;
  at(tracer, 5, 220) = 2;
  int32_t x = 100, y = 100;
  tracer.step(x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(tracer.level(), 3) << "a good jump from level 1 follows level 3";
}

TEST(MaskTracerStep, LevelWrapsAndZeroFollowsEmptyPixels) {
  MaskTracer tracer = emptyTracer();
  tracer.setLevel(255);
  int32_t x = 100, y = 100;
  tracer.step(x, y);  // nothing holds 255 and nothing can hold 256
  EXPECT_EQ(tracer.level(), 0);
  EXPECT_EQ(x, 100);
  tracer.step(x, y);  // level 0: the empty up-left pixel wins
  EXPECT_EQ(x, 99);
  EXPECT_EQ(y, 99);
}

TEST(MaskTracerScan, FastScanMatchesColumnLoop) {
  // Fixed seed, so every trial is repeatable.
  std::mt19937 rng(7);
  std::vector<uint8_t> mask(MaskTracer::kMaskBytes);
  for (int32_t trial = 0; trial < 300; ++trial) {
    std::fill(mask.begin(), mask.end(), 0);
    // A few pixels of a few values, sometimes none of the one searched.
    int32_t count = static_cast<int32_t>(rng() % 6);
    // Up to five pixels of values 1 to 3, so the value searched is often absent.
    for (int32_t i = 0; i < count; ++i) mask[rng() % mask.size()] = static_cast<uint8_t>(1 + rng() % 3);
    // Every 50th trial sets the last byte, (319, 239), the last position in column order too.
    if (trial % 50 == 0) mask[mask.size() - 1] = 2;
    uint8_t value = static_cast<uint8_t>(1 + rng() % 3);
    int32_t fx = -1, fy = -1, rx = -1, ry = -1;
    bool fast = MaskTracer::findInColumnOrder(mask.data(), value, &fx, &fy);
    bool reference = MaskTracer::findInColumnOrderReference(mask.data(), value, &rx, &ry);
    // Both scans must agree on whether the value is found and, if so, where.
    ASSERT_EQ(fast, reference) << trial;
    if (fast) {
      ASSERT_EQ(fx, rx) << trial;
      ASSERT_EQ(fy, ry) << trial;
    }
  }
}

}  // namespace
