// The wobble cross-fade: every pixel mixed in place with a sample part of the way towards a
// point, so the picture streams out from the point and fades.
#pragma once

#include <cstdint>
#include <vector>

#include "fx/pixel_ops.h"
#include "platform/status.h"

class Surface;

class WobbleBlend {
 public:
  WobbleBlend();
  virtual ~WobbleBlend() = default;

  // The time of the previous apply, for the whole program; 0 means none yet.
  static float previousTime;
  static void resetClock() { previousTime = 0.0f; }

  // One pass over a 320x240 (or larger) picture towards (x, y) at time t. The step is taken
  // even when the picture cannot be locked; the pass is then skipped.
  Status apply(Surface* picture, float t, int32_t x, int32_t y);

  // The sample offsets of the last pass, entry row * 320 + column, stored as their low 8 bits.
  const int8_t* sampleOffsetsX();
  const int8_t* sampleOffsetsY();

 private:
  // c for this call: 0.02 on the first (or after a time of 0), else the time since the last
  // call plus 0.01; remembers t.
  static double nextStep(float t);
  void computeOffsets(double c, int32_t x, int32_t y);
  void spreadOffsets();

  // A column's offset does not depend on its row nor a row's on its column: the pass works
  // from one of each, and the whole arrays are spread out only when asked for.
  int8_t columnOffsets[kScreenWidth] = {};
  int8_t rowOffsets[kScreenHeight] = {};
  bool spread = true;
  std::vector<int8_t> offsetX;
  std::vector<int8_t> offsetY;
};

// The low 8 bits of trunc(distance * c * 1.2): how far a sample lies towards the point.
int8_t wobbleOffset(int32_t distance, double c);

// The in-place blend on locked pixels (240 rows, pitch in bytes), row by row, left to right,
// each pixel reading its sample from the picture as already rewritten; the sample lies
// columnOffsets[column] along and rowOffsets[row] down. Sample indices outside the first
// 240 rows are clamped into them.
void wobblePixels(uint8_t* bits, int32_t pitch, const int8_t* columnOffsets, const int8_t* rowOffsets);
