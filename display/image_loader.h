// BMP pictures into display surfaces: 2D pictures at a requested size, and textures.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/status.h"

class Device3D;
class DisplaySystem;
class Surface;

// A picture of width x height (the bitmap scaled on load), or null when it cannot be had;
// then one line on standard error names the file and says why.
Surface* loadPicture(DisplaySystem* ddraw, const char* fileName, int32_t width, int32_t height);

// Stretches the bitmap block (sx, sy, sw, sh) onto the whole surface; 0 sizes mean the bitmap's.
Status copyBitmapToSurface(Surface* surface, const Bitmap* bitmap, int32_t sx, int32_t sy, int32_t sw, int32_t sh);

// A texture for the device from the named bitmap at its own size (rounded by the device's
// texture rules), or null; then one warning line on standard error names the file and says
// why (the scene draws without it).
Surface* loadTexture(Device3D* device, const char* fileName);
Surface* createTextureFromBitmap(Device3D* device, const Bitmap& bitmap);

struct TextureSize {
  int32_t width;
  int32_t height;
};
// A texture's size for a bitmap of width x height under the device's D3DPTEXTURECAPS_*:
// powers of two rounded up, then square by the larger side.
TextureSize textureSize(int32_t width, int32_t height, uint32_t textureCaps);

// Finds a bitmap: embedded resources first (none are embedded), then the file. On failure
// reason (when given) says why.
bool findBitmap(const char* fileName, int32_t width, int32_t height, Bitmap* out, std::string* reason = nullptr);
