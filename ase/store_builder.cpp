// Forwards the loader's building operations to the scene store. The loader has checked
// indices against the declared counts; a mesh whose array could not be allocated is
// still skipped here.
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

void StoreBuilder::allocVertices(int32_t count) {
  if (store.currentMesh != nullptr) store.currentMesh->allocVertices(count);
}

void StoreBuilder::allocFaces(int32_t faceCount) {
  if (store.currentMesh != nullptr) store.currentMesh->allocFaces(faceCount);
}

void StoreBuilder::setVertexPosition(int32_t index, float x, float y, float z) {
  Mesh* mesh = store.currentMesh;
  if (mesh != nullptr && mesh->vertices != nullptr) mesh->setVertexPosition(index, x, y, z);
}

void StoreBuilder::setVertexNormal(int32_t index, float x, float y, float z) {
  Mesh* mesh = store.currentMesh;
  if (mesh != nullptr && mesh->vertices != nullptr) mesh->setVertexNormal(index, x, y, z);
}

void StoreBuilder::setVertexUV(int32_t index, float u, float v) {
  Mesh* mesh = store.currentMesh;
  if (mesh != nullptr && mesh->vertices != nullptr) mesh->setVertexUV(index, u, v);
}

void StoreBuilder::setFace(int32_t face, int32_t a, int32_t b, int32_t c) {
  Mesh* mesh = store.currentMesh;
  if (mesh != nullptr && mesh->indices != nullptr) mesh->setFace(face, a, b, c);
}

void StoreBuilder::setMaterial(int32_t materialIndex) {
  if (store.currentMesh != nullptr) store.currentMesh->setMaterial(materialIndex);
}

void StoreBuilder::setPositionKey(int32_t index, int32_t tick, float x, float y, float z) {
  store.cameraPath->setPositionKey(index, tick, x, y, z);
}

void StoreBuilder::setRotationKey(int32_t index, int32_t tick, float x, float y, float z) {
  store.cameraPath->setRotationKey(index, tick, x, y, z);
}

void StoreBuilder::setTargetKey(int32_t index, int32_t tick, float x, float y, float z, float inX, float inY,
                                float inZ, float outX, float outY, float outZ) {
  store.cameraPath->setTargetKey(index, tick, x, y, z, inX, inY, inZ, outX, outY, outZ);
}

int32_t loadSceneFile(const char* path) {
  assert(activeSceneStore != nullptr && "the store is made before the scene file is read");
  StoreBuilder builder(*activeSceneStore);
  SceneLog log(SceneLog::Sink::Stdout);
  SceneLoader loader(builder, log);
  return loader.loadSceneFile(path);
}
