// BMP decoding through SDL2, converted to 32-bit and scaled on load.
#include "platform/bitmap.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 26;  // file header, DIB header size, width and height

int32_t readLe16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
int64_t readLe32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Looks at the file before it is decoded: there, a regular file, a BMP, and a size we would
// hold. Empty when it may be decoded, else why not.
std::string checkBitmapHeader(const char* path) {
  struct stat info {};
  if (stat(path, &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  FILE* file = std::fopen(path, "rb");
  if (!file) return std::strerror(errno);
  uint8_t header[kHeaderBytes] = {};
  size_t got = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  if (got < 2 || header[0] != 'B' || header[1] != 'M') return "not a BMP file";
  if (got < kHeaderBytes) return "truncated BMP header";
  // The old OS/2 header keeps 16-bit sizes; every later one 32-bit, with a negative height
  // for rows stored top-down.
  bool core = readLe32(header + 14) == 12;
  int64_t width = core ? readLe16(header + 18) : readLe32(header + 18);
  int64_t height = std::llabs(core ? readLe16(header + 20) : readLe32(header + 22));
  if (width > kMaxBitmapSide || height > kMaxBitmapSide) {
    return "claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
           std::to_string(kMaxBitmapSide) + " on a side";
  }
  return {};
}

}  // namespace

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

namespace {

// The converted surface's pixels, scaled when a size is asked for; frees the surface.
void decodeSurface(SDL_Surface* converted, int32_t width, int32_t height, Bitmap* out) {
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
}

}  // namespace

bool loadBitmapFile(const char* path, int32_t width, int32_t height, Bitmap* out, std::string* reason) {
  std::string refused = checkBitmapHeader(path);
  if (refused.empty()) {
    SDL_Surface* loaded = SDL_LoadBMP(path);
    SDL_Surface* converted = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0) : nullptr;
    if (!converted) refused = SDL_GetError();
    SDL_FreeSurface(loaded);
    if (converted) {
      decodeSurface(converted, width, height, out);
      return true;
    }
  }
  if (reason) *reason = refused.empty() ? "cannot be decoded" : refused;
  return false;
}
