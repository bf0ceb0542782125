// Strict reading of a scene file by the loader's word rules: word kinds, value patterns, and what reaches the scene.
#include "tests/scenegen/scene_reading.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Kinds follow the first character: '*' or a brace makes a Keyword, a digit or '-' a number, a
// listed bare word an Identifier; anything else, and all quoted text, stays a String.
enum class Kind { Keyword, Identifier, String, Int, Float };

struct Word {
  int32_t line = 0;
  Kind kind = Kind::String;
  std::string text;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  bool wholeNumber = false;  // the conversion used the whole word
};

// The Identifier pattern, used only by *CAMERA_TYPE, accepts exactly these words.
constexpr const char* kIdentifiers[] = {"Phong",  "Pyramidal", "Out",  "Filter", "Spherical",
                                        "Target", "Omni",      "Spot", "Circle"};

Word classify(std::string text, int32_t line, bool quoted) {
  Word w;
  w.line = line;
  w.text = std::move(text);
  if (quoted) return w;
  // Unquoted words hold at least one byte, as readWords only cuts them starting at a
  // non-separator; quoted ones, which may be empty, have returned above.
  const char first = w.text[0];
  if (first == '*' || first == '{' || first == '}') {
    w.kind = Kind::Keyword;
  } else if ((first >= '0' && first <= '9') || first == '-') {
    char* end = nullptr;
    // A dot alone makes a Float: "0.5" is a Float, while "1e5" is an Int that then fails the
    // whole-word test.
    if (w.text.find('.') != std::string::npos) {
      w.kind = Kind::Float;
      w.floatValue = std::strtof(w.text.c_str(), &end);
    } else {
      w.kind = Kind::Int;
      w.intValue = static_cast<int32_t>(std::strtol(w.text.c_str(), &end, 10));
    }
    // Whole only if the conversion used every byte and at least one: "12" passes, "12:" stops at
    // the colon, and a lone "-" converts nothing.
    w.wholeNumber = end != nullptr && *end == '\0' && end != w.text.c_str();
  } else {
    for (const char* id : kIdentifiers) {
      if (w.text == id) w.kind = Kind::Identifier;
    }
  }
  return w;
}

// Cuts the file into words as the loader does: blanks, tabs, line feeds and NULs separate; CR is dropped.
std::vector<Word> readWords(const std::string& bytes) {
  std::vector<Word> words;
  int32_t line = 1;
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\0') {
      ++i;
    } else if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '"') {
      // A quoted string starts on its opening quote's line and may span line feeds, which still
      // count; there are no escapes, and an unterminated one takes the rest of the file.
      const int32_t start = line;
      size_t end = i + 1;
      while (end < bytes.size() && bytes[end] != '"') line += bytes[end++] == '\n' ? 1 : 0;
      words.push_back(classify(bytes.substr(i + 1, end - i - 1), start, true));
      // Steps past the closing quote; after an unterminated string this lands past the end, which
      // ends the loop.
      i = end + 1;
    } else {
      size_t end = i;
      while (end < bytes.size() && bytes[end] != ' ' && bytes[end] != '\t' && bytes[end] != '\n' &&
             bytes[end] != '\r' && bytes[end] != '\0') {
        ++end;
      }
      words.push_back(classify(bytes.substr(i, end - i), line, false));
      i = end;
    }
  }
  return words;
}

// What follows a known keyword, as its handler reads it.
enum class Pattern { Block, Int, Int3, Float, Float3, String, Identifier, IndexedVector, Rotation, Bezier, Face };

