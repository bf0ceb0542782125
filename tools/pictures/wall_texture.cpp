// "mur.bmp": warm plaster, patches of a deeper ochre; the light and the walls' shape do the rest.
#include "picture_makers.h"
#include "soft_texture.h"

Image makeWallTexture() {
  return paintSoftTexture({
      .base = {214, 168, 124},
      .tint = {196, 132, 96},
      .tintAmount = 0.55f,
      .shade = 0.07f,
      .cells = 4,
      .seed = 0x3A11u,
  });
}
