// The keyword handler families. Values are read, logged, then handed to the builder only
// when they fit the store: a line that would write outside it is logged and refused.
#include "ase/scene_handlers.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "ase/scene_loader.h"
#include "platform/random.h"
#include "scene/camera_path.h"
#include "scene/mesh.h"
#include "scene/scene_store.h"

namespace {

constexpr int32_t kUVSteps = 64;
constexpr float kUVStep = 0.015625f;  // 1/64

// The fewest bytes a vertex or face line takes: each of its words with the blank that ends
// it (a quoted word ends with its quote instead). A vertex line is its keyword, an Int (a
// digit at least) and three Floats (a digit and a point); a face line is its keyword and
// the fifteen words passed over before its material number, which may be the next line's
// keyword.
constexpr size_t kWordEnd = 1;
constexpr size_t kVertexLineBytes = (sizeof("*MESH_VERTEX") - 1 + kWordEnd) + (1 + kWordEnd) + 3 * (2 + kWordEnd);
constexpr size_t kFaceLineBytes = (sizeof("*MESH_FACE") - 1 + kWordEnd) + 15 * (1 + kWordEnd);

int32_t blockResult(SceneLoader& loader) { return loader.enterBlock() == 0 ? 0 : -1; }

// Counters only grow; they stop at the top rather than wrap.
void advance(int32_t& counter) {
  if (counter < std::numeric_limits<int32_t>::max()) ++counter;
}

bool inRange(int32_t index, int32_t count) { return index >= 0 && index < count; }

void refuse(SceneLoader& loader) { advance(loader.refusedLines); }

// The current token's value cell, or false (and the walk stops as at an unexpected end)
// when the list is used up.
bool takeCurrent(SceneLoader& loader, const Token*& token) {
  token = loader.currentToken();
  if (token != nullptr) return true;
  loader.loadError = UnexpectedEnd;
  return false;
}

// Steps over count tokens, never past the end of the list.
bool stepTokens(SceneLoader& loader, int32_t count) {
  if (loader.passTokens(count)) return true;
  loader.loadError = UnexpectedEnd;
  return false;
}

// The face line: number, A: a, B: b, C: c, edge flags, smoothing (value optional), material.
struct FaceLine {
  int32_t face, a, b, c, material;
};

bool readFaceLine(SceneLoader& loader, FaceLine& line) {
  const Token* token = nullptr;
  if (!takeCurrent(loader, token)) return false;
  line.face = cellAsInt(*token);
  int32_t* corners[] = {&line.a, &line.b, &line.c};
  for (int32_t* corner : corners) {
    if (!stepTokens(loader, 2) || !takeCurrent(loader, token)) return false;
    *corner = cellAsInt(*token);
  }
  constexpr int32_t kPastEdgesAndSmoothing = 8;  // c, AB: f, BC: f, CA: f, *MESH_SMOOTHING
  if (!stepTokens(loader, kPastEdgesAndSmoothing) || !takeCurrent(loader, token)) return false;
  if (token->kind == Int && !stepTokens(loader, 1)) return false;           // the smoothing value
  if (!stepTokens(loader, 1) || !takeCurrent(loader, token)) return false;  // *MESH_MTLID
  line.material = cellAsInt(*token);
  return true;
}

// The rotation line: tick, axis x, y, z, angle.
struct RotationLine {
  int32_t tick;
  float x, y, z, w;
};

bool readRotationLine(SceneLoader& loader, RotationLine& line) {
  const Token* token = nullptr;
  if (!takeCurrent(loader, token)) return false;
  line.tick = cellAsInt(*token);
  loader.nextToken();
  float* values[] = {&line.x, &line.y, &line.z, &line.w};
  for (float* value : values) {
    if (!takeCurrent(loader, token)) return false;
    *value = cellAsFloat(*token);
    loader.nextToken();
  }
  return true;
}

// Random texture coordinates for a vertex: v from the first draw, u from the second.
void drawVertexUV(float& u, float& v) {
  const int32_t first = randomNext() % kUVSteps;
  const int32_t second = randomNext() % kUVSteps;
  u = static_cast<float>(second) * kUVStep;
  v = static_cast<float>(first) * kUVStep;
}

bool materialSlotFree(const SceneLoader& loader) { return inRange(loader.materialCounter, SceneStore::kMaterialCount); }

int32_t readMaterialColour(SceneLoader& loader, const char* format,
                           void (SceneBuilder::*set)(int32_t, float, float, float)) {
  float rgb[3];
  if (loader.readFloats(3, rgb) != 0) return -1;
  loader.log.logLine(format, rgb[0], rgb[1], rgb[2]);
  if (materialSlotFree(loader)) {
    (loader.builder.*set)(loader.materialCounter, rgb[0], rgb[1], rgb[2]);
  } else {
    refuse(loader);
  }
  return 0;
}

// A mesh's vertex or face array: its count's log line, the least size of one
// of its lines, the most elements it may have, the building calls that make and grow it,
// and where the loader keeps its limits.
struct ArrayKind {
  const char* logFormat;
  size_t lineBytes;
  int32_t limit;
  int32_t (SceneBuilder::*alloc)(int32_t);
  int32_t (SceneBuilder::*grow)(int32_t);
  ArrayLimits MeshLimits::*limits;
};

constexpr ArrayKind kVertexArray{"      [Num vertex: %d]",
                                 kVertexLineBytes,
                                 std::numeric_limits<int32_t>::max(),
                                 &SceneBuilder::allocVertices,
                                 &SceneBuilder::growVertices,
                                 &MeshLimits::vertices};
constexpr ArrayKind kFaceArray{"      [Num faces: %d]",   kFaceLineBytes,           Mesh::kMaxFaceCount,
                               &SceneBuilder::allocFaces, &SceneBuilder::growFaces, &MeshLimits::faces};

// The line of the current token, for warnings; 0 past the end.
int32_t currentLine(const SceneLoader& loader) {
  const Token* token = loader.currentToken();
  return token ? token->line : 0;
}

// Whether element index of the array may be written: below the file's count, and held by
// the store, which grows to take it. Growing pays the lines of the elements up to index
// that no line has claimed yet from the file's room; only a number with more missing
// lines before it than the rest of the file could hold is refused, and named once a mesh.
bool claimElement(SceneLoader& loader, const ArrayKind& kind, const char* lineKeyword, int32_t line, int32_t index) {
  ArrayLimits& array = loader.mesh.*kind.limits;
  if (!inRange(index, array.declared)) return false;
  if (index < array.held) return true;
  const int32_t need = index + 1;
  if (need > array.claimed) {
    const size_t cost = static_cast<size_t>(need - array.claimed) * kind.lineBytes;
    if (cost > loader.lineRoom || need > kind.limit) {
      if (!array.warned) {
        std::fprintf(stderr, "warning: scene \"%s\" line %d: %s %d is numbered past what the file can hold; refused\n",
                     loader.sourceName ? loader.sourceName : "(text)", line, lineKeyword, index);
        array.warned = true;
      }
      return false;
    }
    loader.lineRoom -= cost;
    array.claimed = need;
  }
  // A half again at a time, so lines one after another copy the array a few times only.
  const int64_t step = std::max<int64_t>(need, array.held + int64_t{array.held} / 2);
  const auto wanted = static_cast<int32_t>(std::min<int64_t>({array.declared, kind.limit, step}));
  array.held = (loader.builder.*kind.grow)(wanted);
  return index < array.held;
}

int32_t handleVertex(SceneLoader& loader) {
  const int32_t line = currentLine(loader);
  int32_t index = 0;
  float xyz[3];
  if (loader.readIndexedVector(&index, xyz) != 0) return -1;
  loader.log.logLine("         [Vertex %d: %f %f %f]", index, xyz[0], xyz[1], xyz[2]);
  float u = 0.0f;
  float v = 0.0f;
  drawVertexUV(u, v);  // drawn even for a refused line, so later draws stay the same
  if (claimElement(loader, kVertexArray, "*MESH_VERTEX", line, index)) {
    loader.builder.setVertexPosition(index, xyz[0], xyz[1], xyz[2]);
    loader.builder.setVertexUV(index, u, v);
  } else {
    refuse(loader);
  }
  return 0;
}

int32_t handleFace(SceneLoader& loader) {
  const int32_t lineNumber = currentLine(loader);
  FaceLine line{};
  if (!readFaceLine(loader, line)) return -1;
  loader.log.logLine("         [Face %d: A: %d B: %d C: %d - No du material %d]", line.face, line.a, line.b, line.c,
                     line.material);
  if (claimElement(loader, kFaceArray, "*MESH_FACE", lineNumber, line.face)) {
    loader.builder.setFace(line.face, line.a, line.b, line.c);
  } else {
    refuse(loader);
  }
  return 0;
}

int32_t handleVertexNormal(SceneLoader& loader) {
  const int32_t line = currentLine(loader);
  int32_t index = 0;
  float xyz[3];
  if (loader.readIndexedVector(&index, xyz) != 0) return -1;
  loader.log.logLine("         [Normale %d: %f %f %f]", index, xyz[0], xyz[1], xyz[2]);
  if (claimElement(loader, kVertexArray, "*MESH_VERTEXNORMAL", line, index)) {
    loader.builder.setVertexNormal(index, xyz[0], xyz[1], xyz[2]);
  } else {
    refuse(loader);
  }
  return 0;
}

// How many of count elements to make room for at once: no more than the rest of the text
// can hold lines for, from a room all meshes share, so that damaged or hostile counts take
// no memory the file cannot fill. Lines past the grant grow the array as they come.
int32_t grantCount(SceneLoader& loader, const ArrayKind& kind, int32_t count) {
  // n lines take n x lineBytes but for the last one's ending blank.
  const size_t room = std::min(loader.bytesLeft() + 1, loader.elementRoom);
  if (loader.lineRoom == SIZE_MAX) loader.lineRoom = loader.bytesLeft() + 1;
  const size_t granted = std::min({static_cast<size_t>(count), room / kind.lineBytes, static_cast<size_t>(kind.limit)});
  loader.elementRoom = room - granted * kind.lineBytes;
  return static_cast<int32_t>(granted);
}

int32_t handleCount(SceneLoader& loader, const ArrayKind& kind) {
  if (loader.expectKind(Int) != 0) return -1;
  const int32_t count = loader.currentToken()->value.integer;
  loader.log.logLine(kind.logFormat, count);
  if (!loader.mesh.begun || count < 0) {
    refuse(loader);
    return 0;
  }
  ArrayLimits& array = loader.mesh.*kind.limits;
  array = ArrayLimits{count, 0, 0, false};
  array.held = (loader.builder.*kind.alloc)(grantCount(loader, kind, count));
  array.claimed = array.held;
  return 0;
}

int32_t handlePositionSample(SceneLoader& loader) {
  int32_t tick = 0;
  float xyz[3];
  if (loader.readIndexedVector(&tick, xyz) != 0) return -1;
  loader.log.logLine("         [position %d: %f %f %f]", tick, xyz[0], xyz[1], xyz[2]);
  if (inRange(loader.positionCounter, CameraPath::kEyeKeyCapacity)) {
    loader.builder.setPositionKey(loader.positionCounter, tick, xyz[0], xyz[1], xyz[2]);
  } else {
    refuse(loader);
  }
  advance(loader.positionCounter);
  return 0;
}

int32_t handleRotationSample(SceneLoader& loader) {
  RotationLine line{};
  if (!readRotationLine(loader, line)) return -1;
  loader.log.logLine("         [rotation %d: %f %f %f %f]", line.tick, line.x, line.y, line.z, line.w);
  if (inRange(loader.rotationCounter, CameraPath::kRotationKeyCapacity)) {
    loader.builder.setRotationKey(loader.rotationCounter, line.tick, line.x, line.y, line.z);
  } else {
    refuse(loader);
  }
  advance(loader.rotationCounter);
  return 0;
}

int32_t handleBezierKey(SceneLoader& loader) {
  int32_t tick = 0;
  float xyz[3];
  float q[6];
  if (loader.readIndexedVector(&tick, xyz) != 0 || loader.readFloats(6, q) != 0) return -1;
  loader.log.logLine("         [bezier %d: %f %f %f %f %f %f %f %f %f]", tick, xyz[0], xyz[1], xyz[2], q[0], q[1], q[2],
                     q[3], q[4], q[5]);
  if (inRange(loader.bezierCounter, CameraPath::kTargetKeyCapacity)) {
    loader.builder.setTargetKey(loader.bezierCounter, tick, xyz[0], xyz[1], xyz[2], q[0], q[1], q[2], q[3], q[4], q[5]);
  } else {
    refuse(loader);
  }
  advance(loader.bezierCounter);
  return 0;
}

// A single Int or Float value, only logged.
int32_t logInt(SceneLoader& loader, const char* format) {
  if (loader.expectKind(Int) != 0) return -1;
  loader.log.logLine(format, loader.currentToken()->value.integer);
  return 0;
}

int32_t logFloat(SceneLoader& loader, const char* format) {
  if (loader.expectKind(Float) != 0) return -1;
  loader.log.logLine(format, loader.currentToken()->value.real);
  return 0;
}

int32_t logFloats3(SceneLoader& loader, const char* format) {
  float values[3];
  if (loader.readFloats(3, values) != 0) return -1;
  loader.log.logLine(format, values[0], values[1], values[2]);
  return 0;
}

int32_t logString(SceneLoader& loader, const char* format) {
  if (loader.expectKind(String) != 0) return -1;
  loader.log.logLine(format, loader.currentToken()->value.text);
  return 0;
}

int32_t logBlock(SceneLoader& loader, const char* line) {
  loader.log.logLine("%s", line);
  return blockResult(loader);
}

}  // namespace

