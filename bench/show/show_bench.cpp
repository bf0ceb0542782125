// The show's time budget, measured over the real show built headless on a lockstep clock
// (as the capture does) at 60 frames a second, one thread:
//   start_ms     load (scene, pictures, song) to the first frame presented   <= 150 ms
//   worst_*_ms   the worst frame's CPU time (update, draw, present) per section <= 2 ms
// The other budget lines: the 3D frame >= 2x faster than Mesa's software GL on the same
// room (raster_bench), the capture >= 20x real time (capture_bench), and in headless
// Chromium >= 58 frames a second with the worst 1 % under 25 ms (tools/test-web.sh; the
// browser build runs only the plain loops).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/intro.h"
#include "display/display_device.h"
#include "fx/show_timeline.h"
#include "platform/offscreen_window.h"
#include "tools/capture/capture_session.h"

namespace {

constexpr int32_t kFps = 60;
constexpr int32_t kSampleRate = 44100;

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Frames go nowhere.
class NullPresenter final : public Presenter {
 public:
  Status present(Surface&, const Rect*) override { return S_OK; }
};

// The song's sections: opening (orders 0-2), flight (3-10), closing (11-16).
int32_t sectionOf(int32_t order) { return order < kFirst3DOrder ? 0 : order < kFirstClosingOrder ? 1 : 2; }

struct ShowFigures {
  double startMs = 0.0;
  double worstMs[3] = {0.0, 0.0, 0.0};
  int64_t worstFrame[3] = {0, 0, 0};  // which frame of the show it was
  double meanMs[3] = {0.0, 0.0, 0.0};
  int64_t frames[3] = {0, 0, 0};
  // A shared machine steals whole milliseconds now and then: the 99.9th percentile and the
  // count of frames over budget say whether a worst frame is the show's or the machine's.
  double p999Ms[3] = {0.0, 0.0, 0.0};
  int64_t overBudget[3] = {0, 0, 0};
};

constexpr double kFrameBudgetMs = 2.0;

// Renders the sound of frames up to `frame`, so the song stands where that frame's time is.
void advanceSong(OfflineSong& song, std::vector<int16_t>& audio, int64_t frame) {
  int64_t count = frame * kSampleRate / kFps - song.songFrames();
  if (count <= 0) return;
  audio.resize(static_cast<size_t>(count) * 2);
  song.render(audio.data(), static_cast<int32_t>(count));
}

bool runShow(ShowFigures* figures) {
  FrameClock clock(kFps);
  OfflineSong song;
  NullPresenter presenter;
  std::vector<int16_t> audio;
  OffscreenWindow window(Rect{0, 0, kScreenWidth, kScreenHeight},
                         DisplayMode{kScreenWidth, kScreenHeight, kScreenBitsPerPixel, 60}, &presenter);
  IntroOutcome outcome;
  double start = cpuMs();
  Application application(&window, 1, introFactory(clock, song, &outcome));
  if (outcome.sceneMalformed || outcome.setupExitCode != 0) return false;
  if (failed(song.load("zotintro.xm", kSampleRate))) return false;
  frameGates().ready = 1;
  double sum[3] = {0.0, 0.0, 0.0};
  std::vector<double> times[3];
  for (int64_t frame = 0; song.order() < kEndOrder && !song.ended(); ++frame) {
    int32_t section = sectionOf(song.order());
    double begin = cpuMs();
    application.runFrame();
    application.present();
    double end = cpuMs();
    if (frame == 0) figures->startMs = end - start;
    if (end - begin > figures->worstMs[section]) {
      figures->worstMs[section] = end - begin;
      figures->worstFrame[section] = frame;
    }
    sum[section] += end - begin;
    times[section].push_back(end - begin);
    figures->overBudget[section] += end - begin > kFrameBudgetMs;
    ++figures->frames[section];
    // The sound plays on its own thread in the show: not part of a frame.
    clock.setFrame(frame + 1);
    advanceSong(song, audio, frame + 1);
  }
  frameGates().ready = 0;
  for (std::vector<double>& t : times) std::sort(t.begin(), t.end());
  for (int32_t s = 0; s < 3; ++s) {
    if (!times[s].empty()) figures->p999Ms[s] = times[s][times[s].size() * 999 / 1000];
  }
  for (int32_t s = 0; s < 3; ++s) figures->meanMs[s] = figures->frames[s] ? sum[s] / static_cast<double>(figures->frames[s]) : 0.0;
  return true;
}

void wholeShowBudget(benchmark::State& state) {
  if (chdir(ZOT_DATA_DIR) != 0) {
    state.SkipWithError("no data folder");
    return;
  }
  ShowFigures figures;
  for (auto _ : state) {
    // The scene loader's log would otherwise go to the terminal.
    std::fflush(stdout);
    int saved = dup(1), devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    bool ran = runShow(&figures);
    std::fflush(stdout);
    dup2(saved, 1);
    close(devNull);
    close(saved);
    if (!ran) {
      state.SkipWithError("the show could not be set up");
      return;
    }
  }
  static const char* const kNames[3] = {"opening", "flight", "closing"};
  state.counters["start_ms"] = figures.startMs;
  for (int32_t s = 0; s < 3; ++s) {
    state.counters[std::string("worst_") + kNames[s] + "_ms"] = figures.worstMs[s];
    state.counters[std::string("mean_") + kNames[s] + "_ms"] = figures.meanMs[s];
    state.counters[std::string("p999_") + kNames[s] + "_ms"] = figures.p999Ms[s];
    state.counters[std::string("over2ms_") + kNames[s]] = static_cast<double>(figures.overBudget[s]);
    state.counters[std::string("worst_") + kNames[s] + "_frame"] = static_cast<double>(figures.worstFrame[s]);
  }
}

}  // namespace

// One run is the whole show; its process-wide state (trace, clocks, camera origin) carries
// over, so only one run is the real show.
BENCHMARK(wholeShowBudget)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
