// Pattern writing helpers over a rows x channels grid of cells.
#include "tools/song/pattern_sheet.h"

#include <cassert>

namespace zotsong {

namespace {

// The stored byte is this base plus the clamped volume, so 40 becomes 0x38 and 100 becomes 0x50.
constexpr uint8_t kVolumeColumnSet = 0x10;  // 0x10 + 0..64 sets the channel volume
constexpr int kMaxVolume = 64;

}  // namespace

// Cells are stored row by row, channels_ wide: row 2, channel 3 of a four-channel sheet is index
// 11.
PatternSheet::PatternSheet(int channels, int rows) : channels_(channels) {
  pattern_.rows = rows;
  pattern_.cells.resize(static_cast<size_t>(rows * channels));
}

XmCell& PatternSheet::at(int row, int channel) {
  assert(row >= 0 && row < pattern_.rows && channel >= 0 && channel < channels_);
  return pattern_.cells[static_cast<size_t>(row * channels_ + channel)];
}

// With kNoVolume the cell keeps whatever volume it already had.
void PatternSheet::play(int row, int channel, uint8_t note, uint8_t instrument, int volume) {
  XmCell& cell = at(row, channel);
  cell.note = note;
  cell.instrument = instrument;
  if (volume != kNoVolume) {
    // The parameter named volume hides the method, hence this->.
    this->volume(row, channel, volume);
  }
}

// Only the note changes; instrument, volume and effect stay.
void PatternSheet::release(int row, int channel) { at(row, channel).note = kNoteOff; }

void PatternSheet::volume(int row, int channel, int volume) {
  const int clamped = volume < 0 ? 0 : (volume > kMaxVolume ? kMaxVolume : volume);
  at(row, channel).volume = static_cast<uint8_t>(kVolumeColumnSet + clamped);
}

void PatternSheet::effect(int row, int channel, uint8_t effect, uint8_t param) {
  XmCell& cell = at(row, channel);
  cell.effect = effect;
  // A cell holds one effect, so a later call replaces the earlier one.
  cell.param = param;
}

}  // namespace zotsong
