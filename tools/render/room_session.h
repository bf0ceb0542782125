// The shipped room on the software device, as the show sets it up: display objects, a back
// buffer with its z-buffer, the device's fixed states, the scene store and the scene file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"
#include "tools/mesaref/room_dump.h"

class Device3D;
class DisplaySystem;
class SceneStore;
class Surface;

struct RoomSession {
  DisplaySystem* ddraw = nullptr;
  Surface* backBuffer = nullptr;
  Surface* zBuffer = nullptr;
  Device3D* device = nullptr;
  SceneStore* store = nullptr;
};

// Loads dataDir's textures and "spiral.ase" (the generator restarted first, as at the show's
// start) into a store drawing at width x height. On failure, error says why.
Status openRoom(const std::string& dataDir, int32_t width, int32_t height, RoomSession* out, std::string* error);
void closeRoom(RoomSession* session);

// count frame times in seconds, evenly spread from the path's start to its last eye key.
std::vector<float> pathFrameTimes(const SceneStore& store, int32_t count);

// One frame at time, as the show draws it: update, then draw into the back buffer.
// The first frame after CameraPath::resetTimeOrigin fixes the path's origin.
void renderRoomFrame(RoomSession& session, float time);

// Everything the device is handed for the store's meshes, without frames.
RoomDump dumpRoom(const RoomSession& session);
// The view and projection the store sends at time (call in frame order, as renderRoomFrame).
DumpFrame dumpFrame(const RoomSession& session, float time);
