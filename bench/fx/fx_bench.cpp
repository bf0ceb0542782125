// Speed of the 2D effects: each 320x240 pass, and its time as a multiple of memcpy of the
// same 307200 bytes measured in the same run (counter x_memcpy).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "fx/mask_tracer.h"
#include "fx/overlay.h"
#include "fx/particle_list.h"
#include "fx/ripple_lens.h"
#include "fx/wobble_blend.h"
#include "platform/random.h"
#include "platform/surface.h"

namespace {

// Four bytes for each pixel of a 320 x 240 surface; every memcpy baseline, in BM_Memcpy and in
// reportRatio, copies exactly this many bytes.
constexpr size_t kFrameBytes = 320 * 240 * 4;
// After the timed loop, reportRatio runs kBatches batches of kCallsPerBatch calls each for the
// pass and for memcpy, so 15 x 20 = 300 extra calls of each.
constexpr int32_t kBatches = 15;
constexpr int32_t kCallsPerBatch = 20;

// Source and destination for the memcpy baseline, both allocated and written when constructed, so
// their pages are touched before any timing starts.
struct Frames {
  std::vector<uint8_t> from = std::vector<uint8_t>(kFrameBytes, 1);
  std::vector<uint8_t> to = std::vector<uint8_t>(kFrameBytes, 0);
};

// The destination is never read, so DoNotOptimize and ClobberMemory keep the compiler from
// dropping the copy.
void copyFrame(Frames& frames) {
  std::memcpy(frames.to.data(), frames.from.data(), kFrameBytes);
  benchmark::DoNotOptimize(frames.to.data());
  benchmark::ClobberMemory();
}

// Gives the mean nanoseconds per call over one batch; a batch of 20 calls that takes 40000 ns
// gives 2000 ns.
template <class F>
double batchNs(F& f) {
  auto start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < kCallsPerBatch; ++i) f();
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() / kCallsPerBatch;
}

// Best batch of the pass over best batch of memcpy, batches interleaved so both see the same
// load on a shared machine.
template <class F>
void reportRatio(benchmark::State& state, F pass) {
  Frames frames;
  auto copy = [&] { copyFrame(frames); };
  // Starting far above any real time makes the first batch always become the best.
  double bestPass = 1e300;
  double bestCopy = 1e300;
  for (int32_t b = 0; b < kBatches; ++b) {
    bestPass = std::min(bestPass, batchNs(pass));
    bestCopy = std::min(bestCopy, batchNs(copy));
  }
  // A best pass batch of 60000 ns against a best memcpy batch of 20000 ns reports 3.0.
  state.counters["x_memcpy"] = bestPass / bestCopy;
  state.counters["memcpy_ns"] = bestCopy;
}

// Fills only width * 4 bytes of each row through row(y), so any pitch padding is left as created.
// The values are 0..127 from a generator seeded with `seed`, so each run gets the same picture.
// The caller owns the surface and must release it.
Surface* randomSurface(int32_t width, int32_t height, uint32_t seed) {
  Surface* s = Surface::createOffscreen(width, height);
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t b = 0; b < width * 4; ++b) s->row(y)[b] = static_cast<uint8_t>(rng() & 0x7F);
  }
  return s;
}