int32_t handleScene(SceneLoader& loader, int32_t) { return blockResult(loader); }

int32_t handleNodeName(SceneLoader& loader, int32_t) {
  switch (loader.blockContext) {
    case MeshBlock: return logString(loader, "   [Mesh Name: \"%s\"]");
    case NodeTmBlock: return logString(loader, "      [Node_Tm Name: \"%s\"]");
    case CameraBlock: return logString(loader, "   [Camera Name: \"%s\"]");
    default: return logString(loader, "   [Node Name: \"%s\"]");
  }
}

int32_t handleTimeValue(SceneLoader& loader, int32_t) {
  switch (loader.blockContext) {
    case MeshBlock: return logInt(loader, "      [Mesh TimeVal: %d]");
    case CameraBlock: return logInt(loader, "      [Camera TimeVal: %d]");
    default: return logInt(loader, "   [TimeValue: %d]");
  }
}

int32_t handleSceneInfo(SceneLoader& loader, int32_t code) {
  switch (code) {
    case 1: return logInt(loader, "  [first frame: %d]");
    case 2: return logInt(loader, "  [Last frame: %d]");
    case 4: return logInt(loader, "  [Tick per frame: %d]");
    case 6: return logFloats3(loader, "  [Ambient static: %f %f %f]");
    default: return 0;
  }
}

