// The ASCII scene export's blocks, laid out line for line as the 3D package writes them.
#include "tools/scene/ase_writer.h"

#include <cmath>
#include <cstdio>

#include "tools/scene/spiral_room.h"

namespace {

// Used as the camera's NODE_NAME in the object, its transform and its animation block.
constexpr const char* kCameraName = "Camera01";
// The target's node name, under which its start transform and Bezier track are written.
constexpr const char* kTargetName = "Camera01.Target";
// Field of view of the show's projection (scale 2 on both axes): 2 atan(1/2).
constexpr double kCameraFov = 0.9273;

// One material-list entry. Specular becomes a grey triple and shine also sets the shine strength
// when written.
struct RoomMaterial {
  const char* name;
  const char* bitmap;
  double diffuse[3];
  double specular;
  double shine;
  // An ambient line lights a material fully by the show's white ambient level: only what should glow
  // has one; the rest is shaded by the point light alone.
  bool glows = false;
};

// In material-number order; the show pairs the numbers 0 to 11 with these same pictures, and 12 with none.
// Each space has its own colours: cold steel at the entrance, a warm ramp, a black hall of screens, a green
// machine gallery, the purple party hall with its magenta floor and red stage.
constexpr RoomMaterial kMaterials[kRoomMaterialCount] = {
    {.name = "Ecran",
     .bitmap = "tele.bmp",
     .diffuse = {0.80, 0.86, 0.95},
     .specular = 0.90,
     .shine = 0.40,
     .glows = true},
    {.name = "Voyant vert", .bitmap = "tele.bmp", .diffuse = {0.30, 1.00, 0.40}, .specular = 0.90, .shine = 0.40},
    {.name = "Ecran rose", .bitmap = "tele.bmp", .diffuse = {1.00, 0.42, 0.80}, .specular = 0.90, .shine = 0.40},
    {.name = "Acier", .bitmap = "metal.bmp", .diffuse = {0.42, 0.55, 0.90}, .specular = 0.80, .shine = 0.55},
    {.name = "Baie", .bitmap = "metal.bmp", .diffuse = {0.45, 0.62, 0.55}, .specular = 0.85, .shine = 0.60},
    {.name = "Mur rampe", .bitmap = "mur.bmp", .diffuse = {1.00, 0.78, 0.50}, .specular = 0.20, .shine = 0.10},
    {.name = "Plafond et tables",
     .bitmap = "plafon.bmp",
     .diffuse = {0.92, 0.86, 0.74},
     .specular = 0.10,
     .shine = 0.10},
    {.name = "Sol", .bitmap = "plafon.bmp", .diffuse = {0.62, 0.60, 0.58}, .specular = 0.30, .shine = 0.20},
    {.name = "Noir", .bitmap = "tvset.bmp", .diffuse = {0.20, 0.20, 0.26}, .specular = 0.60, .shine = 0.35},
    {.name = "Mur machines", .bitmap = "tvset.bmp", .diffuse = {0.30, 0.72, 0.42}, .specular = 0.40, .shine = 0.25},
    {.name = "Mur salle", .bitmap = "tvset.bmp", .diffuse = {0.52, 0.28, 0.80}, .specular = 0.50, .shine = 0.30},
    {.name = "Scene", .bitmap = "tvset.bmp", .diffuse = {0.95, 0.26, 0.16}, .specular = 0.60, .shine = 0.35},
    {.name = "Sol salle", .bitmap = nullptr, .diffuse = {0.62, 0.14, 0.52}, .specular = 0.20, .shine = 0.20},
};

// Writes the keyword and three components through fixed4, separated by tabs, at the given indent
// depth.
void writeTriple(TextOut& out, int32_t depth, const char* keyword, const Vec3& v) {
  out.line(depth, "%s %s\t%s\t%s", keyword, fixed4(v.x).text, fixed4(v.y).text, fixed4(v.z).text);
}

// rgb must point at three values.
void writeColour(TextOut& out, int32_t depth, const char* keyword, const double* rgb) {
  writeTriple(out, depth, keyword, {rgb[0], rgb[1], rgb[2]});
}

// The map number is the material number plus one, so material 0 writes "Map #1". Every other
// setting is fixed: full amount, no offset, tiling 1 and no angle.
void writeDiffuseMap(TextOut& out, int32_t number, const char* bitmap) {
  out.line(2, "*MAP_DIFFUSE {");
  out.line(3, "*MAP_NAME \"Map #%d\"", number);
  out.line(3, "*MAP_CLASS \"Bitmap\"");
  out.line(3, "*MAP_SUBNO 1");
  out.line(3, "*MAP_AMOUNT 1.0000");
  out.line(3, "*BITMAP \"%s\"", bitmap);
  out.line(3, "*MAP_TYPE Screen");
  out.line(3, "*UVW_U_OFFSET 0.0000");
  out.line(3, "*UVW_V_OFFSET 0.0000");
  out.line(3, "*UVW_U_TILING 1.0000");
  out.line(3, "*UVW_V_TILING 1.0000");
  out.line(3, "*UVW_ANGLE 0.0000");
  out.line(3, "*UVW_BLUR 1.0000");
  out.line(3, "*UVW_BLUR_OFFSET 0.0000");
  out.line(3, "*UVW_NOUSE_AMT 1.0000");
  out.line(3, "*UVW_NOISE_SIZE 1.0000");
  out.line(3, "*UVW_NOISE_LEVEL 1");
  out.line(3, "*UVW_NOISE_PHASE 0.0000");
  out.line(3, "*BITMAP_FILTER Pyramidal");
  out.line(2, "}");
}

// Lines come in a fixed order; only the ambient line and the map block are optional.
void writeMaterial(TextOut& out, int32_t number, const RoomMaterial& material) {
  out.line(1, "*MATERIAL %d {", number);
  out.line(2, "*MATERIAL_NAME \"%s\"", material.name);
  out.line(2, "*MATERIAL_CLASS \"Standard\"");
  // Ambient as the package locks it to diffuse; colours precede the shine line, which closes the material.
  if (material.glows) writeColour(out, 2, "*MATERIAL_AMBIENT", material.diffuse);
  writeColour(out, 2, "*MATERIAL_DIFFUSE", material.diffuse);
  // The single specular value is spread over red, green and blue as a grey.
  const double specular[3] = {material.specular, material.specular, material.specular};
  writeColour(out, 2, "*MATERIAL_SPECULAR", specular);
  out.line(2, "*MATERIAL_SHINE %s", fixed4(material.shine).text);
  // The shine strength is half the shine, so 0.40 gives 0.2000.
  out.line(2, "*MATERIAL_SHINESTRENGTH %s", fixed4(material.shine * 0.5).text);
  out.line(2, "*MATERIAL_TRANSPARENCY 0.0000");
  out.line(2, "*MATERIAL_WIRESIZE 1.0000");
  out.line(2, "*MATERIAL_SHADING Blinn");
  out.line(2, "*MATERIAL_XP_FALLOFF 0.0000");
  out.line(2, "*MATERIAL_SELFILLUM 0.0000");
  out.line(2, "*MATERIAL_FALLOFF In");
  out.line(2, "*MATERIAL_XP_TYPE Filter");
  // A material with a null bitmap ends without a map block.
  if (material.bitmap != nullptr) writeDiffuseMap(out, number + 1, material.bitmap);
  out.line(1, "}");
}

// Node transform of a frame: the three axis rows, the position, and the same as rotation and scale.
void writeNodeTm(TextOut& out, const char* name, const NodeFrame& frame) {
  // frameRotation turns the frame's axes into an axis and angle, written after the rows.
  Vec3 axis;
  double angle = 0.0;
  frameRotation(frame, &axis, &angle);
  if (angle == 0.0) axis = {};  // the package writes a zero axis for no rotation
  out.line(1, "*NODE_TM {");
  out.line(2, "*NODE_NAME \"%s\"", name);
  out.line(2, "*INHERIT_POS 0 0 0");
  out.line(2, "*INHERIT_ROT 0 0 0");
  out.line(2, "*INHERIT_SCL 0 0 0");
  // The three axis rows come first, then the position twice as TM_ROW3 and TM_POS. The scale lines
  // are always identity.
  writeTriple(out, 2, "*TM_ROW0", frame.xAxis);
  writeTriple(out, 2, "*TM_ROW1", frame.yAxis);
  writeTriple(out, 2, "*TM_ROW2", frame.zAxis);
  writeTriple(out, 2, "*TM_ROW3", frame.position);
  writeTriple(out, 2, "*TM_POS", frame.position);
  writeTriple(out, 2, "*TM_ROTAXIS", axis);
  out.line(2, "*TM_ROTANGLE %s", fixed4(angle).text);
  out.line(2, "*TM_SCALE 1.0000\t1.0000\t1.0000");
  out.line(2, "*TM_SCALEAXIS 0.0000\t0.0000\t0.0000");
  out.line(2, "*TM_SCALEAXISANG 0.0000");
  out.line(1, "}");
}

// Identity axes at the given position, for nodes whose transform only places them.
NodeFrame unrotatedFrame(const Vec3& position) { return {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, position}; }

// The normal of (b - a) x (c - a), so its side follows the face's winding: swapping b and c flips
// it.
Vec3 faceNormal(const BuiltMesh& mesh, const MeshFace& face) {
  const Vec3& a = mesh.positions[static_cast<size_t>(face.a)];
  return normalize(
      cross(mesh.positions[static_cast<size_t>(face.b)] - a, mesh.positions[static_cast<size_t>(face.c)] - a));
}

// Vertices are written with offset added. mapping and normals are read by vertex index, so each
// must have an entry for every position.
void writeMesh(TextOut& out, const BuiltMesh& mesh, const Vec3& offset) {
  const auto vertexCount = static_cast<int32_t>(mesh.positions.size());
  const auto faceCount = static_cast<int32_t>(mesh.faces.size());
  out.line(1, "*MESH {");
  out.line(2, "*TIMEVALUE 0");
  out.line(2, "*MESH_NUMVERTEX %d", vertexCount);
  out.line(2, "*MESH_NUMFACES %d", faceCount);
  out.line(2, "*MESH_VERTEX_LIST {");
  for (int32_t i = 0; i < vertexCount; ++i) {
    const Vec3 p = mesh.positions[static_cast<size_t>(i)] + offset;
    out.line(3, "*MESH_VERTEX %4d\t%s\t%s\t%s", i, fixed4(p.x).text, fixed4(p.y).text, fixed4(p.z).text);
  }
  out.line(2, "}");
  out.line(2, "*MESH_FACE_LIST {");
  for (int32_t f = 0; f < faceCount; ++f) {
    const MeshFace& face = mesh.faces[static_cast<size_t>(f)];
    // Every face is half of a quad: its third edge is the hidden diagonal.
    out.line(3, "*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB: %4d BC: %4d CA: %4d\t *MESH_SMOOTHING %d \t*MESH_MTLID 0",
             f, face.a, face.b, face.c, 1, 1, 0, face.smoothing);
  }
  out.line(2, "}");
  out.line(2, "*MESH_NUMTVERTEX %d", vertexCount);
  out.line(2, "*MESH_TVERTLIST {");
  for (int32_t i = 0; i < vertexCount; ++i) {
    const Vec3& t = mesh.mapping[static_cast<size_t>(i)];
    out.line(3, "*MESH_TVERT %d\t%s\t%s\t%s", i, fixed4(t.x).text, fixed4(t.y).text, fixed4(t.z).text);
  }
  out.line(2, "}");
  out.line(2, "*MESH_NUMTVFACES %d", faceCount);
  out.line(2, "*MESH_TFACELIST {");
  // There is one texture vertex per position, so each texture face reuses the face's own three
  // indices.
  for (int32_t f = 0; f < faceCount; ++f) {
    const MeshFace& face = mesh.faces[static_cast<size_t>(f)];
    out.line(3, "*MESH_TFACE %d\t%d\t%d\t%d", f, face.a, face.b, face.c);
  }
  out.line(2, "}");
  out.line(2, "*MESH_NUMCVERTEX 0");
  out.line(2, "*MESH_NORMALS {");
  // Each face writes its face normal and then one normal per corner, tagged with the vertex
  // number. A vertex shared by several faces is therefore written once per face.
  for (int32_t f = 0; f < faceCount; ++f) {
    const MeshFace& face = mesh.faces[static_cast<size_t>(f)];
    writeTriple(out, 3, "*MESH_FACENORMAL", faceNormal(mesh, face));
    for (const int32_t v : {face.a, face.b, face.c}) {
      const Vec3& n = mesh.normals[static_cast<size_t>(v)];
      out.line(4, "*MESH_VERTEXNORMAL %d\t%s\t%s\t%s", v, fixed4(n.x).text, fixed4(n.y).text, fixed4(n.z).text);
    }
  }
  out.line(2, "}");
  out.line(1, "}");
}

}  // namespace

