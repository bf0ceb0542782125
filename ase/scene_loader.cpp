// The token walk: reading operations for the handlers, block dispatch, and the entry.
#include "ase/scene_loader.h"

#include "ase/keyword_table.h"

namespace {

bool isKeywordRow(const Token& token, int32_t row) {
  return token.kind == Keyword && keywordRow(token.value.keyword) == row;
}

}  // namespace

SceneLoader::SceneLoader(SceneBuilder& sceneBuilder, SceneLog& sceneLog) : builder(sceneBuilder), log(sceneLog) {}

// hasCurrent becomes false once no keyword is left, and every walking loop below stops on it.
void SceneLoader::skipToNextKeyword() { hasCurrent = tokens.nextKeyword(current); }

// Tokens of other kinds are passed over until one of the wanted kind is current; that token stays
// current, so the caller reads it and steps past it. At the end of the list the error is
// KindNotFound.
int32_t SceneLoader::expectKind(TokenKind kind) {
  while (hasCurrent) {
    if (current.kind == kind) return 0;
    nextToken();
  }
  loadError = KindNotFound;
  return -1;
}

// Each value is the next Float token found, so stray tokens between values are skipped instead of
// failing the read.
int32_t SceneLoader::readFloats(int32_t count, float* out) {
  for (int32_t i = 0; i < count; ++i) {
    if (expectKind(Float) != 0) return -1;
    out[i] = current.value.real;
    nextToken();
  }
  return 0;
}

int32_t SceneLoader::readInts(int32_t count, int32_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    if (expectKind(Int) != 0) return -1;
    out[i] = current.value.integer;
    nextToken();
  }
  return 0;
}

int32_t SceneLoader::readIndexedVector(int32_t* index, float* vector) {
  if (expectKind(Int) != 0) return -1;
  *index = current.value.integer;
  return readFloats(3, vector);  // the first search passes over the index token
}

// At the end of the list this returns -1 without setting loadError.
int32_t SceneLoader::skipToOpenBrace() {
  while (hasCurrent) {
    const bool brace = isKeywordRow(current, kOpenBraceRow);
    if (brace) {
      nextToken();
      return 0;
    }
    skipToNextKeyword();
  }
  return -1;
}

// Nested braces are counted, so whole inner blocks of unknown keywords are skipped. For "{ *A }
// *B" nesting goes to 1, *A is passed, the close brace brings it back to 0, and *B is returned. A
// close brace at nesting 0 is returned too, ending the block.
int32_t SceneLoader::skipToKeyword() {
  int32_t nesting = 0;
  while (hasCurrent) {
    if (current.kind == Keyword) {
      const int32_t row = keywordRow(current.value.keyword);
      if (row == kOpenBraceRow) {
        ++nesting;
      } else if (row == kCloseBraceRow) {
        if (nesting == 0) return 0;
        --nesting;
      } else if (nesting == 0) {
        return 0;
      }
    }
    skipToNextKeyword();
  }
  loadError = UnexpectedEnd;
  return -1;
}

// Returns 0 only after passing its own closing brace. It returns -1 when a handler fails or the
// text runs out.
int32_t SceneLoader::walkBlock() {
  loadError = NoLoadError;
  if (!hasCurrent) return -1;
  for (;;) {
    if (skipToKeyword() != 0) return -1;
    const KeywordEntry& entry = *current.value.keyword;
    if (&entry == &keywordTable[kCloseBraceRow]) {
      nextToken();
      return 0;
    }
    nextToken();  // the keyword is passed before its handler runs
    if (entry.handler != nullptr) {
      const int32_t outer = blockContext;
      // The outer context comes back only after a handler succeeds; on failure the walk stops
      // anyway.
      if (entry.context != KeepContext) blockContext = entry.context;
      if (entry.handler(*this, entry.code) != 0) return -1;
      blockContext = outer;
    }
    if (!hasCurrent) return -1;
  }
}

int32_t SceneLoader::enterBlock() {
  if (skipToOpenBrace() != 0) return -1;
  // Depth is checked after the brace is found, so TooDeep points at the block that would overflow.
  if (depth >= kMaxBlockDepth) {
    loadError = TooDeep;
    return -1;
  }
  ++depth;
  const int32_t result = walkBlock();
  // The innermost block that the text ended in knows how many are open.
  if (result != 0 && !hasCurrent && openBlocksAtEnd == 0) openBlocksAtEnd = depth;
  --depth;
  return result == 0 ? 0 : -1;
}

// A malformed text returns kLoadMalformed. Any other tokenizer failure is logged and still returns
// kLoadDone with no current token. On success the first token becomes current.
int32_t SceneLoader::finishTokenizing(int32_t status) {
  if (status == kTokenizeMalformed) {
    log.flush();
    return kLoadMalformed;
  }
  hasCurrent = false;
  if (status != kTokenizeOk) {
    loadError = status;  // CannotOpen and OutOfMemory share their numbers
    log.logLine("Err=%d!", loadError);
    return kLoadDone;
  }
  nextToken();
  return kLoadDone;
}

int32_t SceneLoader::walkFile() {
  if (hasCurrent) {
    // A top-level close brace ends one walk with 0, so the next walk goes on from the token after
    // it.
    while (walkBlock() == 0 && hasCurrent) {
    }
    if (loadError != NoLoadError) log.logLine("Err=%d!", loadError);
  }
  log.flush();
  return kLoadDone;
}

// Unlike the load entries, this neither resets loadError nor walks the tokens.
int32_t SceneLoader::openBuffer(const char* bytes, size_t size) {
  blockContext = TopLevel;
  return finishTokenizing(tokenizeBuffer(bytes, size, tokens, log));
}

int32_t SceneLoader::loadSceneFile(const char* path) {
  sourceName = path;
  blockContext = TopLevel;
  loadError = NoLoadError;
  const int32_t status = tokenizeFile(path, tokens, log);
  const int32_t result = finishTokenizing(status);
  if (result != kLoadDone || status != kTokenizeOk) {
    log.flush();
    return result;
  }
  return walkFile();
}

int32_t SceneLoader::loadSceneBuffer(const char* bytes, size_t size) {
  blockContext = TopLevel;
  loadError = NoLoadError;
  const int32_t status = tokenizeBuffer(bytes, size, tokens, log);
  const int32_t result = finishTokenizing(status);
  if (result != kLoadDone || status != kTokenizeOk) {
    log.flush();
    return result;
  }
  return walkFile();
}
