// Cuts a scene file into words and classifies each word into a token.
//
// The whole file is checked for a malformed number or an unterminated quoted word before
// any token is handed out, so such a file stops the load before anything is interpreted;
// the tokens are then made one at a time as the walk asks for them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "ase/keyword_table.h"
#include "ase/plain_words.h"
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

// The first fault of a text, in file order: none, a number word that converts to no
// number, or a quoted word without its closing quote within the limit.
struct WordFault {
  enum Kind { None, BadInt, BadFloat, Unterminated };
  Kind kind = None;
  int32_t line = 0;
  const char* word = nullptr;  // the bad number word
  size_t length = 0;
};

// Finds the first fault word by word, as the tokens would be made (carriage returns
// already dropped).
WordFault findWordFaultByWords(const char* text, size_t size);

// The same answer by a block scan that looks only at the words that can fail (those
// beginning with a quote or a minus). With hasCarriageReturn given, a text that still
// holds a carriage return sets it and is looked at no further; without, carriage returns
// are ordinary characters (they were dropped once already).
WordFault findWordFault(const char* text, size_t size, bool* hasCarriageReturn);

// The block scan's instruction sets. Best, the default, is the widest the processor has.
enum class BlockScan { Best, Sse2, Avx2, Avx512 };

// Makes the block scan use the given instruction set (tests, fuzzing); false, changing
// nothing, when the processor lacks it.
bool useBlockScan(BlockScan scan);

// The tokens of one file, made one at a time. A String's text lives in the stream and
// stays valid until the next token is made.
class TokenStream {
 public:
  TokenStream() = default;
  ~TokenStream();
  TokenStream(const TokenStream&) = delete;
  TokenStream& operator=(const TokenStream&) = delete;

  // The next token, false at the end of the file. Inline: the walk asks for every token.
  bool next(Token& out) {
    using namespace plain_words;
    if (!skipSeparators()) return false;
    const char* p = reader.position;
    const char* end = reader.end;
    __builtin_prefetch(p + kPrefetchAhead);
    if (static_cast<size_t>(end - p) <= kFastRoom || *p == '"') return nextWord(reader, out);
    out.line = reader.lineCounter;
    const char* after = nullptr;
    if (!((isDigit(*p) || *p == '-') && readPlainNumber(p, out, after))) {
      after = classifyBareWord(p, out);
      if (after == nullptr) return nextWord(reader, out);
    }
    passWordEndingAt(after);
    return true;
  }

  // The next count words when each is a plain Float, read in one go; false, with the
  // stream where it was, when any of them is something else (the caller then reads
  // token by token).
  bool nextPlainFloats(int32_t count, float* out) {
    using namespace plain_words;
    const WordReader start = reader;
    for (int32_t i = 0; i < count; ++i) {
      if (!skipSeparators()) break;
      const char* p = reader.position;
      if (static_cast<size_t>(reader.end - p) <= kFastRoom) break;
      Token number;
      const char* after = nullptr;
      if (!((isDigit(*p) || *p == '-') && readPlainNumber(p, number, after)) || number.kind != Float) break;
      out[i] = number.value.real;
      passWordEndingAt(after);
      if (i + 1 == count) return true;
    }
    reader = start;
    return false;
  }

  // Bytes of the text after the last word made: what the rest of the file can still hold.
  size_t bytesLeft() const { return static_cast<size_t>(reader.end - reader.position); }

  // Passes over the next word without classifying it; false at the end of the file.
  bool skipWord() {
    using namespace plain_words;
    if (!skipSeparators()) return false;
    const char* p = reader.position;
    const char* end = reader.end;
    // Passed-over words are short ("A:", "1"): a byte loop ends them sooner than a call.
    const char* after = static_cast<size_t>(end - p) > kFastRoom && *p != '"' ? shortWordEnd(p) : nullptr;
    if (after == nullptr) return nextWord(reader, skipped);
    passWordEndingAt(after);
    return true;
  }

  // Passes over count words as count calls of skipWord would; false at the end of the file.
  bool skipWords(int32_t count) {
#if defined(__SSE2__)
    // Within 64 bytes, and none of them quoted: passed in one step.
    if (static_cast<size_t>(reader.end - reader.position) > 2 * plain_words::kFastRoom && count >= 3 && count < 32) {
      const plain_words::WindowBits bits = plain_words::windowBits<'"'>(reader.position, 4);
      uint64_t starts = bits.wordStarts;
      for (int32_t i = 0; i < count && starts != 0; ++i) starts &= starts - 1;
      if (starts != 0) {
        // The word after them, and everything before it, but for the last word's end.
        const uint64_t before = (starts & (0 - starts)) - 1;
        if ((bits.marks & bits.wordStarts & before) == 0) {
          reader.lineCounter += plain_words::fewBitsSet(bits.lineFeeds & before);
          reader.position += std::countr_zero(starts);
          return true;
        }
      }
    }
#endif
    for (int32_t i = 0; i < count; ++i) {
      if (!skipWord()) return false;
    }
    return true;
  }

