// The song's position as the show reads it: asked afresh at every use, never stored.
#pragma once

#include <cstdint>

class SongPosition {
 public:
  virtual ~SongPosition() = default;
  // Index into the song's order list; starts at 0 and grows as the song plays.
  virtual int32_t order() = 0;
  // Row within the current pattern.
  virtual int32_t row() = 0;
  // True once the song has played to its end, or has jumped back to an order already passed
  // (it would loop for ever): the show ends there as it does at its last order.
  virtual bool ended() = 0;
};

// A position set by hand: tests and tools drive the show with it.
class FixedSongPosition final : public SongPosition {
 public:
  int32_t order() override { return currentOrder; }
  int32_t row() override { return currentRow; }
  bool ended() override { return songEnded; }
  void set(int32_t order, int32_t row) {
    currentOrder = order;
    currentRow = row;
  }
  void setEnded(bool value) { songEnded = value; }

 private:
  int32_t currentOrder = 0;
  int32_t currentRow = 0;
  bool songEnded = false;
};