// Must be the file's first lines.
void writeHeader(TextOut& out) {
  out.line(0, "*3DSMAX_ASCIIEXPORT\t200");
  out.line(0, "*COMMENT \"AsciiExport Version  2,00 - zotgen-scene spiral room\"");
}

// The first frame is always 0; lastFrame is written as given.
void writeSceneInfo(TextOut& out, int32_t lastFrame) {
  out.line(0, "*SCENE {");
  out.line(1, "*SCENE_FILENAME \"spiral.max\"");
  out.line(1, "*SCENE_FIRSTFRAME 0");
  out.line(1, "*SCENE_LASTFRAME %d", lastFrame);
  // The frame speed is derived from the same two flight constants as the ticks-per-frame line, so
  // the two stay consistent.
  out.line(1, "*SCENE_FRAMESPEED %d", flight::kTicksPerSecond / flight::kTicksPerFrame);
  out.line(1, "*SCENE_TICKSPERFRAME %d", flight::kTicksPerFrame);
  out.line(1, "*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000");
  out.line(1, "*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000");
  out.line(0, "}");
}

// Material numbers run from 0 to kRoomMaterialCount - 1 in kMaterials order, and meshes refer to
// them by MATERIAL_REF.
void writeMaterialList(TextOut& out) {
  out.line(0, "*MATERIAL_LIST {");
  out.line(1, "*MATERIAL_COUNT %d", kRoomMaterialCount);
  for (int32_t i = 0; i < kRoomMaterialCount; ++i) writeMaterial(out, i, kMaterials[i]);
  out.line(0, "}");
}

