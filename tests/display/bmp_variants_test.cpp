// BMP variants decoded to the same 32-bit picture: 1, 4, 8 (RLE), 16, 24 (top-down), 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/image_loader.h"
#include "support/bmp_file.h"

namespace {

// Colours are written as 0x00RRGGBB, the form in which a decoded Bitmap's pixels are compared.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// One encoded file and the four pixels it must decode to, so every bit depth can be checked
// against the same kind of answer.
struct Variant {
  const char* name;
  std::vector<uint8_t> file;
  std::vector<uint32_t> expected;  // 2 x 2, top row first
};

std::vector<Variant> variants() {
  // The palette for the 4-bit and 8-bit files; it lists the colours in the same order as rgbw, so
  // index i decodes to rgbw[i]. For example, 4-bit byte 0x23 gives indices 2 and 3, which are blue
  // and white.
  const std::vector<uint32_t> four = {kRed, kGreen, kBlue, kWhite};
  // Every case except the 1-bit one must decode to this top-first picture: red, green / blue,
  // white.
  const std::vector<uint32_t> rgbw = {kRed, kGreen, kBlue, kWhite};
  // Rows are stored bottom-up and padded to 4 bytes unless the height is negative.
  return {
      {"1 bit",
       bmpFile(2, 2, 1, 0, {kBlack, kWhite}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}),
       {kWhite, kBlack, kBlack, kWhite}},
      {"4 bits", bmpFile(2, 2, 4, 0, four, {0x23, 0, 0, 0, 0x01, 0, 0, 0}), rgbw},
      {"8 bits RLE", bmpFile(2, 2, 8, 1, four, {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1}), rgbw},
      {"16 bits", bmpFile(2, 2, 16, 0, {}, {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}), rgbw},
      {"24 bits top-down", bmpFile(2, -2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}),
       rgbw},
      {"32 bits", bmpFile(2, 2, 32, 0, {}, {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0}), rgbw},
  };
}

// Each variant is written to the same temporary path in turn, so every decode reads a freshly
// written file.
TEST(BmpVariantsTest, EveryVariantDecodesToTheSamePixels) {
  for (const Variant& v : variants()) {
    SCOPED_TRACE(v.name);
    std::string path = ::testing::TempDir() + "spine_variant.bmp";
    ASSERT_TRUE(writeFileBytes(path, v.file));
    Bitmap bitmap;
    ASSERT_TRUE(findBitmap(path.c_str(), 0, 0, &bitmap));
    // The file is removed before the size checks, so a failed assertion below still leaves no file
    // behind.
    std::remove(path.c_str());
    ASSERT_EQ(bitmap.width, 2);
    ASSERT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.pixels, v.expected);
  }
}

// Writes bytes to a file in the test's temporary folder and returns its path.
std::string writeBmp(const char* name, const std::vector<uint8_t>& bytes) {
  std::string path = ::testing::TempDir() + name;
  writeFileBytes(path, bytes);
  return path;
}

// An OS/2 BMP header (12-byte core header, 16-bit sizes) with no pixels after it.
std::vector<uint8_t> coreHeader(uint16_t width, uint16_t height) {
  using bmpfile::put16;
  using bmpfile::put32;
  // The OS/2 layout is 2 + 4 + 4 + 4 bytes of file header and then a 12-byte core header (size,
  // 16-bit width, 16-bit height, planes, bits), which makes 26 bytes. Both the file size and the
  // pixel offset are therefore 26, so no pixel bytes follow.
  std::vector<uint8_t> b = {'B', 'M'};
  put32(b, 26);
  put32(b, 0);
  put32(b, 26);
  put32(b, 12);
  put16(b, width);
  put16(b, height);
  put16(b, 1);
  put16(b, 24);
  return b;
}

// Each header claims a side past 8192 and carries no pixels. The cases cover one side just over
// the limit (8193 x 1), a negative top-down height that counts by its magnitude, and the 16-bit
// OS/2 width field.
TEST(BmpVariantsTest, HeadersClaimingHugeSizesAreRefusedBeforeDecoding) {
  // Only the header: a decoder that believed it would allocate gigabytes first.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"30000 x 30000", bmpFile(30000, 30000, 32, 0, {}, {})},
      {"65535 x 65535", bmpFile(65535, 65535, 24, 0, {}, {})},
      {"8193 x 1", bmpFile(8193, 1, 24, 0, {}, {})},
      {"1 x -30000 top-down", bmpFile(1, -30000, 24, 0, {}, {})},
      {"OS/2 30000 x 2", coreHeader(30000, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = writeBmp("spine_huge.bmp", c.file);
    Bitmap bitmap;
    std::string reason;
    EXPECT_FALSE(findBitmap(path.c_str(), 0, 0, &bitmap, &reason));
    EXPECT_NE(reason.find("more than 8192 on a side"), std::string::npos) << reason;
    // A refused file must leave the output bitmap untouched and empty.
    EXPECT_TRUE(bitmap.pixels.empty());
    std::remove(path.c_str());
  }
}

// Each failure path has its own reason text: a missing path, a folder, five bytes of plain text,
// and a 'BM' signature followed by only two bytes.
TEST(BmpVariantsTest, RefusalsSayWhy) {
  const std::string folder = ::testing::TempDir();
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {folder + "spine_no_such.bmp", "No such file or directory"},
      {folder, "not a regular file"},
      {writeBmp("spine_text.bmp", {'h', 'e', 'l', 'l', 'o'}), "not a BMP file"},
      {writeBmp("spine_short_header.bmp", {'B', 'M', 0, 0}), "truncated BMP header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Bitmap bitmap;
    std::string reason;
    EXPECT_FALSE(findBitmap(c.path.c_str(), 0, 0, &bitmap, &reason));
    EXPECT_EQ(reason, c.reason);
  }
  // Only the two files this test wrote are removed; the missing path and the folder were never
  // created.
  std::remove((folder + "spine_text.bmp").c_str());
  std::remove((folder + "spine_short_header.bmp").c_str());
}

TEST(BmpVariantsTest, TruncatedOrForeignFilesAreRefused) {
  // Prefixes of the 32-bit variant are used: 0 bytes, 10 bytes (inside the 14-byte file header)
  // and 40 bytes. Each must be refused rather than decoded.
  const std::vector<uint8_t> whole = variants()[5].file;
  for (size_t keep : {size_t{0}, size_t{10}, size_t{40}}) {
    std::string path = ::testing::TempDir() + "spine_short.bmp";
    ASSERT_TRUE(
        writeFileBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep))));
    Bitmap bitmap;
    EXPECT_FALSE(findBitmap(path.c_str(), 0, 0, &bitmap)) << keep << " bytes";
    std::remove(path.c_str());
  }
}

}  // namespace
