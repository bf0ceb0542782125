// The mask walker: follows the strokes of a hidden 320x240 level mask pixel by pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fx/pixel_ops.h"

// Where the walker stands; the stage keeps one for the whole run.
struct TracePosition {
  int32_t x;
  int32_t y;
};

class MaskTracer {
 public:
  static constexpr size_t kMaskBytes = static_cast<size_t>(kScreenPixels);
  static constexpr size_t kPcxHeaderBytes = 128;

  // Loads the mask from the file; a missing or short file leaves the rest of the mask zero.
  explicit MaskTracer(const std::string& maskPath);
  virtual ~MaskTracer() = default;

  // One walker step from (x, y): move to the first neighbour holding the level, erasing the
  // pixel left behind, or jump on to the next level when stuck.
  void step(int32_t& x, int32_t& y);

  uint8_t* mask() { return maskBytes.data(); }
  uint8_t level() const { return currentLevel; }
  void setLevel(uint8_t value) { currentLevel = value; }

  // Decodes the run-length pixel data that follows the header into out (kMaskBytes); returns
  // the number of pixels written. Runs past the last pixel are cut there.
  static size_t decodePcxRuns(const uint8_t* data, size_t size, uint8_t* out);

  // The first pixel holding value in column order (columns left to right, each top to
  // bottom); false when there is none.
  static bool findInColumnOrder(const uint8_t* mask, uint8_t value, int32_t* x, int32_t* y);
  // The same by a plain column-by-column loop, kept to check the fast scan against.
  static bool findInColumnOrderReference(const uint8_t* mask, uint8_t value, int32_t* x, int32_t* y);

 private:
  bool moveToNeighbour(int32_t& x, int32_t& y, uint8_t value);
  void jumpToNextLevel(int32_t& x, int32_t& y);

  std::vector<uint8_t> maskBytes;
  uint8_t currentLevel = 1;
};
