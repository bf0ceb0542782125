// Writes the small extended modules the music tests play.
#include "tests/music/xm_fixture.h"

#include "tools/common/file_bytes.h"

#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace {

constexpr int kChannels = 2;
constexpr uint8_t kNoteC4 = 49;
constexpr int kSampleFrames = 64;

void put8(std::vector<uint8_t>& out, int value) { out.push_back(static_cast<uint8_t>(value)); }

void put16(std::vector<uint8_t>& out, int value) {
  put8(out, value & 0xFF);
  put8(out, (value >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, int64_t value) {
  put16(out, static_cast<int>(value & 0xFFFF));
  put16(out, static_cast<int>((value >> 16) & 0xFFFF));
}

// A text field padded with zeros to its fixed length.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t length) {
  for (size_t i = 0; i < length; ++i) put8(out, i < text.size() ? text[i] : 0);
}

void putHeader(std::vector<uint8_t>& out, const XmFixture& fixture) {
  putText(out, "Extended Module: ", 17);
  putText(out, "music test", 20);
  put8(out, 0x1A);
  putText(out, "zot tests", 20);
  put16(out, 0x0104);
  put32(out, 276);  // header size, counted from this field
  put16(out, static_cast<int>(fixture.orders.size()));
  put16(out, fixture.restartPosition);
  put16(out, kChannels);
  put16(out, static_cast<int>(fixture.patternRows.size()));
  put16(out, 1);  // instruments
  put16(out, 1);  // linear frequencies
  put16(out, fixture.speed);
  put16(out, fixture.bpm);
  for (size_t i = 0; i < 256; ++i) put8(out, i < fixture.orders.size() ? fixture.orders[i] : 0);
}

// Row 0 strikes the instrument on channel 1; every other cell is empty (0x80: nothing present),
// but for a position jump to order `jump` (0 or more) in the last cell.
void putPattern(std::vector<uint8_t>& out, int rows, int jump) {
  std::vector<uint8_t> data = {0x83, kNoteC4, 1};
  data.resize(static_cast<size_t>(rows * kChannels - 1) + 3, 0x80);
  if (jump >= 0) {
    data.pop_back();
    data.insert(data.end(), {0x98, 0x0B, static_cast<uint8_t>(jump)});  // effect and parameter
  }
  put32(out, 9);  // pattern header length
  put8(out, 0);   // packing type
  put16(out, rows);
  put16(out, static_cast<int>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

void putInstrument(std::vector<uint8_t>& out) {
  put32(out, 263);  // instrument header size
  putText(out, "square", 22);
  put8(out, 0);
  put16(out, 1);   // samples
  put32(out, 40);  // sample header size
  for (int i = 0; i < 96; ++i) put8(out, 0);
  for (int i = 0; i < 96; ++i) put8(out, 0);  // volume and panning envelope points
  for (int i = 0; i < 14; ++i) put8(out, 0);  // envelope counts, sustain, loops, types, vibrato
  put16(out, 0);                              // fadeout
  for (int i = 0; i < 22; ++i) put8(out, 0);  // reserved
  put32(out, kSampleFrames);
  put32(out, 0);
  put32(out, kSampleFrames);  // loop over the whole wave
  put8(out, 48);              // volume
  put8(out, 0);
  put8(out, 1);    // forward loop, 8 bits
  put8(out, 128);  // centre
  put8(out, 0);
  put8(out, 0);
  putText(out, "square", 22);
  // 8-bit samples are stored as differences: one step up, one step down per period.
  int previous = 0;
  for (int i = 0; i < kSampleFrames; ++i) {
    int value = (i % 32) < 16 ? 64 : -64;
    put8(out, (value - previous) & 0xFF);
    previous = value;
  }
}

}  // namespace

int64_t XmFixture::rowFrames(int mixRate) const { return static_cast<int64_t>(speed) * mixRate * 5 / (2 * bpm); }

std::vector<RowStart> rowStarts(const XmFixture& fixture, int mixRate) {
  std::vector<RowStart> starts;
  int64_t frame = 0;
  for (size_t order = 0; order < fixture.orders.size(); ++order) {
    int rows = fixture.patternRows[fixture.orders[order]];
    for (int row = 0; row < rows; ++row) {
      starts.push_back({frame, static_cast<int32_t>(order), row});
      frame += fixture.rowFrames(mixRate);
    }
  }
  starts.push_back({frame, -1, -1});  // the end
  return starts;
}

RowStart rowOfFrame(const std::vector<RowStart>& starts, int64_t frame) {
  RowStart found = starts.front();
  for (size_t i = 0; i + 1 < starts.size() && starts[i].frame <= frame; ++i) found = starts[i];
  return found;
}

std::vector<uint8_t> buildXm(const XmFixture& fixture) {
  std::vector<uint8_t> out;
  putHeader(out, fixture);
  for (size_t i = 0; i < fixture.patternRows.size(); ++i) {
    int jump = i < fixture.patternJumps.size() ? fixture.patternJumps[i] : -1;
    putPattern(out, fixture.patternRows[i], jump);
  }
  putInstrument(out);
  return out;
}

std::string writeTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string unique = "zot_music_" + std::to_string(getpid()) + "_" + name;
  std::filesystem::path path = std::filesystem::temp_directory_path() / unique;
  writeFileBytes(path.string(), bytes);
  return path.string();
}