int32_t handleMaterialList(SceneLoader& loader, int32_t code) {
  switch (code) {
    case 0: return logBlock(loader, "[Material list:]");
    case 1: return logInt(loader, "  [Material Count: %d]");
    case 2:
      // The number is only logged: materials fill slots in file order.
      if (logInt(loader, "  [New Material #%d]") != 0) return -1;
      return blockResult(loader);
    default: return 0;
  }
}

int32_t handleMaterialInfo(SceneLoader& loader, int32_t code) {
  switch (code) {
    case 0: return logString(loader, "     [Material filename: \"%s\"]");
    case 2: return readMaterialColour(loader, "     [Material ambient: %f %f %f]", &SceneBuilder::setMaterialAmbient);
    case 3: return readMaterialColour(loader, "     [Material diffuse: %f %f %f]", &SceneBuilder::setMaterialDiffuse);
    case 4: return readMaterialColour(loader, "     [Material specular: %f %f %f]", &SceneBuilder::setMaterialSpecular);
    case 5: {
      if (loader.expectKind(Float) != 0) return -1;
      const float shine = loader.currentToken()->value.real;
      loader.log.logLine("     [Material Shine: %f]", shine);
      if (materialSlotFree(loader)) {
        loader.builder.setMaterialPower(loader.materialCounter, shine);
      } else {
        refuse(loader);
      }
      advance(loader.materialCounter);
      return 0;
    }
    default: return 0;
  }
}

