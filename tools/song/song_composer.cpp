// The song itself: A minor at 125 BPM, speed 6; drums, rolling bass, pad chords, a lead hook
// with its echo, arpeggios, bells, stabs and a riser, arranged along the show's orders.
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

constexpr int kBarRows = 16;
constexpr int kBeatRows = 4;
constexpr int kBars = 4;
constexpr int kEchoDelay = 3;  // a dotted eighth
constexpr int kOrders = 18;
constexpr int kTailRows = 4;   // order 17 plays this many silent rows, then the song ends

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

uint8_t transpose(uint8_t note, int semitones) {
    return static_cast<uint8_t>(note + semitones);
}

struct Chord {
    const char* bass;       // root in the bass's octave
    const char* stab;       // root for the power-chord hit
    const char* voices[3];  // the pad's voicing
};

using Progression = std::array<Chord, kBars>;

constexpr Chord kAm{"A-2", "A-2", {"A-3", "C-4", "E-4"}};
constexpr Chord kF{"F-2", "F-2", {"A-3", "C-4", "F-4"}};
constexpr Chord kC{"C-3", "C-3", {"G-3", "C-4", "E-4"}};
constexpr Chord kG{"G-2", "G-2", {"G-3", "B-3", "D-4"}};
constexpr Chord kEm{"E-2", "E-2", {"G-3", "B-3", "E-4"}};
constexpr Chord kEsus{"E-2", "E-2", {"A-3", "B-3", "E-4"}};
constexpr Chord kE{"E-2", "E-2", {"G#3", "B-3", "E-4"}};

constexpr Progression kMainProgression{kAm, kF, kC, kG};
constexpr Progression kSecondProgression{kF, kG, kEm, kAm};
constexpr Progression kCadence{kF, kG, kEsus, kE};
constexpr Progression kFinalChord{kAm, kAm, kAm, kAm};

// A melody as tracker rows: 16 tokens a bar, "..." nothing, "===" release, else a note.
using Melody = std::array<const char*, kBars>;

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
    "B-5 ... ... ... ... ... ... ... D-6 ... ... ... ... ... ... ...",
    "B-5 ... ... ... ... ... ... ... ... ... ... ... A-5 ... ... ...",
    "G#5 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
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
    int volume = 64;  // scales the whole kit
};

int scaled(int volume, int scale) {
    return volume * scale / 64;
}