const std::map<std::string, Pattern>& knownKeywords() {
  static const std::map<std::string, Pattern> table = {
      // clang-format off
      {"*SCENE", Pattern::Block}, {"*SCENE_FIRSTFRAME", Pattern::Int}, {"*SCENE_LASTFRAME", Pattern::Int},
      {"*SCENE_TICKSPERFRAME", Pattern::Int}, {"*SCENE_AMBIENT_STATIC", Pattern::Float3},
      {"*MATERIAL_LIST", Pattern::Block}, {"*MATERIAL_COUNT", Pattern::Int}, {"*MATERIAL", Pattern::Int},
      {"*MATERIAL_NAME", Pattern::String}, {"*MATERIAL_AMBIENT", Pattern::Float3},
      {"*MATERIAL_DIFFUSE", Pattern::Float3}, {"*MATERIAL_SPECULAR", Pattern::Float3},
      {"*MATERIAL_SHINE", Pattern::Float}, {"*MAP_DIFFUSE", Pattern::Block}, {"*MAP_REFLECT", Pattern::Block},
      {"*BITMAP", Pattern::String}, {"*GEOMOBJECT", Pattern::Block}, {"*MATERIAL_REF", Pattern::Int},
      {"*NODE_TM", Pattern::Block}, {"*INHERIT_POS", Pattern::Int3}, {"*INHERIT_ROT", Pattern::Int3},
      {"*INHERIT_SCL", Pattern::Int3}, {"*TM_POS", Pattern::Float3}, {"*TM_ROTAXIS", Pattern::Float3},
      {"*TM_ROTANGLE", Pattern::Float}, {"*TM_SCALE", Pattern::Float3}, {"*TM_SCALEAXIS", Pattern::Float3},
      {"*TM_SCALEAXISANG", Pattern::Float}, {"*MESH", Pattern::Block}, {"*MESH_NUMVERTEX", Pattern::Int},
      {"*MESH_NUMFACES", Pattern::Int}, {"*MESH_NUMTVERTEX", Pattern::Int}, {"*MESH_VERTEX_LIST", Pattern::Block},
      {"*MESH_VERTEX", Pattern::IndexedVector}, {"*MESH_FACE_LIST", Pattern::Block}, {"*MESH_FACE", Pattern::Face},
      {"*MESH_NORMALS", Pattern::Block}, {"*MESH_VERTEXNORMAL", Pattern::IndexedVector},
      {"*MESH_TVERTLIST", Pattern::Block}, {"*MESH_TVERT", Pattern::IndexedVector},
      {"*CAMERAOBJECT", Pattern::Block}, {"*CAMERA_TYPE", Pattern::Identifier},
      {"*CAMERA_SETTINGS", Pattern::Block}, {"*CAMERA_NEAR", Pattern::Float}, {"*CAMERA_FAR", Pattern::Float},
      {"*CAMERA_FOV", Pattern::Float}, {"*CAMERA_TDIST", Pattern::Float}, {"*TM_ANIMATION", Pattern::Block},
      {"*CONTROL_POS_TRACK", Pattern::Block}, {"*CONTROL_POS_SAMPLE", Pattern::IndexedVector},
      {"*CONTROL_ROT_TRACK", Pattern::Block}, {"*CONTROL_ROT_SAMPLE", Pattern::Rotation},
      {"*CONTROL_POS_BEZIER", Pattern::Block}, {"*CONTROL_BEZIER_POS_KEY", Pattern::Bezier},
      {"*NODE_NAME", Pattern::String}, {"*TIMEVALUE", Pattern::Int},
      // clang-format on
  };
  return table;
}

// Walks the words once from the start, keeping the chain of open block keywords in blocks_ and
// filling scene_, which run moves out at the end.
class StrictReader {
 public:
  explicit StrictReader(std::vector<Word> words) : words_(std::move(words)) {}
  ReadScene run();

 private:
  // Null past the end, so every test of a word beyond the last one is false rather than out of
  // range.
  const Word* at(size_t i) const { return i < words_.size() ? &words_[i] : nullptr; }
  bool isKind(size_t i, Kind kind) const { return at(i) != nullptr && at(i)->kind == kind; }
  bool isText(size_t i, const char* text) const { return at(i) != nullptr && at(i)->text == text; }
  // "3:" is an Int word but not a number here, since its conversion stopped at the colon.
  bool isNumber(size_t i, Kind kind) const { return isKind(i, kind) && at(i)->wholeNumber; }
  bool numbers(size_t from, size_t count, Kind kind) const;
  void fail(const Word& where, const std::string& what);
  // Checks the values after the keyword at i; returns how many words they take, or 0 on a mismatch.
  size_t checkValues(size_t i, Pattern pattern);
  bool checkFace(size_t i);
  void apply(size_t i, Pattern pattern);
  void applyMesh(const std::string& keyword, size_t v);
  ReadMesh* currentMesh(const Word& where);
  ReadMaterial* currentMaterial(const Word& where);
  bool inside(const char* block) const;
  void skipUnknown(size_t* i);

  std::vector<Word> words_;
  std::vector<std::string> blocks_;
  ReadScene scene_;
};

bool StrictReader::numbers(size_t from, size_t count, Kind kind) const {
  for (size_t k = 0; k < count; ++k) {
    if (!isNumber(from + k, kind)) return false;
  }
  return true;
}

void StrictReader::fail(const Word& where, const std::string& what) {
  scene_.errors.push_back("line " + std::to_string(where.line) + ": " + what);
}

