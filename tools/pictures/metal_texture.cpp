// "metal.bmp": blued steel for the beams, pipes and railing, patches of a warmer grey.
#include "picture_makers.h"
#include "soft_texture.h"

Image makeMetalTexture() {
  return paintSoftTexture({
      .base = {150, 170, 196},
      .tint = {172, 170, 176},
      .tintAmount = 0.5f,
      .shade = 0.08f,
      .cells = 4,
      .seed = 0x3E7Au,
  });
}
