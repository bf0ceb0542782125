// fxshots: plays the 2D stage against the song rendered in step (as the capture does) and
// writes chosen frames as PNG, so each phase can be looked at without running the show.
// Usage: fxshots [data folder] [output folder]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/show_names.h"
#include "fx/fx_stage.h"
#include "fx/show_timeline.h"
#include "platform/display_system.h"
#include "platform/offline_song.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "tools/common/png_file.h"

namespace {

constexpr int32_t kFramesPerSecond = 50;
constexpr float kFrameSeconds = 1.0f / kFramesPerSecond;

struct Shot {
  int32_t order;
  int32_t row;  // negative: counted back from the order's end, -1 its last row
};
// The frames worth a look: the trace early and late, each cue, the smear between cues, the
// logo, the lens, the burnt-in text, the rippled text and the frozen end.
constexpr Shot kShots[] = {
    {0, 4},  {0, 24}, {0, 60}, {1, 16},  {1, 32}, {1, 40},  {2, 0},  {2, 16},  {2, 32},
    {2, 48}, {11, 8}, {12, 8}, {12, 40}, {13, 2}, {13, -1}, {14, 8}, {14, 40}, {16, -1},
};

// Orders have the lengths of their patterns, read from the song.
bool wanted(const OfflineSong& song, int32_t order, int32_t row) {
  for (const Shot& s : kShots) {
    int32_t shotRow = s.row >= 0 ? s.row : song.rowsInOrder(s.order) + s.row;
    if (s.order == order && shotRow == row) return true;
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
    OfflineSong song;
    const std::string songPath = dataFolder + "/" + kSongFile;
    if (failed(song.load(songPath.c_str(), kMixRate))) {
      std::fprintf(stderr, "fxshots: cannot load the song %s: %s\n", songPath.c_str(), song.loadError());
      ddraw->release();
      return 1;
    }
    std::vector<int16_t> sound(static_cast<size_t>(kMixRate / kFramesPerSecond) * 2);
    FxStage stage(song, dataFolder);
    Status initStatus = stage.init(ddraw);
    if (initStatus < 0) {
      std::fprintf(stderr, "fxshots: the stage did not init from %s (0x%08X)\n", dataFolder.c_str(),
                   static_cast<unsigned>(initStatus));
      status = 1;
    }
    Shot lastShot{-1, -1};
    // The 3D orders 3 to 10 are skipped; the song runs on through them.
    for (int32_t frame = 0; status == 0; ++frame) {
      float t = 0.5f + static_cast<float>(frame) * kFrameSeconds;
      if (frame > 0) song.render(sound.data(), kMixRate / kFramesPerSecond);
      int32_t order = song.order();
      int32_t row = song.row();
      if (order >= kEndOrder || song.ended()) break;
      if (order >= kFirst3DOrder && order < kFirstClosingOrder) continue;
      stage.update(t);
      if (wanted(song, order, row) && (order != lastShot.order || row != lastShot.row)) {
        lastShot = Shot{order, row};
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
