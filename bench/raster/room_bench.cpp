// Frames of the shipped room at 320 x 240 along the camera path, one thread: our software
// device, and Mesa's software OpenGL drawing the same arrays, with the ratio of the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/screen_size.h"
#include "scene/scene_store.h"
#include "tools/render/room_session.h"
#if defined(ZOT_WITH_MESA)
#include "tools/mesaref/mesa_renderer.h"
#endif

namespace {

constexpr int32_t kPathFrames = 64;

// The room, its frame times and the matrices of each, made once for both renderers.
struct RoomFixture {
  RoomSession session;
  std::vector<float> times;
  RoomDump dump;
  bool ready = false;

  RoomFixture() {
    std::string error;
    if (failed(openRoom(ZOT_DATA_DIR, kScreenWidth, kScreenHeight, &session, &error))) {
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
}
// The machine is shared: the least time of several runs is the one least disturbed by others.
double least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void roomBenchmark(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(6)->ComputeStatistics("min", least);
}

BENCHMARK(softwareRoomFrame)->Name("SoftwareDevice/RoomFrame")->Apply(roomBenchmark);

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
}
BENCHMARK(mesaRoomFrame)->Name("MesaSoftwareGL/RoomFrame")->Apply(roomBenchmark);
#endif

// The console report, and the least CPU time per frame of each benchmark for the closing ratio
// (one thread each, so CPU time is the work done, whatever else the machine runs).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred) {
        msPerFrame[run.run_name.function_name] = run.GetAdjustedCPUTime();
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
  auto ours = reporter.msPerFrame.find("SoftwareDevice/RoomFrame");
  auto mesa = reporter.msPerFrame.find("MesaSoftwareGL/RoomFrame");
  if (ours != reporter.msPerFrame.end() && mesa != reporter.msPerFrame.end() && ours->second > 0) {
    std::printf("least CPU time a frame: software device %.3f ms, Mesa software GL %.3f ms: %.2f x faster\n",
                ours->second, mesa->second, mesa->second / ours->second);
  }
  benchmark::Shutdown();
  return 0;
}
