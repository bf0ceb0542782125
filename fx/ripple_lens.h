// The ripple lens: a 100x100 table of offsets away from its centre, stamped into the
// process-wide displacement maps and applied as a per-pixel displaced copy.
#pragma once

#include <array>
#include <cstdint>

#include "fx/pixel_ops.h"
#include "platform/status.h"

class Surface;

// One pair for the whole program: stamps add into them, apply reads them and clears them.
// Entry y * 320 + x belongs to screen pixel (x, y).
extern int8_t displacementX[kScreenPixels];
extern int8_t displacementY[kScreenPixels];
void clearDisplacementMaps();

class RippleLens {
 public:
  static constexpr int32_t kSize = 100;
  static constexpr int32_t kCells = kSize * kSize;

  // Builds both tables.
  RippleLens();
  virtual ~RippleLens() = default;

  // Adds the tables into the maps with the lens's top-left cell at (x, y); cells off the
  // screen are dropped; the additions wrap at 8 bits.
  void stamp(int32_t x, int32_t y);
  // The same by a plain cell loop, kept to check the fast one against.
  void stampReference(int32_t x, int32_t y);
  // target(x, y) = source pixel at the displaced linear index; then clears the maps. Both
  // must be at least 320x240 and different. When either cannot be locked only the maps are
  // cleared.
  Status apply(Surface* target, Surface* source);

  // Cell (column c, row r) is entry r * 100 + c, at dx = c - 50, dy = r - 50 from the centre.
  const std::array<int8_t, kCells>& tableX() const { return offsetX; }
  const std::array<int8_t, kCells>& tableY() const { return offsetY; }

 private:
  std::array<int8_t, kCells> offsetX;
  std::array<int8_t, kCells> offsetY;
};

// The lens table's radial strength at integer distance d: trunc(sin(d * 0.0628) * 100).
int32_t rippleStrength(int32_t d);

// The displaced copy on locked pixels (pitches in bytes, 240 rows); reads the maps and leaves
// them zero.
void applyDisplacement(uint8_t* target, int32_t targetPitch, const uint8_t* source, int32_t sourcePitch);
// The same by a plain per-pixel loop with a true modulo, kept to check the fast one against.
void applyDisplacementReference(uint8_t* target, int32_t targetPitch, const uint8_t* source, int32_t sourcePitch);
