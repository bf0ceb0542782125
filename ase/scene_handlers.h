// The keyword handler families: each logs its keyword's values and hands them to the
// scene builder, or walks the keyword's block. Each returns 0 to go on, -1 to stop.
#pragma once

#include <cstdint>

class SceneLoader;

int32_t handleScene(SceneLoader& loader, int32_t code);
int32_t handleSceneInfo(SceneLoader& loader, int32_t code);
int32_t handleMaterialList(SceneLoader& loader, int32_t code);
int32_t handleMaterialInfo(SceneLoader& loader, int32_t code);
int32_t handleMap(SceneLoader& loader, int32_t code);
int32_t handleMapInfo(SceneLoader& loader, int32_t code);
int32_t handleGeomObject(SceneLoader& loader, int32_t code);
int32_t handleObjectInfo(SceneLoader& loader, int32_t code);
int32_t handleNodeTm(SceneLoader& loader, int32_t code);
int32_t handleMesh(SceneLoader& loader, int32_t code);
int32_t handleCameraObject(SceneLoader& loader, int32_t code);
int32_t handleCamera(SceneLoader& loader, int32_t code);
int32_t handleNodeName(SceneLoader& loader, int32_t code);
int32_t handleTimeValue(SceneLoader& loader, int32_t code);
