// The room set up as the show does, for the render tool, the benchmark and the comparison.
#include "tools/render/room_session.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <utility>

#include "ase/scene_loader.h"
#include "ase/store_builder.h"
#include "platform/display_system.h"
#include "platform/random.h"
#include "platform/software_device.h"
#include "platform/surface.h"
#include "scene/scene_store.h"

namespace {

// Given to the device's ambient state and recorded in the dump, so both carry the same level.
constexpr uint32_t kWhiteAmbient = 0x00FFFFFF;
constexpr char kSceneFileName[] = "spiral.ase";

// Stores the reason only when the caller passed somewhere to put it. It always returns status, so
// call sites can return fail(...) directly.
Status fail(std::string* error, const std::string& why, Status status) {
  if (error) *error = why;
  return status;
}

// Runs body with dataDir as the current folder: the show finds its files by relative name.
template <typename Body>
Status inFolder(const std::string& dataDir, std::string* error, Body body) {
  char previous[PATH_MAX];
  // If the current folder cannot be read, body never runs and the folder is unchanged.
  if (!getcwd(previous, sizeof(previous))) return fail(error, "cannot read the current folder", E_FAIL);
  if (chdir(dataDir.c_str()) != 0) return fail(error, "cannot enter " + dataDir, E_FAIL);
  Status status = body();
  // A failure to go back replaces only a success. If body already failed, its own status is kept.
  if (chdir(previous) != 0 && status >= 0) return fail(error, "cannot return to the previous folder", E_FAIL);
  return status;
}

// The z-buffer is attached to the back buffer before the device is created on it. On any failure,
// the objects made so far stay in session for closeRoom to release.
Status createTargets(int32_t width, int32_t height, RoomSession* session, std::string* error) {
  if (Status s = DisplaySystem::create(&session->ddraw); failed(s)) return fail(error, "no display object", s);
  SurfaceDesc back{};
  back.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  back.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  back.width = width;
  back.height = height;
  if (Status s = session->ddraw->createSurface(back, &session->backBuffer); failed(s)) {
    return fail(error, "no back buffer", s);
  }
  SurfaceDesc z{};
  z.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  z.caps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
  z.width = width;
  z.height = height;
  // A 32-bit depth format whose mask covers every bit.
  z.pixelFormat = {32, DDPF_ZBUFFER, 0, 32, 0xFFFFFFFFu, 0, 0, 0};
  if (Status s = session->ddraw->createSurface(z, &session->zBuffer); failed(s)) return fail(error, "no z-buffer", s);
  session->backBuffer->addAttachedSurface(session->zBuffer);
  if (Status s = createSoftwareDevice(DeviceType::Software, session->backBuffer, &session->device); failed(s)) {
    return fail(error, "no 3D device", s);
  }
  // The device's fixed settings: whole viewport, white ambient, lighting, z-buffer, no culling.
  Device3D* device = session->device;
  device->setViewport({0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f});
  device->setRenderState(D3DRENDERSTATE_AMBIENT, kWhiteAmbient);
  device->setRenderState(D3DRENDERSTATE_LIGHTING, 1);
  device->setRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
  device->setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  return S_OK;
}

Status loadStore(RoomSession* session, std::string* error) {
  // The store is built on the device and owned by the session until closeRoom deletes it.
  session->store = new SceneStore(session->device);
  // Seeding with 1 before the load makes whatever the load draws from the generator repeat from
  // run to run.
  randomSeed(1);
  StoreBuilder builder(*session->store);
  SceneLog log(SceneLog::Sink::Null);
  SceneLoader loader(builder, log);
  // The scene file is named relatively, so the load only finds it while inFolder has entered the
  // data folder.
  if (loader.loadSceneFile(kSceneFileName) != kLoadDone) return fail(error, "malformed spiral.ase", E_FAIL);
  if (!session->store->meshHead) return fail(error, "no meshes in spiral.ase", E_FAIL);
  return S_OK;
}

}  // namespace

