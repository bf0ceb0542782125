// Memory surfaces with the copies, fills and lines of the display layer.
#include "platform/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/clip_list.h"
#include "platform/fault_injection.h"

// The pitch is exactly width * 4, with no padding. A primary surface gets no pixel memory, so
// locking it returns DDERR_GENERIC and the memory copies onto it do nothing.
Surface::Surface(DisplaySystem* owner, const SurfaceDesc& desc)
    : ownerSystem(owner),
      description(desc),
      surfaceWidth(desc.width),
      surfaceHeight(desc.height),
      surfacePitch(desc.width * kBytesPerPixel) {
  // A primary's pixels are on the screen: frames reach it through its presenter.
  if (!(desc.caps & DDSCAPS_PRIMARYSURFACE)) {
    pixels.assign(static_cast<size_t>(desc.width) * desc.height * kBytesPerPixel, 0);
  }
}

// The surface has no owner, and the caller holds the reference it starts with.
Surface* Surface::createOffscreen(int32_t width, int32_t height) {
  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.width = width;
  desc.height = height;
  desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.pixelFormat = kPixelFormatXrgb32;
  return new Surface(nullptr, desc);
}

// Drops the references taken by addAttachedSurface and setClipList.
Surface::~Surface() {
  for (Surface* s : attachments) s->release();
  if (surfaceClipList) surfaceClipList->release();
}

// Checks run in order: injected failure first, then missing pixels, then an existing lock. Locks
// do not nest, so a second lock before unlock returns DDERR_SURFACEBUSY.
Status Surface::lock(uint8_t** bits, int32_t* pitch) {
  if (lockFails) return DDERR_SURFACELOST;
  if (pixels.empty()) return DDERR_GENERIC;
  if (locked) return DDERR_SURFACEBUSY;
  locked = true;
  *bits = pixels.data();
  *pitch = surfacePitch;
  return S_OK;
}

Status Surface::unlock() {
  if (!locked) return DDERR_NOTLOCKED;
  locked = false;
  return S_OK;
}

namespace {

// Nearest-scaled copy of the whole source into the rectangle dest of target, clipped.
void scaleCopy(Surface& target, const Rect& dest, const Surface& source) {
  int32_t dw = dest.right - dest.left;
  int32_t dh = dest.bottom - dest.top;
  if (dw <= 0 || dh <= 0) return;
  // Writes are clipped to the target, and a rectangle wholly off-target leaves the loops empty.
  // Since every offset stays within [0, dw), source indices stay in range.
  int32_t x0 = std::max(dest.left, 0), x1 = std::min(dest.right, target.width());
  int32_t y0 = std::max(dest.top, 0), y1 = std::min(dest.bottom, target.height());
  bool sameSize = dw == source.width() && dh == source.height();
  for (int32_t y = y0; y < y1; ++y) {
    // The product is 64-bit to avoid overflow. Copying 240 source rows into 480 destination rows,
    // offset 479 maps to 479*240/480 = 239.
    int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y - dest.top) * source.height() / dh);
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.row(sy));
    uint32_t* dst = reinterpret_cast<uint32_t*>(target.row(y));
    if (sameSize) {
      std::memcpy(dst + x0, src + (x0 - dest.left), static_cast<size_t>(x1 - x0) * 4);
      continue;
    }
    for (int32_t x = x0; x < x1; ++x) {
      dst[x] = src[static_cast<int64_t>(x - dest.left) * source.width() / dw];
    }
  }
}

}  // namespace

Status Surface::blt(Surface* source) {
  if (!source) return E_INVALIDARG;
  return bltToRect(Rect{0, 0, surfaceWidth, surfaceHeight}, source);
}

// The busy check comes before presenting. With a presenter, the source and dest go to it unscaled
// here. Without one, a surface lacking pixels succeeds without drawing.
Status Surface::bltToRect(const Rect& dest, Surface* source) {
  if (!source) return E_INVALIDARG;
  if (locked || source->locked) return DDERR_SURFACEBUSY;
  if (surfacePresenter) return surfacePresenter->present(*source, &dest);
  if (pixels.empty() || source->pixels.empty()) return S_OK;
  scaleCopy(*this, dest, *source);
  return S_OK;
}

Status Surface::bltFast(int32_t x, int32_t y, Surface* source) {
  if (!source) return E_INVALIDARG;
  if (locked || source->locked) return DDERR_SURFACEBUSY;
  if (pixels.empty() || source->pixels.empty()) return S_OK;
  // Clipping works on both sides. For x = -10, x0 is 0 and copying starts at source column 10.
  int32_t x0 = std::max(x, 0), x1 = std::min(x + source->width(), surfaceWidth);
  int32_t y0 = std::max(y, 0), y1 = std::min(y + source->height(), surfaceHeight);
  if (x0 >= x1) return S_OK;
  for (int32_t ty = y0; ty < y1; ++ty) {
    std::memcpy(row(ty) + x0 * 4, source->row(ty - y) + (x0 - x) * 4, static_cast<size_t>(x1 - x0) * 4);
  }
  return S_OK;
}

