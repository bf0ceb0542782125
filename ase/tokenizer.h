// Cuts a scene file into words and classifies each word into a token.
//
// The file is read into memory and checked whole for a malformed number or an unterminated
// quoted word before any token is handed out, so such a file stops the load before anything
// is interpreted; the tokens are then made one at a time as the walk asks for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ase/scene_log.h"
#include "ase/token.h"

// tokenizeFile results.
constexpr int32_t kTokenizeOk = 0;
constexpr int32_t kTokenizeCannotOpen = 1;
constexpr int32_t kTokenizeOutOfMemory = 2;  // also a file past kMaxSceneFileBytes
// A malformed number or an unterminated quoted word: its line is logged and the
// process is to end with exit status 1 (the program does that, not the loader).
constexpr int32_t kTokenizeMalformed = -1;

// A quoted word holds at most this many characters before its closing quote.
constexpr size_t kQuotedContentLimit = 999;
// A bare word is cut after this many characters.
constexpr size_t kBareWordLimit = 1000;
// Line numbers and the walk's counts are 32-bit: larger files are refused unread (the line
// counter starts at 1 and may count every byte).
constexpr uint64_t kMaxSceneFileBytes = INT32_MAX - 1;

// Where reading stands in the text (carriage returns already dropped).
struct WordReader {
  const char* position;
  const char* end;
  int32_t lineCounter;
};

// One word. Quoted words are given by their content, between the quotes.
struct Word {
  const char* start;
  size_t length;
  int32_t line;
  bool quoted;
};

enum class WordStatus { Found, End, Unterminated };

// The next word, or End; Unterminated for a quoted word without its closing quote within
// the limit (word.line is then the line it began on).
WordStatus readWord(WordReader& reader, Word& word);

// Drops carriage returns in place: each one is replaced by the character after it, once.
// Returns the new length.
size_t dropCarriageReturns(char* text, size_t size);

// Reads a word that begins with a digit or a minus as the formatted input's "%d" (no "."
// in it) or "%f" does: the longest valid prefix, Ints saturating at 32 bits. False when
// it converts to no number.
bool readNumber(const char* word, size_t length, Token& out);

// The first fault of a text, in file order: none, a number word that converts to no
// number, or a quoted word without its closing quote within the limit.
struct WordFault {
  enum Kind { None, BadInt, BadFloat, Unterminated };
  Kind kind = None;
  int32_t line = 0;
  const char* word = nullptr;  // the bad number word
  size_t length = 0;
};

// The first fault of a text, every word read in turn.
WordFault findWordFault(const char* text, size_t size);

// The tokens of one text, made one at a time. A String's text lives in the stream and
// stays valid until the next token is made.
class TokenStream {
 public:
  // The next token, false at the end of the text.
  bool next(Token& out);
  // Passes over count words without classifying them; false at the end of the text.
  bool skipWords(int32_t count);
  // The next Keyword token, the words before it passed over unclassified; false at the end.
  bool nextKeyword(Token& out);
  // Bytes of the text after the last word made: what the rest of the file can still hold.
  size_t bytesLeft() const { return static_cast<size_t>(reader.end - reader.position); }

 private:
  friend int32_t tokenizeFile(const char* path, TokenStream& tokens, SceneLog& log);
  friend int32_t tokenizeBuffer(const char* bytes, size_t size, TokenStream& tokens, SceneLog& log);

  // Takes the text, drops its carriage returns and searches it for a fault; the file's name,
  // when there is one, goes into the standard-error line of a fault.
  int32_t start(std::unique_ptr<char[]> bytes, size_t size, const char* path, SceneLog& log);

  std::unique_ptr<char[]> text;
  WordReader reader{nullptr, nullptr, 1};
  char stringText[kBareWordLimit + 1];
};

// Reads the named file and checks it whole. Returns kTokenizeOk, kTokenizeCannotOpen,
// kTokenizeOutOfMemory or kTokenizeMalformed; every failure is also said on the log's
// problem line with the file's name.
int32_t tokenizeFile(const char* path, TokenStream& tokens, SceneLog& log);

// The same from bytes in memory (fuzzing, tests).
int32_t tokenizeBuffer(const char* bytes, size_t size, TokenStream& tokens, SceneLog& log);
