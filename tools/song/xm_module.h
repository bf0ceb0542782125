// The in-memory shape of a FastTracker 2 extended module, as our song generator fills it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zotsong {

// Note numbers as the format stores them: 1 is C-0, 49 is C-4, 97 releases the note.
constexpr uint8_t kNoteNone = 0;
constexpr uint8_t kNoteOff = 97;

// One pattern cell; a zero field is "nothing there" and is left out when packed.
struct XmCell {
  uint8_t note = 0;
  uint8_t instrument = 0;
  uint8_t volume = 0;  // volume column byte: 0x10 + 0..64 sets the volume
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct XmPattern {
  int rows = 64;
  std::vector<XmCell> cells;  // rows * channels, row after row
};

struct XmEnvelopePoint {
  uint16_t tick = 0;
  uint16_t value = 0;  // 0..64
};

struct XmEnvelope {
  std::vector<XmEnvelopePoint> points;  // empty: envelope off
  int sustainPoint = -1;                // -1: no sustain
  int loopStart = -1;                   // -1: no loop
  int loopEnd = -1;
};

struct XmSample {
  std::string name;
  std::vector<int16_t> data;
  bool loop = false;
  uint32_t loopStart = 0;   // in sample frames
  uint32_t loopLength = 0;  // in sample frames
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relativeNote = 0;
};

struct XmAutoVibrato {
  uint8_t type = 0;
  uint8_t sweep = 0;
  uint8_t depth = 0;
  uint8_t rate = 0;
};

struct XmInstrument {
  std::string name;
  XmSample sample;
  XmEnvelope volumeEnvelope;
  XmAutoVibrato vibrato;
  uint16_t fadeout = 0;
};

struct XmModule {
  std::string name;
  std::string tracker;
  int channels = 8;
  int restartPosition = 0;
  int speed = 6;
  int bpm = 125;
  bool linearFrequencies = true;
  std::vector<uint8_t> orders;
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};

}  // namespace zotsong
