// The show's time budget, measured over the real show built headless on a lockstep clock
// (as the capture does) at 60 frames a second, one thread:
//   start_ms     load (scene, pictures, song) to the first frame presented   <= 150 ms
//   worst_*_ms   the worst frame's CPU time (update, draw, present) per section <= 2 ms
// The show is deterministic, so it runs kRuns times, each in a fresh process (its state is
// process-wide), and each frame counts with the least time it took: a shared virtual
// machine steals whole milliseconds now and then, counted as the thread's own time.
// worst_raw_*_ms is the worst any single run saw.
// The other budget lines: the 3D frame >= 2x faster than Mesa's software GL on the same
// room (raster_bench), the capture >= 20x real time (capture_bench), and in headless
// Chromium >= 58 frames a second with the worst 1 % under 25 ms (tools/test-web.sh; the
// browser build runs only the plain loops).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/show_start.h"
#include "display/display_device.h"
#include "fx/show_timeline.h"
#include "platform/offscreen_window.h"
#include "tools/capture/capture_session.h"

namespace {

constexpr int32_t kFps = 60;
constexpr int32_t kRuns = 3;
constexpr double kFrameBudgetMs = 2.0;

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

// One run of the show: start-up and each frame's CPU time with its section.
struct ShowRun {
  double startMs = 0.0;
  std::vector<double> frameMs;
  std::vector<int32_t> section;
};

// Renders the sound of frames up to `frame`, so the song stands where that frame's time is.
void advanceSong(OfflineSong& song, std::vector<int16_t>& audio, int64_t frame) {
  int64_t count = frame * kMixRate / kFps - song.songFrames();
  if (count <= 0) return;
  audio.resize(static_cast<size_t>(count) * 2);
  song.render(audio.data(), static_cast<int32_t>(count));
}

bool runShow(ShowRun* run) {
  FrameClock clock(kFps);
  OfflineSong song;
  NullPresenter presenter;
  std::vector<int16_t> audio;
  OffscreenWindow window(Rect{0, 0, kScreenWidth, kScreenHeight},
                         DisplayMode{kScreenWidth, kScreenHeight, kScreenBitsPerPixel, 60}, &presenter);
  double start = cpuMs();
  ShowStart show = buildShow(&window, 1, clock, song);
  std::unique_ptr<Application> application(show.application);
  if (show.exitCode != 0) return false;
  if (failed(song.load(kSongFile, kMixRate))) return false;
  for (int64_t frame = 0; song.order() < kEndOrder && !song.ended(); ++frame) {
    run->section.push_back(sectionOf(song.order()));
    double begin = cpuMs();
    application->runFrame();
    application->present();
    double end = cpuMs();
    if (frame == 0) run->startMs = end - start;
    run->frameMs.push_back(end - begin);
    // The sound plays on its own thread in the show: not part of a frame.
    clock.setFrame(frame + 1);
    advanceSong(song, audio, frame + 1);
  }
  return true;
}

bool writeAll(int fd, const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    ssize_t n = write(fd, p, bytes);
    if (n <= 0) return false;
    p += n, bytes -= static_cast<size_t>(n);
  }
  return true;
}

bool readAll(int fd, void* data, size_t bytes) {
  char* p = static_cast<char*>(data);
  while (bytes > 0) {
    ssize_t n = read(fd, p, bytes);
    if (n <= 0) return false;
    p += n, bytes -= static_cast<size_t>(n);
  }
  return true;
}

// The show in a fresh process, its loader log sent nowhere; false when it could not run.
bool runShowInChild(ShowRun* run) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(stdout);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(fds[0]);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    ShowRun mine;
    bool ran = runShow(&mine);
    std::fflush(stdout);
    uint64_t frames = ran ? mine.frameMs.size() : 0;
    bool sent = writeAll(fds[1], &frames, sizeof frames) && writeAll(fds[1], &mine.startMs, sizeof mine.startMs) &&
                writeAll(fds[1], mine.frameMs.data(), frames * sizeof(double)) &&
                writeAll(fds[1], mine.section.data(), frames * sizeof(int32_t));
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  uint64_t frames = 0;
  bool got = readAll(fds[0], &frames, sizeof frames) && readAll(fds[0], &run->startMs, sizeof run->startMs);
  run->frameMs.resize(frames);
  run->section.resize(frames);
  got = got && readAll(fds[0], run->frameMs.data(), frames * sizeof(double)) &&
        readAll(fds[0], run->section.data(), frames * sizeof(int32_t));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return got && frames > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void wholeShowBudget(benchmark::State& state) {
  if (chdir(ZOT_DATA_DIR) != 0) {
    state.SkipWithError("no data folder");
    return;
  }
  std::vector<ShowRun> runs(kRuns);
  for (auto _ : state) {
    for (ShowRun& run : runs) {
      if (!runShowInChild(&run) || run.frameMs.size() != runs[0].frameMs.size()) {
        state.SkipWithError("the show could not be run");
        return;
      }
    }
  }
  double start = runs[0].startMs;
  double worst[3] = {}, worstRaw[3] = {}, sum[3] = {};
  int64_t worstFrame[3] = {}, frames[3] = {}, over[3] = {};
  for (const ShowRun& run : runs) start = std::min(start, run.startMs);
  for (size_t f = 0; f < runs[0].frameMs.size(); ++f) {
    const int32_t s = runs[0].section[f];
    double least = runs[0].frameMs[f];
    for (const ShowRun& run : runs) {
      least = std::min(least, run.frameMs[f]);
      worstRaw[s] = std::max(worstRaw[s], run.frameMs[f]);
    }
    if (least > worst[s]) worst[s] = least, worstFrame[s] = static_cast<int64_t>(f);
    sum[s] += least;
    over[s] += least > kFrameBudgetMs;
    ++frames[s];
  }
  static const char* const kNames[3] = {"opening", "flight", "closing"};
  state.counters["start_ms"] = start;
  for (int32_t s = 0; s < 3; ++s) {
    const std::string name = kNames[s];
    state.counters["worst_" + name + "_ms"] = worst[s];
    state.counters["worst_" + name + "_frame"] = static_cast<double>(worstFrame[s]);
    state.counters["worst_raw_" + name + "_ms"] = worstRaw[s];
    state.counters["mean_" + name + "_ms"] = frames[s] ? sum[s] / static_cast<double>(frames[s]) : 0.0;
    state.counters["over2ms_" + name] = static_cast<double>(over[s]);
  }
}

}  // namespace

// One iteration is kRuns whole shows.
BENCHMARK(wholeShowBudget)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
