// Walks data/mask.pcx the way the show's tracer does and checks that every stroke is drawn whole.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/file_bytes.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr size_t kPixelCount = 76800;
constexpr int32_t kStartX = 90;
constexpr int32_t kStartY = 151;
// Order 0 lasts 7.68 s; at 60 frames a second the first frame makes 1 step and every later
// one ceil(delta * 64) + 1 = 3, so frame n has made 1 + 3 n steps.
constexpr int32_t kStepsPerSecond = 180;
constexpr int32_t kStepsInOrderZero = 1 + 460 * 3;
// The trace should end just before the music leaves order 0: 0.2 to 0.5 s before it.
constexpr int32_t kLatestFinish = kStepsInOrderZero - kStepsPerSecond / 5;
constexpr int32_t kEarliestFinish = kStepsInOrderZero - kStepsPerSecond / 2;

// The show's decoding: skip 128 header bytes; a byte below 192 is one pixel, a byte of 192 or
// more is a count (byte - 192) for the value byte after it; runs may cross lines. Stops after
// 76800 pixels. *consumed tells how many file bytes that took.
std::vector<uint8_t> decodeMask(const std::vector<uint8_t>& file, size_t* consumed) {
  std::vector<uint8_t> mask(kPixelCount, 0);
  size_t out = 0;
  size_t in = 128;
  while (out < kPixelCount && in < file.size()) {
    const uint8_t b = file[in++];
    if (b < 192) {
      mask[out++] = b;
      continue;
    }
    if (in >= file.size()) break;
    const uint8_t value = file[in++];
    for (int32_t k = 0; k < b - 192 && out < kPixelCount; ++k) mask[out++] = value;
  }
  *consumed = in;
  return mask;
}

struct Walker {
  std::vector<uint8_t> mask;
  uint8_t level = 1;
  int32_t x = kStartX;
  int32_t y = kStartY;

  uint8_t& at(int32_t px, int32_t py) { return mask[static_cast<size_t>(py) * kWidth + px]; }

  // One step: the first neighbour in the fixed order holding the level wins; the pixel left is
  // erased. Stuck: jump to the first pixel of value level + 1 in column order (level + 1 without
  // wrapping), raising the level once for the jump; then raise it once more in any case.
  // Returns true when the walker moved to a neighbour.
  bool step() {
    struct Test {
      int32_t dx, dy;
    };
    static constexpr std::array<Test, 8> kOrder = {
        {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};
    for (const Test& t : kOrder) {
      const int32_t nx = x + t.dx;
      const int32_t ny = y + t.dy;
      if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
      if (at(nx, ny) != level) continue;
      at(x, y) = 0;
      x = nx;
      y = ny;
      return true;
    }
    const int32_t wanted = level + 1;
    bool found = false;
    for (int32_t cx = 0; cx < kWidth && !found; ++cx) {
      for (int32_t cy = 0; cy < kHeight; ++cy) {
        if (at(cx, cy) == wanted) {
          x = cx;
          y = cy;
          ++level;
          found = true;
          break;
        }
      }
    }
    ++level;
    return false;
  }
};

using Pixel = std::pair<int32_t, int32_t>;

class MaskWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    file = readFileBytes(std::string(ZOT_DATA_DIR) + "/mask.pcx");
    ASSERT_GT(file.size(), 128u + 769u);
    mask = decodeMask(file, &consumed);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint8_t v = mask[static_cast<size_t>(y) * kWidth + x];
        if (v != 0) pixelsByValue[v].insert({x, y});
      }
    }
  }

  std::vector<uint8_t> file;
  size_t consumed = 0;
  std::vector<uint8_t> mask;
  std::map<uint8_t, std::set<Pixel>> pixelsByValue;
};

TEST_F(MaskWalk, FileIsAStandardEightBitPcxWithPalette) {
  EXPECT_EQ(file[0], 0x0A);
  EXPECT_EQ(file[2], 1);  // run-length encoded
  EXPECT_EQ(file[3], 8);  // bits per pixel
  EXPECT_EQ(file[8] | file[9] << 8, 319);
  EXPECT_EQ(file[10] | file[11] << 8, 239);
  EXPECT_EQ(file[65], 1);                    // one plane
  EXPECT_EQ(file[66] | file[67] << 8, 320);  // bytes per line
  // The pixel data ends exactly where the palette marker and its 768 bytes begin.
  EXPECT_EQ(consumed, file.size() - 769);
  EXPECT_EQ(file[file.size() - 769], 0x0C);
}

