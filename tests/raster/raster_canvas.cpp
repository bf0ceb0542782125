// Test canvas and golden images for the rasterizer tests.
#include "tests/raster/raster_canvas.h"

#include <cstddef>

#include <cstdlib>
#include <cstring>

#include "tools/common/png_file.h"

// Builds a target, a 32-bit depth surface of the same size attached to it, and a software device
// over the target; the depth is attached before the device is created.
RasterCanvas::RasterCanvas(int32_t width, int32_t height) {
  target = Surface::createOffscreen(width, height);
  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.width = width;
  desc.height = height;
  desc.caps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
  desc.pixelFormat = {32, DDPF_ZBUFFER, 0, 32, 0xFFFFFFFFu, 0, 0, 0};
  zBuffer = new Surface(nullptr, desc);
  target->addAttachedSurface(zBuffer);
  Device3D* created = nullptr;
  createSoftwareDevice(DeviceType::Software, target, &created);
  device = static_cast<SoftwareDevice*>(created);
}

// Releases the device first, then the depth surface and the target.
RasterCanvas::~RasterCanvas() {
  device->release();
  zBuffer->release();
  target->release();
}

// Pixels are 4 bytes at x*4 in row y; memcpy reads them without alignment or aliasing concerns.
uint32_t RasterCanvas::pixel(int32_t x, int32_t y) const {
  uint32_t value;
  std::memcpy(&value, target->row(y) + x * 4, 4);
  return value;
}

// Each depth sample is read back as a 32-bit float at the same offset as its pixel.
float RasterCanvas::depth(int32_t x, int32_t y) const {
  float value;
  std::memcpy(&value, zBuffer->row(y) + x * 4, 4);
  return value;
}

// Fills the texture through each row pointer, so the surface pitch is respected; the caller owns
// the returned texture and releases it.
Surface* makeTexture(int32_t width, int32_t height, uint32_t (*texel)(int32_t x, int32_t y)) {
  Surface* texture = Surface::createOffscreen(width, height);
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(texture->row(y));
    for (int32_t x = 0; x < width; ++x) row[x] = texel(x, y);
  }
  return texture;
}

// Returns an empty string on a match and a message otherwise. With ZOT_REGENERATE_GOLDEN set to
// "1" it writes the target as the golden PNG instead of comparing, and returns empty if the write
// succeeds.
std::string compareWithGolden(const Surface& target, const std::string& name) {
  const std::string path = std::string(ZOT_GOLDEN_DIR) + "/" + name + ".png";
  const char* regenerate = std::getenv("ZOT_REGENERATE_GOLDEN");
  if (regenerate && std::strcmp(regenerate, "1") == 0) {
    return writePng(path, target.row(0), target.width(), target.height(), target.pitch()) ? "" : "cannot write " + path;
  }
  PngImage golden;
  if (!readPng(path, &golden)) return "cannot read " + path;
  if (golden.width != target.width() || golden.height != target.height()) return "size differs from " + path;
  for (int32_t y = 0; y < golden.height; ++y) {
    for (int32_t x = 0; x < golden.width; ++x) {
      uint32_t actual;
      std::memcpy(&actual, target.row(y) + x * 4, 4);
      // Only the low 24 bits are compared; the golden pixels are row-major, and the size_t product
      // keeps the index from overflowing int.
      if ((actual & 0x00FFFFFFu) != golden.pixels[static_cast<std::size_t>(y) * golden.width + x]) {
        return name + ": first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "";
}
