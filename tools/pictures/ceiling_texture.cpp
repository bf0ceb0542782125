// "plafon.bmp": pale cast concrete for the ceiling and the floor, a little cooler in patches.
#include "picture_makers.h"
#include "soft_texture.h"

Image makeCeilingTexture() {
  return paintSoftTexture({
      .base = {196, 192, 184},
      .tint = {170, 176, 186},
      .tintAmount = 0.6f,
      .shade = 0.06f,
      .cells = 4,
      .seed = 0xC311u,
  });
}
