// "tele.bmp": a screen glowing on its own (its material keeps an ambient line): a bright cyan
// picture breathing towards white, never dark, so every random piece of it glows alike.
#include "picture_makers.h"
#include "soft_texture.h"

Image makeTeleTexture() {
  return paintSoftTexture({
      .base = {110, 214, 255},
      .tint = {206, 242, 255},
      .tintAmount = 0.7f,
      .shade = 0.0f,
      .cells = 2,
      .seed = 0x7E1Eu,
  });
}