TEST_F(MaskWalk, LevelsAreStrokesMarkersAndOneRestingPixel) {
  ASSERT_TRUE(pixelsByValue.count(1));
  EXPECT_TRUE(pixelsByValue[1].count({kStartX, kStartY})) << "the first stroke starts where the walker does";
  uint8_t lastStroke = 1;
  while (pixelsByValue.count(static_cast<uint8_t>(lastStroke + 2))) lastStroke = static_cast<uint8_t>(lastStroke + 2);
  for (const auto& [value, pixels] : pixelsByValue) {
    if (value == 255) {
      EXPECT_EQ(pixels.size(), 1u);
    } else if (value % 2 == 0) {
      EXPECT_EQ(pixels.size(), 1u) << "marker " << int(value);
      EXPECT_LT(value, lastStroke) << "marker without a stroke";
    } else {
      EXPECT_LE(value, lastStroke) << "stroke " << int(value) << " cannot be reached";
      EXPECT_GE(pixels.size(), 2u);
    }
  }
  EXPECT_GE(lastStroke, 5);
}

TEST_F(MaskWalk, WalkerTracesEveryStrokeWholeThenRestsOutOfSight) {
  Walker walker{mask};
  std::map<uint8_t, std::vector<Pixel>> visits;  // positions reached by moves, per level
  visits[1].push_back({kStartX, kStartY});
  uint8_t lastStroke = 1;
  while (pixelsByValue.count(static_cast<uint8_t>(lastStroke + 2))) lastStroke = static_cast<uint8_t>(lastStroke + 2);

  int32_t stepsToFinish = -1;  // steps until the last move along the last stroke
  int32_t stepsToRest = -1;    // steps until the walker reaches the resting corner
  constexpr int32_t kSteps = 4000;
  std::set<Pixel> positionsAtRest;
  for (int32_t s = 1; s <= kSteps; ++s) {
    const uint8_t before = walker.level;
    const bool moved = walker.step();
    if (moved && before != 0) visits[before].push_back({walker.x, walker.y});
    if (moved && before == lastStroke) stepsToFinish = s;
    if (!moved && walker.level == 0 && stepsToRest < 0) {
      stepsToRest = s;
      EXPECT_EQ(pixelsByValue[255].count({walker.x, walker.y}), 1u) << "the wrap lands on the resting pixel";
    }
    if (stepsToRest >= 0) positionsAtRest.insert({walker.x, walker.y});
    if (stepsToRest >= 0 && s > stepsToRest && !moved) FAIL() << "the walker got stuck again at step " << s;
  }

  for (uint8_t level = 1; level <= lastStroke; level = static_cast<uint8_t>(level + 2)) {
    const std::set<Pixel>& stroke = pixelsByValue[level];
    // From a marker the walker's first move at the stroke's level lands on the stroke's first end.
    const std::vector<Pixel>& walked = visits[level];
    const std::set<Pixel> walkedSet(walked.begin(), walked.end());
    EXPECT_EQ(walked.size(), walkedSet.size()) << "stroke " << int(level) << " revisits a pixel";
    EXPECT_EQ(walkedSet, stroke) << "stroke " << int(level) << " is not traced whole";
  }
  // Every pixel of a stroke but its last is erased, and every marker.
  size_t left = 0;
  for (uint8_t v : walker.mask) left += (v != 0 && v != 255) ? 1 : 0;
  EXPECT_EQ(left, static_cast<size_t>((lastStroke + 1) / 2));

  ASSERT_GT(stepsToFinish, 0);
  ASSERT_GT(stepsToRest, stepsToFinish);
  std::printf("strokes %d, walk %d steps, resting after %d steps\n", (lastStroke + 1) / 2, stepsToFinish, stepsToRest);
  EXPECT_GE(stepsToFinish, kEarliestFinish);
  EXPECT_LE(stepsToFinish, kLatestFinish);
  // At rest it circles in the corner, where a particle shows nothing (column 319 is never drawn).
  EXPECT_EQ(positionsAtRest, (std::set<Pixel>{{318, 0}, {319, 0}, {319, 1}}));
}

}  // namespace