void drums(PatternSheet& sheet, const DrumStyle& style, int fromRow, int toRow) {
    for (int row = fromRow; row < toRow; ++row) {
        const int inBeat = row % kBeatRows;
        const int beat = row / kBeatRows;
        if (style.kick && inBeat == 0) {
            sheet.play(row, kKickChannel, noteNumber("C-4"), kKick, scaled(64, style.volume));
        }
        if (inBeat == 0 && beat % 2 == 1) {
            if (style.clap) {
                sheet.play(row, kPercChannel, noteNumber("C-4"), kClap, scaled(54, style.volume));
            }
            if (style.snare) {
                sheet.play(row, kSnareChannel, noteNumber("C-4"), kSnare, scaled(48, style.volume));
            }
        }
        const bool offbeat = inBeat == 2;
        if (style.openHats && offbeat) {
            sheet.play(row, kHatChannel, noteNumber("C-4"), kOpenHat, scaled(34, style.volume));
            continue;
        }
        bool hat = false;
        int volume = 0;
        switch (style.hatsPerBeat) {
        case 1: hat = offbeat; volume = 38; break;
        case 2: hat = inBeat % 2 == 0; volume = offbeat ? 38 : 24; break;
        case 4: hat = true; volume = offbeat ? 42 : (inBeat == 0 ? 28 : 20); break;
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
    sheet.play(row, kKickChannel, noteNumber("C-4"), kKick, 64);
    sheet.play(row, kPercChannel, noteNumber("C-4"), kClap, 50);
}

// --- Bass ----------------------------------------------------------------------------------

enum class BassStyle { offbeat, offbeatOctaves, rolling, held };

void bassline(PatternSheet& sheet, const Progression& progression, BassStyle style, int volume,
              int fromRow, int toRow) {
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
void padChords(PatternSheet& sheet, const Progression& progression, int volume, int fromBar,
               int toBar) {
    static constexpr int kPadChannels[3] = {kPadChannel1, kPadChannel2, kPadChannel3};
    for (int bar = fromBar; bar < toBar; ++bar) {
        const Chord& chord = progression[static_cast<size_t>(bar)];
        const int row = bar * kBarRows;
        for (int voice = 0; voice < 3; ++voice) {
            const uint8_t note = noteNumber(chord.voices[voice]);
            const bool held =
                bar > 0 && noteNumber(progression[static_cast<size_t>(bar - 1)].voices[voice]) == note;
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
void arpeggio(PatternSheet& sheet, const Progression& progression, int octaveShift, int step,
              int volume, int fromRow, int toRow) {
    for (int row = fromRow; row < toRow; row += step) {
        const Chord& chord = chordAt(progression, row);
        const int index = (row / step) % 4;
        const uint8_t note = index < 3 ? noteNumber(chord.voices[index])
                                       : transpose(noteNumber(chord.voices[0]), 12);
        const int accent = row % kBeatRows == 0 ? 8 : 0;
        sheet.play(row, kArpChannel, transpose(note, 12 * octaveShift), kPluck, volume + accent);
        sheet.effect(row, kArpChannel, kEffectPanning, (row / step) % 2 == 0 ? kPanLeft : kPanRight);
    }
}

// --- Melody ----------------------------------------------------------------------------------

void melody(PatternSheet& sheet, const Melody& tune, int channel, uint8_t instrument, int volume,
            uint8_t pan, int semitones) {
    for (int row = 0; row < kBars * kBarRows; ++row) {
        uint8_t note = 0;
        if (!melodyToken(tune[static_cast<size_t>(row / kBarRows)], row % kBarRows, note)) {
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
void leadWithEcho(PatternSheet& sheet, const Melody& tune, uint8_t instrument, int volume,
                  int semitones) {
    melody(sheet, tune, kLeadChannel, instrument, volume, 0x70, semitones);
    PatternSheet echo(sheet.channels(), sheet.rows());
    melody(echo, tune, kEchoChannel, instrument, volume / 2, kPanRight + 0x10, semitones);
    for (int row = 0; row + kEchoDelay < sheet.rows(); ++row) {
        sheet.at(row + kEchoDelay, kEchoChannel) = echo.at(row, kEchoChannel);
    }
}

// High bell notes on the chord tones, answered on the other side: the opening's sparkle.
void sparkles(PatternSheet& sheet, const Progression& progression, int fromVolume, int toVolume,
              int step) {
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

}  // namespace

struct SongComposer::MainStyle {
    const Progression* progression = &kMainProgression;
    const Melody* tune = &kHook;
    bool crash = true;
    bool openHats = false;
    bool shortFill = false;  // a beat of snare at the end
    bool fill = false;       // the last half bar
    bool bigFill = false;    // and a riser over the second half
    int arpOctave = 1;
};

XmPattern SongComposer::opening() {
    PatternSheet sheet(kChannels, kRows);
    sheet.play(0, kRiserChannel, noteNumber("A-2"), kRiser, 34);
    sheet.effect(0, kRiserChannel, kEffectPanning, kPanCentre);
    for (int bar = 0; bar < kBars; ++bar) {
        padChords(sheet, kMainProgression, 14 + 5 * bar, bar, bar + 1);
    }
    sparkles(sheet, kMainProgression, 18, 36, 2);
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
    padChords(sheet, chords, 26, 0, kBars);
    if (!second) {
        // Beat and bass come in; the first picture drops at row 32.
        cutRiser(sheet, 0);
        drums(sheet, DrumStyle{true, false, false, 1, false, 52}, 0, 32);
        bassline(sheet, chords, BassStyle::offbeat, 40, 0, 32);
        snareRoll(sheet, 28, 32, 1, 26, 50);
        hitAt(sheet, 32, chordAt(chords, 32));
        drums(sheet, DrumStyle{true, true, false, 2, false, 54}, 33, kRows);
        bassline(sheet, chords, BassStyle::offbeatOctaves, 42, 32, kRows);
        arpeggio(sheet, chords, 0, 2, 18, 32, kRows);
        snareRoll(sheet, 56, kRows, 1, 20, 54);
        return sheet.pattern();
    }
    // Pictures two and three drop at rows 0 and 32; then the riser and a roll into the main part.
    hitAt(sheet, 0, chordAt(chords, 0));
    drums(sheet, DrumStyle{true, true, false, 4, false, 56}, 1, 32);
    bassline(sheet, chords, BassStyle::offbeatOctaves, 44, 0, kRows);
    arpeggio(sheet, chords, 1, 1, 16, 0, kRows);
    snareRoll(sheet, 28, 32, 1, 30, 52);
    hitAt(sheet, 32, chordAt(chords, 32));
    drums(sheet, DrumStyle{true, true, false, 4, false, 56}, 33, 48);
    drums(sheet, DrumStyle{true, false, false, 2, false, 56}, 48, 60);
    snareRoll(sheet, 48, 56, 2, 24, 40);
    snareRoll(sheet, 56, kRows, 1, 40, 62);
    riseFrom(sheet, 32, "C-3", 44, 0x02);
    return sheet.pattern();
}

XmPattern SongComposer::mainPart(const MainStyle& style) {
    PatternSheet sheet(kChannels, kRows);
    const Progression& chords = *style.progression;
    cutRiser(sheet, 0);
    if (style.crash) {
        crashAt(sheet, 0, 46);
    }
    const int grooveEnd = style.fill ? 56 : kRows;
    drums(sheet, DrumStyle{true, true, true, 4, style.openHats, 64}, 0, grooveEnd);
    if (style.fill) {
        drums(sheet, DrumStyle{true, false, false, 2, false, 64}, grooveEnd, kRows);
        snareRoll(sheet, grooveEnd, kRows, 1, 30, 60);
    } else if (style.shortFill) {
        snareRoll(sheet, kRows - kBeatRows, kRows, 1, 36, 56);
    }
    bassline(sheet, chords, BassStyle::rolling, 46, 0, kRows);
    padChords(sheet, chords, 24, 0, kBars);
    arpeggio(sheet, chords, style.arpOctave, 1, 14, 0, kRows);
    leadWithEcho(sheet, *style.tune, kLead, 48, 0);
    if (style.bigFill) {
        riseFrom(sheet, 32, "C-3", 40, 0x02);
    }
    return sheet.pattern();
}

XmPattern SongComposer::closing(int stage) {
    PatternSheet sheet(kChannels, kRows);
    const Progression& chords = stage == 4 ? kCadence : kMainProgression;
    switch (stage) {
    case 0:  // the logo: lighter groove, the hook once more
        cutRiser(sheet, 0);
        hitAt(sheet, 0, chordAt(chords, 0));
        drums(sheet, DrumStyle{true, true, false, 1, false, 56}, 1, kRows);
        bassline(sheet, chords, BassStyle::offbeatOctaves, 46, 0, kRows);
        padChords(sheet, chords, 26, 0, kBars);
        leadWithEcho(sheet, kHook, kLead, 32, 0);
        break;
    case 1:  // the lens: the beat drops out, the arpeggio floats over held chords
        padChords(sheet, chords, 26, 0, kBars);
        bassline(sheet, chords, BassStyle::held, 40, 0, kRows);
        arpeggio(sheet, chords, 1, 1, 14, 0, kRows);
        drums(sheet, DrumStyle{false, false, false, 1, false, 36}, 0, kRows);
        break;
    case 2:  // the text: the hook on bells
        padChords(sheet, chords, 24, 0, kBars);
        bassline(sheet, chords, BassStyle::held, 36, 0, kRows);
        arpeggio(sheet, chords, 0, 2, 10, 0, kRows);
        leadWithEcho(sheet, kHook, kBell, 32, 12);
        break;
    case 3:  // thinner still
        padChords(sheet, chords, 22, 0, kBars);
        bassline(sheet, chords, BassStyle::held, 30, 0, kRows);
        sparkles(sheet, chords, 26, 16, 4);
        break;
    default:  // the cadence that leads to the final chord
        padChords(sheet, chords, 20, 0, kBars);
        bassline(sheet, chords, BassStyle::held, 28, 0, kRows);
        melody(sheet, kCadenceLine, kLeadChannel, kLead, 24, 0x70, 0);
        snareRoll(sheet, 60, kRows, 1, 10, 24);
        break;
    }
    return sheet.pattern();
}

XmPattern SongComposer::ending() {
    PatternSheet sheet(kChannels, kRows);
    constexpr int kFadeFrom = 8;
    constexpr int kSilentAt = 56;
    hitAt(sheet, 0, kAm);
    padChords(sheet, kFinalChord, 28, 0, 1);
    sheet.play(0, kBassChannel, noteNumber(kAm.bass), kBass, 44);
    sheet.play(0, kLeadChannel, noteNumber("A-5"), kLead, 26);
    sheet.effect(0, kLeadChannel, kEffectPanning, 0x70);
    sheet.play(0, kArpChannel, noteNumber("A-6"), kBell, 30);
    sheet.play(kEchoDelay, kEchoChannel, noteNumber("E-6"), kBell, 18);
    for (int channel : {kPadChannel1, kPadChannel2, kPadChannel3}) {
        fadeChannel(sheet, channel, 28, kFadeFrom, kSilentAt);
    }
    fadeChannel(sheet, kBassChannel, 44, kFadeFrom, kSilentAt - 8);
    fadeChannel(sheet, kLeadChannel, 26, kFadeFrom, kSilentAt - 16);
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
    module.speed = 6;
    module.bpm = 125;
    module.linearFrequencies = true;

    MainStyle hook;
    MainStyle answer;
    answer.tune = &kHookAnswer;
    answer.crash = false;
    answer.shortFill = true;
    MainStyle hookOpen = hook;
    hookOpen.openHats = true;
    hookOpen.arpOctave = 2;
    MainStyle second;
    second.progression = &kSecondProgression;
    second.tune = &kSecondTheme;
    MainStyle secondBusy = second;
    secondBusy.tune = &kSecondThemeBusy;
    secondBusy.crash = false;
    secondBusy.openHats = true;
    secondBusy.fill = true;
    MainStyle finale = answer;
    finale.openHats = true;
    finale.fill = true;
    finale.bigFill = true;

    std::vector<XmPattern>& p = module.patterns;
    p.push_back(opening());           // 0
    p.push_back(buildUp(false));      // 1
    p.push_back(buildUp(true));       // 2
    p.push_back(mainPart(hook));      // 3
    p.push_back(mainPart(answer));    // 4
    p.push_back(mainPart(hookOpen));  // 5
    p.push_back(mainPart(second));    // 6
    p.push_back(mainPart(secondBusy));  // 7
    p.push_back(mainPart(finale));    // 8
    for (int stage = 0; stage <= 4; ++stage) {
        p.push_back(closing(stage));  // 9 .. 13
    }
    p.push_back(ending());            // 14
    p.push_back(tail());              // 15

    module.orders = {0, 1, 2, 3, 4, 5, 6, 7, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15};
    assert(module.orders.size() == kOrders);
    // Looping the silent tail keeps any player that repeats the song at the quit order.
    module.restartPosition = kQuitOrder;

    SampleSynth synth;
    module.instruments = {synth.kick(),  synth.snare(), synth.closedHat(), synth.openHat(),
                          synth.clap(),  synth.crash(), synth.bass(),      synth.pad(),
                          synth.lead(),  synth.pluck(), synth.bell(),      synth.stab(),
                          synth.riser()};
    return module;
}

}  // namespace zotsong
