// fxshots: plays the 2D stage against a simulated song clock and writes chosen frames as PNG,
// so each phase can be looked at without running the show.
// Usage: fxshots [data folder] [output folder]
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fx/fx_stage.h"
#include "fx/show_timeline.h"
#include "platform/display_system.h"
#include "platform/random.h"
#include "platform/song_position.h"
#include "platform/surface.h"
#include "tools/common/png_file.h"

namespace {

constexpr float kFrameSeconds = 0.02f;     // 50 frames a second
constexpr double kRowsPerSecond = 125.0 * 2.0 / 5.0 / 6.0;  // 125 BPM at speed 6

struct Shot {
  int32_t order;
  int32_t row;
};
// The frames worth a look: the trace early and late, each cue, the smear between cues, the
// logo, the lens, the burnt-in text, the rippled text and the frozen end.
constexpr Shot kShots[] = {
    {0, 4}, {0, 24}, {0, 60}, {1, 16}, {1, 32}, {1, 40}, {2, 0}, {2, 16}, {2, 32}, {2, 48},
    {11, 8}, {12, 8}, {12, 40}, {13, 2}, {13, 40}, {14, 8}, {14, 40}, {16, 60},
};

bool wanted(int32_t order, int32_t row) {
  for (const Shot& s : kShots) {
    if (s.order == order && s.row == row) return true;
  }
  return false;
}

bool writeFrame(Surface* surface, const std::string& path) {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  if (surface->lock(&bits, &pitch) < 0) return false;
  bool ok = writePng(path, bits, surface->width(), surface->height(), pitch);
  surface->unlock();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dataFolder = argc > 1 ? argv[1] : "data";
  const std::string outFolder = argc > 2 ? argv[2] : "fxshots";
  std::filesystem::create_directories(outFolder);

  resetFxState();
  randomSeed(1);
  DisplaySystem* ddraw = nullptr;
  if (DisplaySystem::create(&ddraw) < 0) return 1;
  int status = 0;
  {
    FixedSongPosition song;
    FxStage stage(song, dataFolder);
    Status initStatus = stage.init(ddraw);
    if (initStatus < 0) {
      std::fprintf(stderr, "fxshots: the stage did not init from %s (0x%08X)\n", dataFolder.c_str(),
                   static_cast<unsigned>(initStatus));
      status = 1;
    }
    int32_t lastShot = -1;
    // The 3D orders 3 to 10 are skipped; the song's time runs on through them.
    for (int32_t frame = 0; status == 0; ++frame) {
      float t = 0.5f + static_cast<float>(frame) * kFrameSeconds;
      int32_t songRow = static_cast<int32_t>(std::floor(frame * static_cast<double>(kFrameSeconds) * kRowsPerSecond));
      int32_t order = songRow / kRowsPerOrder;
      int32_t row = songRow % kRowsPerOrder;
      if (order >= kEndOrder) break;
      if (order >= kFirst3DOrder && order < kFirstClosingOrder) continue;
      song.set(order, row);
      stage.update(t);
      if (wanted(order, row) && order * kRowsPerOrder + row != lastShot) {
        lastShot = order * kRowsPerOrder + row;
        char name[64];
        std::snprintf(name, sizeof name, "fx-order%02d-row%02d.png", order, row);
        std::string path = outFolder + "/" + name;
        if (!writeFrame(stage.resultSurface(), path)) {
          std::fprintf(stderr, "fxshots: cannot write %s\n", path.c_str());
          status = 1;
        } else {
          std::printf("%s\n", path.c_str());
        }
      }
    }
  }
  ddraw->release();
  return status;
}
