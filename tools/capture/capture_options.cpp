// Command line of the capture program.
#include "tools/capture/capture_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

const char* const kCaptureUsage =
    "usage: zotcapture [options]\n"
    "Renders the show offline, frame by frame in step with the song, into a video.\n"
    "\n"
    "  --out PATH     output: PATH.mp4 (H.264 + AAC), PATH.webm (VP9 + Opus),\n"
    "                 PATH.png (a contact sheet: a grid of frames every --every seconds),\n"
    "                 or a folder of PNG frames plus audio.wav (default zotintro.mp4)\n"
    "  --fps N        frames a second, 1 to 240 (default 60)\n"
    "  --scale N      integer scale, nearest pixels, 1 to 16 (default 1: 320 x 240)\n"
    "  --from MARK    start of the output: seconds (12.5) or ORDER:ROW (5:32)\n"
    "  --to MARK      end of the output (default: the show's own end at order 17)\n"
    "  --every S      seconds between contact sheet frames (default 5)\n"
    "  --data DIR     folder holding the show's files (default data)\n"
    "  --help         this text\n";

namespace {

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
  double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value) || value < 0.0) return false;
  out->kind = ShowMark::Seconds;
  out->seconds = value;
  return true;
}

bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions* out, std::string* error) {
  CaptureOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (i + 1 >= argc) {
      *error = "missing value after " + arg;
      return false;
    }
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
      ok = parseShowMark(value, &mark) && mark.kind == ShowMark::Seconds && mark.seconds > 0.0;
      options.sheetEvery = mark.seconds;
    } else if (arg == "--data") {
      ok = !value.empty();
      options.dataDir = value;
    } else if (arg == "--from") {
      ok = parseShowMark(value, &options.from);
    } else if (arg == "--to") {
      ok = parseShowMark(value, &options.to);
    } else {
      *error = "unknown option " + arg;
      return false;
    }
    if (!ok) {
      *error = "bad value for " + arg + ": " + value;
      return false;
    }
  }
  *out = options;
  return true;
}

bool markReached(const ShowMark& mark, double seconds, int32_t order, int32_t row) {
  switch (mark.kind) {
    case ShowMark::None:
      return false;
    case ShowMark::Seconds:
      return seconds >= mark.seconds;
    case ShowMark::SongPosition:
      return order > mark.order || (order == mark.order && row >= mark.row);
  }
  return false;
}