// The node name is the mesh's name followed by nameSuffix. offset moves both the pivot and every
// vertex.
void writeGeomObject(TextOut& out, const BuiltMesh& mesh, const char* nameSuffix, const Vec3& offset) {
  out.line(0, "*GEOMOBJECT {");
  out.line(1, "*NODE_NAME \"%s%s\"", mesh.name.c_str(), nameSuffix);
  // Only the pivot's digits are written; the vertices stay in world coordinates, as the package exports them.
  Vec3 pivot = boundsCentre(mesh) + offset;
  // Each axis is rounded to one decimal: 12.345 becomes round(123.45) / 10 = 12.3.
  for (double* c : {&pivot.x, &pivot.y, &pivot.z}) *c = std::round(*c * 10.0) / 10.0;
  // The name is rebuilt into a 160-byte buffer for writeNodeTm, and snprintf cuts anything longer
  // there.
  char name[160];
  std::snprintf(name, sizeof name, "%s%s", mesh.name.c_str(), nameSuffix);
  writeNodeTm(out, name, unrotatedFrame(pivot));
  writeMesh(out, mesh, offset);
  out.line(1, "*PROP_MOTIONBLUR 0");
  out.line(1, "*PROP_CASTSHADOW 1");
  out.line(1, "*PROP_RECVSHADOW 1");
  // mesh.material indexes the list written by writeMaterialList.
  out.line(1, "*MATERIAL_REF %d", mesh.material);
  out.line(0, "}");
}

