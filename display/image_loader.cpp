// BMP pictures into display surfaces.
#include "display/image_loader.h"

#include "platform/display_system.h"
#include "platform/surface.h"

bool findBitmap(const char* fileName, int32_t width, int32_t height, Bitmap* out) {
  // The program embeds no bitmap resources, so the file is the only place left.
  return loadBitmapFile(fileName, width, height, out);
}

Status copyBitmapToSurface(Surface* surface, const Bitmap* bitmap, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (!surface || !bitmap) return E_FAIL;
  surface->restore();
  return surface->stretchFromBitmap(*bitmap, sx, sy, sw, sh);
}

Surface* loadPicture(DisplaySystem* ddraw, const char* fileName, int32_t width, int32_t height) {
  if (!ddraw) return nullptr;
  Bitmap bitmap;
  if (!findBitmap(fileName, width, height, &bitmap)) return nullptr;
  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.width = bitmap.width;
  desc.height = bitmap.height;
  desc.caps = DDSCAPS_OFFSCREENPLAIN;
  Surface* surface = nullptr;
  if (ddraw->createSurface(desc, &surface) < 0) return nullptr;
  copyBitmapToSurface(surface, &bitmap, 0, 0, 0, 0);
  return surface;
}

Surface* loadTexture(Device3D*, const char*) { return nullptr; }

Surface* createTextureFromBitmap(Device3D*, const Bitmap&) { return nullptr; }
