// Test helpers for the display layer: a presenter that records, a box recorder, and a
// fixture that gives each test clean faults, gates and display device.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_device.h"
#include "platform/fault_injection.h"
#include "platform/message_box.h"
#include "platform/offscreen_window.h"
#include "platform/software_device.h"
#include "platform/surface.h"

// Records every present: where it went and the source's first pixel.
class RecordingPresenter final : public Presenter {
 public:
  struct Present {
    bool windowed;
    Rect dest;
    int32_t width, height;
    uint32_t firstPixel;
  };
  Status present(Surface& source, const Rect* dest) override {
    uint32_t first = source.width() > 0 ? *reinterpret_cast<const uint32_t*>(source.row(0)) : 0;
    presents.push_back({dest != nullptr, dest ? *dest : Rect{}, source.width(), source.height(), first});
    return S_OK;
  }
  std::vector<Present> presents;
};

// Records boxes as "caption|text".
class RecordingBoxes final : public MessageBoxHandler {
 public:
  void show(Window*, const char* text, const char* caption) override {
    boxes.push_back(std::string(caption) + "|" + text);
  }
  std::vector<std::string> boxes;
};

constexpr Rect kClientRect = {10, 10, 330, 250};
constexpr DisplayMode kDesktop = {1024, 768, 24, 60};

class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    clearFaults();
    previousBoxes = setMessageBoxHandler(&boxes);
    displayDevice().release();
    displayDevice() = DisplayDevice{};
  }
  void TearDown() override {
    displayDevice().release();
    displayDevice() = DisplayDevice{};
    setMessageBoxHandler(previousBoxes);
    clearFaults();
  }
  // The set-up display's 3D device as the platform made it: tests set the caps and texture
  // formats it reports to play other devices.
  static SoftwareDevice& softwareDevice() { return *static_cast<SoftwareDevice*>(displayDevice().device); }
  // The process-wide device, owned by the window of this fixture.
  DisplayDevice& device(int32_t windowed) {
    DisplayDevice& d = displayDevice();
    d.ownerWindow = &window;
    d.windowed = windowed;
    return d;
  }

  RecordingPresenter presenter;
  RecordingBoxes boxes;
  OffscreenWindow window{kClientRect, kDesktop, &presenter};
  MessageBoxHandler* previousBoxes = nullptr;
};
