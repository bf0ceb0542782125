// A 64-row pattern being written cell by cell, with the tracker's volume-column conventions.
#pragma once

#include <cstdint>

#include "tools/song/xm_module.h"

namespace zotsong {

class PatternSheet {
 public:
  static constexpr int kNoVolume = -1;

  PatternSheet(int channels, int rows);

  // Starts a note; volume 0..64 goes into the volume column, kNoVolume leaves it empty.
  void play(int row, int channel, uint8_t note, uint8_t instrument, int volume);
  void release(int row, int channel);
  void volume(int row, int channel, int volume);
  void effect(int row, int channel, uint8_t effect, uint8_t param);

  XmCell& at(int row, int channel);
  int rows() const { return pattern_.rows; }
  int channels() const { return channels_; }
  const XmPattern& pattern() const { return pattern_; }

 private:
  int channels_;
  XmPattern pattern_;
};

}  // namespace zotsong
