// The painters of each picture: 2D show pictures, sprites and the room's textures.
#pragma once

#include "image.h"
#include "text_renderer.h"

enum class WordStyle { fire, ice, neon };

// 320 x 240: the organisers' logo, chrome lettering over stars and a horizon grid.
Image makeLogoPicture(TextRenderer* text);
// 320 x 240: one large glowing word on black.
Image makeWordPicture(TextRenderer* text, const char* word, WordStyle style);
// 320 x 240: the invitation text on black.
Image makeTextPicture(TextRenderer* text);
// 64 x 64: the drifting crosshair.
Image makeCrosshairPicture();
// 32 x 32: the soft glow every particle draws.
Image makeParticlePicture();
// Room textures, 256 x 256, soft everywhere since each triangle shows a random piece (soft_texture.h).
Image makeTeleTexture();
Image makeMetalTexture();
Image makeWallTexture();
Image makeCeilingTexture();
Image makeTvSetTexture();
