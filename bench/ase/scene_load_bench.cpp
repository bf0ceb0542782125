// Loading a large scene file: our loader into the real scene store against the assimp
// importer, in MB/s, plus each one's peak memory as a multiple of the file size.
//
// ase_bench [--scene_mb=N] [--scene=FILE] [--synthetic] [benchmark flags]. The file is
// written once to $TMPDIR: zotgen-scene's large scene when built, else (or with
// --synthetic) a repeated synthetic mesh.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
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

long readStatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
  }
  return -1;
}

// The peak resident memory a load adds, in bytes, measured in a child process so
// neither loader sees the other's leftovers.
double peakBytes(const std::function<void()>& load) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // restart the high-water mark here
    const long before = readStatusKb("VmRSS:");
    load();
    const long peak = readStatusKb("VmHWM:") - before;
    const ssize_t written = write(fds[1], &peak, sizeof peak);
    _exit(written == sizeof peak ? 0 : 1);
  }
  close(fds[1]);
  long peak = -1;
  if (read(fds[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return static_cast<double>(peak) * 1024.0;
}

void report(benchmark::State& state, const std::function<void()>& load) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sceneBytes));
  const double peak = peakBytes(load);
  state.counters["file_MB"] = static_cast<double>(sceneBytes) / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_x_file"] = peak / static_cast<double>(sceneBytes);
}

void BM_LoadScene_NullLog(benchmark::State& state) {
  prepareScene();
  for (auto _ : state) loadOurs(SceneLog::Sink::Null, stdout);
  report(state, [] { loadOurs(SceneLog::Sink::Null, stdout); });
}

void BM_LoadScene_LogToDevNull(benchmark::State& state) {
  prepareScene();
  FILE* devNull = std::fopen("/dev/null", "w");
  for (auto _ : state) loadOurs(SceneLog::Sink::Stdout, devNull);
  report(state, [devNull] { loadOurs(SceneLog::Sink::Stdout, devNull); });
  std::fclose(devNull);
}

void BM_AssimpImport(benchmark::State& state) {
  prepareScene();
  for (auto _ : state) loadAssimp();
  report(state, loadAssimp);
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
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scene_mb=", 11) == 0) sceneMegabytes = std::atoi(argv[i] + 11);
    if (std::strncmp(argv[i], "--scene=", 8) == 0) scenePath = argv[i] + 8;
    if (std::strcmp(argv[i], "--synthetic") == 0) syntheticScene = true;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
