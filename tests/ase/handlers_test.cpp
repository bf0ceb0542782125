// Keyword handlers: log lines, building calls, counters, texture coordinates, and the
// lines refused because they would write outside the store.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ase/load_run.h"

namespace {

using Calls = std::vector<std::string>;

// Wraps the body in an object block and a mesh block, so every case first sees beginMesh() and the
// "[New Object]" and "[Mesh:]" log lines, and the body is read as mesh lines.
std::string mesh(const std::string& body) { return "*GEOMOBJECT {\n*MESH {\n" + body + "\n}\n}\n"; }

// Only two vertex lines follow a count of five: the three missing vertices are neither called nor
// logged, and each kept vertex makes its position call and then its UV call.
TEST(Vertices, TakeTheRunsFirstRandomDrawsAsTextureCoordinates) {
  // Blanks after the lines leave the file room for the five vertices declared.
  const LoadRun run = loadText(mesh("*MESH_NUMVERTEX 5\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 3 1.5 -2.0 0.25\n"
                                    "*MESH_VERTEX 4 0.0 0.0 0.0\n}") +
                               std::string(64, ' '));
  // The generator's first four values from state 1 are 41, 18467, 6334, 26500:
  // v = 41 % 64 / 64, u = 18467 % 64 / 64, then 6334 and 26500 for the next vertex.
  EXPECT_EQ(run.calls, (Calls{"beginMesh()", "allocVertices(5)", "setVertexPosition(3, 1.5, -2, 0.25)",
                              "setVertexUV(3, 0.546875, 0.640625)", "setVertexPosition(4, 0, 0, 0)",
                              "setVertexUV(4, 0.0625, 0.96875)"}));
  // Numbers are logged with six decimals whatever the file wrote, so -2.0 logs as -2.000000, while
  // the calls show them shortest, as -2.
  EXPECT_EQ(run.log,
            "[New Object]\n   [Mesh:]\n      [Num vertex: 5]\n      [Liste de Vertex:] \n"
            "         [Vertex 3: 1.500000 -2.000000 0.250000]\n         [Vertex 4: 0.000000 0.000000 0.000000]\n");
}

// One face line, with what it should log and call after the mesh's opening lines.
struct FaceCase {
  const char* name;
  bool counted;  // after "*MESH_NUMFACES 1"
  std::string line;
  std::string log;
  Calls calls;
};

class FaceLine : public testing::TestWithParam<FaceCase> {};

// Read as the text stands, and again with room after it, where the words between the
// corners and the material are passed in one step: the same calls and log.
TEST_P(FaceLine, StepsOverItsTokensByCount) {
  // The expected prefix is rebuilt here: beginMesh() and the two opening log lines, plus
  // allocFaces(1) and its log line when the case declares a count.
  const FaceCase& c = GetParam();
  Calls calls{"beginMesh()"};
  std::string log = "[New Object]\n   [Mesh:]\n";
  if (c.counted) {
    calls.emplace_back("allocFaces(1)");
    log += "      [Num faces: 1]\n";
  }
  calls.insert(calls.end(), c.calls.begin(), c.calls.end());
  // The first pass reads the text as it stands, the second with 200 spaces after the closing
  // braces; room.size() in the messages tells which pass failed.
  for (const std::string& room : {std::string(), std::string(200, ' ')}) {
    const LoadRun run = loadText(mesh((c.counted ? "*MESH_NUMFACES 1\n" : "") + c.line) + room);
    EXPECT_EQ(run.calls, calls) << room.size();
    EXPECT_EQ(run.log, log + c.log) << room.size();
  }
}

// Log line for face 0 with corners 0, 2, 3 and material 1; the refused cases log the same form
// with their own face number.
const std::string kFaceLog = "         [Face 0: A: 0 B: 2 C: 3 - No du material 1]\n";

// Refused faces, numbered 1 under a count of one or numbered -1, are still logged but make no
// setFace call. A line that ends inside its corners, or right after the edge flags, logs "Err=4!"
// and builds nothing; neither of those cases declares a count, so no allocFaces(1) is expected.
// The smoothing value may be a number, a comma list or absent, and the material is whatever token
// follows *MESH_MTLID, reading 0 for quoted text or a closing brace.
INSTANTIATE_TEST_SUITE_P(
    Faces, FaceLine,
    // clang-format off
    testing::Values(
        FaceCase{"WithSmoothing", true,
                 "*MESH_FACE 0: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 2 *MESH_MTLID 1", kFaceLog,
                 {"setFace(0, 0, 2, 3)"}},
        FaceCase{"WithoutSmoothing", true,
                 "*MESH_FACE 0: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING *MESH_MTLID 1", kFaceLog,
                 {"setFace(0, 0, 2, 3)"}},
        FaceCase{"SmoothingListCountsAsPresent", true,
                 "*MESH_FACE 0: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1,2 *MESH_MTLID 1", kFaceLog,
                 {"setFace(0, 0, 2, 3)"}},
        // Not-a-number tokens read as 0; a Float's cell is its bits.
        FaceCase{"ValuesByPosition", true,
                 "*MESH_FACE 0: A: x B: 1.0 C: 7 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING *MESH_MTLID \"m\"",
                 "         [Face 0: A: 0 B: 1065353216 C: 7 - No du material 0]\n", {"setFace(0, 0, 1065353216, 7)"}},
        FaceCase{"FaceBeyondCountRefused", true,
                 "*MESH_FACE 1: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING *MESH_MTLID 1",
                 "         [Face 1: A: 0 B: 2 C: 3 - No du material 1]\n", {}},
        FaceCase{"NegativeFaceRefused", true,
                 "*MESH_FACE -1: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING *MESH_MTLID 1",
                 "         [Face -1: A: 0 B: 2 C: 3 - No du material 1]\n", {}},
        // The list ending inside the line stops the walk, never reading past the end.
        FaceCase{"EndsInsideCorners", false, "*MESH_FACE 0: A: 0 B:", "Err=4!\n", {}},
        // Whatever stands where the material number should be is taken: here the closing brace.
        FaceCase{"MaterialNumberMissing", true,
                 "*MESH_FACE 0: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 2 *MESH_MTLID",
                 "         [Face 0: A: 0 B: 2 C: 3 - No du material 0]\n", {"setFace(0, 0, 2, 3)"}},
        FaceCase{"EndsAtSmoothing", false, "*MESH_FACE 0: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0", "Err=4!\n", {}}),
    // clang-format on
    [](const testing::TestParamInfo<FaceCase>& testInfo) { return testInfo.param.name; });

// A complete material block: number n, name "m<n>", shade as ambient red, diffuse red and specular
// green, shine 0.25; %.1f writes 0.1f as 0.1, the form the calls show.
std::string material(int number, float shade) {
  char text[512];
  std::snprintf(text, sizeof text,
                "*MATERIAL %d {\n*MATERIAL_NAME \"m%d\"\n*MATERIAL_AMBIENT %.1f 0.0 0.0\n"
                "*MATERIAL_DIFFUSE %.1f 0.5 0.5\n*MATERIAL_SPECULAR 0.9 %.1f 0.9\n*MATERIAL_SHINE 0.25\n}\n",
                number, number, static_cast<double>(shade), static_cast<double>(shade), static_cast<double>(shade));
  return text;
}

// Materials #5 and #9 fill slots 0 and 1, and a *MATERIAL_DIFFUSE standing after the list closes
// goes to slot 2, the next one; the log keeps the file's own numbers.
TEST(Materials, FillSlotsInFileOrderWhateverTheirNumbers) {
  const LoadRun run = loadText("*MATERIAL_LIST {\n*MATERIAL_COUNT 2\n" + material(5, 0.1f) + material(9, 0.2f) +
                               "}\n*MATERIAL_DIFFUSE 0.3 0.3 0.3\n");
  EXPECT_EQ(run.calls, (Calls{"setMaterialAmbient(0, 0.1, 0, 0)", "setMaterialDiffuse(0, 0.1, 0.5, 0.5)",
                              "setMaterialSpecular(0, 0.9, 0.1, 0.9)", "setMaterialPower(0, 0.25)",
                              "setMaterialAmbient(1, 0.2, 0, 0)", "setMaterialDiffuse(1, 0.2, 0.5, 0.5)",
                              "setMaterialSpecular(1, 0.9, 0.2, 0.9)", "setMaterialPower(1, 0.25)",
                              "setMaterialDiffuse(2, 0.3, 0.3, 0.3)"}));
  EXPECT_EQ(
      run.log,
      "[Material list:]\n  [Material Count: 2]\n"
      "  [New Material #5]\n     [Material filename: \"m5\"]\n     [Material ambient: 0.100000 0.000000 0.000000]\n"
      "     [Material diffuse: 0.100000 0.500000 0.500000]\n     [Material specular: 0.900000 0.100000 0.900000]\n"
      "     [Material Shine: 0.250000]\n"
      "  [New Material #9]\n     [Material filename: \"m9\"]\n     [Material ambient: 0.200000 0.000000 0.000000]\n"
      "     [Material diffuse: 0.200000 0.500000 0.500000]\n     [Material specular: 0.900000 0.200000 0.900000]\n"
      "     [Material Shine: 0.250000]\n"
      "     [Material diffuse: 0.300000 0.300000 0.300000]\n");
}

// Fourteen materials numbered 0 to 13: thirteen slots times four setters is 52 calls, ending with
// slot 12's power, while the fourteenth block's four setter lines are refused yet still logged.
TEST(Materials, BeyondThirteenAreLoggedButRefused) {
  std::string text;
  for (int i = 0; i < 14; ++i) text += material(i, 0.5f);
  const LoadRun run = loadText(text);
  EXPECT_EQ(run.calls.size(), 13u * 4u);
  EXPECT_EQ(run.calls.back(), "setMaterialPower(12, 0.25)");
  EXPECT_EQ(run.refusedLines, 4);
  EXPECT_NE(run.log.find("  [New Material #13]\n     [Material filename: \"m13\"]\n     [Material ambient: 0.500000"),
            std::string::npos);
}

// One input with the exact log and calls it must produce; calls default to none.
struct LineCase {
  const char* name;
  std::string input;
  std::string log;
  Calls calls = {};
};

class Line : public testing::TestWithParam<LineCase> {};

TEST_P(Line, LogsAndBuildsExactly) {
  const LoadRun run = loadText(GetParam().input);
  EXPECT_EQ(run.log, GetParam().log);
  EXPECT_EQ(run.calls, GetParam().calls);
}

// The log line for *NODE_NAME and *TIMEVALUE depends on the innermost open block, and once a block
// closes the enclosing block's wording returns, as ContextBackAfterBlock shows. *INHERIT_POS logs
// integers while rotation and scale log floats. Camera keys count from 0 in their own counter
// each, and the rotation call carries time and axis but not the angle. The *MESH_TVERT line itself
// logs and builds nothing. A rotation line cut short logs "Err=4!"; one ending exactly at the end
// of the text is still taken.
INSTANTIATE_TEST_SUITE_P(
    Lines, Line,
    testing::Values(
        // clang-format off
        LineCase{"NodeNameInObject", "*GEOMOBJECT { *NODE_NAME \"Box\" }", "[New Object]\n   [Node Name: \"Box\"]\n", {"beginMesh()"}},
        LineCase{"NodeNameInNodeTm", "*GEOMOBJECT { *NODE_TM { *NODE_NAME \"Box\" } }",
                    "[New Object]\n   [Object transform:]\n      [Node_Tm Name: \"Box\"]\n", {"beginMesh()"}},
        LineCase{"NodeNameInMesh", "*GEOMOBJECT { *MESH { *NODE_NAME \"Box\" } }",
                    "[New Object]\n   [Mesh:]\n   [Mesh Name: \"Box\"]\n", {"beginMesh()"}},
        LineCase{"NodeNameInCamera", "*CAMERAOBJECT { *NODE_NAME \"Cam\" }", "[New Camera]\n   [Camera Name: \"Cam\"]\n"},
        LineCase{"NodeNameAtTopLevel", "*NODE_NAME \"x\" }", "   [Node Name: \"x\"]\n"},
        LineCase{"TimeValueInCameraSettings", "*CAMERAOBJECT { *CAMERA_SETTINGS { *TIMEVALUE 0 } }",
                    "[New Camera]\n   [Camera settings:]\n      [Camera TimeVal: 0]\n"},
        LineCase{"TimeValueInMesh", "*GEOMOBJECT { *MESH { *TIMEVALUE 7 } }",
                    "[New Object]\n   [Mesh:]\n      [Mesh TimeVal: 7]\n", {"beginMesh()"}},
        LineCase{"TimeValueInNodeTm", "*GEOMOBJECT { *NODE_TM { *TIMEVALUE 7 } }",
                    "[New Object]\n   [Object transform:]\n   [TimeValue: 7]\n", {"beginMesh()"}},
        // clang-format on
        LineCase{"ContextBackAfterBlock", "*CAMERAOBJECT { *CAMERA_SETTINGS { } *TM_ANIMATION { } *TIMEVALUE 1 }",
                 "[New Camera]\n   [Camera settings:]\n   [Animation:]\n      [Camera TimeVal: 1]\n"},
        LineCase{"InheritAsFloats",
                 "*GEOMOBJECT { *NODE_TM { *INHERIT_POS 0 1 0 *INHERIT_ROT 0 1 0 *INHERIT_SCL 1 1 0 } }",
                 "[New Object]\n   [Object transform:]\n      [Inherit Pos: 0 1 0]\n"
                 "      [Inherit Rot: 0.000000 1.000000 0.000000]\n      [Inherit Scl: 1.000000 1.000000 0.000000]\n",
                 {"beginMesh()"}},
        LineCase{"NodeTmValues",
                 "*NODE_TM { *TM_POS 1.0 2.0 3.0 *TM_ROTAXIS 0.0 0.0 1.0 *TM_ROTANGLE 0.5 *TM_SCALE 1.0 1.0 1.0 "
                 "*TM_SCALEAXIS 0.0 0.0 0.0 *TM_SCALEAXISANG 0.0 }",
                 "   [Object transform:]\n      [TM_Pos: 1.000000 2.000000 3.000000]\n"
                 "      [TM_Rotaxis: 0.000000 0.000000 1.000000]\n      [TM_Rotangle: 0.500000]\n"
                 "      [TM_Scale: 1.000000 1.000000 1.000000]\n      [TM_ScaleAxis: 0.000000 0.000000 0.000000]\n"
                 "      [TM_ScaleAxisAngle: 0.000000]\n"},
        LineCase{"SceneInfo",
                 "*SCENE { *SCENE_FIRSTFRAME 0 *SCENE_LASTFRAME 100 *SCENE_TICKSPERFRAME 160 "
                 "*SCENE_AMBIENT_STATIC 0.0 0.0 0.0 }",
                 "  [first frame: 0]\n  [Last frame: 100]\n  [Tick per frame: 160]\n"
                 "  [Ambient static: 0.000000 0.000000 0.000000]\n"},
        LineCase{"Maps", "*MAP_DIFFUSE { *BITMAP \"mur.bmp\" } *MAP_REFLECT { }",
                 "     [New DiffuseMap]\n        [Map Bitmap: mur.bmp]\n     [New ReflectMap]\n"},
        LineCase{"CameraTypeTarget", "*CAMERAOBJECT { *CAMERA_TYPE Target }",
                 "[New Camera]\n   [Camera type: Target]\n"},
        // A camera type that is no identifier is passed over and the search runs on.
        LineCase{"CameraTypeSearchRunsOn", "*CAMERAOBJECT { *CAMERA_TYPE Free\n*CAMERA_NEAR 1.0 Omni }",
                 "[New Camera]\n   [Camera type: Omni]\n"},
        LineCase{"CameraSettings",
                 "*CAMERA_SETTINGS { *CAMERA_NEAR 1.0 *CAMERA_FAR 1000.0 *CAMERA_FOV 0.7854 *CAMERA_TDIST 160.0 }",
                 "   [Camera settings:]\n      [Camera Near: 1.000000]\n      [Camera Far: 1000.000000]\n"
                 "      [Camera Fov: 0.785400]\n      [Camera TDist: 160.000000]\n"},
        LineCase{"TextureVerticesReadAndDropped", "*MESH_TVERTLIST { *MESH_TVERT 0 0.5 0.5 0.0 } *MESH_NUMTVERTEX 1 }",
                 "      [Liste de coods de mapping:]\n      [Num T-Vertex: 1]\n"},
        LineCase{"Normals", "*MESH_NORMALS { }", "      [Liste de normales:]\n"},
        LineCase{"FaceList", "*MESH_FACE_LIST { }", "      [Liste de Faces:] \n"},
        LineCase{
            "CameraKeysGoToTheirCounters",
            "*CAMERAOBJECT {\n*TM_ANIMATION {\n"
            "*CONTROL_POS_TRACK { *CONTROL_POS_SAMPLE 0 1.0 2.0 3.0 *CONTROL_POS_SAMPLE 160 4.0 5.0 6.0 }\n"
            "*CONTROL_ROT_TRACK { *CONTROL_ROT_SAMPLE 160 0.0 0.0 1.0 0.5 }\n"
            "*CONTROL_POS_BEZIER { *CONTROL_BEZIER_POS_KEY 320 1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0 }\n}\n}\n",
            "[New Camera]\n   [Animation:]\n      [positions:]\n"
            "         [position 0: 1.000000 2.000000 3.000000]\n         [position 160: 4.000000 5.000000 6.000000]\n"
            "      [rotations:]\n         [rotation 160: 0.000000 0.000000 1.000000 0.500000]\n"
            "      [Bezier:]\n         [bezier 320: 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 "
            "7.000000 8.000000 9.000000]\n",
            {"setPositionKey(0, 0, 1, 2, 3)", "setPositionKey(1, 160, 4, 5, 6)", "setRotationKey(0, 160, 0, 0, 1)",
             "setTargetKey(0, 320, 1, 2, 3, 4, 5, 6, 7, 8, 9)"}},
        LineCase{"RotationLineEndingEarlyStopsTheWalk", "*CONTROL_ROT_SAMPLE 160 0.0 0.0", "Err=4!\n"},
        LineCase{"RotationLineAtTheVeryEnd",
                 "*CONTROL_ROT_SAMPLE 160 0.0 0.0 1.0 0.5",
                 "         [rotation 160: 0.000000 0.000000 1.000000 0.500000]\n",
                 {"setRotationKey(0, 160, 0, 0, 1)"}}),
    [](const testing::TestParamInfo<LineCase>& testInfo) { return testInfo.param.name; });

// A key keyword, how many of its lines are kept, and the values written after it on each line.
struct CapacityCase {
  const char* keyword;
  int capacity;
  const char* values;
};

class KeyCapacity : public testing::TestWithParam<CapacityCase> {};

// capacity+1 lines are written, one past what is kept: 211 position samples give 210 calls and one
// refused line, while all 211 are logged, one newline each.
TEST_P(KeyCapacity, KeysBeyondItAreRefused) {
  std::string text;
  for (int i = 0; i <= GetParam().capacity; ++i)
    text += std::string(GetParam().keyword) + " " + GetParam().values + "\n";
  // The closing brace logs nothing, so the newline count stays at one per key line.
  text += "}";
  const LoadRun run = loadText(text);
  EXPECT_EQ(run.calls.size(), static_cast<size_t>(GetParam().capacity));
  EXPECT_EQ(run.refusedLines, 1);
  EXPECT_EQ(std::count(run.log.begin(), run.log.end(), '\n'), GetParam().capacity + 1);
}

// Position and rotation samples keep 210 each, Bezier target keys 20.
INSTANTIATE_TEST_SUITE_P(Keys, KeyCapacity,
                         testing::Values(CapacityCase{"*CONTROL_POS_SAMPLE", 210, "0 1.0 2.0 3.0"},
                                         CapacityCase{"*CONTROL_ROT_SAMPLE", 210, "0 1.0 2.0 3.0 0.5"},
                                         CapacityCase{"*CONTROL_BEZIER_POS_KEY", 20,
                                                      "0 1.0 2.0 3.0 1.0 1.0 1.0 1.0 1.0 1.0"}));

// One input, the calls that survive, how many lines are refused, and the exact text written to
// standard error.
struct RefusedCase {
  const char* name;
  std::string input;
  Calls calls;
  int32_t refused;
  std::string warnings;  // a count cut to what the file can hold is said on standard error
};

class RefusedLine : public testing::TestWithParam<RefusedCase> {};

// The warning text must match exactly, so a case expecting "" shows standard error stayed empty.
TEST_P(RefusedLine, NeverReachesTheBuilder) {
  const LoadRun run = loadText(GetParam().input);
  EXPECT_EQ(run.calls, GetParam().calls);
  EXPECT_EQ(run.refusedLines, GetParam().refused);
  EXPECT_EQ(run.warnings, GetParam().warnings);
}

// A count of 100 over ten lines: the ten are kept, and the ninety missing are no fault of
// theirs, so nothing is refused or said.
TEST(RefusedLine, TenLinesUnderACountOfAHundredAreAllKept) {
  // Ten vertex lines numbered 0 to 9 under a count of 100.
  std::string lines;
  for (int i = 0; i < 10; ++i) lines += "*MESH_VERTEX " + std::to_string(i) + " 1.0 2.0 3.0\n";
  const LoadRun run = loadText(mesh("*MESH_NUMVERTEX 100\n" + lines));
  EXPECT_EQ(std::count_if(run.calls.begin(), run.calls.end(),
                          [](const std::string& call) { return call.rfind("setVertexPosition(", 0) == 0; }),
            10);
  // The last call is vertex 9's UV, so each kept line made its position call and then its UV call.
  EXPECT_EQ(run.calls.back().rfind("setVertexUV(9, ", 0), 0u);
  EXPECT_EQ(run.refusedLines, 0);
  EXPECT_EQ(run.warnings, "");
}

// A complete face line, face 0 with corners 0, 2, 3 and material 1, for the face-count cases.
const std::string kFace = "*MESH_FACE 0: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 2 *MESH_MTLID 1";

// Refused lines are counted but never called: mesh lines outside any object, vertex or normal
// lines before a count or at or past it, negative numbers and counts, and a vertex line after a
// new object with no count of its own. A refused vertex line still takes its two random draws: in
// VertexAtOrBeyondCount and ANumberPastTheFileIsRefused the kept vertex gets the third UV pair. A
// count past what the rest of the text can hold gets only that much up front; in the two-mesh
// cases the first mesh's reservation lowers the second's, whose lines then grow the array one at a
// time.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedLine,
    testing::Values(
        RefusedCase{"MeshLinesBeforeAnyObject",
                    // clang-format off
                    "*MESH_NUMVERTEX 3 *MESH_NUMFACES 1 *MESH_VERTEX 0 1.0 1.0 1.0 *MATERIAL_REF 2 }", {}, 4, ""},
        RefusedCase{"VertexBeforeItsCount", mesh("*MESH_VERTEX 0 1.0 1.0 1.0 *MESH_VERTEXNORMAL 0 0.0 1.0 0.0"),
                    {"beginMesh()"}, 2, ""},
        RefusedCase{"VertexAtOrBeyondCount",
                    mesh("*MESH_NUMVERTEX 2 *MESH_VERTEX 2 1.0 1.0 1.0 *MESH_VERTEX -1 1.0 1.0 1.0 "
                         "*MESH_VERTEXNORMAL 2 0.0 1.0 0.0 *MESH_VERTEX 1 1.0 1.0 1.0"),
                    {"beginMesh()", "allocVertices(2)", "setVertexPosition(1, 1, 1, 1)", "setVertexUV(1, 0.6875, 0.515625)"},
                    3, ""},
        RefusedCase{"NegativeCounts", mesh("*MESH_NUMVERTEX -4 *MESH_NUMFACES -1 *MESH_VERTEX 0 1.0 1.0 1.0"),
                    {"beginMesh()"}, 3, ""},
        RefusedCase{"CountsAreThoseOfTheCurrentMesh",
                    mesh("*MESH_NUMVERTEX 1") + "*GEOMOBJECT { *MESH_VERTEX 0 1.0 1.0 1.0 }",
                    {"beginMesh()", "allocVertices(1)", "beginMesh()"}, 1, ""},
        // clang-format on
        // A count beyond the lines the rest of the file can hold (a vertex line takes 21 bytes
        // at least, a face line 41) gets no more memory up front than those lines need; the
        // lines that are there grow the array and are all kept, with nothing to warn about.
        // clang-format off
        RefusedCase{"VertexCountBeyondTheFile",
                    mesh("*MESH_NUMVERTEX 100000000\n*MESH_VERTEX 0 1.0 2.0 3.0\n*MESH_VERTEX 1 1.0 2.0 3.0"),
                    {"beginMesh()", "allocVertices(2)", "setVertexPosition(0, 1, 2, 3)",
                     "setVertexUV(0, 0.546875, 0.640625)", "setVertexPosition(1, 1, 2, 3)",
                     "setVertexUV(1, 0.0625, 0.96875)"},
                    0, ""},
        RefusedCase{"FaceCountBeyondTheFile", mesh("*MESH_NUMFACES 16777216\n" + kFace),
                    {"beginMesh()", "allocFaces(2)", "setFace(0, 0, 2, 3)"}, 0, ""},
        RefusedCase{"FaceCountBeyondTheIndices", mesh("*MESH_NUMFACES 715827883\n" + kFace),
                    {"beginMesh()", "allocFaces(2)", "setFace(0, 0, 2, 3)"}, 0, ""},
        // clang-format on
        // The shortest lines there are still get their count: the least sizes are not guessed high.
        RefusedCase{
            "ShortestVertexLinesKeepTheirCount",
            "*GEOMOBJECT { *MESH_NUMVERTEX 2 *MESH_VERTEX 0 0. 0. 0. *MESH_VERTEX 1 0. 0. 0.",
            {"beginMesh()", "allocVertices(2)", "setVertexPosition(0, 0, 0, 0)", "setVertexUV(0, 0.546875, 0.640625)",
             "setVertexPosition(1, 0, 0, 0)", "setVertexUV(1, 0.0625, 0.96875)"},
            0,
            ""},
        RefusedCase{"ShortestFaceLinesKeepTheirCount",
                    "*GEOMOBJECT { *MESH_NUMFACES 2 *MESH_FACE 0 A 1 B 2 C 3 d e f g h i j k "
                    "*MESH_FACE 1 A 4 B 5 C 6 d e f g h i j k 7",
                    // clang-format off
                    {"beginMesh()", "allocFaces(2)", "setFace(0, 1, 2, 3)", "setFace(1, 4, 5, 6)"}, 0, ""},
        // clang-format on
        RefusedCase{"AFaceCountPastTheLinesGetsRoomForThem",
                    "*GEOMOBJECT { *MESH_NUMFACES 3 *MESH_FACE 0 A 1 B 2 C 3 d e f g h i j k "
                    "*MESH_FACE 1 A 4 B 5 C 6 d e f g h i j k 7",
                    // clang-format off
                    {"beginMesh()", "allocFaces(2)", "setFace(0, 1, 2, 3)", "setFace(1, 4, 5, 6)"}, 0, ""},
        RefusedCase{"ADamagedCountLeavesRoomForTheNextMesh",
                    "*GEOMOBJECT { *MESH_NUMVERTEX 100000000 } *GEOMOBJECT { *MESH_NUMVERTEX 1 *MESH_VERTEX 0 0. 0. 0. }",
                    {"beginMesh()", "allocVertices(2)", "beginMesh()", "allocVertices(0)", "growVertices(1)",
                     "setVertexPosition(0, 0, 0, 0)", "setVertexUV(0, 0.546875, 0.640625)"},
                    0, ""},
        // clang-format on
        // The two meshes of a fuzzed file: the empty first one's count takes the room up
        // front, and the second still keeps every line it has.
        RefusedCase{"AnEmptyMeshLeavesTheNextOneItsLines",
                    "*GEOMOBJECT { *MESH_NUMVERTEX 3 }\n*GEOMOBJECT { *MESH_NUMVERTEX 3\n*MESH_VERTEX 0 1. 2. 3.\n"
                    "*MESH_VERTEX 1 4. 5. 6.\n*MESH_VERTEX 2 7. 8. 9.\n}",
                    {"beginMesh()", "allocVertices(3)", "beginMesh()", "allocVertices(1)",
                     "setVertexPosition(0, 1, 2, 3)", "setVertexUV(0, 0.546875, 0.640625)", "growVertices(2)",
                     "setVertexPosition(1, 4, 5, 6)", "setVertexUV(1, 0.0625, 0.96875)", "growVertices(3)",
                     "setVertexPosition(2, 7, 8, 9)", "setVertexUV(2, 0.6875, 0.515625)"},
                    0,
                    ""},
        // A number far past what the file can hold lines for would take memory no file
        // fills: that one line is refused and named, once a mesh; the lines that fit stay.
        RefusedCase{
            "ANumberPastTheFileIsRefused",
            mesh("*MESH_NUMVERTEX 2000000000\n*MESH_VERTEX 1999999999 1. 2. 3.\n*MESH_VERTEX 1999999998 1. 2. 3.\n"
                 "*MESH_VERTEX 0 1. 2. 3."),
            {"beginMesh()", "allocVertices(3)", "setVertexPosition(0, 1, 2, 3)", "setVertexUV(0, 0.6875, 0.515625)"},
            2,
            "warning: scene \"(text)\" line 4: *MESH_VERTEX 1999999999 is numbered past what the file can "
            "hold; refused\n"}),
    [](const testing::TestParamInfo<RefusedCase>& testInfo) { return testInfo.param.name; });

}  // namespace
