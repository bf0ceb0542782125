// Frames of the shipped room at 320 x 240 along the camera path, one thread: our software
// device, and Mesa's software OpenGL drawing the same arrays, with the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "scene/scene_store.h"
#include "tools/render/room_session.h"
#if defined(ZOT_WITH_MESA)
#include "tools/mesaref/mesa_renderer.h"
#endif

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kPathFrames = 64;

// The room, its frame times and the matrices of each, made once for both renderers.
struct RoomFixture {
  RoomSession session;
  std::vector<float> times;
  RoomDump dump;
  bool ready = false;

  RoomFixture() {
    std::string error;
    if (failed(openRoom(ZOT_DATA_DIR, kWidth, kHeight, &session, &error))) {
      std::fprintf(stderr, "room_bench: %s\n", error.c_str());
      return;
    }
    times = pathFrameTimes(*session.store, kPathFrames);
    dump = dumpRoom(session);
    CameraPath::resetTimeOrigin();
    for (float t : times) {
      renderRoomFrame(session, t);
      dump.frames.push_back(dumpFrame(session, t));
    }
    ready = true;
  }
  ~RoomFixture() { closeRoom(&session); }
};

RoomFixture& room() {
  static RoomFixture fixture;
  return fixture;
}

void softwareRoomFrame(benchmark::State& state) {
  RoomFixture& r = room();
  if (!r.ready) {
    state.SkipWithError("no room");
    return;
  }
  size_t frame = 0;
  for (auto _ : state) {
    renderRoomFrame(r.session, r.times[frame]);
    frame = (frame + 1) % r.times.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(softwareRoomFrame)->Name("SoftwareDevice/RoomFrame")->Unit(benchmark::kMillisecond)->MinTime(2.0);

#if defined(ZOT_WITH_MESA)
void mesaRoomFrame(benchmark::State& state) {
  RoomFixture& r = room();
  static MesaRenderer mesa;
  static const bool opened = r.ready && mesa.open(r.dump, true);
  if (!opened) {
    state.SkipWithError("no OSMesa context");
    return;
  }
  size_t frame = 0;
  for (auto _ : state) {
    mesa.renderFrame(r.dump.frames[frame]);
    frame = (frame + 1) % r.dump.frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(mesaRoomFrame)->Name("MesaSoftwareGL/RoomFrame")->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

// The console report, and the real time per frame of each benchmark for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        msPerFrame[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> msPerFrame;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = reporter.msPerFrame.find("SoftwareDevice/RoomFrame/min_time:2.000");
  auto mesa = reporter.msPerFrame.find("MesaSoftwareGL/RoomFrame/min_time:2.000");
  if (ours != reporter.msPerFrame.end() && mesa != reporter.msPerFrame.end() && ours->second > 0) {
    std::printf("software device %.3f ms/frame, Mesa software GL %.3f ms/frame: %.2f x faster\n", ours->second,
                mesa->second, mesa->second / ours->second);
  }
  benchmark::Shutdown();
  return 0;
}
