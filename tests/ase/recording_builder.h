// A scene builder that records every building call as a line of text, and checks that
// the loader never hands it an index outside what it was told.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ase/scene_builder.h"
#include "scene/camera_path.h"
#include "scene/mesh.h"
#include "scene/scene_store.h"

// Stands in for the store-backed builder: it keeps one text line per call and aborts the process
// when an index falls outside the count last allocated or grown, so a fuzzer or test sees a crash
// instead of a silent bad write.
class RecordingBuilder : public SceneBuilder {
 public:
  // Off in the fuzzer, where only the range checks matter.
  bool keepCalls = true;
  // One formatted line per building call, in call order; it stays empty when keepCalls is false.
  std::vector<std::string> calls;
  // Counts every beginMesh and is never reset, so checkMesh only requires that some mesh has
  // begun.
  int32_t meshCount = 0;

  // Both counts return to -1, so every vertex or face write aborts until this mesh allocates or
  // grows them.
  void beginMesh() override {
    ++meshCount;
    vertexCount = -1;
    faceCount = -1;
    record("beginMesh()");
  }
  // Material setters are checked against the store's fixed material count, not against any
  // per-mesh count.
  void setMaterialAmbient(int32_t index, float r, float g, float b) override {
    check(index, SceneStore::kMaterialCount);
    record("setMaterialAmbient(%d, %g, %g, %g)", index, r, g, b);
  }
  void setMaterialDiffuse(int32_t index, float r, float g, float b) override {
    check(index, SceneStore::kMaterialCount);
    record("setMaterialDiffuse(%d, %g, %g, %g)", index, r, g, b);
  }
  void setMaterialSpecular(int32_t index, float r, float g, float b) override {
    check(index, SceneStore::kMaterialCount);
    record("setMaterialSpecular(%d, %g, %g, %g)", index, r, g, b);
  }
  void setMaterialPower(int32_t index, float power) override {
    check(index, SceneStore::kMaterialCount);
    record("setMaterialPower(%d, %g)", index, power);
  }
  // Returns the count it was asked for. A negative count aborts, while zero is accepted and leaves
  // every vertex index out of range.
  int32_t allocVertices(int32_t count) override {
    checkMesh();
    if (count < 0) std::abort();
    vertexCount = count;
    record("allocVertices(%d)", count);
    return count;
  }
  // A face count above Mesh::kMaxFaceCount aborts here in the same way growFaces does.
  int32_t allocFaces(int32_t count) override {
    checkMesh();
    if (count < 0 || count > Mesh::kMaxFaceCount) std::abort();
    faceCount = count;
    record("allocFaces(%d)", count);
    return count;
  }
  // Growing must strictly raise the count. Straight after beginMesh the count is -1, so
  // growVertices(0) passes but a repeated or smaller count aborts.
  int32_t growVertices(int32_t count) override {
    checkMesh();
    if (count <= vertexCount) std::abort();
    vertexCount = count;
    record("growVertices(%d)", count);
    return count;
  }
  int32_t growFaces(int32_t count) override {
    checkMesh();
    if (count <= faceCount || count > Mesh::kMaxFaceCount) std::abort();
    faceCount = count;
    record("growFaces(%d)", count);
    return count;
  }
  // Every vertex setter checks against the current vertex count, which is either the last
  // allocation or the last growth.
  void setVertexPosition(int32_t index, float x, float y, float z) override {
    checkMesh();
    check(index, vertexCount);
    record("setVertexPosition(%d, %g, %g, %g)", index, x, y, z);
  }
  void setVertexNormal(int32_t index, float x, float y, float z) override {
    checkMesh();
    check(index, vertexCount);
    record("setVertexNormal(%d, %g, %g, %g)", index, x, y, z);
  }
  void setVertexUV(int32_t index, float u, float v) override {
    checkMesh();
    check(index, vertexCount);
    record("setVertexUV(%d, %g, %g)", index, u, v);
  }
  void setFace(int32_t face, int32_t a, int32_t b, int32_t c) override {
    checkMesh();
    check(face, faceCount);
    record("setFace(%d, %d, %d, %d)", face, a, b, c);
  }
  // The material number is recorded without a range check; only the existence of a mesh is
  // checked.
  void setMaterial(int32_t materialIndex) override {
    checkMesh();
    record("setMaterial(%d)", materialIndex);
  }
  // Each key kind is checked against its own fixed capacity in the camera path, with no mesh
  // required.
  void setPositionKey(int32_t index, int32_t tick, float x, float y, float z) override {
    check(index, CameraPath::kEyeKeyCapacity);
    record("setPositionKey(%d, %d, %g, %g, %g)", index, tick, x, y, z);
  }
  void setRotationKey(int32_t index, int32_t tick, float x, float y, float z) override {
    check(index, CameraPath::kRotationKeyCapacity);
    record("setRotationKey(%d, %d, %g, %g, %g)", index, tick, x, y, z);
  }
  void setTargetKey(int32_t index, int32_t tick, float x, float y, float z, float inX, float inY, float inZ, float outX,
                    float outY, float outZ) override {
    check(index, CameraPath::kTargetKeyCapacity);
    record("setTargetKey(%d, %d, %g, %g, %g, %g, %g, %g, %g, %g, %g)", index, tick, x, y, z, inX, inY, inZ, outX, outY,
           outZ);
  }

 private:
  // An out-of-range write would land outside the real store: stop at once.
  static void check(int32_t index, int32_t count) {
    // With count at -1, index 0 also fails because 0 >= -1, which is how writes before any
    // allocation are caught.
    if (index < 0 || index >= count) std::abort();
  }
  // Mesh writes made before the first beginMesh abort.
  void checkMesh() const {
    if (meshCount == 0) std::abort();
  }

  // A call with no arguments stores its format text unchanged. Otherwise the line goes through
  // snprintf into 512 bytes, so a longer line is cut.
  template <typename... Args>
  void record(const char* format, Args... args) {
    if (!keepCalls) return;
    if constexpr (sizeof...(Args) == 0) {
      calls.emplace_back(format);
    } else {
      char line[512];
      std::snprintf(line, sizeof line, format, promote(args)...);
      calls.emplace_back(line);
    }
  }
  // Each argument passes through these overloads, so floats reach %g as doubles and int32_t values
  // reach %d as they are.
  static double promote(float value) { return value; }
  static int32_t promote(int32_t value) { return value; }

  // Starts at -1 so that any index check fails before the first allocation.
  int32_t vertexCount = -1;
  int32_t faceCount = -1;
};
