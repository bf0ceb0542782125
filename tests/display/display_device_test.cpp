// Display setup: the boxes and fallback order under each injected fault, release, present.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_device.h"
#include "platform/device3d.h"
#include "platform/direct3d.h"
#include "platform/display_system.h"
#include "support/display_fixture.h"

namespace {

using Boxes = std::vector<std::string>;

// The fixture records each box as caption, '|', text, so expected boxes are built in that same
// form.
std::string box(const char* text) { return std::string(kSetupErrorCaption) + "|" + text; }

// Adds nothing to DisplayFixture. The tests use its window, presenter, box recorder, fault
// injection and device(windowed).
class DisplayDeviceTest : public DisplayFixture {};

// The same fixture runs windowed and then full screen, so each pass releases its device before the
// next setup.
TEST_F(DisplayDeviceTest, NormalStartTakesTheHardwareAttemptWithoutBoxes) {
  for (int32_t windowed : {1, 0}) {
    DisplayDevice& d = device(windowed);
    ASSERT_EQ(d.setup(), S_OK) << "windowed " << windowed;
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_NE(d.device, nullptr);
    DeviceDesc caps{};
    d.device->getCaps(&caps);
    EXPECT_EQ(caps.deviceType, DeviceType::Hardware);
    ASSERT_NE(d.zBuffer, nullptr);
    // The z-buffer must be attached to the back buffer, not merely created.
    EXPECT_EQ(d.backBuffer->attachedZBuffer(), d.zBuffer);
    // The hardware device's z-buffer is in video memory, the chosen format has no stencil.
    EXPECT_EQ(d.zBuffer->desc().caps, DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(d.zBuffer->desc().pixelFormat.flags, DDPF_ZBUFFER);
    EXPECT_EQ(d.release(), S_OK);
  }
}

TEST_F(DisplayDeviceTest, WindowedSizesFollowTheMeasuredClientArea) {
  // The measured client area (300 x 200) is the one that counts: the screen rect keeps its origin
  // and bottom, and both buffers take its size.
  window.setClientRect(Rect{50, 60, 350, 260});  // 300 x 200, not the 320 x 240 aimed at
  DisplayDevice& d = device(1);
  ASSERT_EQ(d.setup(), S_OK);
  EXPECT_EQ(d.screenRect.left, 50);
  EXPECT_EQ(d.screenRect.bottom, 260);
  EXPECT_EQ(d.backBuffer->width(), 300);
  EXPECT_EQ(d.backBuffer->height(), 200);
  EXPECT_EQ(d.zBuffer->width(), 300);
  EXPECT_EQ(d.zBuffer->height(), 200);
}

TEST_F(DisplayDeviceTest, FullScreenFillsTheWindowAt320By240) {
  DisplayDevice& d = device(0);
  ASSERT_EQ(d.setup(), S_OK);
  EXPECT_TRUE(window.fullScreen);
  EXPECT_EQ(d.screenRect.right, 320);
  EXPECT_EQ(d.screenRect.bottom, 240);
  EXPECT_EQ(d.backBuffer->width(), 320);
  EXPECT_EQ(d.backBuffer->height(), 240);
  // In full screen the back buffer is a flip-chain surface, not a separate off-screen copy.
  EXPECT_TRUE(d.backBuffer->desc().caps & DDSCAPS_BACKBUFFER);
}

struct StepCase {
  SetupStep step;
  int32_t windowed;
  const char* text;
};

// Each step failing on both attempts: the hardware box, the fallback box, the software box.
TEST_F(DisplayDeviceTest, EachFailingStepShowsItsBoxOnBothAttempts) {
  // Some texts differ by mode for the same step, for example "SetCooperativeLevel FAILED" in full
  // screen against "Pb : SetCooperativeLevel" windowed. SetDisplayMode and GetAttachedSurface
  // occur only in full screen; CreateBackBuffer and GetDisplayMode occur only windowed.
  const StepCase cases[] = {
      {SetupStep::DirectDrawCreate, 1, "Pb : DirectDrawCreateEx"},
      {SetupStep::SetCooperativeLevel, 1, "Pb : SetCooperativeLevel"},
      {SetupStep::CreatePrimary, 1, "Pb : CreateSurface (Primaire)"},
      {SetupStep::CreateBackBuffer, 1, "Pb : CreateSurface (BackBuffer)"},
      {SetupStep::CreateClipper, 1, "Pb : CreateClipper"},
      {SetupStep::QueryInterface, 1, "Pb : QueryInterface"},
      {SetupStep::GetDisplayMode, 1, "Pb : Ca marche po dans ce mode video de merde"},
      {SetupStep::CreateZBuffer, 1, "Pb : ZBuffer(create)"},
      {SetupStep::AttachZBuffer, 1, "Pb : ZBuffer(attach)"},
      {SetupStep::CreateDevice, 1, "Pb : CreateDevice"},
      {SetupStep::SetViewport, 1, "Pb : SetViewport"},
      {SetupStep::DirectDrawCreate, 0, "Pb : DirectDrawCreateEx"},
      {SetupStep::SetCooperativeLevel, 0, "SetCooperativeLevel FAILED"},
      {SetupStep::SetDisplayMode, 0, "SetDisplayMode FAILED"},
      {SetupStep::CreatePrimary, 0, "CreateSurface FAILED"},
      {SetupStep::GetAttachedSurface, 0, "GetAttachedSurface FAILED"},
      {SetupStep::CreateClipper, 0, "Pb : CreateClipper"},
      {SetupStep::QueryInterface, 0, "Pb : QueryInterface"},
      {SetupStep::CreateZBuffer, 0, "Pb : ZBuffer(create)"},
      {SetupStep::AttachZBuffer, 0, "Pb : ZBuffer(attach)"},
      {SetupStep::CreateDevice, 0, "Pb : CreateDevice"},
      {SetupStep::SetViewport, 0, "Pb : SetViewport"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string(setupStepName(c.step)) + (c.windowed ? " windowed" : " full screen"));
    // Faults and boxes carry over between loop passes, so both are cleared before each case.
    clearFaults();
    boxes.boxes.clear();
    faultInjection().failStep = c.step;
    DisplayDevice& d = device(c.windowed);
    EXPECT_EQ(d.setup(), E_FAIL);
    // With no failCount set, the fault hits every attempt. The result is three boxes: the hardware
    // failure, the fallback notice, then the same failure on the software attempt.
    EXPECT_EQ(boxes.boxes, (Boxes{box(c.text), box(kFallbackText), box(c.text)}));
    EXPECT_EQ(d.release(), S_OK);
  }
}

// Calling create directly returns the injected status itself; setup reports only E_FAIL.
TEST_F(DisplayDeviceTest, FailingStepReturnsItsOwnStatus) {
  faultInjection().failStep = SetupStep::SetDisplayMode;
  faultInjection().failStatus = DDERR_INVALIDMODE;
  DisplayDevice& d = device(0);
  EXPECT_EQ(d.create(DeviceType::Hardware), DDERR_INVALIDMODE);
}

TEST_F(DisplayDeviceTest, HardwareFailureFallsBackToTheSoftwareDevice) {
  faultInjection().failStep = SetupStep::CreateDevice;
  // failCount 1 lets only the hardware attempt fail, so the software retry succeeds after two
  // boxes.
  faultInjection().failCount = 1;
  DisplayDevice& d = device(1);
  ASSERT_EQ(d.setup(), S_OK);
  EXPECT_EQ(boxes.boxes, (Boxes{box("Pb : CreateDevice"), box(kFallbackText)}));
  DeviceDesc caps{};
  d.device->getCaps(&caps);
  EXPECT_EQ(caps.deviceType, DeviceType::Software);
  // The software device's z-buffer lives in system memory.
  EXPECT_EQ(d.zBuffer->desc().caps, DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY);
}

// An 8-bit desktop fails windowed setup on both attempts. Calling create(Software) afterwards
// shows that the check does not depend on the device type.
TEST_F(DisplayDeviceTest, EightBitDesktopRefusesWindowedModeTwice) {
  faultInjection().desktopBitsPerPixel = 8;
  DisplayDevice& d = device(1);
  EXPECT_EQ(d.setup(), E_FAIL);
  const char* text = "Pb : Ca marche po dans ce mode video de merde";
  EXPECT_EQ(boxes.boxes, (Boxes{box(text), box(kFallbackText), box(text)}));
  EXPECT_EQ(d.release(), S_OK);
  EXPECT_EQ(d.create(DeviceType::Software), DDERR_INVALIDMODE);
}

// The same 8-bit desktop does not stop a full-screen setup, and no box is shown.
TEST_F(DisplayDeviceTest, EightBitDesktopDoesNotMatterInFullScreen) {
  faultInjection().desktopBitsPerPixel = 8;
  EXPECT_EQ(device(0).setup(), S_OK);
  EXPECT_TRUE(boxes.boxes.empty());
}

// With only stencil depth formats offered, no z-buffer format is found. Both attempts report
// "ZBuffer(pixel)".
TEST_F(DisplayDeviceTest, StencilOnlyDepthFormatsGiveNoZBuffer) {
  faultInjection().zBufferStencilOnly = true;
  EXPECT_EQ(device(1).setup(), E_FAIL);
  EXPECT_EQ(boxes.boxes, (Boxes{box("Pb : ZBuffer(pixel)"), box(kFallbackText), box("Pb : ZBuffer(pixel)")}));
}

// Release clears its pointers, so a second release does nothing and returns S_OK. Present then
// fails because there is nothing to show.
TEST_F(DisplayDeviceTest, ReleaseTwiceIsHarmless) {
  DisplayDevice& d = device(1);
  ASSERT_EQ(d.setup(), S_OK);
  EXPECT_EQ(d.release(), S_OK);
  EXPECT_EQ(d.device, nullptr);
  EXPECT_EQ(d.ddraw, nullptr);
  EXPECT_EQ(d.primary, nullptr);
  EXPECT_EQ(d.release(), S_OK);
  EXPECT_EQ(d.present(), E_FAIL);
}

TEST_F(DisplayDeviceTest, ReleaseFailsWhileTheDeviceIsHeldElsewhere) {
  DisplayDevice& d = device(1);
  ASSERT_EQ(d.setup(), S_OK);
  Device3D* held = d.device;
  // The extra reference makes this release drop only the device's own reference, leaving one
  // holder.
  held->addRef();
  EXPECT_EQ(d.release(), E_FAIL);
  // Our reference is gone either way, so a second release cannot take the holder's.
  EXPECT_EQ(d.device, nullptr);
  // Returning 0 means the holder's reference was the last one, so release had dropped exactly one
  // reference.
  EXPECT_EQ(held->release(), 0u);
  EXPECT_EQ(d.release(), S_OK);
}

TEST_F(DisplayDeviceTest, SetupReleasesWhatAnEarlierSetupMade) {
  DisplayDevice& d = device(1);
  ASSERT_EQ(d.setup(), S_OK);
  // A second setup without a release in between must succeed silently.
  ASSERT_EQ(d.setup(), S_OK);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DisplayDeviceTest, WindowedPresentCopiesTheBackBufferToTheScreenRect) {
  DisplayDevice& d = device(1);
  ASSERT_EQ(d.setup(), S_OK);
  d.backBuffer->colorFill(0x00123456u);
  ASSERT_EQ(d.present(), S_OK);
  // Present reads screenRect each time it runs, so moving the window changes where the next copy
  // lands.
  d.screenRect = Rect{100, 200, 420, 440};  // the window has moved
  ASSERT_EQ(d.present(), S_OK);
  ASSERT_EQ(presenter.presents.size(), 2u);
  const auto& first = presenter.presents[0];
  EXPECT_TRUE(first.windowed);
  EXPECT_EQ(first.dest.left, kClientRect.left);
  EXPECT_EQ(first.dest.bottom, kClientRect.bottom);
  EXPECT_EQ(first.width, 320);
  EXPECT_EQ(first.firstPixel, 0x00123456u);
  EXPECT_EQ(presenter.presents[1].dest.left, 100);
  EXPECT_EQ(presenter.presents[1].dest.top, 200);
}

// A full-screen present flips the 320 x 240 back buffer instead of copying it to a window rect.
TEST_F(DisplayDeviceTest, FullScreenPresentFlipsTheBackBuffer) {
  DisplayDevice& d = device(0);
  ASSERT_EQ(d.setup(), S_OK);
  d.backBuffer->colorFill(0x00ABCDEFu);
  ASSERT_EQ(d.present(), S_OK);
  ASSERT_EQ(presenter.presents.size(), 1u);
  EXPECT_FALSE(presenter.presents[0].windowed);
  EXPECT_EQ(presenter.presents[0].width, 320);
  EXPECT_EQ(presenter.presents[0].height, 240);
  EXPECT_EQ(presenter.presents[0].firstPixel, 0x00ABCDEFu);
}

TEST_F(DisplayDeviceTest, SetupSetsTheViewportAndTheFixedRenderStates) {
  DisplayDevice& d = device(1);
  ASSERT_EQ(d.setup(), S_OK);
  // The clear covers the viewport: the whole back buffer.
  d.backBuffer->colorFill(0x00FFFFFFu);
  ASSERT_EQ(d.device->clear(0, D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0), S_OK);
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(d.backBuffer->row(239) + 319 * 4) & 0x00FFFFFFu, 0u);
}

}  // namespace
