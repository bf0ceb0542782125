// The whole show rendered offline at 60 frames a second with no output, reported as how many
// times faster than real time it runs (song seconds over wall seconds).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "app/show_names.h"
#include "tools/capture/capture_session.h"

namespace {

void wholeShow(benchmark::State& state) {
  if (chdir(ZOT_DATA_DIR) != 0) {
    state.SkipWithError("no data folder");
    return;
  }
  double songSeconds = 0.0, wallSeconds = 0.0;
  int64_t frames = 0;
  for (auto _ : state) {
    // The scene loader's log would otherwise go to the terminal.
    std::fflush(stdout);
    int saved = dup(1), devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    CaptureOptions options;
    CaptureSession session(options, nullptr);
    auto start = std::chrono::steady_clock::now();
    CaptureResult result = session.run();
    auto end = std::chrono::steady_clock::now();
    std::fflush(stdout);
    dup2(saved, 1);
    close(devNull);
    close(saved);
    if (result.exitCode != 0) {
      state.SkipWithError(result.error.c_str());
      return;
    }
    songSeconds += static_cast<double>(result.songFrames) / kMixRate;
    wallSeconds += std::chrono::duration<double>(end - start).count();
    frames += result.framesShown;
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["x_realtime"] = songSeconds / wallSeconds;
  state.counters["ms_per_frame"] = wallSeconds * 1000.0 / static_cast<double>(frames);
}

}  // namespace

// One run is over two minutes of show; a handful is plenty. The show's process-wide state
// (trace, clocks, camera origin) carries over between runs, so only the first is the real show.
BENCHMARK(wholeShow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
