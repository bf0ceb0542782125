// A grid of frames taken every few seconds, written as one PNG.
#include "tools/capture/contact_sheet_sink.h"

#include <cmath>
#include <cstring>

#include "tools/common/png_file.h"

bool ContactSheetSink::begin(int32_t width, int32_t height, int32_t fps, int32_t, std::string* error) {
  // Writing the test as !(every > 0.0) turns away zero, negative and NaN intervals alike, because
  // any comparison with NaN is false.
  if (!(every > 0.0)) {
    *error = "the contact sheet needs a positive interval";
    return false;
  }
  frameWidth = width;
  frameHeight = height;
  framesPerSecond = fps;
  return true;
}

bool ContactSheetSink::writeFrame(const uint8_t* bgrx, int32_t pitch, std::string*) {
  int64_t n = frameIndex++;
  // The interval is rounded to whole frames and is at least one frame. For example, every 2.5 s at
  // 60 fps gives a step of 150, so frames 0, 150 and 300 are kept. At 0.01 s and 30 fps the step
  // rounds to 0 and becomes 1.
  int64_t step = std::max<int64_t>(1, std::llround(every * framesPerSecond));
  if (n % step != 0) return true;
  // The copy goes row by row because the source pitch can be wider than width * 4. Each tile is
  // stored packed at exactly width * 4 bytes a row.
  std::vector<uint8_t> tile(static_cast<size_t>(frameWidth) * frameHeight * 4);
  for (int32_t y = 0; y < frameHeight; ++y) {
    std::memcpy(tile.data() + static_cast<size_t>(y) * frameWidth * 4, bgrx + static_cast<size_t>(y) * pitch,
                static_cast<size_t>(frameWidth) * 4);
  }
  tiles.push_back(std::move(tile));
  return true;
}

bool ContactSheetSink::finish(std::string* error) {
  if (tiles.empty()) {
    *error = "no frames for the contact sheet";
    return false;
  }
  constexpr int32_t kGap = 4;  // black between tiles
  // Fewer tiles than kColumns make a narrower sheet, and the rows count rounds up: 13 tiles give 6
  // columns and 3 rows.
  int32_t columns = std::min<int32_t>(kColumns, static_cast<int32_t>(tiles.size()));
  int32_t rows = static_cast<int32_t>((tiles.size() + columns - 1) / columns);
  // A gap sits on both outer edges and between neighbours, so there are columns + 1 gaps. Six
  // 320-pixel columns give 6 * 320 + 7 * 4 = 1948.
  int32_t width = columns * frameWidth + (columns + 1) * kGap;
  int32_t height = rows * frameHeight + (rows + 1) * kGap;
  // The sheet is zero-filled, which makes every gap black.
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4, 0);
  for (size_t i = 0; i < tiles.size(); ++i) {
    // Tile i goes to column i % columns and row i / columns, filling the sheet left to right and
    // then downward.
    int32_t x0 = kGap + static_cast<int32_t>(i % columns) * (frameWidth + kGap);
    int32_t y0 = kGap + static_cast<int32_t>(i / columns) * (frameHeight + kGap);
    for (int32_t y = 0; y < frameHeight; ++y) {
      std::memcpy(sheet.data() + (static_cast<size_t>(y0 + y) * width + x0) * 4,
                  tiles[i].data() + static_cast<size_t>(y) * frameWidth * 4, static_cast<size_t>(frameWidth) * 4);
    }
  }
  std::string reason;
  if (!writePng(outPath, sheet.data(), width, height, width * 4, &reason)) {
    *error = "cannot write " + outPath + ": " + reason;
    return false;
  }
  return true;
}
