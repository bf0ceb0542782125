// BMP pictures into display surfaces.
#include "display/image_loader.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/device3d.h"
#include "platform/display_system.h"
#include "platform/surface.h"
#include "platform/surface_desc.h"

namespace {

// The smallest power of two at least n (1 for 0 and 1).
int32_t nextPowerOfTwo(int32_t n) {
  // Doubles from 1 until it reaches n; the cap at 1 << 30 keeps the shift from overflowing, so any
  // n above 2^30 gets 2^30. For n = 100: 1, 2, 4, … 64, then 128.
  int32_t p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

// Takes the first 32-bit RGB format without alpha, luminance, bump or FourCC.
EnumResult chooseTextureFormat(const PixelFormat& format, void* context) {
  constexpr uint32_t kRefused = DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV | DDPF_ALPHAPIXELS;
  // Returning D3DENUMRET_OK goes on to the next format. Returning CANCEL stops the enumeration
  // once the accepted format has been copied into context.
  if ((format.flags & kRefused) || format.fourCC != 0 || format.rgbBitCount != 32) return D3DENUMRET_OK;
  *static_cast<PixelFormat*>(context) = format;
  return D3DENUMRET_CANCEL;
}

// One line per file and run: the room loads some textures more than once.
void warnTextureOnce(const char* fileName, const std::string& reason) {
  static std::set<std::string> warned;
  // insert reports false for a name already in the set, so later failures of the same file print
  // nothing.
  if (!warned.insert(fileName).second) return;
  std::fprintf(stderr, "warning: texture \"%s\": %s; drawn untextured\n", fileName, reason.c_str());
}

}  // namespace

bool findBitmap(const char* fileName, int32_t width, int32_t height, Bitmap* out, std::string* reason) {
  // The program embeds no bitmap resources, so the file is the only place left.
  return loadBitmapFile(fileName, width, height, out, reason);
}

Status copyBitmapToSurface(Surface* surface, const Bitmap* bitmap, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (!surface || !bitmap) return E_FAIL;
  surface->restore();
  return surface->stretchFromBitmap(*bitmap, sx, sy, sw, sh);
}

Surface* loadPicture(DisplaySystem* ddraw, const char* fileName, int32_t width, int32_t height) {
  if (!ddraw) return nullptr;
  Bitmap bitmap;
  std::string reason;
  // On failure the picture is never created, and the caller gets null after the one line below.
  if (!findBitmap(fileName, width, height, &bitmap, &reason)) {
    std::fprintf(stderr, "picture \"%s\": %s\n", fileName, reason.c_str());
    return nullptr;
  }
  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.width = bitmap.width;
  desc.height = bitmap.height;
  desc.caps = DDSCAPS_OFFSCREENPLAIN;
  Surface* surface = nullptr;
  // A failed creation returns null without the standard-error line that a missing file gets.
  if (ddraw->createSurface(desc, &surface) < 0) return nullptr;
  // Zero block sizes take the whole bitmap, stretched onto a surface already made at the bitmap's
  // size.
  copyBitmapToSurface(surface, &bitmap, 0, 0, 0, 0);
  return surface;
}

// Example: a 100 x 60 bitmap with POW2 becomes 128 x 64, and with SQUAREONLY as well it becomes
// 128 x 128.
TextureSize textureSize(int32_t width, int32_t height, uint32_t textureCaps) {
  TextureSize size{width, height};
  if (textureCaps & D3DPTEXTURECAPS_POW2) {
    size.width = nextPowerOfTwo(width);
    size.height = nextPowerOfTwo(height);
  }
  if (textureCaps & D3DPTEXTURECAPS_SQUAREONLY) {
    size.width = size.height = std::max(size.width, size.height);
  }
  return size;
}

Surface* loadTexture(Device3D* device, const char* fileName) {
  Bitmap bitmap;
  std::string reason;
  // A zero width and height ask for the bitmap at its own size, which textureSize may later round.
  if (!findBitmap(fileName, 0, 0, &bitmap, &reason)) {
    warnTextureOnce(fileName, reason);
    return nullptr;
  }
  Surface* texture = createTextureFromBitmap(device, bitmap);
  if (!texture) warnTextureOnce(fileName, "the device cannot make a texture of it");
  return texture;
}

Surface* createTextureFromBitmap(Device3D* device, const Bitmap& bitmap) {
  if (!device) return nullptr;
  DeviceDesc caps{};
  if (failed(device->getCaps(&caps))) return nullptr;

  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
  desc.caps = DDSCAPS_TEXTURE;
  desc.textureStage = 0;
  // Hardware devices get managed textures. Any other device type gets its texture in system memory
  // instead.
  if (caps.deviceType == DeviceType::Hardware || caps.deviceType == DeviceType::TnLHardware) {
    desc.caps2 = DDSCAPS2_TEXTUREMANAGE;
  } else {
    desc.caps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  }
  TextureSize size = textureSize(bitmap.width, bitmap.height, caps.textureCaps);
  desc.width = size.width;
  desc.height = size.height;

  device->enumTextureFormats(chooseTextureFormat, &desc.pixelFormat);
  // desc starts zeroed, so a bit count still at 0 means chooseTextureFormat accepted no format.
  if (desc.pixelFormat.rgbBitCount == 0) return nullptr;

  Surface* target = device->renderTarget();
  // The display object is not passed in, so it is reached through the device's render target; with
  // no target the texture cannot be made.
  DisplaySystem* ddraw = target ? target->owner() : nullptr;
  if (!ddraw) return nullptr;
  Surface* texture = nullptr;
  if (failed(ddraw->createSurface(desc, &texture))) return nullptr;
  // At its own size in the top-left corner: an enlarged texture keeps black beyond it.
  texture->copyFromBitmap(bitmap);
  return texture;
}