int32_t handleMap(SceneLoader& loader, int32_t code) {
  return logBlock(loader, code == 0 ? "     [New DiffuseMap]" : "     [New ReflectMap]");
}

int32_t handleMapInfo(SceneLoader& loader, int32_t) { return logString(loader, "        [Map Bitmap: %s]"); }

int32_t handleGeomObject(SceneLoader& loader, int32_t) {
  loader.log.logLine("[New Object]");
  loader.builder.beginMesh();
  loader.mesh = MeshLimits{};
  loader.mesh.begun = true;
  return blockResult(loader);
}

int32_t handleObjectInfo(SceneLoader& loader, int32_t code) {
  switch (code) {
    case 4: {
      if (loader.expectKind(Int) != 0) return -1;
      const int32_t material = loader.currentToken()->value.integer;
      loader.log.logLine("   [Material ref: %d]", material);
      if (loader.mesh.begun) {
        loader.builder.setMaterial(material);
      } else {
        refuse(loader);
      }
      return 0;
    }
    case 5: return logBlock(loader, "   [Object transform:]");
    case 6: return logBlock(loader, "   [Mesh:]");
    default: return 0;
  }
}

int32_t handleNodeTm(SceneLoader& loader, int32_t code) {
  int32_t flags[3];
  switch (code) {
    case 1:
      if (loader.readInts(3, flags) != 0) return -1;
      loader.log.logLine("      [Inherit Pos: %d %d %d]", flags[0], flags[1], flags[2]);
      return 0;
    case 2:
    case 3:
      if (loader.readInts(3, flags) != 0) return -1;
      loader.log.logLine(code == 2 ? "      [Inherit Rot: %f %f %f]" : "      [Inherit Scl: %f %f %f]",
                         static_cast<double>(flags[0]), static_cast<double>(flags[1]), static_cast<double>(flags[2]));
      return 0;
    case 8: return logFloats3(loader, "      [TM_Pos: %f %f %f]");
    case 9: return logFloats3(loader, "      [TM_Rotaxis: %f %f %f]");
    case 10: return logFloat(loader, "      [TM_Rotangle: %f]");
    case 11: return logFloats3(loader, "      [TM_Scale: %f %f %f]");
    case 12: return logFloats3(loader, "      [TM_ScaleAxis: %f %f %f]");
    case 13: return logFloat(loader, "      [TM_ScaleAxisAngle: %f]");
    default: return 0;
  }
}

