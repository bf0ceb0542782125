// BMP decoding through SDL2, converted to 32-bit and scaled on load.
#include "platform/bitmap.h"

#include <SDL.h>

#include <cstring>

Bitmap scaleBitmapNearest(const Bitmap& source, int32_t width, int32_t height) {
  Bitmap out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * source.height / height);
    const uint32_t* src = source.pixels.data() + static_cast<size_t>(sy) * source.width;
    uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      dst[x] = src[static_cast<int64_t>(x) * source.width / width];
    }
  }
  return out;
}

bool loadBitmapFile(const char* path, int32_t width, int32_t height, Bitmap* out) {
  SDL_Surface* loaded = SDL_LoadBMP(path);
  if (!loaded) return false;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!converted) return false;

  Bitmap decoded;
  decoded.width = converted->w;
  decoded.height = converted->h;
  decoded.pixels.resize(static_cast<size_t>(decoded.width) * decoded.height);
  SDL_LockSurface(converted);
  for (int32_t y = 0; y < decoded.height; ++y) {
    const uint8_t* src = static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch;
    std::memcpy(decoded.pixels.data() + static_cast<size_t>(y) * decoded.width, src,
                static_cast<size_t>(decoded.width) * 4);
  }
  SDL_UnlockSurface(converted);
  SDL_FreeSurface(converted);
  for (uint32_t& p : decoded.pixels) p &= 0x00FFFFFFu;  // the top byte is not colour

  if (width > 0 && height > 0 && (width != decoded.width || height != decoded.height)) {
    *out = scaleBitmapNearest(decoded, width, height);
  } else {
    *out = std::move(decoded);
  }
  return true;
}
