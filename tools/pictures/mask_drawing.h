// The tracer mask: the strokes the particle walker draws, as one-pixel paths coded by level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcx_writer.h"

struct PixelPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct FloatPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// Pixel chain through densely sampled points: 8-connected, a pixel per move.
std::vector<PixelPoint> chainPixels(const std::vector<FloatPoint>& samples);

// Drops pixels so that each one touches only its predecessor and successor: corner pixels of
// staircase steps and the tips of sharp turns go, a later pixel touching an earlier one closes
// the gap between them.
std::vector<PixelPoint> thinPath(const std::vector<PixelPoint>& chain);

struct MaskLayout {
  IndexedPicture picture;
  std::vector<std::vector<PixelPoint>> strokes;  // stroke k carries level 2k + 1
  PixelPoint park;                               // where the walker rests once the strokes are done
};

// Builds the 320 x 240 mask. False, with the reason in *error, if a stroke breaks the path rules.
bool buildTracerMask(MaskLayout* layout, std::string* error);