Status Surface::colorFill(uint32_t color) {
  if (locked) return DDERR_SURFACEBUSY;
  if (pixels.empty()) return S_OK;
  for (int32_t y = 0; y < surfaceHeight; ++y) {
    uint32_t* dst = reinterpret_cast<uint32_t*>(row(y));
    std::fill(dst, dst + surfaceWidth, color);
  }
  return S_OK;
}

Status Surface::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  if (locked) return DDERR_SURFACEBUSY;
  if (pixels.empty()) return S_OK;
  // Bresenham from the start towards the end, stopping before the end point.
  int32_t dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int32_t dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy;
  int32_t x = x0, y = y0;
  while (x != x1 || y != y1) {
    if (x >= 0 && x < surfaceWidth && y >= 0 && y < surfaceHeight) {
      reinterpret_cast<uint32_t*>(row(y))[x] = color;
    }
    int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return S_OK;
}

Status Surface::stretchFromBitmap(const Bitmap& bitmap, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (locked) return DDERR_SURFACEBUSY;
  if (pixels.empty()) return S_OK;
  // Each surface pixel is mapped back to the bitmap. With a 640-wide surface, sx = 0 and sw = 320,
  // x = 639 reads bitmap column 319. A negative sw or sh draws nothing.
  if (sw == 0) sw = bitmap.width;
  if (sh == 0) sh = bitmap.height;
  if (sw <= 0 || sh <= 0) return S_OK;
  for (int32_t y = 0; y < surfaceHeight; ++y) {
    int32_t by = sy + static_cast<int32_t>(static_cast<int64_t>(y) * sh / surfaceHeight);
    uint32_t* dst = reinterpret_cast<uint32_t*>(row(y));
    for (int32_t x = 0; x < surfaceWidth; ++x) {
      int32_t bx = sx + static_cast<int32_t>(static_cast<int64_t>(x) * sw / surfaceWidth);
      // Outside the bitmap reads as black, as a device context does.
      bool inside = bx >= 0 && bx < bitmap.width && by >= 0 && by < bitmap.height;
      dst[x] = inside ? bitmap.at(bx, by) : 0;
    }
  }
  return S_OK;
}

Status Surface::copyFromBitmap(const Bitmap& bitmap) {
  if (locked) return DDERR_SURFACEBUSY;
  if (pixels.empty()) return S_OK;
  int32_t w = std::min(bitmap.width, surfaceWidth);
  int32_t h = std::min(bitmap.height, surfaceHeight);
  for (int32_t y = 0; y < h; ++y) {
    // Bitmap rows are bitmap.width pixels apart, and each row copies w pixels of 4 bytes.
    std::memcpy(row(y), bitmap.pixels.data() + static_cast<size_t>(y) * bitmap.width, static_cast<size_t>(w) * 4);
  }
  return S_OK;
}

Status Surface::addAttachedSurface(Surface* attached) {
  if (!attached || attached == this) return E_INVALIDARG;
  // Only z-buffer attachments pass through fault injection. Duplicates are not checked, and each
  // attachment adds a reference.
  if (attached->description.caps & DDSCAPS_ZBUFFER) {
    if (Status s = injectedStatus(SetupStep::AttachZBuffer); failed(s)) return s;
  }
  attached->addRef();
  attachments.push_back(attached);
  return S_OK;
}

Status Surface::getAttachedSurface(uint32_t caps, Surface** out) {
  *out = nullptr;
  if (Status status = injectedStatus(SetupStep::GetAttachedSurface); failed(status)) return status;
  for (Surface* s : attachments) {
    // The first attachment whose caps hold every requested bit wins, so caps 0 matches the first
    // attachment.
    if ((s->description.caps & caps) == caps) {
      s->addRef();  // the caller releases its reference; the chain keeps its own
      *out = s;
      return S_OK;
    }
  }
  return DDERR_NOTFOUND;
}

// Unlike getAttachedSurface, this adds no reference.
Surface* Surface::attachedZBuffer() const {
  for (Surface* s : attachments) {
    if (s->description.caps & DDSCAPS_ZBUFFER) return s;
  }
  return nullptr;
}

Status Surface::setClipList(ClipList* clipList) {
  if (clipList) clipList->addRef();
  if (surfaceClipList) surfaceClipList->release();
  surfaceClipList = clipList;
  return S_OK;
}

Status Surface::flip() {
  Surface* back = nullptr;
  // The last back buffer in the list wins. No pixels are swapped: the back buffer is presented
  // with a null dest, and with no presenter the call succeeds doing nothing.
  for (Surface* s : attachments) {
    if (s->description.caps & DDSCAPS_BACKBUFFER) back = s;
  }
  if (!back) return DDERR_NOTFOUND;
  if (!surfacePresenter) return S_OK;
  return surfacePresenter->present(*back, nullptr);
}
