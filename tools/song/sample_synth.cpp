// Instrument synthesis: integer-stable recipes for drums, bass, pad, lead, pluck, bell, stab, riser.
#include "tools/song/sample_synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace zotsong {

namespace {

// C-4 played at relative note 24, finetune 2 runs the sample at about 33488 Hz, so one cycle
// of C-4 is exactly 128 frames and looped waveforms repeat without a pitch error.
constexpr double kBaseRate = 33488.0;
constexpr int kC4Period = 128;
constexpr int8_t kFinetune = 2;
constexpr int kSineTableSize = 4096;
constexpr double kPi = 3.14159265358979323846;
constexpr double kFullScale = 32767.0;

// Where a sample sits: its rate is kBaseRate >> rateShift and its content sounds C at
// baseOctave when the note C-<baseOctave> is played.
struct Tuning {
  int rateShift = 0;
  int baseOctave = 4;
};

double rateOf(Tuning tuning) { return kBaseRate / static_cast<double>(1 << tuning.rateShift); }

// Frames in one cycle of the content's C.
int periodOf(Tuning tuning) {
  int period = kC4Period >> tuning.rateShift;
  for (int octave = 4; octave < tuning.baseOctave; ++octave) {
    period /= 2;
  }
  for (int octave = tuning.baseOctave; octave < 4; ++octave) {
    period *= 2;
  }
  return period;
}

// Per-frame factor of an exponential decay with time constant seconds (1 - 1/n for large n).
double decayFactor(double seconds, double rate) { return 1.0 - 1.0 / (seconds * rate); }

int frames(double seconds, double rate) { return static_cast<int>(seconds * rate); }

// Rounds half away from zero without relying on the current rounding mode.
int16_t roundToPcm(double value) {
  const double rounded = value < 0.0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
  if (rounded > kFullScale) {
    return static_cast<int16_t>(kFullScale);
  }
  if (rounded < -kFullScale) {
    return static_cast<int16_t>(-kFullScale);
  }
  return static_cast<int16_t>(rounded);
}

// Rounds off the loudest moments of a sustained sound (three saws lining up, say): scaled to
// a peak of `drive`, then bent through a tanh-like curve made of plain arithmetic. The sound
// gets denser and louder at the same peak, so the mix can be loud without clipping.
std::vector<double> saturated(const std::vector<double>& signal, double drive) {
  double largest = 0.0;
  for (double value : signal) {
    largest = std::max(largest, value < 0.0 ? -value : value);
  }
  std::vector<double> out(signal.size());
  for (size_t i = 0; i < signal.size(); ++i) {
    const double x = largest > 0.0 ? signal[i] * drive / largest : 0.0;
    out[i] = x * (27.0 + x * x) / (27.0 + 9.0 * x * x);
  }
  return out;
}

constexpr double kPadDrive = 2.2;
constexpr double kLeadDrive = 1.6;

// Scales the signal so its largest magnitude is peak (fraction of full scale).
std::vector<int16_t> toPcm(const std::vector<double>& signal, double peak) {
  double largest = 0.0;
  for (double value : signal) {
    const double magnitude = value < 0.0 ? -value : value;
    largest = magnitude > largest ? magnitude : largest;
  }
  const double gain = largest > 0.0 ? peak * kFullScale / largest : 0.0;
  std::vector<int16_t> pcm;
  pcm.reserve(signal.size());
  for (double value : signal) {
    pcm.push_back(roundToPcm(value * gain));
  }
  return pcm;
}

XmInstrument makeInstrument(const std::string& name, std::vector<int16_t> pcm, Tuning tuning) {
  XmInstrument instrument;
  instrument.name = name;
  instrument.sample.name = name;
  instrument.sample.data = std::move(pcm);
  instrument.sample.relativeNote = static_cast<int8_t>(24 - 12 * tuning.rateShift - 12 * (tuning.baseOctave - 4));
  instrument.sample.finetune = kFinetune;
  return instrument;
}

// Loops the last loopFrames frames of the sample.
void loopTail(XmInstrument& instrument, size_t loopFrames) {
  XmSample& sample = instrument.sample;
  sample.loop = true;
  sample.loopStart = static_cast<uint32_t>(sample.data.size() - loopFrames);
  sample.loopLength = static_cast<uint32_t>(loopFrames);
}

XmEnvelope envelope(std::vector<XmEnvelopePoint> points, int sustainPoint) {
  XmEnvelope result;
  result.points = std::move(points);
  result.sustainPoint = sustainPoint;
  return result;
}

// One-pole filters; their state lives in the caller's loop.
struct OnePole {
  double coefficient = 0.0;
  double state = 0.0;
  double previousInput = 0.0;

