// Writes the blocks of an ASCII scene export: header, scene, material list, geometric objects, target camera.
#pragma once

#include <cstdint>

#include "tools/scene/camera_flight.h"
#include "tools/scene/mesh_builder.h"
#include "tools/scene/text_out.h"

void writeHeader(TextOut& out);
void writeSceneInfo(TextOut& out, int32_t lastFrame);
void writeMaterialList(TextOut& out);
// Vertices are written in world coordinates, shifted by offset; the node's pivot is the centre of its bounds.
void writeGeomObject(TextOut& out, const BuiltMesh& mesh, const char* nameSuffix, const Vec3& offset);
void writeCameraObject(TextOut& out, const CameraFlight& flight);
