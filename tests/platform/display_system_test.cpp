// The display object, surfaces and 3D object: fault switches, primaries and their
// presenters, attachments, depth formats.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clip_list.h"
#include "platform/direct3d.h"
#include "platform/display_system.h"
#include "platform/fault_injection.h"
#include "platform/offscreen_window.h"
#include "platform/surface.h"

namespace {

// Records, for each present call, the surface shown and whether a destination rectangle came with
// it, so tests can tell windowed presents from full-screen ones.
class CountingPresenter final : public Presenter {
 public:
  Status present(Surface& source, const Rect* dest) override {
    sources.push_back(&source);
    windowed.push_back(dest != nullptr);
    return S_OK;
  }
  std::vector<Surface*> sources;
  std::vector<bool> windowed;
};

class DisplaySystemTest : public ::testing::Test {
 protected:
  // Faults are cleared before creating the display object, so settings left by another test cannot
  // make the create fail.
  void SetUp() override {
    clearFaults();
    ASSERT_EQ(DisplaySystem::create(&ddraw), S_OK);
  }
  void TearDown() override {
    // Every test must release all it took, so the display object's own release brings its count to
    // zero.
    EXPECT_EQ(ddraw->release(), 0u);
    clearFaults();
  }
  DisplaySystem* ddraw = nullptr;
  CountingPresenter presenter;
  // The window rectangle is 320 by 240; the desktop mode 1920x1080 at 24 bits is what the
  // display-mode test reads back before a mode is set.
  OffscreenWindow window{Rect{10, 10, 330, 250}, DisplayMode{1920, 1080, 24, 60}, &presenter};
};

TEST_F(DisplaySystemTest, FaultFailsItsStepTheGivenNumberOfTimes) {
  // With failCount 2 the clip-list step fails on its first two calls with E_FAIL, and the third
  // call succeeds.
  faultInjection().failStep = SetupStep::CreateClipper;
  faultInjection().failCount = 2;
  ClipList* clipList = nullptr;
  EXPECT_EQ(ddraw->createClipList(0, &clipList), E_FAIL);
  EXPECT_EQ(ddraw->createClipList(0, &clipList), E_FAIL);
  ASSERT_EQ(ddraw->createClipList(0, &clipList), S_OK);
  EXPECT_EQ(clipList->release(), 0u);
  // Other steps are untouched.
  faultInjection().failCount = -1;
  EXPECT_EQ(ddraw->setCooperativeLevel(&window, DDSCL_NORMAL), S_OK);
}

TEST_F(DisplaySystemTest, StepsByName) {
  // Each of these steps must survive a round trip through its name; an unknown name maps to
  // SetupStep::None.
  for (SetupStep step : {SetupStep::DirectDrawCreate, SetupStep::CreateDevice, SetupStep::SetViewport}) {
    EXPECT_EQ(setupStepFromName(setupStepName(step)), step);
  }
  EXPECT_EQ(setupStepFromName("NoSuchStep"), SetupStep::None);
}

TEST_F(DisplaySystemTest, DisplayModeIsTheDesktopsUntilAModeIsSet) {
  ASSERT_EQ(ddraw->setCooperativeLevel(&window, DDSCL_NORMAL), S_OK);
  SurfaceDesc mode{};
  ASSERT_EQ(ddraw->getDisplayMode(&mode), S_OK);
  EXPECT_EQ(mode.width, 1920);
  EXPECT_EQ(mode.pixelFormat.rgbBitCount, 24u);
  // Changing the mode needs the exclusive level, and only 32 bits per pixel exist.
  EXPECT_EQ(ddraw->setDisplayMode(320, 240, 32), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(ddraw->setCooperativeLevel(&window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), S_OK);
  EXPECT_TRUE(window.fullScreen);
  // Even under the exclusive level, a 16-bit mode is refused with DDERR_INVALIDMODE.
  EXPECT_EQ(ddraw->setDisplayMode(320, 240, 16), DDERR_INVALIDMODE);
  ASSERT_EQ(ddraw->setDisplayMode(320, 240, 32), S_OK);
  ASSERT_EQ(ddraw->getDisplayMode(&mode), S_OK);
  EXPECT_EQ(mode.width, 320);
  EXPECT_EQ(mode.pixelFormat.rgbBitCount, 32u);
}

TEST_F(DisplaySystemTest, WindowedPrimaryPresentsBltsThroughTheWindow) {
  ASSERT_EQ(ddraw->setCooperativeLevel(&window, DDSCL_NORMAL), S_OK);
  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS;
  desc.caps = DDSCAPS_PRIMARYSURFACE;
  Surface* primary = nullptr;
  ASSERT_EQ(ddraw->createSurface(desc, &primary), S_OK);
  Surface* frame = Surface::createOffscreen(320, 240);
  // A blit to the windowed primary goes straight to the presenter with a destination rectangle,
  // which is why windowed[0] is true.
  ASSERT_EQ(primary->bltToRect(Rect{10, 10, 330, 250}, frame), S_OK);
  ASSERT_EQ(presenter.sources.size(), 1u);
  EXPECT_EQ(presenter.sources[0], frame);
  EXPECT_TRUE(presenter.windowed[0]);
  // The primary's pixels are on the screen: it cannot be locked.
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  EXPECT_LT(primary->lock(&bits, &pitch), 0);
  frame->release();
  EXPECT_EQ(primary->release(), 0u);
}

TEST_F(DisplaySystemTest, FlippingPrimaryPresentsItsAttachedBackBuffer) {
  ASSERT_EQ(ddraw->setCooperativeLevel(&window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), S_OK);
  ASSERT_EQ(ddraw->setDisplayMode(320, 240, 32), S_OK);
  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  // Asks for a flipping chain with one back buffer; the back buffer then takes its 320 width from
  // the display mode set above.
  desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  desc.backBufferCount = 1;
  Surface* primary = nullptr;
  ASSERT_EQ(ddraw->createSurface(desc, &primary), S_OK);
  Surface* back = nullptr;
  ASSERT_EQ(primary->getAttachedSurface(DDSCAPS_BACKBUFFER, &back), S_OK);
  EXPECT_EQ(back->width(), 320);
  EXPECT_EQ(back->referenceCount(), 2u);  // ours and the chain's
  // Flip presents the back buffer with no destination rectangle, the full-screen case.
  ASSERT_EQ(primary->flip(), S_OK);
  ASSERT_EQ(presenter.sources.size(), 1u);
  EXPECT_EQ(presenter.sources[0], back);
  EXPECT_FALSE(presenter.windowed[0]);
  // Releasing our reference to the back buffer leaves the chain's, hence 1; the primary's release
  // then brings it to 0.
  EXPECT_EQ(back->release(), 1u);
  EXPECT_EQ(primary->release(), 0u);
}

TEST_F(DisplaySystemTest, PrimaryNeedsAWindow) {
  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS;
  desc.caps = DDSCAPS_PRIMARYSURFACE;
  Surface* primary = nullptr;
  // No cooperative level was set, so there is no window: creation returns a negative status and
  // the output stays null.
  EXPECT_LT(ddraw->createSurface(desc, &primary), 0);
  EXPECT_EQ(primary, nullptr);
}

// Gathers every depth format offered for the hardware device; the vector travels through the
// context pointer, and returning D3DENUMRET_OK asks for the next format.
std::vector<PixelFormat> offeredZFormats(Direct3D* d3d) {
  std::vector<PixelFormat> seen;
  d3d->enumZBufferFormats(
      DeviceType::Hardware,
      [](const PixelFormat& f, void* context) {
        static_cast<std::vector<PixelFormat>*>(context)->push_back(f);
        return D3DENUMRET_OK;
      },
      &seen);
  return seen;
}

TEST_F(DisplaySystemTest, DepthFormatsWithAndWithoutStencil) {
  Direct3D* d3d = nullptr;
  ASSERT_EQ(ddraw->queryDirect3D(&d3d), S_OK);
  std::vector<PixelFormat> all = offeredZFormats(d3d);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[0].flags & DDPF_STENCILBUFFER);  // a stencil format comes first: it must be passed over
  // With zBufferStencilOnly set, every offered format must carry a stencil.
  faultInjection().zBufferStencilOnly = true;
  for (const PixelFormat& f : offeredZFormats(d3d)) EXPECT_TRUE(f.flags & DDPF_STENCILBUFFER);
  EXPECT_EQ(d3d->release(), 0u);
}

}  // namespace
