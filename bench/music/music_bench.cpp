// What the song costs: one device callback on the audio thread, the silent path catching up a
// second of song (as after a minimised spell), and one position query on the main thread.
// Each "x real time" counter is song time over the time it took to render.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/music_player.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kCallbackFrames = 1024;
const std::string songPath = std::string(ZOT_DATA_DIR) + "/zotintro.xm";

// Loads and starts the song (from its beginning); false when it is missing.
bool startSong(MusicPlayer& player) { return succeeded(player.load(songPath.c_str())) && succeeded(player.play()); }

void deviceCallback(benchmark::State& state) {
  ManualAudioClock clock;
  MusicPlayer player({MusicOutput::Manual, &clock, kCallbackFrames, kCallbackFrames});
  player.init(kRate);
  if (!startSong(player)) return state.SkipWithError("no zotintro.xm");
  std::vector<int16_t> buffer(kCallbackFrames * 2);
  for (auto _ : state) {
    player.fillDevice(buffer.data(), kCallbackFrames);
    benchmark::DoNotOptimize(buffer.data());
    if (player.finished()) {  // start over so every callback renders song
      state.PauseTiming();
      player.free();
      startSong(player);
      state.ResumeTiming();
    }
  }
  double songSeconds = static_cast<double>(state.iterations()) * kCallbackFrames / kRate;
  state.counters["x real time"] = benchmark::Counter(songSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(deviceCallback);

void silentCatchUpOneSecond(benchmark::State& state) {
  ManualAudioClock clock;
  MusicPlayer player({MusicOutput::Silent, &clock});
  player.init(kRate);
  if (!startSong(player)) return state.SkipWithError("no zotintro.xm");
  for (auto _ : state) {
    clock.advance(1000000);
    benchmark::DoNotOptimize(player.order());
    if (player.finished()) {
      state.PauseTiming();
      player.free();
      startSong(player);
      state.ResumeTiming();
    }
  }
  state.counters["x real time"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(silentCatchUpOneSecond)->Unit(benchmark::kMillisecond);

void positionQuery(benchmark::State& state) {
  ManualAudioClock clock;
  MusicPlayer player({MusicOutput::Manual, &clock, kCallbackFrames, kCallbackFrames});
  player.init(kRate);
  if (!startSong(player)) return state.SkipWithError("no zotintro.xm");
  std::vector<int16_t> buffer(kCallbackFrames * 2);
  for (int i = 0; i < 200; ++i) player.fillDevice(buffer.data(), kCallbackFrames);
  clock.set(4000000);
  for (auto _ : state) benchmark::DoNotOptimize(player.position());
}
BENCHMARK(positionQuery);

}  // namespace

BENCHMARK_MAIN();