int32_t handleMesh(SceneLoader& loader, int32_t code) {
  switch (code) {
    case 1: return handleCount(loader, kVertexArray);
    case 2: return handleCount(loader, kFaceArray);
    case 3: return logInt(loader, "      [Num T-Vertex: %d]");
    case 4: return logBlock(loader, "      [Liste de Vertex:] ");
    case 5: return handleVertex(loader);
    case 6: return logBlock(loader, "      [Liste de Faces:] ");
    case 7: return handleFace(loader);
    case 8: return logBlock(loader, "      [Liste de normales:]");
    case 9: return handleVertexNormal(loader);
    case 10: return logBlock(loader, "      [Liste de coods de mapping:]");
    case 11: {
      int32_t index = 0;
      float uvw[3];
      return loader.readIndexedVector(&index, uvw);  // texture vertices are read and dropped
    }
    default: return 0;
  }
}

int32_t handleCameraObject(SceneLoader& loader, int32_t) { return logBlock(loader, "[New Camera]"); }

int32_t handleCamera(SceneLoader& loader, int32_t code) {
  switch (code) {
    case 0:
      if (loader.expectKind(Identifier) != 0) return -1;
      loader.log.logLine("   [Camera type: %s]", loader.currentToken()->value.identifier->text);
      return 0;
    case 1: return logBlock(loader, "   [Camera settings:]");
    case 2: return logFloat(loader, "      [Camera Near: %f]");
    case 3: return logFloat(loader, "      [Camera Far: %f]");
    case 4: return logFloat(loader, "      [Camera Fov: %f]");
    case 5: return logFloat(loader, "      [Camera TDist: %f]");
    case 6: return logBlock(loader, "   [Animation:]");
    case 7: return logBlock(loader, "      [positions:]");
    case 8: return handlePositionSample(loader);
    case 9: return logBlock(loader, "      [rotations:]");
    case 10: return handleRotationSample(loader);
    case 11: return logBlock(loader, "      [Bezier:]");
    case 12: return handleBezierKey(loader);
    default: return 0;
  }
}
