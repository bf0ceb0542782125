// zotgen-scene: writes the show's spiral room as OUTDIR/spiral.ase, or a large scene for loader measurements.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/scene/scene_export.h"

namespace {

constexpr int32_t kLargestScene = 4000;  // MB; beyond any measurement we need

void printUsage() {
  std::fprintf(stderr,
               "usage: zotgen-scene OUTDIR\n"
               "       zotgen-scene --large SIZE_MB FILE\n");
}

// A whole positive decimal number up to the limit, or 0.
int32_t parseMegabytes(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > kLargestScene) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--large") != 0) {
    if (writeSpiralScene(argv[1]) != 0) {
      std::fprintf(stderr, "zotgen-scene: cannot write %s/%s\n", argv[1], kSpiralSceneName);
      return 1;
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--large") == 0) {
    const int32_t megabytes = parseMegabytes(argv[2]);
    if (megabytes == 0) {
      std::fprintf(stderr, "zotgen-scene: SIZE_MB must be a whole number from 1 to %d\n", kLargestScene);
      return 2;
    }
    if (writeLargeScene(argv[3], megabytes) != 0) {
      std::fprintf(stderr, "zotgen-scene: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  printUsage();
  return 2;
}
