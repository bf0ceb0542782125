// The keyword and identifier rows, and their whole-word lookups.
#include "ase/keyword_table.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ase/plain_words.h"
#include "ase/scene_handlers.h"

const KeywordEntry keywordTable[kKeywordRowCount] = {
    {"{", nullptr, 0, KeepContext},
    {"}", nullptr, 0, KeepContext},
    {"*SCENE", handleScene, 0, SceneBlock},
    {"*SCENE_FIRSTFRAME", handleSceneInfo, 1, KeepContext},
    {"*SCENE_LASTFRAME", handleSceneInfo, 2, KeepContext},
    {"*SCENE_TICKSPERFRAME", handleSceneInfo, 4, KeepContext},
    {"*SCENE_AMBIENT_STATIC", handleSceneInfo, 6, KeepContext},
    {"*MATERIAL_LIST", handleMaterialList, 0, MaterialBlock},
    {"*MATERIAL_COUNT", handleMaterialList, 1, KeepContext},
    {"*MATERIAL", handleMaterialList, 2, MaterialBlock},
    {"*MATERIAL_NAME", handleMaterialInfo, 0, KeepContext},
    {"*MATERIAL_AMBIENT", handleMaterialInfo, 2, KeepContext},
    {"*MATERIAL_DIFFUSE", handleMaterialInfo, 3, KeepContext},
    {"*MATERIAL_SPECULAR", handleMaterialInfo, 4, KeepContext},
    {"*MATERIAL_SHINE", handleMaterialInfo, 5, KeepContext},
    {"*MAP_DIFFUSE", handleMap, 0, MapBlock},
    {"*MAP_REFLECT", handleMap, 1, MapBlock},
    {"*BITMAP", handleMapInfo, 4, KeepContext},
    {"*GEOMOBJECT", handleGeomObject, 0, GeomObjectBlock},
    {"*MATERIAL_REF", handleObjectInfo, 4, KeepContext},
    {"*NODE_TM", handleObjectInfo, 5, NodeTmBlock},
    {"*INHERIT_POS", handleNodeTm, 1, KeepContext},
    {"*INHERIT_ROT", handleNodeTm, 2, KeepContext},
    {"*INHERIT_SCL", handleNodeTm, 3, KeepContext},
    {"*TM_POS", handleNodeTm, 8, KeepContext},
    {"*TM_ROTAXIS", handleNodeTm, 9, KeepContext},
    {"*TM_ROTANGLE", handleNodeTm, 10, KeepContext},
    {"*TM_SCALE", handleNodeTm, 11, KeepContext},
    {"*TM_SCALEAXIS", handleNodeTm, 12, KeepContext},
    {"*TM_SCALEAXISANG", handleNodeTm, 13, KeepContext},
    {"*MESH", handleObjectInfo, 6, MeshBlock},
    {"*MESH_NUMVERTEX", handleMesh, 1, KeepContext},
    {"*MESH_NUMFACES", handleMesh, 2, KeepContext},
    {"*MESH_NUMTVERTEX", handleMesh, 3, KeepContext},
    {"*MESH_VERTEX_LIST", handleMesh, 4, VertexListBlock},
    {"*MESH_VERTEX", handleMesh, 5, KeepContext},
    {"*MESH_FACE_LIST", handleMesh, 6, FaceListBlock},
    {"*MESH_FACE", handleMesh, 7, KeepContext},
    {"*MESH_NORMALS", handleMesh, 8, NormalsBlock},
    {"*MESH_VERTEXNORMAL", handleMesh, 9, KeepContext},
    {"*MESH_TVERTLIST", handleMesh, 10, TexVertListBlock},
    {"*MESH_TVERT", handleMesh, 11, KeepContext},
    {"*CAMERAOBJECT", handleCameraObject, 0, CameraBlock},
    {"*CAMERA_TYPE", handleCamera, 0, KeepContext},
    {"*CAMERA_SETTINGS", handleCamera, 1, KeepContext},
    {"*CAMERA_NEAR", handleCamera, 2, KeepContext},
    {"*CAMERA_FAR", handleCamera, 3, KeepContext},
    {"*CAMERA_FOV", handleCamera, 4, KeepContext},
    {"*CAMERA_TDIST", handleCamera, 5, KeepContext},
    {"*TM_ANIMATION", handleCamera, 6, KeepContext},
    {"*CONTROL_POS_TRACK", handleCamera, 7, KeepContext},
    {"*CONTROL_POS_SAMPLE", handleCamera, 8, KeepContext},
    {"*CONTROL_ROT_TRACK", handleCamera, 9, KeepContext},
    {"*CONTROL_ROT_SAMPLE", handleCamera, 10, KeepContext},
    {"*CONTROL_POS_BEZIER", handleCamera, 11, KeepContext},
    {"*CONTROL_BEZIER_POS_KEY", handleCamera, 12, KeepContext},
    {"*NODE_NAME", handleNodeName, 0, KeepContext},
    {"*TIMEVALUE", handleTimeValue, 0, KeepContext},
    {"=== UNKNOWN IDENTIFYER ===", nullptr, 0, KeepContext},
};

