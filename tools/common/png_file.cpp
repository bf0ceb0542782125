// PNG reading and writing through libpng.
#include "tools/common/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Where libpng's writes go: the file, and the first system error met on it.
struct PngOutput {
  FILE* file = nullptr;
  int error = 0;
};

void writeBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, size, out->file) != size) {
    out->error = errno ? errno : EIO;
    png_error(png, "write");
  }
}

void flushBytes(png_structp png) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (std::fflush(out->file) != 0) {
    out->error = errno ? errno : EIO;
    png_error(png, "flush");
  }
}

// libpng's own messages say less than our one line: its errors end the write, warnings go.
void stopOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// The rows into an open file; false on a failed write (out->error says why) or encoder fault.
bool encodePng(PngOutput* out, const uint8_t* bgrx, int32_t width, int32_t height, int32_t pitch) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stopOnError, ignoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, writeBytes, flushBytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = bgrx + static_cast<size_t>(y) * pitch;
    for (int32_t x = 0; x < width; ++x) {
      row[x * 3 + 0] = src[x * 4 + 2];
      row[x * 3 + 1] = src[x * 4 + 1];
      row[x * 3 + 2] = src[x * 4 + 0];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::string& path, const uint8_t* bgrx, int32_t width, int32_t height, int32_t pitch,
              std::string* reason) {
  // A frame is either whole under its name or not there: a full disk or a stop mid-write
  // leaves only the part file, which goes.
  const std::string partPath = path + ".part";
  PngOutput out;
  out.file = std::fopen(partPath.c_str(), "wb");
  if (!out.file) {
    if (reason) *reason = std::strerror(errno);
    return false;
  }
  bool ok = encodePng(&out, bgrx, width, height, pitch);
  // Closing writes what is buffered: it fails on a full disk as a write does.
  if (std::fclose(out.file) != 0 && ok) {
    out.error = errno ? errno : EIO;
    ok = false;
  }
  if (ok && std::rename(partPath.c_str(), path.c_str()) != 0) {
    out.error = errno;
    ok = false;
  }
  if (!ok) {
    std::remove(partPath.c_str());
    if (reason) *reason = out.error ? std::strerror(out.error) : "the PNG encoder failed";
  }
  return ok;
}

bool readPng(const std::string& path, PngImage* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
  out->width = static_cast<int32_t>(image.width);
  out->height = static_cast<int32_t>(image.height);
  out->pixels = std::move(pixels);
  return true;
}
