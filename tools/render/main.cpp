// zotrender: renders frames of the room along the camera path to PNG files, and can dump the
// arrays it drew for the Mesa comparison.
//   zotrender DATA_DIR OUT_DIR [--frames N] [--size WxH] [--dump FILE] [--diffuse-only]
// --diffuse-only clears the materials' ambient so the light's diffuse term shades the room
// (the shipped materials are lit fully by the ambient level alone).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/screen_size.h"
#include "platform/surface.h"
#include "scene/scene_store.h"
#include "tools/common/png_file.h"
#include "tools/render/room_session.h"

namespace {

// Number of frames rendered when --frames is not given.
constexpr int32_t kDefaultFrames = 8;
// Upper bound accepted by --frames, which also bounds how many PNG files one run writes.
constexpr int32_t kMaxFrames = 10000;

// Command-line settings. Width and height default to the platform's screen size.
struct Options {
  std::string dataDir;
  std::string outDir;
  int32_t frames = kDefaultFrames;
  int32_t width = kScreenWidth;
  int32_t height = kScreenHeight;
  std::string dumpPath;
  bool diffuseOnly = false;
};

int usage() {
  std::fprintf(stderr, "usage: zotrender DATA_DIR OUT_DIR [--frames N] [--size WxH] [--dump FILE] [--diffuse-only]\n");
  return 2;
}

// Returns false on fewer than two paths, an unknown word, a flag missing its value, or a value out
// of range. A flag given twice keeps its last value.
bool parseOptions(int argc, char** argv, Options* options) {
  if (argc < 3) return false;
  options->dataDir = argv[1];
  options->outDir = argv[2];
  for (int i = 3; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
      // atoi gives 0 for text that is not a number, and the range check below rejects it.
      options->frames = std::atoi(argv[++i]);
      if (options->frames < 1 || options->frames > kMaxFrames) return false;
    } else if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
      // Expects width and height joined by x, as in 640x480. Each side must lie in 1..4096.
      if (std::sscanf(argv[++i], "%dx%d", &options->width, &options->height) != 2) return false;
      if (options->width < 1 || options->height < 1 || options->width > 4096 || options->height > 4096) return false;
    } else if (std::strcmp(argv[i], "--dump") == 0 && hasValue) {
      options->dumpPath = argv[++i];
    } else if (std::strcmp(argv[i], "--diffuse-only") == 0) {
      options->diffuseOnly = true;
    } else {
      // Also reached when --frames, --size or --dump is the last word, since hasValue is then
      // false.
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, &options)) return usage();
  std::error_code ignored;
  // A failure to create the folder is not reported here; it shows up as the first PNG that cannot
  // be written.
  std::filesystem::create_directories(options.outDir, ignored);

  RoomSession session;
  std::string error;
  if (failed(openRoom(options.dataDir, options.width, options.height, &session, &error))) {
    std::fprintf(stderr, "zotrender: %s\n", error.c_str());
    return 1;
  }
  if (options.diffuseOnly) {
    // Done before dumpRoom, so the dump carries the cleared ambient too.
    for (Material& m : session.store->materials) m.ambient = {0, 0, 0, 0};
  }
  RoomDump dump = dumpRoom(session);
  // Reset after the dump and before the first render, so times[0] fixes the path's origin.
  CameraPath::resetTimeOrigin();
  int status = 0;
  const std::vector<float> times = pathFrameTimes(*session.store, options.frames);
  for (size_t i = 0; i < times.size(); ++i) {
    renderRoomFrame(session, times[i]);
    // dumpFrame reads the matrices this update just set, so it must follow renderRoomFrame for the
    // same time.
    dump.frames.push_back(dumpFrame(session, times[i]));
    char name[64];
    // Three-digit numbering keeps names in order up to frame 999; higher indexes simply print more
    // digits.
    std::snprintf(name, sizeof(name), "/frame_%03zu.png", i);
    const std::string path = options.outDir + name;
    const Surface& frame = *session.backBuffer;
    // Passing the first row with the pitch lets the writer step over any padding at the end of
    // each row.
    if (!writePng(path, frame.row(0), frame.width(), frame.height(), frame.pitch())) {
      std::fprintf(stderr, "zotrender: cannot write %s\n", path.c_str());
      status = 1;
      // Stops at the first failed write, and the dump below is then skipped as well.
      break;
    }
    std::printf("%s  t=%.3f s\n", path.c_str(), static_cast<double>(times[i]));
  }
  if (status == 0 && !options.dumpPath.empty() && !writeRoomDump(options.dumpPath, dump)) {
    std::fprintf(stderr, "zotrender: cannot write %s\n", options.dumpPath.c_str());
    status = 1;
  }
  closeRoom(&session);
  return status;
}
