// Command line of the capture program.
#include "tools/capture/capture_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

const char* const kCaptureUsage =
    "usage: zotcapture [options]\n"
    "Renders the show offline, frame by frame in step with the song, into a video.\n"
    "\n"
    "  --out PATH     output: PATH.mp4 (H.264 + AAC), PATH.webm (VP9 + Opus),\n"
    "                 PATH.png (a contact sheet: a grid of frames every --every seconds),\n"
    "                 or a folder of PNG frames plus audio.wav (a path ending in /, or an\n"
    "                 existing folder); extensions in any case (default zotintro.mp4)\n"
    "  --fps N        frames a second, 1 to 240 (default 60)\n"
    "  --scale N      integer scale, nearest pixels, 1 to 16 (default 1: 320 x 240)\n"
    "  --from MARK    start of the output: seconds (12.5) or ORDER:ROW (5:32)\n"
    "  --to MARK      end of the output (default: the show's own end at order 17)\n"
    "  --every S      seconds between contact sheet frames (default 5)\n"
    "  --data DIR     folder holding the show's files (default data, or the current\n"
    "                 folder when it holds them)\n"
    "  --help         this text\n";

namespace {

// The whole text must be a decimal number inside [lo, hi]. strtol still allows leading spaces and
// a sign, so "+5" passes, while "12x" fails on *end and values beyond long's range fail on errno.
bool parseInt(const std::string& text, int32_t lo, int32_t hi, int32_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < lo || value > hi) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

bool parseShowMark(const std::string& text, ShowMark* out) {
  // A colon anywhere selects a song position, so "5:32" gives order 5, row 32. Both parts must be
  // 0 to 255, so "5:" and ":32" fail on their empty part.
  size_t colon = text.find(':');
  if (colon != std::string::npos) {
    ShowMark mark;
    mark.kind = ShowMark::SongPosition;
    if (!parseInt(text.substr(0, colon), 0, 255, &mark.order)) return false;
    if (!parseInt(text.substr(colon + 1), 0, 255, &mark.row)) return false;
    *out = mark;
    return true;
  }
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod also accepts forms such as "1e1" (10 s) and "inf", and isfinite rejects the latter.
  // Negative values are refused, but 0 is allowed.
  double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value) || value < 0.0) return false;
  out->kind = ShowMark::Seconds;
  out->seconds = value;
  return true;
}

bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions* out, std::string* error) {
  // Parsing works on a local copy of the defaults, and it is copied to out only when every
  // argument parses, so out is untouched on failure. A repeated option overwrites the earlier
  // value.
  CaptureOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    // Every option except --help and -h takes exactly one value from the next argument.
    static const char* const kValueOptions[] = {"--fps", "--scale", "--out", "--every", "--data", "--from", "--to"};
    bool known = false;
    for (const char* option : kValueOptions) known = known || arg == option;
    if (!known) {
      *error = "unknown option " + arg;
      return false;
    }
    if (i + 1 >= argc) {
      *error = "missing value after " + arg;
      return false;
    }
    // The value is consumed even if it looks like an option, so "--out --fps" sets out to "--fps".
    std::string value = argv[++i];
    bool ok = true;
    if (arg == "--fps") {
      ok = parseInt(value, 1, 240, &options.fps);
    } else if (arg == "--scale") {
      ok = parseInt(value, 1, 16, &options.scale);
    } else if (arg == "--out") {
      ok = !value.empty();
      options.out = value;
    } else if (arg == "--every") {
      ShowMark mark;
      // Only positive seconds are accepted, so "0" and "5:32" are refused. sheetEvery is assigned
      // even on failure, but failure returns before options reach out.
      ok = parseShowMark(value, &mark) && mark.kind == ShowMark::Seconds && mark.seconds > 0.0;
      options.sheetEvery = mark.seconds;
    } else if (arg == "--data") {
      ok = !value.empty();
      options.dataDir = value;
    } else if (arg == "--from") {
      ok = parseShowMark(value, &options.from);
    } else {
      // Only known options get this far, so the remaining case is --to.
      ok = parseShowMark(value, &options.to);
    }
    if (!ok) {
      *error = "bad value for " + arg + ": " + value;
      return false;
    }
  }
  *out = options;
  return true;
}

