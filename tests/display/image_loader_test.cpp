// Pictures and textures: scaling on load, texture size rules, format choice, BMP variants.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/display_device.h"
#include "display/image_loader.h"
#include "platform/device3d.h"
#include "support/display_fixture.h"

namespace {

// Each test starts with a windowed device already set up. Files written through save are deleted
// in TearDown.
class ImageLoaderTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    ASSERT_EQ(device(1).setup(), S_OK);
  }
  void TearDown() override {
    for (const std::string& f : files) std::remove(f.c_str());
    DisplayFixture::TearDown();
  }
  // Saves an SDL surface as a BMP under a name unique to this test.
  std::string save(SDL_Surface* surface, const char* name) {
    // save takes ownership of the SDL surface: it frees it and records the path for TearDown.
    std::string path = ::testing::TempDir() + name;
    EXPECT_EQ(SDL_SaveBMP(surface, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
    files.push_back(path);
    return path;
  }
  // A 32-bit bitmap: pixel (x, y) = 0x00RRGGBB with red = x, green = y, blue = 0x40.
  static Bitmap gradient(int32_t w, int32_t h) {
    Bitmap b;
    b.width = w;
    b.height = h;
    b.pixels.resize(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) b.pixels[static_cast<size_t>(y) * w + x] = (x << 16) | (y << 8) | 0x40;
    }
    return b;
  }
  static uint32_t pixel(Surface* s, int32_t x, int32_t y) {
    // The top byte is masked off because only the colour channels are compared.
    return reinterpret_cast<const uint32_t*>(s->row(y))[x] & 0x00FFFFFFu;
  }
  std::vector<std::string> files;
};

TEST_F(ImageLoaderTest, TextureSizeRules) {
  struct Case {
    int32_t w, h;
    uint32_t caps;
    int32_t expectW, expectH;
  };
  // The power-of-two flag rounds each side up (100 to 128, 50 to 64, 65 to 128, 3 to 4). The
  // square-only flag takes the larger side. With both flags the larger side is rounded first,
  // giving 128 x 128. A zero side becomes 1.
  const Case cases[] = {
      {100, 50, 0, 100, 50},
      {100, 50, D3DPTEXTURECAPS_POW2, 128, 64},
      {100, 50, D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 128, 128},
      {100, 50, D3DPTEXTURECAPS_SQUAREONLY, 100, 100},
      {64, 64, D3DPTEXTURECAPS_POW2, 64, 64},
      {1, 0, D3DPTEXTURECAPS_POW2, 1, 1},
      {65, 3, D3DPTEXTURECAPS_POW2, 128, 4},
  };
  for (const Case& c : cases) {
    TextureSize size = textureSize(c.w, c.h, c.caps);
    EXPECT_EQ(size.width, c.expectW) << c.w << "x" << c.h << " caps " << c.caps;
    EXPECT_EQ(size.height, c.expectH) << c.w << "x" << c.h << " caps " << c.caps;
  }
}

TEST_F(ImageLoaderTest, PowerOfTwoTextureHoldsTheBitmapInItsTopLeftCorner) {
  // Setting the caps on the device makes createTextureFromBitmap choose the texture size from
  // them.
  softwareDevice().textureCaps = D3DPTEXTURECAPS_POW2;
  Surface* texture = createTextureFromBitmap(displayDevice().device, gradient(100, 50));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 128);
  EXPECT_EQ(texture->height(), 64);
  EXPECT_EQ(pixel(texture, 99, 49), 0x00633140u);
  EXPECT_EQ(pixel(texture, 0, 0), 0x00000040u);
  // Texels past the 100 x 50 bitmap stay zero; only the bitmap's own area is copied.
  EXPECT_EQ(pixel(texture, 100, 0), 0u);  // beyond the bitmap: nothing copied there
  EXPECT_EQ(pixel(texture, 0, 50), 0u);
  EXPECT_TRUE(texture->desc().caps & DDSCAPS_TEXTURE);
  // The texture is created on the hardware device from SetUp, so it is marked managed; compare the
  // software case below, where caps2 is 0.
  EXPECT_EQ(texture->desc().caps2, DDSCAPS2_TEXTUREMANAGE);  // the hardware device manages it
  EXPECT_EQ(texture->desc().pixelFormat.rgbBitCount, 32u);
  EXPECT_EQ(texture->desc().pixelFormat.flags & DDPF_ALPHAPIXELS, 0u);
  texture->release();
}

TEST_F(ImageLoaderTest, SquareOnlyTexturesTakeTheLargerSide) {
  softwareDevice().textureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
  Surface* texture = createTextureFromBitmap(displayDevice().device, gradient(100, 50));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 128);
  EXPECT_EQ(texture->height(), 128);
  texture->release();
}

TEST_F(ImageLoaderTest, UnrestrictedDeviceGetsTheBitmapsOwnSize) {
  softwareDevice().textureCaps = 0;
  Surface* texture = createTextureFromBitmap(displayDevice().device, gradient(100, 50));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 100);
  EXPECT_EQ(texture->height(), 50);
  texture->release();
}

