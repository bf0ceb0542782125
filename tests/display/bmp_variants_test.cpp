// BMP variants decoded to the same 32-bit picture: 1, 4, 8 (RLE), 16, 24 (top-down), 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/image_loader.h"
#include "support/bmp_file.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

struct Variant {
  const char* name;
  std::vector<uint8_t> file;
  std::vector<uint32_t> expected;  // 2 x 2, top row first
};

std::vector<Variant> variants() {
  const std::vector<uint32_t> four = {kRed, kGreen, kBlue, kWhite};
  const std::vector<uint32_t> rgbw = {kRed, kGreen, kBlue, kWhite};
  // Rows are stored bottom-up and padded to 4 bytes unless the height is negative.
  return {
      {"1 bit", bmpFile(2, 2, 1, 0, {kBlack, kWhite}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}), {kWhite, kBlack, kBlack, kWhite}},
      {"4 bits", bmpFile(2, 2, 4, 0, four, {0x23, 0, 0, 0, 0x01, 0, 0, 0}), rgbw},
      {"8 bits RLE", bmpFile(2, 2, 8, 1, four, {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1}), rgbw},
      {"16 bits", bmpFile(2, 2, 16, 0, {}, {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}), rgbw},
      {"24 bits top-down",
       bmpFile(2, -2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}), rgbw},
      {"32 bits", bmpFile(2, 2, 32, 0, {}, {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0}), rgbw},
  };
}

TEST(BmpVariantsTest, EveryVariantDecodesToTheSamePixels) {
  for (const Variant& v : variants()) {
    SCOPED_TRACE(v.name);
    std::string path = ::testing::TempDir() + "spine_variant.bmp";
    ASSERT_TRUE(writeFileBytes(path, v.file));
    Bitmap bitmap;
    ASSERT_TRUE(findBitmap(path.c_str(), 0, 0, &bitmap));
    std::remove(path.c_str());
    ASSERT_EQ(bitmap.width, 2);
    ASSERT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.pixels, v.expected);
  }
}

TEST(BmpVariantsTest, TruncatedOrForeignFilesAreRefused) {
  const std::vector<uint8_t> whole = variants()[5].file;
  for (size_t keep : {size_t{0}, size_t{10}, size_t{40}}) {
    std::string path = ::testing::TempDir() + "spine_short.bmp";
    ASSERT_TRUE(writeFileBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep))));
    Bitmap bitmap;
    EXPECT_FALSE(findBitmap(path.c_str(), 0, 0, &bitmap)) << keep << " bytes";
    std::remove(path.c_str());
  }
}

}  // namespace
