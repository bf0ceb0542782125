// "tvset.bmp": a plain light casing; the four casing materials give it their colours.
#include "picture_makers.h"
#include "soft_texture.h"

Image makeTvSetTexture() {
  return paintSoftTexture({
      .base = {208, 206, 202},
      .tint = {196, 200, 208},
      .tintAmount = 0.5f,
      .shade = 0.06f,
      .cells = 4,
      .seed = 0x75E7u,
  });
}
