// Room textures made for random texture coordinates and point sampling: every vertex of the room
// picks one of 64 x 64 places in the picture, so any triangle shows any piece of it, squeezed or
// stretched. Only broad, gentle variation survives that: no edges, no pattern, nothing finer than
// about a sixteenth of the picture, and a narrow range of values around the material's colour.
#pragma once

#include <cstdint>

#include "image.h"

struct SoftTextureLook {
  Rgb base;          // the material's colour
  Rgb tint;          // what the broad patches drift towards
  float tintAmount;  // 0..1: how far the strongest patch goes
  float shade;       // brightness swing around 1, either way (0.06 = +-6 %)
  int32_t cells;     // noise cells across the picture: the size of the broadest patches
  uint32_t seed;
};

// 256 x 256, tileable.
Image paintSoftTexture(const SoftTextureLook& look);