// The face number at i+1 is checked by kind only, since its colon stops the conversion; labels sit
// at i+2, i+4 up to i+12 with their numbers one word after each, and *MESH_SMOOTHING at i+14.
bool StrictReader::checkFace(size_t i) {
  // f: A: a B: b C: c AB: e BC: e CA: e *MESH_SMOOTHING [s] *MESH_MTLID m
  const Word* number = at(i + 1);
  if (number == nullptr || number->kind != Kind::Int || number->text.back() != ':') return false;
  const char* labels[] = {"A:", "B:", "C:", "AB:", "BC:", "CA:"};
  for (size_t k = 0; k < 6; ++k) {
    if (!isText(i + 2 + 2 * k, labels[k]) || !isKind(i + 2 + 2 * k, Kind::String)) return false;
    if (!isNumber(i + 3 + 2 * k, Kind::Int)) return false;
  }
  if (!isText(i + 14, "*MESH_SMOOTHING")) return false;
  // The smoothing word is tested by kind only, so a list like "1,2" passes as well as "1"; without
  // it, *MESH_MTLID sits at i+15.
  const size_t mtlid = isKind(i + 15, Kind::Int) ? i + 16 : i + 15;
  return isText(mtlid, "*MESH_MTLID") && isNumber(mtlid + 1, Kind::Int);
}

// The count excludes the keyword itself; run adds one for it.
size_t StrictReader::checkValues(size_t i, Pattern pattern) {
  const size_t v = i + 1;
  switch (pattern) {
    // A block keyword takes its "{" as a value, so run steps over the brace instead of seeing it
    // as stray.
    case Pattern::Block: return isText(v, "{") ? 1 : 0;
    case Pattern::Int:
      // "*MATERIAL n {" takes its number, then the block.
      if (words_[i].text == "*MATERIAL") return numbers(v, 1, Kind::Int) && isText(v + 1, "{") ? 2 : 0;
      return numbers(v, 1, Kind::Int) ? 1 : 0;
    case Pattern::Int3: return numbers(v, 3, Kind::Int) ? 3 : 0;
    case Pattern::Float: return numbers(v, 1, Kind::Float) ? 1 : 0;
    case Pattern::Float3: return numbers(v, 3, Kind::Float) ? 3 : 0;
    case Pattern::String: return isKind(v, Kind::String) ? 1 : 0;
    case Pattern::Identifier: return isKind(v, Kind::Identifier) ? 1 : 0;
    case Pattern::IndexedVector: return numbers(v, 1, Kind::Int) && numbers(v + 1, 3, Kind::Float) ? 4 : 0;
    case Pattern::Rotation: return numbers(v, 1, Kind::Int) && numbers(v + 1, 4, Kind::Float) ? 5 : 0;
    case Pattern::Bezier:
      // Tick, position, two tangents, then the key's flags, which the loader passes over.
      if (!numbers(v, 1, Kind::Int) || !numbers(v + 1, 9, Kind::Float)) return 0;
      // With flags the key takes 1 + 9 + 1 = 11 words, without them 10.
      return isNumber(v + 10, Kind::Int) ? 11 : 10;
    case Pattern::Face: {
      if (!checkFace(i)) return 0;
      // With a smoothing word, the number, six label-value pairs, *MESH_SMOOTHING, that word,
      // *MESH_MTLID and its number make 17 words; without it, 16.
      return isKind(i + 15, Kind::Int) ? 17 : 16;
    }
  }
  return 0;
}

// Searches the whole stack: a *BITMAP inside *MAP_DIFFUSE inside *MATERIAL is still inside
// "*MATERIAL".
bool StrictReader::inside(const char* block) const {
  for (const std::string& b : blocks_) {
    if (b == block) return true;
  }
  return false;
}

// Values go to the newest mesh, appended by the *GEOMOBJECT that opened the enclosing block; a
// line outside one is reported and dropped.
ReadMesh* StrictReader::currentMesh(const Word& where) {
  if (!inside("*GEOMOBJECT") || scene_.meshes.empty()) {
    fail(where, where.text + " outside a *GEOMOBJECT");
    return nullptr;
  }
  return &scene_.meshes.back();
}

ReadMaterial* StrictReader::currentMaterial(const Word& where) {
  if (!inside("*MATERIAL") || scene_.materials.empty()) {
    fail(where, where.text + " outside a *MATERIAL");
    return nullptr;
  }
  return &scene_.materials.back();
}

Float3 float3(const std::vector<Word>& words, size_t from) {
  return {words[from].floatValue, words[from + 1].floatValue, words[from + 2].floatValue};
}

