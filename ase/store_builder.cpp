// Forwards the loader's building operations to the scene store, which the loader has
// checked them against.
#include "ase/store_builder.h"

#include <cassert>

#include "ase/scene_loader.h"
#include "scene/scene_store.h"

StoreBuilder::StoreBuilder(SceneStore& sceneStore) : store(sceneStore) {}

void StoreBuilder::beginMesh() { store.beginMesh(); }

void StoreBuilder::setMaterialAmbient(int32_t index, float r, float g, float b) {
  store.setMaterialAmbient(index, r, g, b);
}

void StoreBuilder::setMaterialDiffuse(int32_t index, float r, float g, float b) {
  store.setMaterialDiffuse(index, r, g, b);
}

void StoreBuilder::setMaterialSpecular(int32_t index, float r, float g, float b) {
  store.setMaterialSpecular(index, r, g, b);
}

void StoreBuilder::setMaterialPower(int32_t index, float power) { store.setMaterialPower(index, power); }

// Every mesh operation goes through here, so beginMesh must come before any of them; the assert
// checks that only in builds without NDEBUG.
Mesh& StoreBuilder::currentMesh() {
  assert(store.currentMesh != nullptr && "mesh operations come after beginMesh");
  return *store.currentMesh;
}

// Returns the vertex count read back from the mesh after the call, so the loader works from what
// the store holds.
int32_t StoreBuilder::allocVertices(int32_t count) {
  currentMesh().allocVertices(count);
  return currentMesh().vertexCount;
}

// The store keeps three indices per face, so the face count is indexCount / 3: 300 indices give
// 100 faces.
int32_t StoreBuilder::allocFaces(int32_t faceCount) {
  currentMesh().allocFaces(faceCount);
  return currentMesh().indexCount / 3;
}

// Like allocVertices, the result is the count the mesh holds after growing.
int32_t StoreBuilder::growVertices(int32_t count) {
  currentMesh().growVertices(count);
  return currentMesh().vertexCount;
}

int32_t StoreBuilder::growFaces(int32_t faceCount) {
  currentMesh().growFaces(faceCount);
  return currentMesh().indexCount / 3;
}

void StoreBuilder::setVertexPosition(int32_t index, float x, float y, float z) {
  currentMesh().setVertexPosition(index, x, y, z);
}

void StoreBuilder::setVertexNormal(int32_t index, float x, float y, float z) {
  currentMesh().setVertexNormal(index, x, y, z);
}

void StoreBuilder::setVertexUV(int32_t index, float u, float v) { currentMesh().setVertexUV(index, u, v); }

void StoreBuilder::setFace(int32_t face, int32_t a, int32_t b, int32_t c) { currentMesh().setFace(face, a, b, c); }

void StoreBuilder::setMaterial(int32_t materialIndex) { currentMesh().setMaterial(materialIndex); }

// Camera keys go to the store's camera path, not the current mesh, so they do not depend on
// beginMesh.
void StoreBuilder::setPositionKey(int32_t index, int32_t tick, float x, float y, float z) {
  store.cameraPath->setPositionKey(index, tick, x, y, z);
}

void StoreBuilder::setRotationKey(int32_t index, int32_t tick, float x, float y, float z) {
  store.cameraPath->setRotationKey(index, tick, x, y, z);
}

void StoreBuilder::setTargetKey(int32_t index, int32_t tick, float x, float y, float z, float inX, float inY, float inZ,
                                float outX, float outY, float outZ) {
  store.cameraPath->setTargetKey(index, tick, x, y, z, inX, inY, inZ, outX, outY, outZ);
}

// The builder, log and loader last only for this call. The log's destructor writes out its
// buffered lines before the result is returned. activeSceneStore must be set before this is
// called.
int32_t loadSceneFile(const char* path) {
  assert(activeSceneStore != nullptr && "the store is made before the scene file is read");
  StoreBuilder builder(*activeSceneStore);
  SceneLog log(SceneLog::Sink::Stdout);
  SceneLoader loader(builder, log);
  return loader.loadSceneFile(path);
}
