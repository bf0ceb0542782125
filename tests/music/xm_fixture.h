// Small extended modules built in memory, with row lengths the tests can compute exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the fixture holds: patterns of the given row counts, played in the given order, one
// looped square-wave instrument struck on every pattern's first row of channel 1.
struct XmFixture {
  int speed = 6;  // ticks per row
  int bpm = 125;  // 125 BPM at 44 100 Hz: 882 frames a tick
  int restartPosition = 0;
  std::vector<uint8_t> orders = {0, 1, 0};
  std::vector<int> patternRows = {16, 8};
  // Per pattern: the order its last row jumps to with effect B, or -1 (none; the default).
  std::vector<int> patternJumps;

  // Frames one row lasts at the mixing rate (exact when 2.5 * rate / bpm is whole).
  int64_t rowFrames(int mixRate) const;
};

// Where a row starts, in frames from the song's beginning.
struct RowStart {
  int64_t frame;
  int32_t order;
  int32_t row;
};

// Every row of the fixture in playing order; the song ends at `frame` of the last entry.
std::vector<RowStart> rowStarts(const XmFixture& fixture, int mixRate);
// The row a frame belongs to; the last row for every frame past the end.
RowStart rowOfFrame(const std::vector<RowStart>& starts, int64_t frame);

// The module's bytes.
std::vector<uint8_t> buildXm(const XmFixture& fixture);

// Writes bytes to a file in the temporary folder (named per process) and returns its path.
std::string writeTempFile(const std::string& name, const std::vector<uint8_t>& bytes);