void StrictReader::applyMesh(const std::string& keyword, size_t v) {
  // The keyword word supplies the line for messages; n is the first value after it.
  const Word& where = words_[v - 1];
  ReadMesh* mesh = currentMesh(where);
  if (mesh == nullptr) return;
  const int32_t n = words_[v].intValue;
  if (keyword == "*MESH_NUMVERTEX") {
    // vertexCount starts at -1, so a second count line is caught; the count is taken anyway, a
    // negative one leaving the tables empty.
    if (mesh->vertexCount >= 0 || n < 1 || n > 65535) fail(where, "vertex count repeated or out of range");
    mesh->vertexCount = n;
    mesh->positions.assign(static_cast<size_t>(std::max(n, 0)), {});
    mesh->normals = mesh->positions;
    mesh->positionWrites.assign(mesh->positions.size(), 0);
    mesh->normalWrites.assign(mesh->positions.size(), 0);
  } else if (keyword == "*MESH_NUMFACES") {
    if (mesh->faceCount >= 0 || n < 1) fail(where, "face count repeated or out of range");
    mesh->faceCount = n;
    // Three index slots per face: 4 faces give 12 entries, 0 until face lines fill them.
    mesh->faceWrites.assign(static_cast<size_t>(std::max(n, 0)), 0);
    mesh->indices.assign(static_cast<size_t>(std::max(n, 0)) * 3, 0);
  } else if (keyword == "*MESH_VERTEX" || keyword == "*MESH_VERTEXNORMAL") {
    // Before a vertex count, vertexCount is -1, so every vertex line lands here.
    if (n < 0 || n >= mesh->vertexCount) {
      fail(where, "vertex number outside the mesh");
      return;
    }
    const bool position = keyword == "*MESH_VERTEX";
    const Float3 value = float3(words_, v + 1);
    Float3& slot = (position ? mesh->positions : mesh->normals)[static_cast<size_t>(n)];
    int32_t& writes = (position ? mesh->positionWrites : mesh->normalWrites)[static_cast<size_t>(n)];
    // The loader keeps the last normal written for a vertex: every face must give a shared vertex the same one.
    if (!position && writes > 0 && (slot.x != value.x || slot.y != value.y || slot.z != value.z)) {
      fail(where, "vertex normal differs between the faces sharing the vertex");
    }
    // Stored and counted even after a mismatch, so the last line wins.
    slot = value;
    ++writes;
  } else if (keyword == "*MESH_FACE") {
    // The loader's stepping: the face number, then every second word for a, b and c.
    const int32_t corners[3] = {words_[v + 2].intValue, words_[v + 4].intValue, words_[v + 6].intValue};
    if (n < 0 || n >= mesh->faceCount) {
      fail(where, "face number outside the mesh");
      return;
    }
    for (int32_t k = 0; k < 3; ++k) {
      // An out-of-range corner is reported but still stored, keeping what the file said.
      if (corners[k] < 0 || corners[k] >= mesh->vertexCount) fail(where, "face corner outside the mesh");
      mesh->indices[static_cast<size_t>(n) * 3 + static_cast<size_t>(k)] = corners[k];
    }
    ++mesh->faceWrites[static_cast<size_t>(n)];
  }
}