// Writes the camera's start transform, its target's start position, fixed lens settings, then
// three keyed tracks: eye positions, rotations and target Bezier keys, each tagged with its tick.
void writeCameraObject(TextOut& out, const CameraFlight& flight) {
  out.line(0, "*CAMERAOBJECT {");
  out.line(1, "*NODE_NAME \"%s\"", kCameraName);
  out.line(1, "*CAMERA_TYPE Target");
  writeNodeTm(out, kCameraName, flight.cameraAtStart);
  // The target is written without rotation; only its position is carried.
  writeNodeTm(out, kTargetName, unrotatedFrame(flight.targetAtStart));
  out.line(1, "*CAMERA_SETTINGS {");
  out.line(2, "*TIMEVALUE 0");
  out.line(2, "*CAMERA_NEAR 1.0000");
  out.line(2, "*CAMERA_FAR 1000.0000");
  out.line(2, "*CAMERA_FOV %s", fixed4(kCameraFov).text);
  // The target distance is the length from the camera's start position to the target's start.
  out.line(2, "*CAMERA_TDIST %s", fixed4(length(flight.targetAtStart - flight.cameraAtStart.position)).text);
  out.line(1, "}");
  out.line(1, "*TM_ANIMATION {");
  out.line(2, "*NODE_NAME \"%s\"", kCameraName);
  out.line(2, "*CONTROL_POS_TRACK {");
  // One sample per entry in flight.eye, in vector order.
  for (const PositionSample& s : flight.eye) {
    out.line(3, "*CONTROL_POS_SAMPLE %d\t%s\t%s\t%s", s.tick, fixed4(s.position.x).text, fixed4(s.position.y).text,
             fixed4(s.position.z).text);
  }
  out.line(2, "}");
  out.line(2, "*CONTROL_ROT_TRACK {");
  for (const RotationSample& s : flight.rotation) {
    out.line(3, "*CONTROL_ROT_SAMPLE %d\t%s\t%s\t%s\t%s", s.tick, fixed4(s.axis.x).text, fixed4(s.axis.y).text,
             fixed4(s.axis.z).text, fixed4(s.angle).text);
  }
  out.line(2, "}");
  out.line(1, "}");
  out.line(1, "*TM_ANIMATION {");
  out.line(2, "*NODE_NAME \"%s\"", kTargetName);
  out.line(2, "*CONTROL_POS_BEZIER {");
  for (const TargetKey& k : flight.target) {
    // Each key writes position, in-tangent and out-tangent as nine values, followed by a closing
    // 0.
    out.line(3, "*CONTROL_BEZIER_POS_KEY %d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t0", k.tick, fixed4(k.position.x).text,
             fixed4(k.position.y).text, fixed4(k.position.z).text, fixed4(k.inTangent.x).text,
             fixed4(k.inTangent.y).text, fixed4(k.inTangent.z).text, fixed4(k.outTangent.x).text,
             fixed4(k.outTangent.y).text, fixed4(k.outTangent.z).text);
  }
  out.line(2, "}");
  out.line(1, "}");
  out.line(0, "}");
}