const IdentifierEntry identifierTable[kIdentifierRowCount] = {
    {"Phong", 0},  {"Pyramidal", 1}, {"Out", 2},    {"Filter", 3}, {"Spherical", 4},
    {"Target", 5}, {"Omni", 6},      {"Spot", 7},   {"Circle", 8}, {"=== UNKNOWN KEYWORD ===", -1},
};

namespace {

constexpr int32_t kFirstNamedRow = 2;
constexpr size_t kHashSlots = 512;  // a power of two, well above the 57 rows
constexpr size_t kPaddedKeywordWidth = 32;  // above the longest keyword

// A cheap mix of a word's length and its first and last eight bytes.
uint32_t wordHash(const char* word, size_t length) {
  uint64_t head = 0;
  uint64_t tail = 0;
  if (length >= 8) {
    std::memcpy(&head, word, 8);
    std::memcpy(&tail, word + length - 8, 8);
  } else {
    std::memcpy(&head, word, length);
  }
  const uint64_t mixed = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ length;
  return static_cast<uint32_t>(mixed >> 40);
}

// Keyword rows 2..58 by hash, open addressing; -1 marks an empty slot. The texts are
// also kept padded with NULs to a fixed width, for a whole-width compare.
struct KeywordIndex {
  std::array<int8_t, kHashSlots> rows;
  std::array<uint8_t, kKeywordRowCount> lengths{};
  alignas(16) char padded[kKeywordRowCount][kPaddedKeywordWidth]{};

  KeywordIndex() {
    rows.fill(-1);
    for (int32_t row = kFirstNamedRow; row < kKeywordRowCount; ++row) {
      const size_t length = std::strlen(keywordTable[row].text);
      lengths[row] = static_cast<uint8_t>(length);
      std::memcpy(padded[row], keywordTable[row].text, std::min(length, kPaddedKeywordWidth));
      uint32_t slot = wordHash(keywordTable[row].text, length) & (kHashSlots - 1);
      while (rows[slot] >= 0) slot = (slot + 1) & (kHashSlots - 1);
      rows[slot] = static_cast<int8_t>(row);
    }
  }
};

const KeywordIndex keywordIndex;

constexpr uint8_t kIdentifierLengths[kIdentifierRowCount] = {5, 9, 3, 6, 9, 6, 4, 4, 6, 23};

}  // namespace

const KeywordEntry* findKeyword(const char* word, size_t length) {
  for (uint32_t slot = wordHash(word, length) & (kHashSlots - 1); keywordIndex.rows[slot] >= 0;
       slot = (slot + 1) & (kHashSlots - 1)) {
    const int32_t row = keywordIndex.rows[slot];
    if (keywordIndex.lengths[row] == length && std::memcmp(keywordTable[row].text, word, length) == 0) {
      return &keywordTable[row];
    }
  }
  return &keywordTable[kUnknownKeywordRow];
}

const KeywordEntry* findKeywordWithRoom(const char* word, size_t length) {
#if defined(__SSE2__)
  if (length < kPaddedKeywordWidth) {
    for (uint32_t slot = wordHash(word, length) & (kHashSlots - 1); keywordIndex.rows[slot] >= 0;
         slot = (slot + 1) & (kHashSlots - 1)) {
      const int32_t row = keywordIndex.rows[slot];
      if (keywordIndex.lengths[row] == length && plain_words::sameFirstBytes(word, keywordIndex.padded[row], length)) {
        return &keywordTable[row];
      }
    }
    return &keywordTable[kUnknownKeywordRow];
  }
#endif
  return findKeyword(word, length);
}

const IdentifierEntry* findIdentifier(const char* word, size_t length) {
  for (int32_t row = 0; row < kIdentifierRowCount; ++row) {
    if (kIdentifierLengths[row] == length && std::memcmp(identifierTable[row].text, word, length) == 0) {
      return &identifierTable[row];
    }
  }
  return nullptr;
}