// A None mark is never reached. A song position compares the order first and then the row, so the
// mark 5:32 is reached at 5:32, 5:40 and 6:0, but not at 5:31.
bool markReached(const ShowMark& mark, double seconds, int32_t order, int32_t row) {
  switch (mark.kind) {
    case ShowMark::None: return false;
    case ShowMark::Seconds: return seconds >= mark.seconds;
    case ShowMark::SongPosition: return order > mark.order || (order == mark.order && row >= mark.row);
  }
  return false;
}

namespace {

std::string lowerCase(std::string text) {
  // The char is cast to unsigned char first because passing a negative char to tolower is
  // undefined.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string describeMark(const ShowMark& mark) {
  char text[48];
  if (mark.kind == ShowMark::Seconds) {
    // %g prints 12.5 as "12.5" and 5.0 as "5".
    std::snprintf(text, sizeof text, "%g s", mark.seconds);
  } else {
    std::snprintf(text, sizeof text, "%d:%d", mark.order, mark.row);
  }
  return text;
}

// Whether `from` comes at or after `to`; marks of different kinds cannot be told apart
// before the show runs.
bool notBefore(const ShowMark& from, const ShowMark& to) {
  // Returning false for mixed kinds lets such a range pass the check.
  if (from.kind == ShowMark::None || to.kind == ShowMark::None || from.kind != to.kind) return false;
  if (from.kind == ShowMark::Seconds) return from.seconds >= to.seconds;
  return from.order > to.order || (from.order == to.order && from.row >= to.row);
}

// Why a mark lies past the show's end, or empty.
std::string pastTheEnd(const char* option, const ShowMark& mark, int32_t endOrder, double songSeconds) {
  // A position at the end order counts as past the end: with endOrder 17, the mark 17:0 is
  // rejected.
  if (mark.kind == ShowMark::SongPosition && mark.order >= endOrder) {
    return std::string(option) + " " + describeMark(mark) + " is past the end: the show stops at order " +
           std::to_string(endOrder);
  }
  // Seconds equal to the song's length also count as past the end.
  if (mark.kind == ShowMark::Seconds && mark.seconds >= songSeconds) {
    char text[96];
    std::snprintf(text, sizeof text, " is past the end: the song lasts %.1f s", songSeconds);
    return std::string(option) + " " + describeMark(mark) + text;
  }
  return {};
}

}  // namespace

bool chooseOutputKind(const std::string& out, OutputKind* kind, std::string* error) {
  std::error_code ec;
  // A trailing '/' means a folder even when none exists yet. ec absorbs filesystem errors, so a
  // path that cannot be checked is not treated as a folder.
  if (!out.empty() && (out.back() == '/' || std::filesystem::is_directory(out, ec))) {
    *kind = OutputKind::PngFolder;
    return true;
  }
  // extension() keeps the dot and is lowercased, so "CLIP.MP4" gives Mp4, while a name with no
  // extension gives "" and an error.
  std::string extension = lowerCase(std::filesystem::path(out).extension().string());
  if (extension == ".mp4") {
    *kind = OutputKind::Mp4;
  } else if (extension == ".webm") {
    *kind = OutputKind::WebM;
  } else if (extension == ".png") {
    *kind = OutputKind::ContactSheet;
  } else {
    *error = "cannot write " + out +
             ": name a .mp4 or .webm video, a .png contact sheet, or a folder for PNG frames (ending in /)";
    return false;
  }
  return true;
}

bool checkCaptureRange(const ShowMark& from, const ShowMark& to, int32_t endOrder, double songSeconds,
                       std::string* error) {
  // Only the first problem is reported, checked in this order: --from past the end, then an empty
  // range, then --to past the end.
  std::string why = pastTheEnd("--from", from, endOrder, songSeconds);
  if (why.empty() && notBefore(from, to)) {
    why = "empty range: --from " + describeMark(from) + " is not before --to " + describeMark(to);
  }
  // --to may equal the end order, since that is where the show stops anyway: with endOrder 17,
  // "17:0" passes and "18:0" fails. A --to given in seconds past the song's length is not refused.
  if (why.empty() && to.kind == ShowMark::SongPosition && to.order > endOrder) {
    why = pastTheEnd("--to", to, endOrder, songSeconds);
  }
  if (why.empty()) return true;
  *error = why;
  return false;
}
