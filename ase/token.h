// Scene file tokens: kinds, block contexts, the keyword and identifier rows, one token.
#pragma once

#include <cstdint>
#include <cstring>

class SceneLoader;

enum TokenKind : int32_t {
  Keyword = 1,
  Identifier = 2,
  String = 3,
  Int = 4,
  Float = 5,
};

enum BlockContext : int32_t {
  TopLevel = 0,
  SceneBlock = 1,
  MapBlock = 2,
  GeomObjectBlock = 3,
  MaterialBlock = 4,
  NodeTmBlock = 5,
  MeshBlock = 6,
  CameraBlock = 7,
  VertexListBlock = 9,
  FaceListBlock = 10,
  NormalsBlock = 11,
  TexVertListBlock = 12,
  KeepContext = 13,
};

// A handler family: takes its row's code, returns 0 to go on or -1 to stop the walk.
using KeywordHandler = int32_t (*)(SceneLoader& loader, int32_t code);

struct KeywordEntry {
  const char* text;
  KeywordHandler handler;
  int32_t code;
  int32_t context;
};

struct IdentifierEntry {
  const char* text;
  int32_t value;
};

// The value cell is a tagged union: kind says which member is live.
union TokenValue {
  const KeywordEntry* keyword;
  const IdentifierEntry* identifier;
  const char* text;
  int32_t integer;
  float real;
};

// One word of the file. Tokens are made one at a time as the walk asks for them, so
// there is no link to the next one: the token stream is the list.
struct Token {
  int32_t line;
  TokenKind kind;
  TokenValue value;
};

// The value read as a 32-bit integer whatever the kind: a Float gives its bits,
// anything that is not a number gives 0 (its cell holds a pointer, not a number).
inline int32_t cellAsInt(const Token& token) {
  if (token.kind == Int) return token.value.integer;
  int32_t bits = 0;
  if (token.kind == Float) std::memcpy(&bits, &token.value.real, sizeof bits);
  return bits;
}

// The value read as a 32-bit float whatever the kind: an Int gives its bits, others 0.
inline float cellAsFloat(const Token& token) {
  if (token.kind == Float) return token.value.real;
  float bits = 0.0f;
  if (token.kind == Int) std::memcpy(&bits, &token.value.integer, sizeof bits);
  return bits;
}