// Clearing out first means closeRoom on failure releases only what this call made, since untouched
// members stay null.
Status openRoom(const std::string& dataDir, int32_t width, int32_t height, RoomSession* out, std::string* error) {
  *out = RoomSession{};
  Status status = createTargets(width, height, out, error);
  // The store loads only once the targets exist, and only this step runs with the data folder as
  // current.
  if (succeeded(status)) status = inFolder(dataDir, error, [&] { return loadStore(out, error); });
  if (failed(status)) closeRoom(out);
  return status;
}

// Releases in the reverse order of creation, then clears every member so a second call finds
// nothing to release.
void closeRoom(RoomSession* session) {
  delete session->store;
  if (session->device) session->device->release();
  if (session->zBuffer) session->zBuffer->release();
  if (session->backBuffer) session->backBuffer->release();
  if (session->ddraw) session->ddraw->release();
  *session = RoomSession{};
}

std::vector<float> pathFrameTimes(const SceneStore& store, int32_t count) {
  const CameraPath& path = *store.cameraPath;
  // With no eye keys the duration is 0, so every time is 0.
  const int32_t lastTick = path.eyeKeyCount > 0 ? path.eyeKeyTicks[path.eyeKeyCount - 1] : 0;
  const float duration = static_cast<float>(lastTick) / CameraPath::kTicksPerSecond;
  std::vector<float> times;
  for (int32_t i = 0; i < count; ++i) {
    // Times run from 0 to 99.9% of the duration, keeping the last just short of the final key: for
    // count 8 and 10 s, frame i is at i * 10 / 7 * 0.999, the last at 9.99 s. A count of 1 gives a
    // single 0, and a count of 0 or less gives none.
    times.push_back(count > 1 ? duration * static_cast<float>(i) / static_cast<float>(count - 1) * 0.999f : 0.0f);
  }
  return times;
}

void renderRoomFrame(RoomSession& session, float time) {
  session.store->update(session.device, time);
  session.store->draw(session.device);
}

RoomDump dumpRoom(const RoomSession& session) {
  RoomDump dump;
  dump.width = session.backBuffer->width();
  dump.height = session.backBuffer->height();
  dump.ambient = kWhiteAmbient;
  const SceneStore& store = *session.store;
  // Only the first light in the store's list is recorded.
  dump.light = store.lightHead->parameters;
  for (Surface* texture : store.textures) {
    if (!texture) continue;
    DumpTexture t;
    t.width = texture->width();
    t.height = texture->height();
    for (int32_t y = 0; y < t.height; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(texture->row(y));
      // The top byte of each pixel is masked off, keeping the low 24 colour bits.
      for (int32_t x = 0; x < t.width; ++x) t.pixels.push_back(row[x] & 0x00FFFFFFu);
    }
    dump.textures.push_back(std::move(t));
  }
  for (const Mesh* mesh = store.meshHead; mesh; mesh = mesh->next) {
    DumpMesh m;
    m.material = store.materialFor(mesh->materialIndex);
    // The dump's texture list skips empty slots: find this slot's place in it.
    if (Surface* texture = store.textureFor(mesh->materialIndex)) {
      // Counts the non-empty slots before the match, so with textures {A, empty, B}, B's place is
      // 1. A mesh without a texture keeps DumpMesh's default.
      int32_t place = 0;
      for (Surface* t : store.textures) {
        if (t == texture) break;
        if (t) ++place;
      }
      m.texture = place;
    }
    m.world = mesh->world;
    // Meshes lacking vertices or indices are still listed, with their material and world matrix
    // but no geometry.
    if (mesh->vertices && mesh->indices) {
      m.vertexCount = mesh->vertexCount;
      const float* raw = reinterpret_cast<const float*>(mesh->vertices);
      // Eight floats per vertex are copied straight from the mesh's vertex memory.
      m.vertices.assign(raw, raw + static_cast<size_t>(mesh->vertexCount) * 8);
      m.indices.assign(mesh->indices, mesh->indices + mesh->indexCount);
    }
    dump.meshes.push_back(std::move(m));
  }
  return dump;
}

// time is only stored as a label: the view and projection are whatever the last store update left
// in the camera path.
DumpFrame dumpFrame(const RoomSession& session, float time) {
  DumpFrame frame;
  frame.time = time;
  frame.view = session.store->cameraPath->viewMatrix;
  frame.projection = session.store->cameraPath->projectionMatrix;
  return frame;
}
