// The scene store: meshes, materials, textures, light and camera, and the per-frame update and draw.
#include "scene/scene_store.h"

#include <cassert>

#include "display/image_loader.h"
#include "platform/device3d.h"
#include "platform/surface.h"

// Starts null; a store being destroyed resets it to null if it is the one pointed at, so it is not
// left pointing at a deleted store.
SceneStore* activeSceneStore = nullptr;

namespace {

// Only slots 0 to 11 are loaded, one below kTextureSlotCount, so slot 12 keeps the null set by the
// constructor's textures{} and material 12 draws untextured.
constexpr int32_t kLoadedTextureCount = 12;
// Picture of each loaded slot; a name used by several slots is loaded once per slot.
constexpr const char* kTextureNames[kLoadedTextureCount] = {"tele.bmp",  "tele.bmp",  "tele.bmp",   "metal.bmp",
                                                            "metal.bmp", "mur.bmp",   "plafon.bmp", "plafon.bmp",
                                                            "tvset.bmp", "tvset.bmp", "tvset.bmp",  "tvset.bmp"};

constexpr uint32_t kClearColor = 0x00000000;
// 1.0 is the far end of the 0..1 depth range, so each frame's depth test starts from the farthest
// value.
constexpr float kClearDepth = 1.0f;
// Position, normal and one texture-coordinate pair per vertex; drawIndexedPrimitive reads
// mesh->vertices with this layout.
constexpr uint32_t kSceneVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

}  // namespace

// lightHead starts as one default light with lightCursor on it; materials{} and textures{} zero
// every material and null every texture slot before any loading.
SceneStore::SceneStore(Device3D* device)
    : cameraPath(new CameraPath()), lightHead(new SceneLight()), lightCursor(lightHead), materials{}, textures{} {
  // Without a device nothing is loaded, and draw later binds a null texture for every mesh.
  if (!device) return;
  for (int32_t slot = 0; slot < kLoadedTextureCount; ++slot) textures[slot] = loadTexture(device, kTextureNames[slot]);
}

SceneStore::~SceneStore() {
  // next is read before the delete, since the node holding the link is gone afterwards.
  for (Mesh* mesh = meshHead; mesh;) {
    Mesh* next = mesh->next;
    delete mesh;
    mesh = next;
  }
  for (SceneLight* light = lightHead; light;) {
    SceneLight* next = light->next;
    delete light;
    light = next;
  }
  // Only slots that hold a surface are released; every slot is nulled afterwards.
  for (Surface*& texture : textures) {
    if (texture) texture->release();
    texture = nullptr;
  }
  delete cameraPath;
  if (activeSceneStore == this) activeSceneStore = nullptr;
}

// Appends at the tail: currentMesh is always the last mesh whenever meshHead is set, as this is
// where both are assigned.
int32_t SceneStore::beginMesh() {
  Mesh* mesh = new Mesh();
  if (!meshHead) {
    meshHead = mesh;
  } else {
    currentMesh->next = mesh;
  }
  currentMesh = mesh;
  return 0;
}

int32_t SceneStore::setMaterialDiffuse(int32_t index, float r, float g, float b) {
  assert(index >= 0 && index < kMaterialCount);
  materials[index].diffuse.r = r;
  materials[index].diffuse.g = g;
  materials[index].diffuse.b = b;
  return 0;
}

int32_t SceneStore::setMaterialAmbient(int32_t index, float, float, float) {
  assert(index >= 0 && index < kMaterialCount);
  // The room is lit fully by the ambient level, whatever the file says.
  materials[index].ambient.r = 1.0f;
  materials[index].ambient.g = 1.0f;
  materials[index].ambient.b = 1.0f;
  return 0;
}

int32_t SceneStore::setMaterialSpecular(int32_t index, float r, float g, float b) {
  assert(index >= 0 && index < kMaterialCount);
  materials[index].specular.r = r;
  materials[index].specular.g = g;
  materials[index].specular.b = b;
  return 0;
}

int32_t SceneStore::setMaterialPower(int32_t index, float power) {
  assert(index >= 0 && index < kMaterialCount);
  materials[index].power = power;
  return 0;
}

// Per frame, meshes take the time first, then each light is updated and sent with its index and
// enabled flag, then the camera's view and projection.
void SceneStore::update(Device3D* device, float time) {
  for (Mesh* mesh = meshHead; mesh; mesh = mesh->next) mesh->update(time);
  for (lightCursor = lightHead; lightCursor; lightCursor = lightCursor->next) {
    lightCursor->update(time);
    device->setLight(lightCursor->index, lightCursor->parameters);
    device->lightEnable(lightCursor->index, lightCursor->enabled);
  }
  // The loop leaves the cursor null; it is put back on the first light.
  lightCursor = lightHead;
  cameraPath->evaluate(time);
  device->setTransform(D3DTRANSFORMSTATE_VIEW, cameraPath->viewMatrix);
  device->setTransform(D3DTRANSFORMSTATE_PROJECTION, cameraPath->projectionMatrix);
}

const Material& SceneStore::materialFor(int32_t materialIndex) const {
  // Modulo 13, taken into 0..12 for negative numbers too.
  int32_t index = materialIndex % kMaterialCount;
  // For example -1 % 13 is -1 in C++, and adding 13 gives 12; 27 gives 1.
  if (index < 0) index += kMaterialCount;
  return materials[index];
}

Surface* SceneStore::textureFor(int32_t materialIndex) const {
  // Slot numbered as the material itself; numbers outside the table draw untextured.
  if (materialIndex < 0 || materialIndex >= kTextureSlotCount) return nullptr;
  // Slot 12 is never loaded, so material 12 also gets null here.
  return textures[materialIndex];
}

Status SceneStore::draw(Device3D* device) {
  device->clear(0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, kClearDepth, 0);
  // On failure nothing is drawn and endScene is not called.
  if (failed(device->beginScene())) return E_FAIL;
  for (Mesh* mesh = meshHead; mesh; mesh = mesh->next) {
    device->setTransform(D3DTRANSFORMSTATE_WORLD, mesh->world);
    device->setMaterial(materialFor(mesh->materialIndex));
    device->setTexture(0, textureFor(mesh->materialIndex));
    // Each mesh is one indexed triangle list, drawn right after its own world transform, material
    // and texture are set; both counts are cast to uint32_t.
    device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, kSceneVertexFormat, mesh->vertices,
                                 static_cast<uint32_t>(mesh->vertexCount), mesh->indices,
                                 static_cast<uint32_t>(mesh->indexCount), 0);
  }
  device->endScene();
  return S_OK;
}
