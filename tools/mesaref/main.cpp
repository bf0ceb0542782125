// zotmesaref: draws the frames of a room dump with Mesa's software OpenGL and, given our
// frames, compares them pixel by pixel.
//   zotmesaref DUMP OUT_DIR [--compare OURS_DIR] [--min-percent P] [--tolerance T]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/common/png_file.h"
#include "tools/mesaref/mesa_renderer.h"
#include "tools/mesaref/room_dump.h"

namespace {

// Command-line settings; minPercent and tolerance keep these defaults when their flags are absent,
// and an empty oursDir means frames are only drawn and written, not compared.
struct Options {
  std::string dumpPath;
  std::string outDir;
  std::string oursDir;
  double minPercent = 97.0;
  int32_t tolerance = 4;
};

// Figures for one frame's comparison, all over width x height pixels.
struct Comparison {
  double percentWithin = 0;  // pixels whose three channels all differ by at most the tolerance
  // Pixels whose three channels match exactly.
  double percentExact = 0;
  double meanDifference = 0;  // mean over channels
  // The largest single-channel difference met in the frame, 0 to 255.
  int32_t maxDifference = 0;
};

int usage() {
  std::fprintf(stderr, "usage: zotmesaref DUMP OUT_DIR [--compare OURS_DIR] [--min-percent P] [--tolerance T]\n");
  return 2;
}

// DUMP and OUT_DIR are positional; every flag takes the next argument as its value, and a flag
// given last with no value or any unknown argument fails, which sends main to usage. atof and atoi
// give 0 on text that is not a number, so "--tolerance x" compares with tolerance 0.
bool parseOptions(int argc, char** argv, Options* options) {
  if (argc < 3) return false;
  options->dumpPath = argv[1];
  options->outDir = argv[2];
  for (int i = 3; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--compare") == 0 && hasValue) {
      options->oursDir = argv[++i];
    } else if (std::strcmp(argv[i], "--min-percent") == 0 && hasValue) {
      options->minPercent = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--tolerance") == 0 && hasValue) {
      options->tolerance = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return true;
}

// Per pixel, the worst difference over the B, G and R bytes (bits 0 to 23, the X byte ignored)
// decides within and exact. Example: Mesa 0x00102030 against ours 0x00112A30 differs by 1 in red,
// 10 in green and 0 in blue, so worst is 10: not within tolerance 4, not exact, and 11 is added to
// total. ours.pixels must hold at least mesa.size() entries, which main ensures by matching sizes.
Comparison compare(const std::vector<uint32_t>& mesa, const PngImage& ours, int32_t tolerance) {
  Comparison result;
  int64_t within = 0, exact = 0, total = 0;
  for (size_t i = 0; i < mesa.size(); ++i) {
    int32_t worst = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
      int32_t a = static_cast<int32_t>((mesa[i] >> shift) & 0xFF);
      int32_t b = static_cast<int32_t>((ours.pixels[i] >> shift) & 0xFF);
      int32_t d = std::abs(a - b);
      worst = std::max(worst, d);
      total += d;
    }
    within += worst <= tolerance ? 1 : 0;
    exact += worst == 0 ? 1 : 0;
    result.maxDifference = std::max(result.maxDifference, worst);
  }
  // mesa.size() is width x height, never zero since readRoomDump refuses sides below 1; total sums
  // three channels a pixel, hence the division by pixels * 3.
  const double pixels = static_cast<double>(mesa.size());
  result.percentWithin = 100.0 * static_cast<double>(within) / pixels;
  result.percentExact = 100.0 * static_cast<double>(exact) / pixels;
  result.meanDifference = static_cast<double>(total) / (pixels * 3);
  return result;
}

}  // namespace

// Exits 2 on bad arguments, 1 when the dump, the context or one of our frames cannot be read, and
// 1 also when any frame falls below minPercent.
int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, &options)) return usage();
  RoomDump dump;
  if (!readRoomDump(options.dumpPath, &dump)) {
    std::fprintf(stderr, "zotmesaref: cannot read %s\n", options.dumpPath.c_str());
    return 1;
  }
  std::error_code ignored;
  // The error_code form keeps a failed create from throwing.
  std::filesystem::create_directories(options.outDir, ignored);
  MesaRenderer mesa;
  if (!mesa.open(dump, true)) {
    std::fprintf(stderr, "zotmesaref: OSMesa context failed\n");
    return 1;
  }
  std::printf("Mesa renderer: %s\n", mesa.rendererName().c_str());
  int status = 0;
  double worstPercent = 100.0;
  for (size_t i = 0; i < dump.frames.size(); ++i) {
    mesa.renderFrame(dump.frames[i]);
    char name[64];
    // The name begins with a slash and is appended to both folders, so our frames must be named
    // frame_000.png and on in the dump's frame order.
    std::snprintf(name, sizeof(name), "/frame_%03zu.png", i);
    const std::vector<uint32_t>& pixels = mesa.pixels();
    // Mesa's buffer is packed 4-byte pixels, so the pitch is width * 4.
    writePng(options.outDir + name, reinterpret_cast<const uint8_t*>(pixels.data()), dump.width, dump.height,
             dump.width * 4);
    if (options.oursDir.empty()) continue;
    PngImage ours;
    // A size mismatch counts as unreadable and ends the run at once, while a low score only sets
    // status and goes on to the next frame.
    if (!readPng(options.oursDir + name, &ours) || ours.width != dump.width || ours.height != dump.height) {
      std::fprintf(stderr, "zotmesaref: cannot read our frame %s%s\n", options.oursDir.c_str(), name);
      return 1;
    }
    const Comparison c = compare(pixels, ours, options.tolerance);
    // Starts at 100, so with no frames the summary reports 100.
    worstPercent = std::min(worstPercent, c.percentWithin);
    std::printf("frame %zu t=%.3f s: %.2f %% within %d levels, %.2f %% exact, mean difference %.3f, max %d\n", i,
                static_cast<double>(dump.frames[i].time), c.percentWithin, options.tolerance, c.percentExact,
                c.meanDifference, c.maxDifference);
    if (c.percentWithin < options.minPercent) status = 1;
  }
  if (!options.oursDir.empty()) {
    std::printf("worst frame: %.2f %% within %d levels (needed %.2f %%)\n", worstPercent, options.tolerance,
                options.minPercent);
  }
  return status;
}
