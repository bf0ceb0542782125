// Cuts a scene file into words and classifies each word into a token.
//
// The file is read into memory whole and turned into tokens whole before any is walked,
// so a malformed number or an unterminated quoted word stops the load before anything
// is interpreted.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "ase/keyword_table.h"
#include "ase/scene_log.h"
#include "ase/token.h"

// tokenizeFile results.
constexpr int32_t kTokenizeOk = 0;
constexpr int32_t kTokenizeCannotOpen = 1;
constexpr int32_t kTokenizeOutOfMemory = 2;
// A malformed number or an unterminated quoted word: its line is logged and the
// process is to end with exit status 1 (the program does that, not the loader).
constexpr int32_t kTokenizeMalformed = -1;

// A quoted word holds at most this many characters before its closing quote.
constexpr size_t kQuotedContentLimit = 999;
// A bare word is cut after this many characters.
constexpr size_t kBareWordLimit = 1000;

// Where reading stands in the file's characters (carriage returns already dropped).
struct WordReader {
  char* position;
  char* end;
  int32_t lineCounter;
};

// One word. Quoted words are given by their content, between the quotes.
struct Word {
  char* start;
  size_t length;
  int32_t line;
  bool quoted;
  char* terminator;  // the character after the word's text, free to become its NUL
};

enum class WordStatus { Found, End, Unterminated };

// The next word, or End; Unterminated for a quoted word without its closing quote
// within the limit (word.line is then the line it began on).
WordStatus readWord(WordReader& reader, Word& word);

// Drops carriage returns in place as the file is read: each one is replaced by the
// character after it, once. Returns the new length.
size_t dropCarriageReturns(char* text, size_t size);

// Int and Float words as the formatted input reads them (longest valid prefix). Ints
// beyond 32 bits saturate at INT32_MIN / INT32_MAX. False when there is no number.
bool parseIntWord(const char* word, size_t length, int32_t& value);
bool parseFloatWord(const char* word, size_t length, float& value);

// Classifies one word. Returns kTokenizeOk, or kTokenizeMalformed after logging the
// can't-parse line. A String's text is word.start (not yet NUL-terminated).
int32_t classifyWord(const Word& word, Token& token, SceneLog& log);

// The token list of one file, kept compact: a kind byte and a 4-byte value per token
// (Strings as offsets into the file's own text, NUL-terminated in place), and the line
// only where it changes. Texts stay valid as long as the list lives.
class TokenList {
 public:
  TokenList() = default;
  ~TokenList();
  TokenList(const TokenList&) = delete;
  TokenList& operator=(const TokenList&) = delete;

  // Takes the file's characters (from allocateLarge, one spare byte after size) and cuts them
  // into tokens. Returns kTokenizeOk, kTokenizeOutOfMemory or kTokenizeMalformed (after
  // logging why).
  int32_t build(char* text, size_t size, SceneLog& log);

  uint32_t size() const { return count; }

  // Token number index (below size()); lineHint is a cursor into the line table that
  // only moves forward, so walking the list in order costs nothing per token.
  void token(uint32_t index, uint32_t& lineHint, Token& out) const {
    const uint32_t value = values[index];
    out.kind = static_cast<TokenKind>(kinds[index]);
    switch (out.kind) {
      case Keyword: out.value.keyword = &keywordTable[value]; break;
      case Identifier: out.value.identifier = &identifierTable[value]; break;
      case String: out.value.text = text + value; break;
      case Int: out.value.integer = std::bit_cast<int32_t>(value); break;
      case Float: out.value.real = std::bit_cast<float>(value); break;
    }
    while (lineHint + 1 < lineCount && lines[lineHint + 1].firstToken <= index) ++lineHint;
    out.line = lines[lineHint].line;
  }

 private:
  struct LineStart {
    uint32_t firstToken;
    int32_t line;
  };

  void release();

  char* text = nullptr;
  uint8_t* kinds = nullptr;
  uint32_t* values = nullptr;
  LineStart* lines = nullptr;
  uint32_t count = 0;
  uint32_t lineCount = 0;
};

// Reads the named file whole into the list. Returns kTokenizeOk, kTokenizeCannotOpen,
// kTokenizeOutOfMemory or kTokenizeMalformed.
int32_t tokenizeFile(const char* path, TokenList& tokens, SceneLog& log);

// The same from bytes in memory (fuzzing, tests).
int32_t tokenizeBuffer(const char* bytes, size_t size, TokenList& tokens, SceneLog& log);
