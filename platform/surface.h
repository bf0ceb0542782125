// A display surface: 32-bit pixels in memory (bytes B, G, R, X), reached by a whole-surface
// lock, with the copies, fills and lines the show draws with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ref_counted.h"
#include "platform/status.h"
#include "platform/surface_desc.h"

class ClipList;
class DisplaySystem;
class Surface;
struct Bitmap;

struct Rect {
  int32_t left, top, right, bottom;
};

// Where a primary surface's pixels go: a window, a screen, or a capture.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows source; dest is the place on the screen (windowed) or null (the whole screen).
  virtual Status present(Surface& source, const Rect* dest) = 0;
};

class Surface : public RefCounted {
 public:
  static constexpr int32_t kBytesPerPixel = 4;

  // A surface of the given description; width and height must be positive.
  Surface(DisplaySystem* owner, const SurfaceDesc& desc);
  // A plain 32-bit offscreen surface, for tools and tests.
  static Surface* createOffscreen(int32_t width, int32_t height);

  int32_t width() const { return surfaceWidth; }
  int32_t height() const { return surfaceHeight; }
  int32_t pitch() const { return surfacePitch; }
  const SurfaceDesc& desc() const { return description; }

  // Whole-surface lock: the first pixel's address and the pitch in bytes.
  Status lock(uint8_t** bits, int32_t* pitch);
  Status unlock();
  bool isLocked() const { return locked; }

  // Whole source onto the whole surface, scaled nearest when sizes differ.
  Status blt(Surface* source);
  // Whole source into dest (scaled nearest); onto a primary this presents.
  Status bltToRect(const Rect& dest, Surface* source);
  // Source copied with its top-left at (x, y), clipped to this surface.
  Status bltFast(int32_t x, int32_t y, Surface* source);
  // Every pixel set to color (0x00RRGGBB).
  Status colorFill(uint32_t color);
  // Solid 1-pixel line from (x0, y0) towards (x1, y1); the end point is not drawn.
  Status drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
  // Bitmap block (sx, sy, sw, sh) stretched (nearest) onto the whole surface; sw or sh of 0
  // means the bitmap's width or height.
  Status stretchFromBitmap(const Bitmap& bitmap, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
  // Bitmap copied at its own size into the top-left corner, clipped.
  Status copyFromBitmap(const Bitmap& bitmap);
  Status restore() { return S_OK; }

  // Flipping chains and z-buffers. The attached surface found is add-referenced.
  Status addAttachedSurface(Surface* attached);
  Status getAttachedSurface(uint32_t caps, Surface** out);
  Surface* attachedZBuffer() const;
  Status setClipList(ClipList* clipList);
  ClipList* clipList() const { return surfaceClipList; }
  // Presents the attached back buffer (primary of a flipping chain).
  Status flip();

  void setPresenter(Presenter* presenter) { surfacePresenter = presenter; }
  Presenter* presenter() const { return surfacePresenter; }
  // The display object that made this surface (not add-referenced), or null.
  DisplaySystem* owner() const { return ownerSystem; }

  // Fault injection: every lock fails while set.
  void setLockFails(bool fails) { lockFails = fails; }

  // Direct row access for code that already holds a lock or owns the surface.
  uint8_t* row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * surfacePitch; }
  const uint8_t* row(int32_t y) const { return pixels.data() + static_cast<size_t>(y) * surfacePitch; }

 protected:
  ~Surface() override;

 private:
  DisplaySystem* ownerSystem;
  SurfaceDesc description;
  int32_t surfaceWidth;
  int32_t surfaceHeight;
  int32_t surfacePitch;
  std::vector<uint8_t> pixels;
  bool locked = false;
  bool lockFails = false;
  std::vector<Surface*> attachments;    // add-referenced
  ClipList* surfaceClipList = nullptr;  // add-referenced
  Presenter* surfacePresenter = nullptr;
};

// A whole-surface lock held for a scope: bits and pitch are valid while ok().
class SurfaceLock {
 public:
  explicit SurfaceLock(Surface* surface) : locked(surface) { status = surface->lock(&bits, &pitch); }
  ~SurfaceLock() {
    if (ok()) locked->unlock();
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;
  bool ok() const { return status >= 0; }

  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  Status status;

 private:
  Surface* locked;
};
