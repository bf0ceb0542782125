// The scene file loader: the token walk, block by block, with the state the keyword
// handlers share (counters, context, the limits that keep every write inside the store).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ase/scene_builder.h"
#include "ase/scene_log.h"
#include "ase/token.h"
#include "ase/tokenizer.h"

// loadSceneFile results.
constexpr int32_t kLoadDone = 0;
// The file holds a malformed number or an unterminated quoted word: the line is logged
// and the program is to end with this exit status.
constexpr int32_t kLoadMalformed = 1;

enum LoadError : int32_t {
  NoLoadError = 0,
  CannotOpen = 1,
  OutOfMemory = 2,
  KindNotFound = 3,
  UnexpectedEnd = 4,
  TooDeep = 5,  // known blocks nested deeper than kMaxBlockDepth
};

// Known blocks nest by recursion; deeper files are stopped, not followed.
constexpr int32_t kMaxBlockDepth = 256;

// One array of the mesh being built: the count the file declared (-1 before it is declared,
// and with no mesh), so lines numbered outside it are refused; how many elements the store
// holds, which grows as lines arrive; and how many of them the loader has paid for from
// the file's room.
struct ArrayLimits {
  int32_t declared = -1;
  int32_t held = 0;
  int32_t claimed = 0;
  bool warned = false;  // a line past the file's room has been named once
};

// What the loader knows of the mesh being built: whether there is one, and its arrays.
struct MeshLimits {
  bool begun = false;
  ArrayLimits vertices;
  ArrayLimits faces;
};

class SceneLoader {
 public:
  SceneLoader(SceneBuilder& builder, SceneLog& log);

  // Tokenizes the file and walks it. Returns kLoadDone or kLoadMalformed.
  int32_t loadSceneFile(const char* path);
  // The same over bytes in memory.
  int32_t loadSceneBuffer(const char* bytes, size_t size);

  // Tokenizes bytes and makes the first token current, without walking (tests).
  int32_t openBuffer(const char* bytes, size_t size);

  // The token being looked at, null once the list is used up.
  const Token* currentToken() const { return hasCurrent ? &current : nullptr; }
  // Makes the next token current (there must be a current one).
  void nextToken() { hasCurrent = tokens.next(current); }
  // Steps count times (count >= 1) as nextToken does, each step needing a current token;
  // the tokens between are passed over unclassified, only the last one is made. False,
  // with no current token, when the list ends first.
  bool passTokens(int32_t count) {
    if (!hasCurrent) return false;
    if (count > 1) hasCurrent = tokens.skipWords(count - 1);
    if (!hasCurrent) return false;
    nextToken();
    return true;
  }
  // Bytes of the text after the current token.
  size_t bytesLeft() const { return tokens.bytesLeft(); }
  int32_t expectKind(TokenKind kind);
  int32_t readFloats(int32_t count, float* out);
  int32_t readInts(int32_t count, int32_t* out);
  int32_t readIndexedVector(int32_t* index, float* vector);
  int32_t skipToOpenBrace();
  int32_t skipToKeyword();
  int32_t walkBlock();
  int32_t enterBlock();

  SceneBuilder& builder;
  SceneLog& log;
  int32_t loadError = NoLoadError;
  int32_t blockContext = TopLevel;
  int32_t materialCounter = 0;
  int32_t positionCounter = 0;
  int32_t rotationCounter = 0;
  int32_t bezierCounter = 0;
  MeshLimits mesh;
  // Bytes of the text still free for the vertex and face lines of counts granted from
  // here on: each count granted takes its lines' least size from it, so the arrays that
  // all meshes get up front never outgrow the file.
  size_t elementRoom = SIZE_MAX;
  // Bytes of the text still free for the lines that arrays grow by past what their count
  // was granted: a line numbered n pays for the elements up to n that no line has yet,
  // so lines that are there always fit, and numbers with gaps cannot outgrow the file.
  size_t lineRoom = SIZE_MAX;
  // Lines read and logged but not handed to the store (out of range, no mesh, numbered
  // past what the file can hold).
  int32_t refusedLines = 0;
  // How many blocks were still open when the text ended inside them (0 for a whole file).
  int32_t openBlocksAtEnd = 0;
  // The file's name for warnings on standard error; null for text in memory.
  const char* sourceName = nullptr;

 private:
  // Passes the current token and every one after it up to the next Keyword, which
  // becomes current (the searches that discard all else).
  void skipToNextKeyword();
  int32_t finishTokenizing(int32_t status);
  int32_t walkFile();

  TokenStream tokens;
  Token current{};
  bool hasCurrent = false;
  int32_t depth = 0;
};
