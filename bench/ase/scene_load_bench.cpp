// Loading a large scene file: our loader into the real scene store against the assimp
// importer, in MB/s (CPU time), plus each one's peak memory as a multiple of the file
// size, measured in a fresh process per loader.
//
// ase_bench [--scene_mb=N] [--scene=FILE] [--synthetic] [benchmark flags]. The file is
// written once to $TMPDIR: zotgen-scene's large scene when built, else (or with
// --synthetic) a repeated synthetic mesh.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <assimp/scene.h>
#include <algorithm>
#include <assimp/Importer.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ase/scene_loader.h"
#include "ase/store_builder.h"
#include "scene/scene_store.h"

#ifdef ZOT_HAVE_SCENE_GENERATOR
#include "tools/scene/scene_export.h"
#endif

namespace {

int32_t sceneMegabytes = 50;
std::string scenePath;
#ifdef ZOT_HAVE_SCENE_GENERATOR
bool syntheticScene = false;
#else
bool syntheticScene = true;
#endif
size_t sceneBytes = 0;

// A mesh block repeated until the file is large enough (without the scene generator).
void writeSyntheticScene(const std::string& path, int32_t megabytes) {
  std::ofstream out(path, std::ios::binary);
  out << "*3DSMAX_ASCIIEXPORT\t200\n*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n"
         "\t\t*MATERIAL_AMBIENT 0.5\t0.5\t0.5\n\t\t*MATERIAL_SHINE 0.25\n\t}\n}\n";
  const size_t target = static_cast<size_t>(megabytes) * 1000000;
  char line[256];
  while (static_cast<size_t>(out.tellp()) < target) {
    out << "*GEOMOBJECT {\n\t*NODE_NAME \"Box\"\n\t*MESH {\n\t\t*MESH_NUMVERTEX 100\n\t\t*MESH_NUMFACES 100\n"
           "\t\t*MESH_VERTEX_LIST {\n";
    for (int i = 0; i < 100; ++i) {
      std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEX %4d\t%.4f\t%.4f\t%.4f\n", i, i * 0.5, -i * 0.25, i * 1.125);
      out << line;
    }
    out << "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (int i = 0; i < 100; ++i) {
      std::snprintf(line, sizeof line,
                    "\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 "
                    "\t*MESH_MTLID 0\n",
                    i, i, (i + 1) % 100, (i + 2) % 100);
      out << line;
    }
    out << "\t\t}\n\t\t*MESH_NORMALS {\n";
    for (int i = 0; i < 100; ++i) {
      std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEXNORMAL %4d\t0.0000\t0.0000\t1.0000\n", i);
      out << line;
    }
    out << "\t\t}\n\t}\n\t*MATERIAL_REF 0\n}\n";
  }
}

void prepareScene() {
  if (sceneBytes > 0) return;
  if (scenePath.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    scenePath = std::string(tmp != nullptr ? tmp : "/tmp") + "/zot_bench_scene_" + std::to_string(sceneMegabytes) +
                (syntheticScene ? "mb_synthetic.ase" : "mb.ase");
    std::ifstream existing(scenePath, std::ios::binary);
    if (!existing) {
#ifdef ZOT_HAVE_SCENE_GENERATOR
      if (!syntheticScene) writeLargeScene(scenePath, sceneMegabytes);
#endif
      if (syntheticScene) writeSyntheticScene(scenePath, sceneMegabytes);
    }
  }
  std::ifstream scene(scenePath, std::ios::binary | std::ios::ate);
  sceneBytes = scene ? static_cast<size_t>(scene.tellg()) : 0;
}

// Our loader, the scene going into a real store; the log to the given sink.
void loadOurs(SceneLog::Sink sink, FILE* out) {
  SceneStore store(nullptr);
  StoreBuilder builder(store);
  SceneLog log(sink, out);
  SceneLoader loader(builder, log);
  loader.loadSceneFile(scenePath.c_str());
  benchmark::DoNotOptimize(store.meshHead);
}

