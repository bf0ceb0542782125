// The logo as a stand-in frame.
#include "app/logo_frame.h"

#include "app/song_handle.h"
#include "display/display_device.h"
#include "display/image_loader.h"
#include "platform/message_box.h"
#include "platform/surface.h"
#include "platform/window.h"

LogoFrame::LogoFrame(Window* owner, int32_t windowed) : window(owner) {
  DisplayDevice& display = displayDevice();
  display.ownerWindow = window;
  display.windowed = windowed;
  if (failed(display.setup())) {
    // Returning here leaves logo null. Draw then gives E_FAIL and the destructor releases nothing.
    window->postQuit(kExitSetupFailed);
    return;
  }
  logo = loadPicture(display.ddraw, kLogoFile, kFrameWidth, kFrameHeight);
  if (!logo) {
    showMessageBox(window, "fx", "fx");
    window->postQuit(kExitSetupFailed);
  }
}

LogoFrame::~LogoFrame() {
  if (logo) logo->release();
}

Status LogoFrame::update() {
  // This reads the process-wide song, which stays at order 0 until setSong is called. At
  // kLastOrder (17) or later, the quit is posted again on every frame until the loop ends.
  if (song().order() >= kLastOrder) window->postQuit(0);
  return S_OK;
}

Status LogoFrame::draw() {
  Surface* back = displayDevice().backBuffer;
  // Draw fails without copying when either surface is missing.
  if (!logo || !back) return E_FAIL;
  return back->blt(logo);
}

ShowFrame* makeLogoFrame(Window* window, int32_t windowed) { return new LogoFrame(window, windowed); }
