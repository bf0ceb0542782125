// Command line of the capture program.
#pragma once

#include <cstdint>
#include <string>

// A point of the show: seconds from the start, or a song position.
struct ShowMark {
  enum Kind { None, Seconds, SongPosition } kind = None;
  double seconds = 0.0;
  int32_t order = 0;
  int32_t row = 0;
};

struct CaptureOptions {
  int32_t fps = 60;
  int32_t scale = 1;
  std::string out = "zotintro.mp4";
  std::string dataDir = "data";
  ShowMark from;
  ShowMark to;
  double sheetEvery = 5.0;  // seconds between the frames of a contact sheet
  bool help = false;
};

// Parses "12.5" (seconds) or "5:32" (order 5, row 32); false when it is neither.
bool parseShowMark(const std::string& text, ShowMark* out);

// Parses the arguments; on a bad one returns false and says why in error.
bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions* out, std::string* error);

// Whether the position (seconds, order, row) has reached the mark.
bool markReached(const ShowMark& mark, double seconds, int32_t order, int32_t row);

// What --out names, told by its extension (any case) or a folder.
enum class OutputKind { Mp4, WebM, ContactSheet, PngFolder };
// A folder only when the path ends in '/' or names an existing folder; otherwise the
// extension must be one we write. False with the list of what is supported when it is not.
bool chooseOutputKind(const std::string& out, OutputKind* kind, std::string* error);

// Whether the --from .. --to range holds any frame of a show that stops at order endOrder
// (the song's order count or the show's last order, the smaller) or after songSeconds,
// whichever comes first. False with the reason when it is empty or starts past the end.
bool checkCaptureRange(const ShowMark& from, const ShowMark& to, int32_t endOrder, double songSeconds,
                       std::string* error);

extern const char* const kCaptureUsage;
