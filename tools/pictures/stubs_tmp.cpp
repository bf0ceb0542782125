/*
 * Each painter declared in picture_makers.h returns a freshly constructed Image of that picture's
 * size, ignoring the text renderer, word and style arguments.
 */
#include "picture_makers.h"
Image makeLogoPicture(TextRenderer*) { return Image(320, 240); }
Image makeWordPicture(TextRenderer*, const char*, WordStyle) { return Image(320, 240); }
Image makeTextPicture(TextRenderer*) { return Image(320, 240); }
Image makeCrosshairPicture() { return Image(64, 64); }
Image makeParticlePicture() { return Image(32, 32); }
Image makeTeleTexture() { return Image(256, 256); }
Image makeMetalTexture() { return Image(256, 256); }
Image makeWallTexture() { return Image(256, 256); }
Image makeCeilingTexture() { return Image(256, 256); }
Image makeTvSetTexture() { return Image(256, 256); }