  double lowPass(double input) {
    state += coefficient * (input - state);
    return state;
  }

  double highPass(double input) {
    state = coefficient * (state + input - previousInput);
    previousInput = input;
    return state;
  }
};

// A loop of length frames whose end runs smoothly into its start: the stream is made longer
// by fade frames and its overshoot is blended into the beginning.
std::vector<double> seamlessLoop(const std::vector<double>& stream, size_t length, size_t fade) {
  std::vector<double> loop(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
  for (size_t i = 0; i < fade; ++i) {
    const double weight = static_cast<double>(i) / static_cast<double>(fade);
    loop[i] = loop[i] * weight + stream[length + i] * (1.0 - weight);
  }
  return loop;
}

// Gentle fourth-order low-pass weight of harmonic h under a cutoff harmonic.
double rollOff(double harmonic, double cutoff) {
  const double ratio = harmonic / cutoff;
  const double square = ratio * ratio;
  return 1.0 / (1.0 + square * square);
}

}  // namespace

SampleSynth::SampleSynth() : sineTable_(kSineTableSize + 1) {
  // First quarter from the Taylor series (error far below one 16-bit step), the rest mirrored.
  const int quarter = kSineTableSize / 4;
  for (int i = 0; i <= quarter; ++i) {
    const double x = (kPi / 2.0) * static_cast<double>(i) / static_cast<double>(quarter);
    double term = x;
    double sum = x;
    for (int n = 1; n <= 10; ++n) {
      term = -term * x * x / static_cast<double>((2 * n) * (2 * n + 1));
      sum += term;
    }
    sineTable_[i] = sum;
  }
  for (int i = quarter + 1; i <= 2 * quarter; ++i) {
    sineTable_[i] = sineTable_[2 * quarter - i];
  }
  for (int i = 2 * quarter + 1; i <= kSineTableSize; ++i) {
    sineTable_[i] = -sineTable_[i - 2 * quarter];
  }
}

double SampleSynth::sine(double phase) const {
  const double turn = phase - std::floor(phase);
  const double position = turn * kSineTableSize;
  int index = static_cast<int>(position);
  if (index >= kSineTableSize) {
    index = kSineTableSize - 1;
  }
  const double fraction = position - static_cast<double>(index);
  return sineTable_[index] + (sineTable_[index + 1] - sineTable_[index]) * fraction;
}

double SampleSynth::noise() {
  // xorshift32: fixed seed, so every run hears the same noise.
  noiseState_ ^= noiseState_ << 13;
  noiseState_ ^= noiseState_ >> 17;
  noiseState_ ^= noiseState_ << 5;
  return static_cast<double>(noiseState_ >> 8) / 8388608.0 - 1.0;
}

XmInstrument SampleSynth::kick() {
  const Tuning tuning{.rateShift = 1, .baseOctave = 4};
  const double rate = rateOf(tuning);
  const int length = frames(0.42, rate);
  std::vector<double> signal(length);
  double phase = 0.0;
  double sweep = 1.0;
  double amplitude = 1.0;
  const double sweepDecay = decayFactor(0.028, rate);
  const double amplitudeDecay = decayFactor(0.16, rate);
  const int attack = frames(0.002, rate);
  OnePole click{0.35};
  for (int i = 0; i < length; ++i) {
    const double frequency = 46.0 + 124.0 * sweep;
    phase += frequency / rate;
    sweep *= sweepDecay;
    amplitude *= amplitudeDecay;
    double value = sine(phase) * amplitude;
    if (i < attack) {
      value += click.lowPass(noise()) * 0.6;
    }
    // Soft saturation gives the body some punch.
    value = value * 1.6 / (1.0 + (value < 0.0 ? -value : value) * 0.6);
    const int tail = length - i;
    if (tail < frames(0.03, rate)) {
      value *= static_cast<double>(tail) / static_cast<double>(frames(0.03, rate));
    }
    signal[i] = value;
  }
  XmInstrument instrument = makeInstrument("kick", toPcm(signal, 0.95), tuning);
  instrument.sample.panning = 128;
  return instrument;
}

XmInstrument SampleSynth::snare() {
  const Tuning tuning{.rateShift = 0, .baseOctave = 4};
  const double rate = rateOf(tuning);
  const int length = frames(0.30, rate);
  std::vector<double> signal(length);
  double phase = 0.0;
  double tone = 1.0;
  double rattle = 1.0;
  const double toneDecay = decayFactor(0.045, rate);
  const double rattleDecay = decayFactor(0.075, rate);
  OnePole highPass{0.75};
  OnePole lowPass{0.55};
  for (int i = 0; i < length; ++i) {
    phase += (175.0 + 40.0 * tone) / rate;
    tone *= toneDecay;
    rattle *= rattleDecay;
    const double hiss = lowPass.lowPass(highPass.highPass(noise()));
    signal[i] = sine(phase) * tone * 0.8 + hiss * rattle * 1.1;
  }
  XmInstrument instrument = makeInstrument("snare", toPcm(signal, 0.95), tuning);
  instrument.sample.panning = 136;
  return instrument;
}

XmInstrument SampleSynth::closedHat() {
  const Tuning tuning{.rateShift = 0, .baseOctave = 4};
  const double rate = rateOf(tuning);
  const int length = frames(0.09, rate);
  std::vector<double> signal(length);
  double amplitude = 1.0;
  const double decay = decayFactor(0.018, rate);
  OnePole first{0.55};
  OnePole second{0.6};
  for (int i = 0; i < length; ++i) {
    amplitude *= decay;
    signal[i] = second.highPass(first.highPass(noise())) * amplitude;
  }
  XmInstrument instrument = makeInstrument("closed hat", toPcm(signal, 0.9), tuning);
  instrument.sample.panning = 168;
  return instrument;
}

XmInstrument SampleSynth::openHat() {
  const Tuning tuning{.rateShift = 0, .baseOctave = 4};
  const double rate = rateOf(tuning);
  const int length = frames(0.34, rate);
  std::vector<double> signal(length);
  double amplitude = 1.0;
  const double decay = decayFactor(0.11, rate);
  OnePole first{0.5};
  OnePole second{0.6};
  for (int i = 0; i < length; ++i) {
    amplitude *= decay;
    double value = second.highPass(first.highPass(noise())) * amplitude;
    const int tail = length - i;
    if (tail < frames(0.05, rate)) {
      value *= static_cast<double>(tail) / static_cast<double>(frames(0.05, rate));
    }
    signal[i] = value;
  }
  XmInstrument instrument = makeInstrument("open hat", toPcm(signal, 0.9), tuning);
  instrument.sample.panning = 96;
  return instrument;
}

XmInstrument SampleSynth::clap() {
  const Tuning tuning{.rateShift = 0, .baseOctave = 4};
  const double rate = rateOf(tuning);
  const int length = frames(0.32, rate);
  std::vector<double> signal(length);
  const int burst = frames(0.011, rate);
  double tail = 1.0;
  const double tailDecay = decayFactor(0.07, rate);
  OnePole highPass{0.8};
  OnePole lowPass{0.35};
  for (int i = 0; i < length; ++i) {
    // Three quick slaps, then the room.
    double amplitude;
    if (i < 3 * burst) {
      const int within = i % burst;
      amplitude = 1.0 - static_cast<double>(within) / static_cast<double>(burst) * 0.7;
    } else {
      tail *= tailDecay;
      amplitude = tail;
    }
    signal[i] = lowPass.lowPass(highPass.highPass(noise())) * amplitude;
  }
  XmInstrument instrument = makeInstrument("clap", toPcm(signal, 0.95), tuning);
  instrument.sample.panning = 120;
  return instrument;
}

XmInstrument SampleSynth::crash() {
  const Tuning tuning{.rateShift = 0, .baseOctave = 4};
  const double rate = rateOf(tuning);
  const size_t attack = 2048;
  const size_t loopLength = 16384;
  const size_t fade = 2048;
  std::vector<double> stream(attack + loopLength + fade);
  OnePole first{0.5};
  OnePole second{0.7};
  double sheen = 0.0;
  for (size_t i = 0; i < stream.size(); ++i) {
    const double hiss = second.highPass(first.highPass(noise()));
    // A ringing metallic partial pair over the hiss.
    sheen = sine(static_cast<double>(i) * 3520.0 / rate) * 0.08 + sine(static_cast<double>(i) * 5270.0 / rate) * 0.06;
    const double burst = i < attack ? 1.0 + 0.8 * static_cast<double>(attack - i) / attack : 1.0;
    stream[i] = (hiss + sheen) * burst;
  }
  std::vector<double> body(stream.begin() + static_cast<std::ptrdiff_t>(attack), stream.end());
  const std::vector<double> loop = seamlessLoop(body, loopLength, fade);
  std::vector<double> signal(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(attack));
  signal.insert(signal.end(), loop.begin(), loop.end());
  XmInstrument instrument = makeInstrument("crash", toPcm(signal, 0.9), tuning);
  loopTail(instrument, loopLength);
  instrument.sample.panning = 150;
  instrument.volumeEnvelope = envelope({{0, 64}, {8, 44}, {30, 26}, {80, 12}, {150, 4}, {220, 0}}, -1);
  instrument.fadeout = 0x400;
  return instrument;
}

XmInstrument SampleSynth::bass() {
  // Saw and square blend; its brightness closes during the first cycles like a filter sweep,
  // and the last cycle, at the settled brightness, loops.
  const Tuning tuning{.rateShift = 0, .baseOctave = 2};
  const int period = periodOf(tuning);
  const int sweepCycles = 10;
  const int length = period * (sweepCycles + 1);
  const int sweepFrames = period * sweepCycles;
  const int harmonics = 48;
  std::vector<double> signal(length);
  for (int i = 0; i < length; ++i) {
    double progress = static_cast<double>(i) / static_cast<double>(sweepFrames);
    progress = progress > 1.0 ? 1.0 : progress;
    const double open = (1.0 - progress) * (1.0 - progress);
    const double cutoff = 7.0 + 30.0 * open;
    const double phase = static_cast<double>(i % period) / static_cast<double>(period);
    double value = 0.0;
    for (int h = 1; h <= harmonics; ++h) {
      const double saw = 1.0 / h;
      const double square = (h % 2 == 1) ? 0.8 / h : 0.0;
      value += (saw + square) * rollOff(h, cutoff) * sine(phase * h);
    }
    signal[i] = value;
  }
  XmInstrument instrument = makeInstrument("bass", toPcm(signal, 0.92), tuning);
  loopTail(instrument, static_cast<size_t>(period));
  instrument.volumeEnvelope = envelope({{0, 64}, {3, 54}, {10, 44}, {22, 36}}, 3);
  instrument.fadeout = 0x900;
  return instrument;
}

XmInstrument SampleSynth::pad() {
  // Three saws a few cents apart, whole numbers of cycles over the loop, so it beats gently
  // and loops without a seam.
  const Tuning tuning{.rateShift = 0, .baseOctave = 4};
  const int period = periodOf(tuning);
  const int cyclesPerLoop = 128;
  const int length = period * cyclesPerLoop;
  const int detune[3] = {cyclesPerLoop - 1, cyclesPerLoop, cyclesPerLoop + 1};
  const int harmonics = 28;
  std::vector<double> signal(length);
  for (int i = 0; i < length; ++i) {
    const double position = static_cast<double>(i) / static_cast<double>(length);
    double value = 0.0;
    for (int voice = 0; voice < 3; ++voice) {
      const double phase = position * detune[voice] + 0.3 * voice;
      for (int h = 1; h <= harmonics; ++h) {
        value += rollOff(h, 6.0) / h * sine(phase * h);
      }
    }
    value += 0.6 * sine(position * (cyclesPerLoop / 2));  // an octave below for warmth
    signal[i] = value;
  }
  XmInstrument instrument = makeInstrument("pad", toPcm(saturated(signal, kPadDrive), 0.9), tuning);
  loopTail(instrument, static_cast<size_t>(length));
  instrument.volumeEnvelope = envelope({{0, 20}, {6, 44}, {16, 58}, {32, 64}}, 3);
  instrument.fadeout = 0x1C0;
  instrument.vibrato = XmAutoVibrato{.type = 0, .sweep = 80, .depth = 2, .rate = 6};
  return instrument;
}

XmInstrument SampleSynth::lead() {
  // A bright saw with a detuned pulse partner: the hook's voice.
  const Tuning tuning{.rateShift = 0, .baseOctave = 5};
  const int period = periodOf(tuning);
  const int cyclesPerLoop = 256;
  const int length = period * cyclesPerLoop;
  const int harmonics = 14;
  std::vector<double> signal(length);
  for (int i = 0; i < length; ++i) {
    const double position = static_cast<double>(i) / static_cast<double>(length);
    const double sawPhase = position * cyclesPerLoop;
    const double pulsePhase = position * (cyclesPerLoop + 1) + 0.25;
    double value = 0.0;
    for (int h = 1; h <= harmonics; ++h) {
      const double weight = rollOff(h, 9.0) / h;
      value += weight * sine(sawPhase * h);
      // A 30 % pulse: harmonic h weighs sin(pi h 0.3) / h.
      value += 0.7 * weight * sine(0.15 * h) * 2.0 * sine(pulsePhase * h);
    }
    signal[i] = value;
  }
  XmInstrument instrument = makeInstrument("lead", toPcm(saturated(signal, kLeadDrive), 0.9), tuning);
  loopTail(instrument, static_cast<size_t>(length));
  instrument.volumeEnvelope = envelope({{0, 50}, {2, 64}, {10, 52}, {30, 46}}, 3);
  instrument.fadeout = 0x500;
  instrument.vibrato = XmAutoVibrato{.type = 0, .sweep = 60, .depth = 3, .rate = 9};
  return instrument;
}

XmInstrument SampleSynth::pluck() {
  // A hollow square cycle under a short pluck envelope: arpeggios.
  const Tuning tuning{.rateShift = 0, .baseOctave = 5};
  const int period = periodOf(tuning);
  const int harmonics = 15;
  std::vector<double> signal(period);
  for (int i = 0; i < period; ++i) {
    const double phase = static_cast<double>(i) / static_cast<double>(period);
    double value = 0.0;
    for (int h = 1; h <= harmonics; h += 2) {
      value += rollOff(h, 8.0) / h * sine(phase * h);
    }
    value += 0.25 * sine(phase * 2.0);
    signal[i] = value;
  }
  XmInstrument instrument = makeInstrument("pluck", toPcm(signal, 0.9), tuning);
  loopTail(instrument, static_cast<size_t>(period));
  instrument.volumeEnvelope = envelope({{0, 64}, {3, 40}, {9, 20}, {20, 6}, {32, 0}}, -1);
  instrument.fadeout = 0x800;
  return instrument;
}

XmInstrument SampleSynth::bell() {
  // Glassy partials, the upper ones dying first: the sparkles of the opening.
  const Tuning tuning{.rateShift = 0, .baseOctave = 6};
  const double rate = rateOf(tuning);
  const double fundamental = 1.0 / static_cast<double>(periodOf(tuning));
  const int length = frames(0.75, rate);
  const double ratios[4] = {1.0, 2.0, 3.01, 4.2};
  const double weights[4] = {1.0, 0.45, 0.25, 0.18};
  const double times[4] = {0.30, 0.16, 0.08, 0.035};
  double amplitudes[4] = {1.0, 1.0, 1.0, 1.0};
  double decays[4];
  for (int p = 0; p < 4; ++p) {
    decays[p] = decayFactor(times[p], rate);
  }
  std::vector<double> signal(length);
  for (int i = 0; i < length; ++i) {
    double value = 0.0;
    for (int p = 0; p < 4; ++p) {
      value += weights[p] * amplitudes[p] * sine(static_cast<double>(i) * fundamental * ratios[p]);
      amplitudes[p] *= decays[p];
    }
    const int tail = length - i;
    if (tail < frames(0.05, rate)) {
      value *= static_cast<double>(tail) / static_cast<double>(frames(0.05, rate));
    }
    signal[i] = value;
  }
  XmInstrument instrument = makeInstrument("bell", toPcm(signal, 0.9), tuning);
  return instrument;
}

XmInstrument SampleSynth::stab() {
  // A power-chord hit (root, fifth, octave, twelfth) with a noise smack: the picture drops.
  const Tuning tuning{.rateShift = 1, .baseOctave = 3};
  const double rate = rateOf(tuning);
  const double fundamental = 1.0 / static_cast<double>(periodOf(tuning));
  const int length = frames(1.1, rate);
  const double ratios[5] = {1.0, 1.4983, 2.0, 2.9966, 0.5};
  const double weights[5] = {1.0, 0.8, 0.7, 0.4, 0.6};
  const int harmonics = 10;
  double amplitude = 1.0;
  double brightness = 1.0;
  double smack = 1.0;
  const double decay = decayFactor(0.32, rate);
  const double darken = decayFactor(0.12, rate);
  const double smackDecay = decayFactor(0.02, rate);
  OnePole smackFilter{0.5};
  std::vector<double> signal(length);
  for (int i = 0; i < length; ++i) {
    const double cutoff = 3.0 + 9.0 * brightness;
    double value = 0.0;
    for (int p = 0; p < 5; ++p) {
      const double phase = static_cast<double>(i) * fundamental * ratios[p] * (1.0 + 0.002 * p);
      for (int h = 1; h <= harmonics; ++h) {
        value += weights[p] * rollOff(h, cutoff) / h * sine(phase * h);
      }
    }
    value = value * amplitude + smackFilter.lowPass(noise()) * smack * 1.5;
    amplitude *= decay;
    brightness *= darken;
    smack *= smackDecay;
    const int tail = length - i;
    if (tail < frames(0.08, rate)) {
      value *= static_cast<double>(tail) / static_cast<double>(frames(0.08, rate));
    }
    signal[i] = value;
  }
  XmInstrument instrument = makeInstrument("stab", toPcm(signal, 0.92), tuning);
  return instrument;
}

XmInstrument SampleSynth::riser() {
  // Band-limited noise that swells under its envelope; pitched up with portamento it rises.
  const Tuning tuning{.rateShift = 1, .baseOctave = 4};
  const size_t loopLength = 16384;
  const size_t fade = 2048;
  std::vector<double> stream(loopLength + fade);
  OnePole highPass{0.85};
  OnePole lowPass{0.25};
  for (double& value : stream) {
    value = lowPass.lowPass(highPass.highPass(noise()));
  }
  XmInstrument instrument = makeInstrument("riser", toPcm(seamlessLoop(stream, loopLength, fade), 0.9), tuning);
  loopTail(instrument, loopLength);
  instrument.volumeEnvelope = envelope({{0, 0}, {120, 24}, {300, 64}}, 2);
  instrument.fadeout = 0x300;
  return instrument;
}

}  // namespace zotsong
