// Synthesises the song's instruments: drums from shaped noise and swept sines, tones additively.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/song/xm_module.h"

namespace zotsong {

// Every sound is made with the four basic floating-point operations, a sine table built from a
// polynomial and our own noise generator, so the bytes are the same on every machine.
class SampleSynth {
 public:
  SampleSynth();

  XmInstrument kick();
  XmInstrument snare();
  XmInstrument closedHat();
  XmInstrument openHat();
  XmInstrument clap();
  XmInstrument crash();
  XmInstrument bass();
  XmInstrument pad();
  XmInstrument lead();
  XmInstrument pluck();
  XmInstrument bell();
  XmInstrument stab();
  XmInstrument riser();

  // sin(2 pi phase) from the table, phase in turns (any real value).
  double sine(double phase) const;

 private:
  double noise();  // uniform in [-1, 1)

  std::vector<double> sineTable_;
  uint32_t noiseState_ = 0x2545F491u;
};

}  // namespace zotsong