// Runs only after checkValues matched, so every value word read here exists and has its expected
// kind.
void StrictReader::apply(size_t i, Pattern pattern) {
  const std::string& keyword = words_[i].text;
  const size_t v = i + 1;
  // Tested before the Block case so *GEOMOBJECT appends its mesh; other block keywords change
  // nothing here.
  if (keyword == "*GEOMOBJECT") {
    scene_.meshes.emplace_back();
  } else if (pattern == Pattern::Block) {
    return;
  } else if (keyword == "*MATERIAL") {
    // run pushes *MATERIAL only after apply, so the innermost open block here is the one holding
    // this line.
    if (!inside("*MATERIAL_LIST")) fail(words_[i], "*MATERIAL outside the material list");
    scene_.materials.emplace_back();
  } else if (keyword == "*MATERIAL_AMBIENT" || keyword == "*MATERIAL_DIFFUSE" || keyword == "*MATERIAL_SPECULAR") {
    if (ReadMaterial* m = currentMaterial(words_[i])) {
      // A colour line after the slot's shine line is counted apart.
      if (m->shineLines > 0) ++m->colourLinesAfterShine;
      if (keyword == "*MATERIAL_AMBIENT") ++m->ambientLines;
      if (keyword == "*MATERIAL_DIFFUSE") {
        ++m->diffuseLines;
        m->diffuse = float3(words_, v);
      }
      if (keyword == "*MATERIAL_SPECULAR") ++m->specularLines;
    }
  } else if (keyword == "*MATERIAL_SHINE") {
    if (ReadMaterial* m = currentMaterial(words_[i])) ++m->shineLines;
  } else if (keyword == "*BITMAP") {
    if (ReadMaterial* m = currentMaterial(words_[i])) m->bitmap = words_[v].text;
  } else if (keyword == "*MATERIAL_REF") {
    if (ReadMesh* mesh = currentMesh(words_[i])) mesh->materialRefs.push_back(words_[v].intValue);
  } else if (keyword == "*NODE_NAME") {
    // Inside a camera object every *NODE_NAME is kept, at any depth; for meshes only one directly
    // inside *GEOMOBJECT names it, so one deeper, say inside *NODE_TM, is ignored.
    if (inside("*CAMERAOBJECT")) {
      scene_.cameraNodeNames.push_back(words_[v].text);
    } else if (!blocks_.empty() && blocks_.back() == "*GEOMOBJECT" && !scene_.meshes.empty()) {
      scene_.meshes.back().name = words_[v].text;
    }
  } else if (keyword.rfind("*MESH_", 0) == 0 && keyword != "*MESH_TVERT" && keyword != "*MESH_NUMTVERTEX") {
    // Block keywords such as *MESH_VERTEX_LIST returned earlier, and *MESH_SMOOTHING and
    // *MESH_MTLID are consumed as part of a face, so only value lines reach applyMesh.
    applyMesh(keyword, v);
  } else if (keyword == "*CAMERA_TYPE") {
    scene_.cameraType = words_[v].text;
  } else if (keyword == "*CONTROL_POS_SAMPLE") {
    // Samples are collected without regard to which object holds them.
    scene_.eye.push_back({words_[v].intValue, float3(words_, v + 1)});
  } else if (keyword == "*CONTROL_ROT_SAMPLE") {
    scene_.rotationTicks.push_back(words_[v].intValue);
  } else if (keyword == "*CONTROL_BEZIER_POS_KEY") {
    scene_.target.push_back({words_[v].intValue, float3(words_, v + 1)});
  }
}

// An unknown keyword: the loader passes over its values and, if one follows, its whole block.
void StrictReader::skipUnknown(size_t* i) {
  // Steps off the keyword; its values are every word up to the next keyword, and none of them is
  // reported.
  ++*i;
  while (*i < words_.size() && words_[*i].kind != Kind::Keyword) ++*i;
  // Example: "*FOO 1 { *BAR 2 { } }" counts depth 1, 2, 1, 0, stops on the last brace and steps
  // past it; an unbalanced block runs to the end of the file.
  if (*i < words_.size() && words_[*i].text[0] == '{') {
    int32_t depth = 0;
    for (; *i < words_.size(); ++*i) {
      if (words_[*i].text[0] == '{') ++depth;
      if (words_[*i].text[0] == '}' && --depth == 0) break;
    }
    ++*i;
  }
}

ReadScene StrictReader::run() {
  size_t i = 0;
  while (i < words_.size()) {
    const Word& w = words_[i];
    // Skipped one word at a time, so each stray value gets its own message.
    if (w.kind != Kind::Keyword) {
      fail(w, "value '" + w.text + "' where a keyword belongs");
      ++i;
      continue;
    }
    if (w.text[0] == '}') {
      if (blocks_.empty()) fail(w, "closing brace without a block");
      if (!blocks_.empty()) blocks_.pop_back();
      ++i;
      continue;
    }
    if (w.text[0] == '{') {
      fail(w, "opening brace without a block keyword");
      ++i;
      continue;
    }
    const auto known = knownKeywords().find(w.text);
    if (known == knownKeywords().end()) {
      skipUnknown(&i);
      continue;
    }
    const size_t taken = checkValues(i, known->second);
    // Only the keyword is passed, so its values then fail one by one: "*MATERIAL_SHINE 1" gives
    // the mismatch plus an error for the Int "1" where a keyword belongs.
    if (taken == 0) {
      fail(w, w.text + " is not followed by the values its handler reads");
      ++i;
      continue;
    }
    // apply runs before the push, so a keyword never finds itself on the stack.
    apply(i, known->second);
    // *MATERIAL opens a block though its pattern is Int.
    const bool opensBlock = known->second == Pattern::Block || w.text == "*MATERIAL";
    if (opensBlock) blocks_.push_back(w.text);
    i += 1 + taken;
  }
  if (!blocks_.empty()) scene_.errors.push_back("end of file inside " + blocks_.back());
  return std::move(scene_);
}

}  // namespace

// A file that cannot be opened yields a scene holding just that error.
ReadScene readSceneStrictly(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ReadScene scene;
    scene.errors.push_back("cannot open " + path);
    return scene;
  }
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return StrictReader(readWords(bytes)).run();
}
