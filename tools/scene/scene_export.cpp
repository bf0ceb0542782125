// Writes whole scene files: header, scene info, materials, meshes and the camera, in the package's order.
#include "tools/scene/scene_export.h"

#include <cstdio>
#include <vector>

#include "tools/scene/ase_writer.h"
#include "tools/scene/camera_flight.h"
#include "tools/scene/spiral_room.h"
#include "tools/scene/text_out.h"

namespace {

constexpr double kCopySpacing = 100.0;  // copies of the room stack this far apart, below the original
constexpr int64_t kBytesPerMegabyte = 1000000;

int32_t lastFrame(const CameraFlight& flight) { return flight.eye.back().tick / flight::kTicksPerFrame; }

// Opens path for binary writing, runs body with a TextOut on it and closes it; 0 on success, 1 on any failure.
template <typename Body>
int32_t withSceneFile(const std::string& path, Body body) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 1;
  bool written = false;
  {
    TextOut out(file);
    body(out);
    written = out.flush();
  }
  const bool closed = std::fclose(file) == 0;
  return written && closed ? 0 : 1;
}

}  // namespace

int32_t writeSpiralScene(const std::string& folder) {
  const std::vector<BuiltMesh> meshes = buildSpiralRoom();
  const CameraFlight flight = buildCameraFlight();
  return withSceneFile(folder + "/" + kSpiralSceneName, [&](TextOut& out) {
    writeHeader(out);
    writeSceneInfo(out, lastFrame(flight));
    writeMaterialList(out);
    for (const BuiltMesh& mesh : meshes) writeGeomObject(out, mesh, "", {});
    writeCameraObject(out, flight);
  });
}

int32_t writeLargeScene(const std::string& path, int32_t megabytes) {
  const std::vector<BuiltMesh> meshes = buildSpiralRoom();
  const CameraFlight flight = buildCameraFlight();
  const int64_t wanted = static_cast<int64_t>(megabytes) * kBytesPerMegabyte;
  return withSceneFile(path, [&](TextOut& out) {
    writeHeader(out);
    writeSceneInfo(out, lastFrame(flight));
    writeMaterialList(out);
    // The camera block is small; meshes go on until the file is about as large as wanted.
    int32_t copy = 0;
    size_t next = 0;
    do {
      char suffix[32] = "";
      if (copy > 0) std::snprintf(suffix, sizeof suffix, "_%03d", copy);
      writeGeomObject(out, meshes[next], suffix, {0.0, 0.0, -kCopySpacing * copy});
      if (++next == meshes.size()) {
        next = 0;
        ++copy;
      }
    } while (out.bytes() < wanted);
    writeCameraObject(out, flight);
  });
}