void loadAssimp() {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(scenePath, 0);
  if (scene == nullptr) std::fprintf(stderr, "assimp: %s\n", importer.GetErrorString());
  benchmark::DoNotOptimize(scene);
}

// This process's own peak resident memory in bytes (VmHWM). Unlike the child's rusage,
// it leaves out what the forked copy of the benchmark held before its exec.
double ownPeakBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
  }
  return -1;
}

// The peak resident memory of a fresh process that does one load ("ours", "assimp") or
// none, in bytes, as that process measures it at its end.
double childPeakBytes(const char* what) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  std::string command = "'";
  command.append(self).append("' --peak-child=").append(what).append(" '--scene=").append(scenePath).append("'");
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  double peak = -1;
  if (std::fscanf(child, "%lf", &peak) != 1) peak = -1;
  return pclose(child) == 0 ? peak : -1;
}

// What a load adds to a process's peak: the loading child less an idle one.
double peakBytes(const char* what) { return childPeakBytes(what) - childPeakBytes("none"); }

void report(benchmark::State& state, const char* what) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sceneBytes));
  const double peak = peakBytes(what);
  state.counters["file_MB"] = static_cast<double>(sceneBytes) / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_x_file"] = peak / static_cast<double>(sceneBytes);
}

void BM_LoadScene_NullLog(benchmark::State& state) {
  prepareScene();
  for (auto _ : state) loadOurs(SceneLog::Sink::Null, stdout);
  report(state, "ours");
}

void BM_LoadScene_LogToDevNull(benchmark::State& state) {
  prepareScene();
  FILE* devNull = std::fopen("/dev/null", "w");
  for (auto _ : state) loadOurs(SceneLog::Sink::Stdout, devNull);
  report(state, "ours");
  std::fclose(devNull);
}

void BM_AssimpImport(benchmark::State& state) {
  prepareScene();
  for (auto _ : state) loadAssimp();
  report(state, "assimp");
}

// Each loader is timed five times, the runs of all three shuffled together, so that a
// burst of other work on a shared machine falls on both sides; medians are compared.
void repeated(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5); }
BENCHMARK(BM_LoadScene_NullLog)->Apply(repeated);
BENCHMARK(BM_LoadScene_LogToDevNull)->Apply(repeated);
BENCHMARK(BM_AssimpImport)->Apply(repeated);

// Prints each run as usual, then the median throughputs, ours as a multiple of assimp's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto found = run.counters.find("bytes_per_second");
      if (run.run_type == Run::RT_Iteration && found != run.counters.end()) {
        rates[run.run_name.function_name].push_back(found->second.value);
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double assimp = median(rates["BM_AssimpImport"]);
    if (assimp <= 0) return;
    for (auto& [name, runsOfOne] : rates) {
      const double rate = median(runsOfOne);
      std::printf("%-28s median of %zu: %8.1f MB/s  %5.2f x assimp\n", name.c_str(), runsOfOne.size(), rate / 1e6,
                  rate / assimp);
    }
  }

 private:
  static double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

  std::map<std::string, std::vector<double>> rates;
};

}  // namespace

int main(int argc, char** argv) {
  const char* peakChild = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--peak-child=", 13) == 0) peakChild = argv[i] + 13;
    if (std::strncmp(argv[i], "--scene_mb=", 11) == 0) sceneMegabytes = std::atoi(argv[i] + 11);
    if (std::strncmp(argv[i], "--scene=", 8) == 0) scenePath = argv[i] + 8;
    if (std::strcmp(argv[i], "--synthetic") == 0) syntheticScene = true;
  }
  if (peakChild != nullptr) {  // one load in a fresh process, for the peak memory figures
    if (std::strcmp(peakChild, "ours") == 0) loadOurs(SceneLog::Sink::Null, stdout);
    if (std::strcmp(peakChild, "assimp") == 0) loadAssimp();
    std::printf("%.0f\n", ownPeakBytes());
    return 0;
  }
  // Repetitions shuffled together unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
