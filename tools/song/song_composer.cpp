// The song itself: A minor at 125 BPM, speed 6; drums, rolling bass, pad chords, a lead hook
// with its echo, arpeggios, bells, stabs and a riser, arranged along the show's orders. The
// flight (orders 3 to 10) runs 64 rows an order; the 2D parts around it are cut to what their
// pictures need, so no picture stands still longer than it must.
#include "tools/song/song_composer.h"

#include <array>
#include <cassert>
#include <cstring>
#include <vector>

#include "tools/song/sample_synth.h"

namespace zotsong {

namespace {

enum Channel : int {
  kKickChannel,
  kSnareChannel,
  kHatChannel,
  kPercChannel,
  kBassChannel,
  kPadChannel1,
  kPadChannel2,
  kPadChannel3,
  kLeadChannel,
  kEchoChannel,
  kArpChannel,
  kCrashChannel,
  kStabChannel,
  kRiserChannel,
};

// Instrument numbers, in the order the synth's instruments are stored.
enum Instrument : uint8_t {
  kKick = 1,
  kSnare,
  kClosedHat,
  kOpenHat,
  kClap,
  kCrash,
  kBass,
  kPad,
  kLead,
  kPluck,
  kBell,
  kStab,
  kRiser,
};

constexpr uint8_t kEffectPortaUp = 0x1;
constexpr uint8_t kEffectPanning = 0x8;
constexpr uint8_t kEffectPatternBreak = 0xD;
constexpr uint8_t kEffectSpeed = 0xF;

constexpr uint8_t kSpeed = 6;        // ticks a row: 125 BPM gives 0.12 s a row
constexpr uint8_t kDoubleSpeed = 3;  // twice as many rows for the same music

constexpr int kBarRows = 16;
constexpr int kBeatRows = 4;
constexpr int kBars = 4;
constexpr int kEchoDelay = 3;           // a dotted eighth
constexpr int kOrders = kEndOrder + 1;  // the quit order plays its tail
constexpr int kHalfRows = 32;
// The rows where the pictures drop, as the stage cues them.
constexpr int kEnterRow = kPictureCues[0].row;
constexpr int kTheRow = kPictureCues[1].row;
constexpr int kGameRow = kPictureCues[2].row;
static_assert(kPictureCues[0].order == 1 && kPictureCues[1].order == 2 && kPictureCues[2].order == 2,
              "buildUp() writes order 1's hit and order 2's two hits");
constexpr int kBarOnly = 16;
constexpr int kTailRows = 4;  // order 17 plays this many silent rows, then the song ends

// The kick and the bass carry the most peak for the least loudness: they sit a little lower so
// the mids can be loud without the sum clipping.
constexpr int kKickLevel = 50;

constexpr uint8_t kPanLeft = 0x40;
constexpr uint8_t kPanCentre = 0x80;
constexpr uint8_t kPanRight = 0xC0;
constexpr uint8_t kPadPans[3] = {0x50, 0x80, 0xB0};

// "A-4", "C#5": the format's note number (C-0 is 1).
uint8_t noteNumber(const char* name) {
  static constexpr int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  assert(name[0] >= 'A' && name[0] <= 'G');
  int semitone = kSemitones[name[0] - 'A'];
  if (name[1] == '#') {
    ++semitone;
  }
  const int octave = name[2] - '0';
  return static_cast<uint8_t>(octave * 12 + semitone + 1);
}

uint8_t transpose(uint8_t note, int semitones) { return static_cast<uint8_t>(note + semitones); }

struct Chord {
  const char* bass;       // root in the bass's octave
  const char* stab;       // root for the power-chord hit
  const char* voices[3];  // the pad's voicing
};

using Progression = std::array<Chord, kBars>;

constexpr Chord kAm{.bass = "A-2", .stab = "A-2", .voices = {"A-3", "C-4", "E-4"}};
constexpr Chord kF{.bass = "F-2", .stab = "F-2", .voices = {"A-3", "C-4", "F-4"}};
constexpr Chord kC{.bass = "C-3", .stab = "C-3", .voices = {"G-3", "C-4", "E-4"}};
constexpr Chord kG{.bass = "G-2", .stab = "G-2", .voices = {"G-3", "B-3", "D-4"}};
constexpr Chord kEm{.bass = "E-2", .stab = "E-2", .voices = {"G-3", "B-3", "E-4"}};
constexpr Chord kEsus{.bass = "E-2", .stab = "E-2", .voices = {"A-3", "B-3", "E-4"}};
constexpr Chord kE{.bass = "E-2", .stab = "E-2", .voices = {"G#3", "B-3", "E-4"}};

constexpr Progression kMainProgression{kAm, kF, kC, kG};
constexpr Progression kSecondProgression{kF, kG, kEm, kAm};
constexpr Progression kCadence{kF, kE, kE, kE};  // two bars: F, then E into the final Am
constexpr Progression kFinalChord{kAm, kAm, kAm, kAm};

// A melody as tracker rows: 16 tokens a bar, "..." nothing, "===" release, else a note.
using Melody = std::array<const char*, kBars>;

constexpr const char* kRestBar = "... ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...";

constexpr Melody kHook{
    "A-4 ... ... C-5 ... ... E-5 ... A-5 ... G-5 ... E-5 ... D-5 ...",
    "F-5 ... ... E-5 ... ... C-5 ... A-4 ... ... ... C-5 ... E-5 ...",
    "G-5 ... ... E-5 ... ... G-5 ... C-6 ... B-5 ... G-5 ... E-5 ...",
    "D-5 ... ... B-4 ... ... D-5 ... G-5 ... ... ... ... ... === ...",
};
constexpr Melody kHookAnswer{
    "A-4 ... ... C-5 ... ... E-5 ... A-5 ... G-5 ... E-5 ... D-5 ...",
    "F-5 ... ... E-5 ... ... C-5 ... A-4 ... ... ... C-5 ... E-5 ...",
    "E-5 ... ... G-5 ... ... C-6 ... B-5 ... A-5 ... G-5 ... A-5 ...",
    "B-5 ... ... ... ... ... G-5 ... D-5 ... B-4 ... D-5 ... E-5 ...",
};
constexpr Melody kSecondTheme{
    "A-5 ... ... ... ... ... G-5 ... F-5 ... ... ... E-5 ... F-5 ...",
    "G-5 ... ... ... ... ... D-5 ... B-4 ... D-5 ... G-5 ... A-5 ...",
    "B-5 ... ... ... ... ... ... ... G-5 ... E-5 ... G-5 ... B-5 ...",
    "C-6 ... ... ... ... ... B-5 ... A-5 ... ... ... ... ... === ...",
};
constexpr Melody kSecondThemeBusy{
    "A-5 ... C-6 ... A-5 ... G-5 ... F-5 ... G-5 ... A-5 ... C-6 ...",
    "B-5 ... ... ... G-5 ... D-5 ... G-5 ... A-5 ... B-5 ... D-6 ...",
    "E-6 ... ... ... B-5 ... G-5 ... E-5 ... G-5 ... B-5 ... E-6 ...",
    "C-6 ... B-5 ... A-5 ... ... ... E-5 ... ... ... A-5 ... === ...",
};
constexpr Melody kCadenceLine{
    "C-6 ... ... ... ... ... ... ... A-5 ... ... ... ... ... ... ...",
    "B-5 ... ... ... ... ... ... ... G#5 ... ... ... ... ... ... ...",
    kRestBar,
    kRestBar,
};

// Reads token `index` (0..15) of a bar; returns false for an empty row.
bool melodyToken(const char* bar, int index, uint8_t& note) {
  const char* token = bar;
  for (int i = 0; i < index; ++i) {
    token = std::strchr(token, ' ');
    assert(token != nullptr);
    while (*token == ' ') {
      ++token;
    }
  }
  if (token[0] == '.') {
    return false;
  }
  note = token[0] == '=' ? kNoteOff : noteNumber(token);
  return true;
}

// Which bar, and the chord over it, a row falls in.
const Chord& chordAt(const Progression& progression, int row) {
  return progression[static_cast<size_t>(row / kBarRows)];
}

// --- Drums -------------------------------------------------------------------------------

struct DrumStyle {
  bool kick = true;
  bool clap = true;
  bool snare = true;
  int hatsPerBeat = 2;  // 0 none, 1 offbeat eighths, 2 eighths, 4 sixteenths
  bool openHats = false;
  int volume = 64;           // scales the whole kit
  int beatRows = kBeatRows;  // 8 where the rows run at double speed
};

int scaled(int volume, int scale) { return volume * scale / 64; }

void drums(PatternSheet& sheet, const DrumStyle& style, int fromRow, int toRow) {
  const int sixteenth = style.beatRows / 4;
  for (int row = fromRow; row < toRow; ++row) {
    if (row % sixteenth != 0) {
      continue;
    }
    const int inBeat = row % style.beatRows / sixteenth;  // which sixteenth of the beat
    const int beat = row / style.beatRows;
    if (style.kick && inBeat == 0) {
      sheet.play(row, kKickChannel, noteNumber("C-4"), kKick, scaled(kKickLevel, style.volume));
    }
    if (inBeat == 0 && beat % 2 == 1) {
      if (style.clap) {
        sheet.play(row, kPercChannel, noteNumber("C-4"), kClap, scaled(60, style.volume));
      }
      if (style.snare) {
        sheet.play(row, kSnareChannel, noteNumber("C-4"), kSnare, scaled(56, style.volume));
      }
    }
    const bool offbeat = inBeat == 2;
    if (style.openHats && offbeat) {
      sheet.play(row, kHatChannel, noteNumber("C-4"), kOpenHat, scaled(44, style.volume));
      continue;
    }
    bool hat = false;
    int volume = 0;
    switch (style.hatsPerBeat) {
      case 1:
        hat = offbeat;
        volume = 48;
        break;
      case 2:
        hat = inBeat % 2 == 0;
        volume = offbeat ? 48 : 32;
        break;
      case 4:
        hat = true;
        volume = offbeat ? 52 : (inBeat == 0 ? 36 : 28);
        break;
      default: break;
    }
    if (hat) {
      sheet.play(row, kHatChannel, noteNumber("C-4"), kClosedHat, scaled(volume, style.volume));
    }
  }
}

// Snare hits every `step` rows from fromRow to toRow, swelling from one volume to another.
void snareRoll(PatternSheet& sheet, int fromRow, int toRow, int step, int fromVolume, int toVolume) {
  const int span = toRow - fromRow > 1 ? toRow - fromRow - 1 : 1;
  for (int row = fromRow; row < toRow; row += step) {
    const int volume = fromVolume + (toVolume - fromVolume) * (row - fromRow) / span;
    sheet.play(row, kSnareChannel, noteNumber("C-4"), kSnare, volume);
  }
}

void crashAt(PatternSheet& sheet, int row, int volume) {
  sheet.play(row, kCrashChannel, noteNumber("C-4"), kCrash, volume);
}

// The hit under a picture drop: stab, crash, kick and clap together.
void hitAt(PatternSheet& sheet, int row, const Chord& chord) {
  sheet.play(row, kStabChannel, noteNumber(chord.stab), kStab, 58);
  crashAt(sheet, row, 50);
  sheet.play(row, kKickChannel, noteNumber("C-4"), kKick, kKickLevel);
  sheet.play(row, kPercChannel, noteNumber("C-4"), kClap, 50);
}

// --- Bass ----------------------------------------------------------------------------------

enum class BassStyle { offbeat, offbeatOctaves, rolling, held };

void bassline(PatternSheet& sheet, const Progression& progression, BassStyle style, int volume, int fromRow,
              int toRow) {
  for (int row = fromRow; row < toRow; ++row) {
    const uint8_t root = noteNumber(chordAt(progression, row).bass);
    const int inBeat = row % kBeatRows;
    const int inBar = row % kBarRows;
    switch (style) {
      case BassStyle::offbeat:
        if (inBeat == 2) {
          sheet.play(row, kBassChannel, root, kBass, volume);
        }
        break;
      case BassStyle::offbeatOctaves:
        if (inBeat == 2) {
          const bool high = (row / kBeatRows) % 2 == 1;
          sheet.play(row, kBassChannel, transpose(root, high ? 12 : 0), kBass, volume);
        }
        break;
      case BassStyle::rolling:
        // Off the kick: root, octave, root on the three sixteenths after each beat.
        if (inBeat == 1) {
          sheet.play(row, kBassChannel, root, kBass, scaled(volume, 52));
        } else if (inBeat == 2) {
          sheet.play(row, kBassChannel, transpose(root, 12), kBass, volume);
        } else if (inBeat == 3) {
          sheet.play(row, kBassChannel, root, kBass, scaled(volume, 56));
        }
        break;
      case BassStyle::held:
        if (inBar == 0) {
          sheet.play(row, kBassChannel, root, kBass, volume);
        } else if (inBar == kBarRows - 2) {
          sheet.release(row, kBassChannel);
        }
        break;
    }
  }
}

// --- Harmony ---------------------------------------------------------------------------------

// One pad chord a bar over three channels, spread across the stereo field. A voice whose note
// stays from the bar before keeps sounding instead of starting its swell again.
void padChords(PatternSheet& sheet, const Progression& progression, int volume, int fromBar, int toBar) {
  static constexpr int kPadChannels[3] = {kPadChannel1, kPadChannel2, kPadChannel3};
  for (int bar = fromBar; bar < toBar; ++bar) {
    const Chord& chord = progression[static_cast<size_t>(bar)];
    const int row = bar * kBarRows;
    for (int voice = 0; voice < 3; ++voice) {
      const uint8_t note = noteNumber(chord.voices[voice]);
      const bool held = bar > 0 && noteNumber(progression[static_cast<size_t>(bar - 1)].voices[voice]) == note;
      if (held) {
        sheet.volume(row, kPadChannels[voice], volume);
        continue;
      }
      sheet.play(row, kPadChannels[voice], note, kPad, volume);
      sheet.effect(row, kPadChannels[voice], kEffectPanning, kPadPans[voice]);
    }
  }
}

// Chord tones climbing over one or two octaves, every `step` rows, bouncing left and right.
void arpeggio(PatternSheet& sheet, const Progression& progression, int octaveShift, int step, int volume, int fromRow,
              int toRow) {
  for (int row = fromRow; row < toRow; row += step) {
    const Chord& chord = chordAt(progression, row);
    const int index = (row / step) % 4;
    const uint8_t note = index < 3 ? noteNumber(chord.voices[index]) : transpose(noteNumber(chord.voices[0]), 12);
    const int accent = row % kBeatRows == 0 ? 8 : 0;
    sheet.play(row, kArpChannel, transpose(note, 12 * octaveShift), kPluck, volume + accent);
    sheet.effect(row, kArpChannel, kEffectPanning, (row / step) % 2 == 0 ? kPanLeft : kPanRight);
  }
}

// --- Melody ----------------------------------------------------------------------------------

void melody(PatternSheet& sheet, const Melody& tune, int channel, uint8_t instrument, int volume, uint8_t pan,
            int semitones) {
  for (int row = 0; row < sheet.rows(); ++row) {
    uint8_t note = 0;
    if (!melodyToken(tune[static_cast<size_t>(row / kBarRows % kBars)], row % kBarRows, note)) {
      continue;
    }
    if (note == kNoteOff) {
      sheet.release(row, channel);
      continue;
    }
    sheet.play(row, channel, transpose(note, semitones), instrument, volume);
    sheet.effect(row, channel, kEffectPanning, pan);
  }
}

// The lead and its quieter echo a dotted eighth later on the other side.
void leadWithEcho(PatternSheet& sheet, const Melody& tune, uint8_t instrument, int volume, int semitones) {
  melody(sheet, tune, kLeadChannel, instrument, volume, 0x70, semitones);
  PatternSheet echo(sheet.channels(), sheet.rows());
  melody(echo, tune, kEchoChannel, instrument, volume / 2, kPanRight + 0x10, semitones);
  for (int row = 0; row + kEchoDelay < sheet.rows(); ++row) {
    sheet.at(row + kEchoDelay, kEchoChannel) = echo.at(row, kEchoChannel);
  }
}

// High bell notes on the chord tones, answered on the other side: the opening's sparkle.
void sparkles(PatternSheet& sheet, const Progression& progression, int fromVolume, int toVolume, int step) {
  static constexpr int kFigure[8] = {2, 0, 1, 2, 4, 1, 3, 0};
  for (int row = 0; row < sheet.rows(); row += step) {
    const Chord& chord = chordAt(progression, row);
    const int index = kFigure[(row / step) % 8];
    const uint8_t base = noteNumber(chord.voices[index % 3]);
    const uint8_t note = transpose(base, 24 + (index >= 3 ? 12 : 0));
    const int volume = fromVolume + (toVolume - fromVolume) * row / sheet.rows();
    const bool left = (row / step) % 2 == 0;
    sheet.play(row, kArpChannel, note, kBell, volume);
    sheet.effect(row, kArpChannel, kEffectPanning, left ? 0x30 : 0xD0);
    if (row + kEchoDelay < sheet.rows()) {
      sheet.play(row + kEchoDelay, kEchoChannel, note, kBell, volume / 2);
      sheet.effect(row + kEchoDelay, kEchoChannel, kEffectPanning, left ? 0xD0 : 0x30);
    }
  }
}

// The noise riser from `row` to the pattern's end, gliding up.
void riseFrom(PatternSheet& sheet, int row, const char* note, int volume, uint8_t glide) {
  sheet.play(row, kRiserChannel, noteNumber(note), kRiser, volume);
  for (int r = row + 1; r < sheet.rows(); ++r) {
    sheet.effect(r, kRiserChannel, kEffectPortaUp, glide);
  }
}

// Silences the riser when the music drops in.
void cutRiser(PatternSheet& sheet, int row) {
  sheet.release(row, kRiserChannel);
  sheet.volume(row, kRiserChannel, 0);
}

// Lowers a channel's volume step by step from `from` to silence at `toRow`.
void fadeChannel(PatternSheet& sheet, int channel, int volume, int fromRow, int toRow) {
  for (int row = fromRow; row <= toRow; row += 2) {
    sheet.volume(row, channel, volume * (toRow - row) / (toRow - fromRow));
  }
}

// Levels of the parts, 0..64 in the volume column, set by ear and by the loudness meter.
struct Levels {
  int kit = 58;
  int bass = 52;
  int pad = 42;
  int arp = 26;
  int lead = 54;
};

constexpr Levels kGroove{};
constexpr Levels kDropLevels{.kit = 62, .bass = 56, .pad = 46, .arp = 30, .lead = 58};

// Order 7: the room opens up. No kick, no bass: pads and a few long lead notes.
constexpr Progression kBreakProgression{kF, kC, kG, kEsus};
constexpr Melody kBreakLine{
    "C-6 ... ... ... ... ... ... ... ... ... ... ... A-5 ... ... ...",
    "G-5 ... ... ... ... ... ... ... ... ... ... ... E-5 ... ... ...",
    "D-5 ... ... ... ... ... ... ... G-5 ... ... ... B-5 ... ... ...",
    "A-5 ... ... ... ... ... ... ... ... ... ... ... ... ... === ...",
};
// Order 9: the hook at its peak, an octave of fast runs on top.
constexpr Melody kHookPeak{
    "A-5 ... C-6 ... E-6 ... C-6 ... A-5 ... G-5 ... E-5 ... G-5 ...",
    "A-5 ... ... ... F-5 ... A-5 ... C-6 ... ... ... A-5 ... C-6 ...",
    "E-6 ... D-6 ... C-6 ... ... ... G-5 ... C-6 ... E-6 ... G-6 ...",
    "D-6 ... ... ... B-5 ... G-5 ... D-6 ... C-6 ... B-5 ... A-5 ...",
};

}  // namespace

// What changes from one order of the flight to the next.
struct SongComposer::FlightOrder {
  const Progression* progression = &kMainProgression;
  const Melody* tune = nullptr;  // none: the groove alone
  uint8_t leadInstrument = kLead;
  int leadShift = 0;  // semitones
  Levels levels = kGroove;
  bool accent = false;  // a stab and crash on row 0
  bool crash = false;   // a crash on row 0
  bool openHats = false;
  int hatsPerBeat = 4;
  int arpOctave = 1;
  int arpStep = 1;
  bool fill = false;   // kick and hats give way to a snare roll over rows 56-63
  int riserFrom = -1;  // a noise riser from this row to the end
};

XmPattern SongComposer::opening() {
  PatternSheet sheet(kChannels, kRows);
  sheet.play(0, kRiserChannel, noteNumber("A-2"), kRiser, 34);
  sheet.effect(0, kRiserChannel, kEffectPanning, kPanCentre);
  sheet.effect(0, kCrashChannel, kEffectSpeed, kSpeed);  // order 1 changes it; start from the plain one
  for (int bar = 0; bar < kBars; ++bar) {
    padChords(sheet, kMainProgression, 26 + 5 * bar, bar, bar + 1);
  }
  sparkles(sheet, kMainProgression, 30, 50, 2);
  // The last beats lift into the build-up.
  for (int r = 48; r < kRows; ++r) {
    sheet.effect(r, kRiserChannel, kEffectPortaUp, 0x03);
  }
  snareRoll(sheet, 56, kRows, 1, 8, 40);
  return sheet.pattern();
}

XmPattern SongComposer::buildUp(bool second) {
  PatternSheet sheet(kChannels, kRows);
  const Progression& chords = kMainProgression;
  if (!second) {
    // One bar in rows 0-31 at double speed, so the first picture drops after 1.9 s, not 3.8 s:
    // kick and bass come in on Am and F, a fast roll runs into the hit at row 32.
    constexpr int kBeat = 2 * kBeatRows;
    sheet.effect(0, kCrashChannel, kEffectSpeed, kDoubleSpeed);
    cutRiser(sheet, 0);
    sheet.effect(0, kRiserChannel, kEffectPanning, kPanCentre);
    constexpr Progression kLeadIn{kAm, kF, kAm, kF};  // two beats each at this speed
    padChords(sheet, kLeadIn, 38, 0, 2);
    drums(sheet, DrumStyle{.clap = false, .snare = false, .hatsPerBeat = 1, .volume = 56, .beatRows = kBeat}, 0, 24);
    for (int row = kBeat / 2; row < kEnterRow; row += kBeat) {
      sheet.play(row, kBassChannel, noteNumber(chordAt(kLeadIn, row).bass), kBass, 48);
    }
    snareRoll(sheet, 16, kEnterRow, 1, 20, 56);
    sheet.effect(kEnterRow, kCrashChannel, kEffectSpeed, kSpeed);
    hitAt(sheet, kEnterRow, chordAt(chords, kEnterRow));
    padChords(sheet, chords, 38, 2, kBars);
    drums(sheet, DrumStyle{.snare = false, .volume = 58}, kEnterRow + 1, kRows);
    bassline(sheet, chords, BassStyle::offbeatOctaves, 50, kEnterRow, kRows);
    arpeggio(sheet, chords, 0, 2, 20, kEnterRow, kRows);
    snareRoll(sheet, 56, kRows, 1, 20, 54);
    return sheet.pattern();
  }
  // Pictures two and three drop at rows 0 and 32; then the riser and a roll into the flight.
  padChords(sheet, chords, 40, 0, kBars);
  hitAt(sheet, kTheRow, chordAt(chords, kTheRow));
  drums(sheet, DrumStyle{.snare = false, .hatsPerBeat = 4, .volume = 60}, kTheRow + 1, kGameRow);
  bassline(sheet, chords, BassStyle::offbeatOctaves, 52, 0, kRows);
  arpeggio(sheet, chords, 1, 1, 18, 0, kRows);
  snareRoll(sheet, kGameRow - 4, kGameRow, 1, 30, 52);
  hitAt(sheet, kGameRow, chordAt(chords, kGameRow));
  drums(sheet, DrumStyle{.snare = false, .hatsPerBeat = 4, .volume = 60}, kGameRow + 1, 48);
  drums(sheet, DrumStyle{.clap = false, .snare = false, .volume = 60}, 48, 60);
  snareRoll(sheet, 48, 56, 2, 24, 40);
  snareRoll(sheet, 56, kRows, 1, 40, 62);
  riseFrom(sheet, 32, "C-3", 44, 0x02);
  return sheet.pattern();
}

XmPattern SongComposer::flight(const FlightOrder& order) {
  PatternSheet sheet(kChannels, kRows);
  const Progression& chords = *order.progression;
  const Levels& levels = order.levels;
  cutRiser(sheet, 0);
  if (order.accent) {
    hitAt(sheet, 0, chordAt(chords, 0));
  } else if (order.crash) {
    crashAt(sheet, 0, 46);
  }
  const int grooveEnd = order.fill ? 56 : kRows;
  drums(sheet, DrumStyle{.hatsPerBeat = order.hatsPerBeat, .openHats = order.openHats, .volume = levels.kit},
        order.accent ? 1 : 0, grooveEnd);
  if (order.fill) {
    snareRoll(sheet, grooveEnd, kRows, 1, 30, 62);
  }
  bassline(sheet, chords, BassStyle::rolling, levels.bass, 0, kRows);
  padChords(sheet, chords, levels.pad, 0, kBars);
  arpeggio(sheet, chords, order.arpOctave, order.arpStep, levels.arp, 0, kRows);
  if (order.tune != nullptr) {
    leadWithEcho(sheet, *order.tune, order.leadInstrument, levels.lead, order.leadShift);
  }
  if (order.riserFrom >= 0) {
    riseFrom(sheet, order.riserFrom, "C-3", 36, 0x04);
  }
  return sheet.pattern();
}

XmPattern SongComposer::breakdown() {
  PatternSheet sheet(kChannels, kRows);
  const Progression& chords = kBreakProgression;
  // The accent without a kick: stab, crash and clap, then the floor falls away.
  sheet.play(0, kStabChannel, noteNumber(chords[0].stab), kStab, 58);
  crashAt(sheet, 0, 54);
  sheet.play(0, kPercChannel, noteNumber("C-4"), kClap, 54);
  cutRiser(sheet, 0);
  padChords(sheet, chords, 40, 0, kBars);
  melody(sheet, kBreakLine, kLeadChannel, kLead, 48, 0x70, 0);
  sparkles(sheet, chords, 16, 30, 4);
  // The second half gathers: hats, then a riser and a roll into the drop.
  drums(sheet, DrumStyle{.kick = false, .clap = false, .snare = false, .hatsPerBeat = 1, .volume = 44}, 32, 48);
  riseFrom(sheet, 32, "C-3", 46, 0x03);
  snareRoll(sheet, 48, 56, 2, 20, 40);
  snareRoll(sheet, 56, kRows, 1, 40, 64);
  return sheet.pattern();
}

XmPattern SongComposer::logoHit() {
  PatternSheet sheet(kChannels, kHalfRows);
  const Progression& chords = kMainProgression;
  cutRiser(sheet, 0);
  hitAt(sheet, 0, chordAt(chords, 0));
  drums(sheet, DrumStyle{.snare = false, .hatsPerBeat = 1, .volume = 58}, 1, kHalfRows);
  bassline(sheet, chords, BassStyle::offbeatOctaves, 52, 0, kHalfRows);
  padChords(sheet, chords, 40, 0, 2);
  leadWithEcho(sheet, kHook, kLead, 48, 0);
  return sheet.pattern();
}

XmPattern SongComposer::lens() {
  // The beat drops out, the arpeggio floats over held chords.
  PatternSheet sheet(kChannels, kRows);
  const Progression& chords = kMainProgression;
  padChords(sheet, chords, 42, 0, kBars);
  bassline(sheet, chords, BassStyle::held, 48, 0, kRows);
  arpeggio(sheet, chords, 1, 1, 30, 0, kRows);
  drums(sheet, DrumStyle{.kick = false, .clap = false, .snare = false, .hatsPerBeat = 1, .volume = 40}, 0, kRows);
  snareRoll(sheet, 56, kRows, 1, 12, 36);
  return sheet.pattern();
}

XmPattern SongComposer::textHit() {
  // One bar: the invitation lands on a hit, bells ring it in.
  PatternSheet sheet(kChannels, kBarOnly);
  hitAt(sheet, 0, kAm);
  padChords(sheet, kFinalChord, 42, 0, 1);
  sheet.play(0, kBassChannel, noteNumber(kAm.bass), kBass, 52);
  sparkles(sheet, kFinalChord, 40, 28, 2);
  return sheet.pattern();
}

XmPattern SongComposer::invitation() {
  // The hook on bells while the text ripples.
  PatternSheet sheet(kChannels, kRows);
  const Progression& chords = kMainProgression;
  padChords(sheet, chords, 40, 0, kBars);
  bassline(sheet, chords, BassStyle::held, 44, 0, kRows);
  arpeggio(sheet, chords, 0, 2, 22, 0, kRows);
  leadWithEcho(sheet, kHook, kBell, 52, 12);
  drums(sheet, DrumStyle{.snare = false, .hatsPerBeat = 1, .volume = 40}, 32, kRows);
  return sheet.pattern();
}

XmPattern SongComposer::cadence() {
  // Two bars, F then E, leading to the final chord.
  PatternSheet sheet(kChannels, kHalfRows);
  padChords(sheet, kCadence, 40, 0, 2);
  bassline(sheet, kCadence, BassStyle::held, 46, 0, kHalfRows);
  melody(sheet, kCadenceLine, kLeadChannel, kLead, 46, 0x70, 0);
  snareRoll(sheet, 28, kHalfRows, 1, 12, 30);
  return sheet.pattern();
}

XmPattern SongComposer::ending() {
  PatternSheet sheet(kChannels, kHalfRows);
  constexpr int kFadeFrom = 4;
  constexpr int kSilentAt = 24;
  hitAt(sheet, 0, kAm);
  padChords(sheet, kFinalChord, 52, 0, 1);
  sheet.play(0, kBassChannel, noteNumber(kAm.bass), kBass, 52);
  sheet.play(0, kLeadChannel, noteNumber("A-5"), kLead, 40);
  sheet.effect(0, kLeadChannel, kEffectPanning, 0x70);
  sheet.play(0, kArpChannel, noteNumber("A-6"), kBell, 40);
  sheet.play(kEchoDelay, kEchoChannel, noteNumber("E-6"), kBell, 24);
  for (int channel : {kPadChannel1, kPadChannel2, kPadChannel3}) {
    fadeChannel(sheet, channel, 52, kFadeFrom, kSilentAt);
  }
  fadeChannel(sheet, kBassChannel, 52, kFadeFrom, kSilentAt - 6);
  fadeChannel(sheet, kLeadChannel, 40, kFadeFrom, kSilentAt - 10);
  fadeChannel(sheet, kArpChannel, 40, kFadeFrom, kSilentAt - 10);
  for (int channel = 0; channel < kChannels; ++channel) {
    sheet.release(kSilentAt, channel);
  }
  return sheet.pattern();
}

XmPattern SongComposer::tail() {
  // The show quits as soon as this order begins; the song ends a few rows later.
  PatternSheet sheet(kChannels, kRows);
  sheet.effect(kTailRows - 1, kKickChannel, kEffectPatternBreak, 0);
  return sheet.pattern();
}

XmModule SongComposer::compose() {
  XmModule module;
  module.name = "zotintro";
  module.tracker = "zotgen-song";
  module.channels = kChannels;
  module.speed = kSpeed;
  module.bpm = 125;
  module.linearFrequencies = true;

  // The flight, one order each and one space of the room each: the camera cuts into a new space on
  // orders 4 and 6 to 10 and steps through a doorway on 5, so every one of them starts on a crash.
  const FlightOrder grooveEnters{.crash = true};
  const FlightOrder leadA{.tune = &kHook, .crash = true};
  const FlightOrder variation{
      .progression = &kSecondProgression, .tune = &kSecondTheme, .accent = true, .openHats = true, .arpOctave = 2};
  const FlightOrder build{.tune = &kHookAnswer, .crash = true, .openHats = true, .arpStep = 2, .fill = true};
  const FlightOrder drop{.tune = &kHook, .levels = kDropLevels, .accent = true, .openHats = true, .arpOctave = 2};
  const FlightOrder peak{.tune = &kHookPeak, .levels = kDropLevels, .crash = true, .openHats = true, .arpOctave = 2};
  const FlightOrder outro{.progression = &kSecondProgression,
                          .tune = &kSecondThemeBusy,
                          .leadInstrument = kPluck,
                          .crash = true,
                          .hatsPerBeat = 2,
                          .riserFrom = 48};

  std::vector<XmPattern>& p = module.patterns;
  p.push_back(opening());             // 0: the mask is traced
  p.push_back(buildUp(false));        // 1: "enter" at row 32
  p.push_back(buildUp(true));         // 2: "the" at row 0, "game" at row 32
  p.push_back(flight(grooveEnters));  // 3
  p.push_back(flight(leadA));         // 4
  p.push_back(flight(variation));     // 5
  p.push_back(flight(build));         // 6
  p.push_back(breakdown());           // 7
  p.push_back(flight(drop));          // 8
  p.push_back(flight(peak));          // 9
  p.push_back(flight(outro));         // 10
  p.push_back(logoHit());             // 11: the logo alone
  p.push_back(lens());                // 12: the logo through the lens
  p.push_back(textHit());             // 13: the text burns in
  p.push_back(invitation());          // 14: the rippled text over the logo
  p.push_back(cadence());             // 15: the card stands
  p.push_back(ending());              // 16: and the last chord fades
  p.push_back(tail());                // 17: the show quits

  for (int order = 0; order < kOrders; ++order) {
    module.orders.push_back(static_cast<uint8_t>(order));
  }
  assert(module.patterns.size() == kOrders);
  // Looping the silent tail keeps any player that repeats the song at the quit order.
  module.restartPosition = kQuitOrder;

  SampleSynth synth;
  module.instruments = {synth.kick(),  synth.snare(), synth.closedHat(), synth.openHat(), synth.clap(),
                        synth.crash(), synth.bass(),  synth.pad(),       synth.lead(),    synth.pluck(),
                        synth.bell(),  synth.stab(),  synth.riser()};
  return module;
}

}  // namespace zotsong
