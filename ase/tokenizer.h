// Cuts a scene file into words and classifies each word into a token.
//
// The file is read into memory whole and checked whole before any token is handed out,
// so a malformed number or an unterminated quoted word stops the load before anything
// is interpreted; the tokens themselves are then made one at a time as the walk asks.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The token list of one file, handed out front to back.
class TokenStream {
 public:
  TokenStream() = default;
  ~TokenStream();
  TokenStream(const TokenStream&) = delete;
  TokenStream& operator=(const TokenStream&) = delete;

  // Takes the file's characters (malloc'd, with one spare byte after size).
  void adopt(char* text, size_t size);

  // The next token, false at the end of the list. String texts stay valid as long as
  // the stream lives.
  bool next(Token& token);

 private:
  char* text = nullptr;
  WordReader reader{nullptr, nullptr, 1};
  SceneLog quiet{SceneLog::Sink::Null};
};

// Reads the named file whole into the stream. Returns kTokenizeOk, kTokenizeCannotOpen,
// kTokenizeOutOfMemory or kTokenizeMalformed.
int32_t tokenizeFile(const char* path, TokenStream& tokens, SceneLog& log);

// The same from bytes in memory (fuzzing, tests).
int32_t tokenizeBuffer(const char* bytes, size_t size, TokenStream& tokens, SceneLog& log);
