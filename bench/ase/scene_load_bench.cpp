// Loading a large scene file: our loader into the real scene store against the assimp
// importer, in MB/s (CPU time), plus each one's peak memory as a multiple of the file
// size, measured in a fresh process per loader.
//
// ase_bench [--scene_mb=N] [--scene=FILE] [--synthetic] [benchmark flags]. The file is
// written once to $TMPDIR: zotgen-scene's large scene when built, else (or with
// --synthetic) a repeated synthetic mesh.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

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

// The peak resident memory of a fresh process that does one load ("ours", "assimp") or
// none, in bytes, as the kernel counts it at the process's end.
double childPeakBytes(const char* what) {
  const pid_t child = fork();
  if (child == 0) {
    const std::string mode = std::string("--peak-child=") + what;
    const std::string scene = "--scene=" + scenePath;
    execl("/proc/self/exe", "ase_bench", mode.c_str(), scene.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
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

BENCHMARK(BM_LoadScene_NullLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadScene_LogToDevNull)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AssimpImport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints each run as usual, then our throughput as a multiple of assimp's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto found = run.counters.find("bytes_per_second");
      if (found != run.counters.end()) rates[run.benchmark_name()] = found->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double assimp = rates["BM_AssimpImport/min_time:2.000"];
    if (assimp <= 0) return;
    for (const auto& [name, rate] : rates) {
      std::printf("%-40s %8.1f MB/s  %5.2f x assimp\n", name.c_str(), rate / 1e6, rate / assimp);
    }
  }

 private:
  std::map<std::string, double> rates;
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
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