void BM_Memcpy(benchmark::State& state) {
  Frames frames;
  for (auto _ : state) copyFrame(frames);
  // Reports throughput as kFrameBytes for each iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_Memcpy);

void BM_AddOverlayFullScreen(benchmark::State& state) {
  Surface* target = randomSurface(320, 240, 1);
  Surface* picture = randomSurface(320, 240, 2);
  auto pass = [&] {
    addOverlay(target, picture, 0, 0, 320, 240);
    benchmark::ClobberMemory();
  };
  for (auto _ : state) pass();
  // The pass keeps working on the same target after the timed loop, so the ratio measures the same
  // calls as the loop.
  reportRatio(state, pass);
  target->release();
  picture->release();
}
BENCHMARK(BM_AddOverlayFullScreen);

void BM_AddOverlayReference(benchmark::State& state) {
  Surface* target = randomSurface(320, 240, 1);
  Surface* picture = randomSurface(320, 240, 2);
  auto pass = [&] {
    // The reference routine gets raw row-0 pointers and pitches for the same full-screen
    // rectangle, so its ratio can be set beside the surface version.
    addOverlayPixelsReference(target->row(0), target->pitch(), picture->row(0), picture->pitch(), 0, 0, 320, 240);
    benchmark::ClobberMemory();
  };
  for (auto _ : state) pass();
  reportRatio(state, pass);
  target->release();
  picture->release();
}
BENCHMARK(BM_AddOverlayReference);

void BM_RippleStampAndApply(benchmark::State& state) {
  RippleLens lens;
  Surface* source = randomSurface(320, 240, 3);
  Surface* target = Surface::createOffscreen(320, 240);
  int32_t frame = 0;
  auto pass = [&] {
    // The lens moves along the stage's path range, x 46..174 and y 54..86.
    lens.stamp(46 + frame % 129, 54 + frame % 33);
    lens.apply(target, source);
    ++frame;
    benchmark::ClobberMemory();
  };
  for (auto _ : state) pass();
  reportRatio(state, pass);
  source->release();
  target->release();
}
BENCHMARK(BM_RippleStampAndApply);

void BM_RippleReference(benchmark::State& state) {
  RippleLens lens;
  Surface* source = randomSurface(320, 240, 3);
  Surface* target = Surface::createOffscreen(320, 240);
  auto pass = [&] {
    // (110, 70) is the middle of the moving lens's range: (46 + 174) / 2 and (54 + 86) / 2.
    lens.stampReference(110, 70);
    applyDisplacementReference(target->row(0), target->pitch(), source->row(0), source->pitch());
    benchmark::ClobberMemory();
  };
  for (auto _ : state) pass();
  reportRatio(state, pass);
  source->release();
  target->release();
}
BENCHMARK(BM_RippleReference);

void BM_WobblePass(benchmark::State& state) {
  // Resets the class-wide clock before and after, so this benchmark starts from a known clock and
  // leaves no time behind for later ones.
  WobbleBlend::resetClock();
  WobbleBlend wobble;
  Surface* picture = randomSurface(320, 240, 4);
  // t starts at 1.0; after 50 calls it is about 2.0.
  float t = 1.0f;
  auto pass = [&] {
    t += 0.02f;  // about one frame of the show
    wobble.apply(picture, t, 160, 120);
    benchmark::ClobberMemory();
  };
  for (auto _ : state) pass();
  reportRatio(state, pass);
  picture->release();
  WobbleBlend::resetClock();
}
BENCHMARK(BM_WobblePass);

void BM_ParticleFrame90(benchmark::State& state) {
  constexpr int32_t kLive = 90;
  // Seeding both the library's generator and the local one makes the spawn points and the list's
  // own randomness the same on every run; x falls in 0..299 and y in 0..219.
  randomSeed(1);
  ParticleList list;
  std::mt19937 rng(5);
  std::vector<std::pair<float, float>> spawn;
  for (int32_t i = 0; i < kLive; ++i) {
    int32_t x = static_cast<int32_t>(rng() % 300), y = static_cast<int32_t>(rng() % 220);
    list.add(30, x, y, 0.0f, 0.0f);
    spawn.emplace_back(static_cast<float>(x), static_cast<float>(y));
  }
  Surface* target = Surface::createOffscreen(320, 240);
  Surface* picture = randomSurface(32, 32, 6);
  auto pass = [&] {
    // Keep all 90 alive and near their spawn points: only the frame itself is measured.
    int32_t i = 0;
    // i pairs each particle with its spawn point by list order.
    for (Particle* p = list.first(); p; p = p->next, ++i) {
      p->energy = 30.0f;
      p->x = spawn[i].first;
      p->y = spawn[i].second;
    }
    list.frame(target, 10, picture, 3);
    benchmark::ClobberMemory();
  };
  for (auto _ : state) pass();
  reportRatio(state, pass);
  // Read after every call has run, so it shows whether all 90 particles were still alive at the
  // end.
  state.counters["live"] = list.count();
  target->release();
  picture->release();
}
BENCHMARK(BM_ParticleFrame90);

template <bool reference>
void rescanBench(benchmark::State& state) {
  MaskTracer tracer("/nonexistent/mask.pcx");  // an empty mask: every rescan reads it all
  int32_t x = 90, y = 151;
  auto pass = [&] {
    // The template flag chooses the branch, so each instantiation times only one path.
    if (reference) {
      int32_t fx = 0, fy = 0;
      benchmark::DoNotOptimize(MaskTracer::findInColumnOrderReference(tracer.mask(), 2, &fx, &fy));
    } else {
      // The level is set again before every step, so each call starts from the same setting.
      tracer.setLevel(1);
      tracer.step(x, y);
    }
    benchmark::ClobberMemory();
  };
  for (auto _ : state) pass();
  reportRatio(state, pass);
}
// Each wrapper gives one instantiation its own registered name.
void BM_TracerStuckRescan(benchmark::State& state) { rescanBench<false>(state); }
void BM_TracerRescanReference(benchmark::State& state) { rescanBench<true>(state); }
BENCHMARK(BM_TracerStuckRescan);
BENCHMARK(BM_TracerRescanReference);

}  // namespace

BENCHMARK_MAIN();
