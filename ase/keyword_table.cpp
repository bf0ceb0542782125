// The keyword and identifier rows, and their whole-word lookups.
#include "ase/keyword_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "ase/scene_handlers.h"

// The row positions are fixed by the header constants: the braces at 0 and 1, the unknown row at
// 58, and 59 rows in all. Findkeyword hashes only rows 2 to 57, so a brace word is never found
// through it and gets the unknown row.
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

// Findidentifier compares against every one of these rows, the last included, in order, and the
// first equal text wins.
const IdentifierEntry identifierTable[kIdentifierRowCount] = {
    {"Phong", 0},  {"Pyramidal", 1}, {"Out", 2},  {"Filter", 3}, {"Spherical", 4},
    {"Target", 5}, {"Omni", 6},      {"Spot", 7}, {"Circle", 8}, {"=== UNKNOWN KEYWORD ===", -1},
};

namespace {

// Rows below this, the braces, are left out of the slot table.
constexpr int32_t kFirstNamedRow = 2;
constexpr uint32_t kSlotBits = 8;  // 256 slots, well above the 57 rows
// kSlots must stay above the number of hashed rows, or the probe loop while building would never
// find an empty slot.
constexpr uint32_t kSlots = 1u << kSlotBits;

// A cheap mix of a word's length and its first and last eight bytes: asterisk words are
// looked up once each, about one in six words of a mesh.
uint32_t slotOf(const char* word, size_t length) {
  // When length is below 8, head keeps only length bytes and the rest stay zero. For example,
  // "*MESH" (5 bytes) fills five bytes of head, and tail stays 0.
  uint64_t head = 0;
  uint64_t tail = 0;
  std::memcpy(&head, word, std::min<size_t>(length, 8));
  // For lengths 9 to 15 the tail overlaps the head. Only bytes inside the word are ever read.
  if (length > 8) std::memcpy(&tail, word + length - 8, 8);
  // Build and lookup use this same mix on the same host, so the byte order the loads see does not
  // matter.
  const uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15u) ^ length) * 0xC2B2AE3D27D4EB4Fu;
  // The top kSlotBits bits of the product pick the slot, 0 to 255.
  return static_cast<uint32_t>(mixed >> (64 - kSlotBits));
}

// Keyword rows 2 to 57 by slot, open addressing, with their lengths; row -1 marks an empty slot.
struct KeywordSlot {
  // The int8_t row limits the table to 127 rows, and the uint8_t length limits keyword text to 255
  // bytes.
  int8_t row = -1;
  uint8_t length = 0;
};

const std::array<KeywordSlot, kSlots>& keywordSlots() {
  // The table is filled once, on the first call; C++ makes this static's initialisation
  // thread-safe.
  static const std::array<KeywordSlot, kSlots> slots = [] {
    std::array<KeywordSlot, kSlots> table{};
    for (int32_t row = kFirstNamedRow; row < kUnknownKeywordRow; ++row) {
      const size_t length = std::strlen(keywordTable[row].text);
      uint32_t slot = slotOf(keywordTable[row].text, length);
      while (table[slot].row >= 0) slot = (slot + 1) % kSlots;
      table[slot] = KeywordSlot{static_cast<int8_t>(row), static_cast<uint8_t>(length)};
    }
    return table;
  }();
  return slots;
}

}  // namespace

const KeywordEntry* findKeyword(const char* word, size_t length) {
  const std::array<KeywordSlot, kSlots>& slots = keywordSlots();
  // Slots are never emptied after building, so a word that is not in the table always reaches an
  // empty slot and the loop ends. The stored length is checked first, so memcmp runs only on words
  // of equal length and never reads past the entry's text.
  for (uint32_t slot = slotOf(word, length); slots[slot].row >= 0; slot = (slot + 1) % kSlots) {
    const KeywordEntry& entry = keywordTable[slots[slot].row];
    if (slots[slot].length == length && std::memcmp(entry.text, word, length) == 0) return &entry;
  }
  // The unknown row is returned instead of null, so callers always get an entry.
  return &keywordTable[kUnknownKeywordRow];
}

// The ten rows are compared whole and case-sensitively. A prefix or a longer word does not match.
const IdentifierEntry* findIdentifier(const char* word, size_t length) {
  const std::string_view text(word, length);
  for (const IdentifierEntry& entry : identifierTable) {
    if (text == entry.text) return &entry;
  }
  return nullptr;
}