TEST_F(ImageLoaderTest, NoThirtyTwoBitFormatMeansNoTexture) {
  std::vector<PixelFormat>& formats = softwareDevice().textureFormats;
  // Every 32-bit RGB format is removed while the others remain. With no format the loader accepts,
  // it makes no texture; a null device also gives none.
  formats.erase(std::remove_if(formats.begin(), formats.end(),
                               [](const PixelFormat& f) { return (f.flags & DDPF_RGB) && f.rgbBitCount == 32; }),
                formats.end());
  ASSERT_FALSE(formats.empty());  // other formats are still offered, none the loader takes
  EXPECT_EQ(createTextureFromBitmap(displayDevice().device, gradient(8, 8)), nullptr);
  EXPECT_EQ(createTextureFromBitmap(nullptr, gradient(8, 8)), nullptr);
}

TEST_F(ImageLoaderTest, DeviceThatCannotTellItsCapsMakesNoTexture) {
  // A GetCaps failure gives no texture. Once the fault is cleared, the same device succeeds, so
  // the failure does not stick.
  faultInjection().failStep = SetupStep::GetCaps;
  EXPECT_EQ(createTextureFromBitmap(displayDevice().device, gradient(8, 8)), nullptr);
  faultInjection().failStep = SetupStep::None;
  Surface* texture = createTextureFromBitmap(displayDevice().device, gradient(8, 8));
  ASSERT_NE(texture, nullptr);
  texture->release();
}

TEST_F(ImageLoaderTest, SoftwareDeviceTexturesLiveInSystemMemory) {
  // The device is recreated as the software type to see where its textures are placed.
  ASSERT_EQ(displayDevice().release(), S_OK);
  ASSERT_EQ(displayDevice().create(DeviceType::Software), S_OK);
  Surface* texture = createTextureFromBitmap(displayDevice().device, gradient(16, 16));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->desc().caps, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY);
  EXPECT_EQ(texture->desc().caps2, 0u);
  texture->release();
}

TEST_F(ImageLoaderTest, PictureIsScaledTo320By240OnLoad) {
  SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_XRGB8888);
  auto* px = static_cast<uint32_t*>(small->pixels);
  const uint32_t colours[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x101010, 0x202020, 0x303030, 0x404040};
  // Rows are addressed with pitch / 4, since SDL may pad each row of the 4 x 2 source.
  for (int i = 0; i < 8; ++i) px[(i / 4) * (small->pitch / 4) + i % 4] = colours[i];
  std::string path = save(small, "spine_small.bmp");

  // Scaling 4 x 2 up to 320 x 240 makes each source pixel an 80 x 120 block. That is why (79, 119)
  // is still red, (80, 0) is green, and (0, 120) starts the second source row.
  Surface* picture = loadPicture(displayDevice().ddraw, path.c_str(), 320, 240);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 320);
  EXPECT_EQ(picture->height(), 240);
  EXPECT_EQ(pixel(picture, 0, 0), 0xFF0000u);
  EXPECT_EQ(pixel(picture, 79, 119), 0xFF0000u);
  EXPECT_EQ(pixel(picture, 80, 0), 0x00FF00u);
  EXPECT_EQ(pixel(picture, 319, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(picture, 0, 120), 0x101010u);
  EXPECT_EQ(pixel(picture, 319, 239), 0x404040u);
  picture->release();
}

TEST_F(ImageLoaderTest, PaletteAndTwentyFourBitBitmapsDecodeToTheSameColours) {
  SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Color palette[3] = {{255, 0, 0, 255}, {0, 128, 0, 255}, {1, 2, 3, 255}};
  SDL_SetPaletteColors(indexed->format->palette, palette, 0, 3);
  for (uint8_t i = 0; i < 3; ++i) static_cast<uint8_t*>(indexed->pixels)[i] = i;
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 24, SDL_PIXELFORMAT_BGR24);
  // The bytes are stored B, G, R, so the third pixel (3, 2, 1) is 0x010203, matching palette entry
  // {1, 2, 3}.
  const uint8_t bgr[9] = {0, 0, 255, 0, 128, 0, 3, 2, 1};
  std::memcpy(rgb->pixels, bgr, sizeof bgr);

  for (std::string path : {save(indexed, "spine_8bit.bmp"), save(rgb, "spine_24bit.bmp")}) {
    SCOPED_TRACE(path);
    Bitmap bitmap;
    ASSERT_TRUE(findBitmap(path.c_str(), 0, 0, &bitmap));
    ASSERT_EQ(bitmap.width, 3);
    EXPECT_EQ(bitmap.at(0, 0), 0xFF0000u);
    EXPECT_EQ(bitmap.at(1, 0), 0x008000u);
    EXPECT_EQ(bitmap.at(2, 0), 0x010203u);
  }
}

TEST_F(ImageLoaderTest, MissingFilesGiveNothing) {
  EXPECT_EQ(loadPicture(displayDevice().ddraw, "no-such-picture.bmp", 320, 240), nullptr);
  EXPECT_EQ(loadTexture(displayDevice().device, "no-such-texture.bmp"), nullptr);
  // Null arguments make copyBitmapToSurface return E_FAIL instead of copying anything.
  EXPECT_EQ(copyBitmapToSurface(nullptr, nullptr, 0, 0, 0, 0), E_FAIL);
}

}  // namespace