  // The next Keyword token, the words before it passed over unclassified; false at the
  // end of the file. For walks that discard everything up to a keyword.
  bool nextKeyword(Token& out) {
    using namespace plain_words;
    for (;;) {
      if (!skipSeparators()) return false;
      const char* p = reader.position;
      const char* end = reader.end;
      const char first = *p;
      if (static_cast<size_t>(end - p) > kFastRoom && first != '"' && first != '*' && first != '{' && first != '}') {
#if defined(__SSE2__)
        // The rest of a line is passed in one step when a word that may be a keyword
        // (or a quoted word) begins within the next 32 bytes.
        if (const char* word = nextMarkedWordWithin32(p)) {
          reader.position = word;
          continue;
        }
#endif
        if (const char* after = shortWordEnd(p)) {
          passWordEndingAt(after);
          continue;
        }
      }
      if (!next(out)) return false;
      if (out.kind == Keyword) return true;
    }
  }

 private:
  // Passes blanks, tabs and line feeds, counting lines; false at the end of the file.
  bool skipSeparators() {
    using namespace plain_words;
    const char* p = reader.position;
    const char* end = reader.end;
    int32_t line = reader.lineCounter;
    for (; p != end; ++p) {
      const uint8_t type = kCharType[static_cast<unsigned char>(*p)];
      if (type == kWordCharacter) break;
      line += type == kLineFeed;
    }
    reader.position = p;
    reader.lineCounter = line;
    return p != end;
  }
  // The character ending the bare word at word when it ends within the fast path's room,
  // else null. The caller makes sure that much text is left.
  static const char* shortWordEnd(const char* word) {
    using namespace plain_words;
    const char* limit = word + kFastRoom;
    const char* after = word;
    while (after != limit && kCharType[static_cast<unsigned char>(*after)] == kWordCharacter) ++after;
    return after == limit ? nullptr : after;
  }
#if defined(__SSE2__)
  // The first word within the 32 bytes from p (a word start) that begins with an
  // asterisk, a brace or a quote, with the line feeds before it counted; else null.
  const char* nextMarkedWordWithin32(const char* p) {
    using namespace plain_words;
    const WindowBits bits = windowBits<'*', '"', '{', '}'>(p, 2);
    const uint64_t found = bits.wordStarts & bits.marks;
    if (found == 0) return nullptr;
    reader.lineCounter += fewBitsSet(bits.lineFeeds & ((found & (0 - found)) - 1));
    return p + std::countr_zero(found);
  }
#endif

  // Moves past a word whose ending character is at after: that character goes with it.
  void passWordEndingAt(const char* after) {
    using namespace plain_words;
    reader.lineCounter += kCharType[static_cast<unsigned char>(*after)] == kLineFeed;
    reader.position = after + 1;
  }

  friend int32_t tokenizeFile(const char* path, TokenStream& tokens, SceneLog& log);
  friend int32_t tokenizeBuffer(const char* bytes, size_t size, TokenStream& tokens, SceneLog& log);

  void release();
  // A bare word that is not a plain number, when it ends within the fast path's room:
  // classified, and the character after it returned; null otherwise.
  const char* classifyBareWord(const char* word, Token& out);
  // The same for an asterisk word: first against the keyword that came after the last
  // one the previous time (lists repeat their few keywords in a fixed order).
  const char* classifyKeyword(const char* word, Token& out);
  void noteKeyword(int32_t row) {
    lastKeywordRepeats = row == lastKeywordRow ? std::min(lastKeywordRepeats + 1, kRepeatsTold - 1) : 0;
    lastKeywordRow = row;
  }
  // The next word by the general reader (near the end, quoted and long words).
  bool nextWord(WordReader& wordReader, Token& out);
  // Checks the text whole (logging its first fault) and starts reading it; a text whose
  // carriage returns were not yet dropped is copied without them first.
  int32_t start(const char* text, size_t size, bool carriageReturnsDropped, SceneLog& log);
  // Copies bytes without their carriage returns into an owned block.
  int32_t adopt(const char* bytes, size_t size);

  WordReader reader{nullptr, nullptr, 1};
  char* owned = nullptr;       // text read or copied into memory
  void* mapping = nullptr;     // or the file mapped
  size_t mappingSize = 0;
  char stringText[kBareWordLimit + 4];
  // A keyword's text as it was met (the bytes past its length are left over) and its row.
  struct KeywordGuess {
    char text[32];
    size_t length;
    const KeywordEntry* entry;
  };
  // By the row of the keyword before and how many times over it came (up to 4): a normal
  // list repeats three vertex normals after each face normal.
  static constexpr int32_t kRepeatsTold = 4;
  KeywordGuess guesses[kKeywordRowCount * kRepeatsTold]{};
  int32_t lastKeywordRow = kUnknownKeywordRow;
  int32_t lastKeywordRepeats = 0;
  Token skipped{};  // where a word passed over unclassified goes when it must be read whole
};

// Reads the named file and checks it whole. Returns kTokenizeOk, kTokenizeCannotOpen,
// kTokenizeOutOfMemory or kTokenizeMalformed (after logging why).
int32_t tokenizeFile(const char* path, TokenStream& tokens, SceneLog& log);

// The same from bytes in memory (fuzzing, tests).
int32_t tokenizeBuffer(const char* bytes, size_t size, TokenStream& tokens, SceneLog& log);
