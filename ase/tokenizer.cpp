// Scene file words: reading, classification, and the file read whole into memory.
#include "ase/tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <sys/stat.h>

#include "ase/keyword_table.h"
#include "ase/large_buffer.h"

namespace {

constexpr char kCarriageReturn = 13;
constexpr size_t kReadChunk = 1 << 20;
// A word copied out for the C library's number reader or a log line: the longest bare
// word plus its NUL.
constexpr size_t kWordCopySize = kBareWordLimit + 4;

// Characters skipped before a word and ending a bare one: blank, tab, line feed, NUL.
constexpr std::array<bool, 256> kSeparator = [] {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = table[0] = true;
  return table;
}();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips blanks, tabs and NULs (a NUL before a word separates like a blank) and counts
// line feeds. False at the end.
bool skipSeparators(WordReader& reader) {
  char* p = reader.position;
  char* end = reader.end;
  int32_t lines = 0;
  for (; p != end && kSeparator[static_cast<unsigned char>(*p)]; ++p) lines += *p == '\n';
  reader.position = p;
  reader.lineCounter += lines;
  return p != end;
}

WordStatus readQuotedWord(WordReader& reader, Word& word) {
  char* content = reader.position + 1;
  // A 1000th content character is as bad as no closing quote at all.
  const size_t window = std::min(static_cast<size_t>(reader.end - content), kQuotedContentLimit + 1);
  char* close = static_cast<char*>(std::memchr(content, '"', window));
  if (close == nullptr) return WordStatus::Unterminated;
  reader.lineCounter += static_cast<int32_t>(std::count(content, close, '\n'));
  word.start = content;
  word.length = static_cast<size_t>(close - content);
  word.quoted = true;
  word.terminator = close;
  reader.position = close + 1;
  return WordStatus::Found;
}

WordStatus readBareWord(WordReader& reader, Word& word) {
  char* start = reader.position;
  char* limit = start + std::min(static_cast<size_t>(reader.end - start), kBareWordLimit);
  char* p = start;
  while (p != limit && !kSeparator[static_cast<unsigned char>(*p)]) ++p;
  word.start = start;
  word.length = static_cast<size_t>(p - start);
  word.quoted = false;
  word.terminator = p;
  // The ending character, or the one dropped after a cut word, is consumed; a line
  // feed among them still ends its line.
  if (p != reader.end) {
    if (*p == '\n') ++reader.lineCounter;
    ++p;
  }
  reader.position = p;
  return WordStatus::Found;
}

// The word as a NUL-terminated copy, for the C library and log lines.
void copyWord(const Word& word, char (&out)[kWordCopySize]) {
  const size_t length = std::min(word.length, kWordCopySize - 1);
  std::memcpy(out, word.start, length);
  out[length] = 0;
}

// The float as the formatted input reads it, for what the fast path does not cover.
bool parseFloatSlow(const char* word, size_t length, float& value) {
  char copy[kWordCopySize];
  const size_t n = std::min(length, kWordCopySize - 1);
  std::memcpy(copy, word, n);
  copy[n] = 0;
  return std::sscanf(copy, "%f", &value) == 1;
}

// Up to 15 digits the mantissa is exact in a double.
constexpr size_t kFastDigits = 15;
constexpr double kInversePowersOfTen[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                          1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
// A double's 29 bits below a float's precision: a float midpoint has just the top one set.
constexpr uint64_t kBelowFloatMask = (uint64_t{1} << 29) - 1;
constexpr uint64_t kFloatMidpoint = uint64_t{1} << 28;
// The product with a rounded inverse power is within two double steps of the true
// value; a float midpoint closer than this margin could round either way.
constexpr uint64_t kMidpointMargin = 8;

// Reads the whole file into a block with one spare byte after it.
int32_t loadFile(const char* path, char*& text, size_t& size) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return kTokenizeCannotOpen;
  // Sized from the file when it says, so a large scene is read without regrowing.
  size_t capacity = kReadChunk;
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    capacity = static_cast<size_t>(info.st_size) + 1;  // +1 so the end is seen without a regrow
  }
  text = static_cast<char*>(allocateLarge(capacity + 1));
  size = 0;
  while (text != nullptr) {
    if (size == capacity) {
      char* grown = static_cast<char*>(allocateLarge(capacity * 2 + 1));
      if (grown != nullptr) std::memcpy(grown, text, size);
      freeLarge(text);
      text = grown;
      capacity *= 2;
      if (text == nullptr) break;
    }
    const size_t got = std::fread(text + size, 1, capacity - size, file);
    size += got;
    if (got == 0) {
      const bool failed = std::ferror(file) != 0;  // e.g. a directory
      std::fclose(file);
      if (!failed) return kTokenizeOk;
      freeLarge(text);
      text = nullptr;
      return kTokenizeCannotOpen;
    }
  }
  std::fclose(file);
  return kTokenizeOutOfMemory;
}

// Room for every token a text can hold: each word takes at least two characters (a
// quoted one its quotes, a bare one its ending character) but the last.
size_t maxTokens(size_t size) { return size / 2 + 1; }

int32_t prepare(char* text, size_t size, TokenList& tokens, SceneLog& log) {
  size = dropCarriageReturns(text, size);
  text[size] = 0;
  return tokens.build(text, size, log);
}

[[gnu::always_inline]] inline WordStatus nextWord(WordReader& reader, Word& word) {
  if (!skipSeparators(reader)) return WordStatus::End;
  word.line = reader.lineCounter;
  if (*reader.position == '"') return readQuotedWord(reader, word);
  return readBareWord(reader, word);
}

[[gnu::always_inline]] inline bool parseInt(const char* word, size_t length, int32_t& value) {
  const char* p = word;
  const char* end = word + length;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  if (p == end || !isDigit(*p)) return false;
  // Saturates: once past 2^31 the digits no longer matter.
  int64_t magnitude = 0;
  constexpr int64_t kCap = int64_t{1} << 32;
  for (; p != end && isDigit(*p); ++p) magnitude = std::min(magnitude * 10 + (*p - '0'), kCap);
  const int64_t signedValue = negative ? -magnitude : magnitude;
  value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
  return true;
}

[[gnu::always_inline]] inline bool parseFloat(const char* word, size_t length, float& value) {
  // Fast path: [-]digits[.digits] with at most 15 digits. The mantissa times the
  // inverse power of ten is within a few double steps of the true value, so rounding
  // it on to a float gives the C library's correctly rounded float unless a midpoint
  // between two floats lies that close; those words take the slow path.
  const char* p = word;
  const char* end = word + length;
  const bool negative = *p == '-';
  p += negative;
  uint64_t mantissa = 0;
  const char* digitsStart = p;
  for (; p != end && isDigit(*p); ++p) mantissa = mantissa * 10 + uint64_t(*p - '0');
  size_t digits = static_cast<size_t>(p - digitsStart);
  size_t fractionDigits = 0;
  if (p != end && *p == '.') {
    const char* fractionStart = ++p;
    for (; p != end && isDigit(*p); ++p) mantissa = mantissa * 10 + uint64_t(*p - '0');
    fractionDigits = static_cast<size_t>(p - fractionStart);
    digits += fractionDigits;
  }
  const bool exotic = p != end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X');
  if (digits == 0 || digits > kFastDigits || exotic) return parseFloatSlow(word, length, value);
  const double product = static_cast<double>(mantissa) * kInversePowersOfTen[fractionDigits];
  const uint64_t below = std::bit_cast<uint64_t>(product) & kBelowFloatMask;
  if (below + kMidpointMargin >= kFloatMidpoint && below <= kFloatMidpoint + kMidpointMargin) {
    return parseFloatSlow(word, length, value);
  }
  const float magnitude = static_cast<float>(product);
  value = negative ? -magnitude : magnitude;
  return true;
}

[[gnu::always_inline]] inline int32_t classify(const Word& word, Token& token, SceneLog& log) {
  token.line = word.line;
  if (word.quoted) {
    token.kind = String;
    token.value.text = word.start;
    return kTokenizeOk;
  }
  const char first = word.start[0];
  if (first == '*') {
    token.kind = Keyword;
    token.value.keyword = findKeyword(word.start, word.length);
    return kTokenizeOk;
  }
  if (first == '{' || first == '}') {
    token.kind = Keyword;
    token.value.keyword = &keywordTable[first == '{' ? kOpenBraceRow : kCloseBraceRow];
    return kTokenizeOk;
  }
  if (isDigit(first) || first == '-') {
    bool isFloat = false;
    for (size_t i = 0; i < word.length && !isFloat; ++i) isFloat = word.start[i] == '.';
    token.kind = isFloat ? Float : Int;
    const bool parsed = isFloat ? parseFloat(word.start, word.length, token.value.real)
                                : parseInt(word.start, word.length, token.value.integer);
    if (parsed) return kTokenizeOk;
    char copy[kWordCopySize];
    copyWord(word, copy);
    if (isFloat) {
      log.logLine(" Line %d: can't parse float value '%s'", word.line, copy);
    } else {
      log.logLine(" Line %d: can't parse int value '%s'", word.line, copy);
    }
    return kTokenizeMalformed;
  }
  const IdentifierEntry* identifier = findIdentifier(word.start, word.length);
  if (identifier != nullptr) {
    token.kind = Identifier;
    token.value.identifier = identifier;
    return kTokenizeOk;
  }
  token.kind = String;
  token.value.text = word.start;
  return kTokenizeOk;
}

}  // namespace

size_t dropCarriageReturns(char* text, size_t size) {
  char* first = static_cast<char*>(std::memchr(text, kCarriageReturn, size));
  if (first == nullptr) return size;
  size_t out = static_cast<size_t>(first - text);
  for (size_t in = out; in < size; ++in) {
    if (text[in] == kCarriageReturn && ++in == size) break;  // the next character stands in, once
    text[out++] = text[in];
  }
  return out;
}

WordStatus readWord(WordReader& reader, Word& word) { return nextWord(reader, word); }

bool parseIntWord(const char* word, size_t length, int32_t& value) { return parseInt(word, length, value); }

bool parseFloatWord(const char* word, size_t length, float& value) { return parseFloat(word, length, value); }

int32_t classifyWord(const Word& word, Token& token, SceneLog& log) { return classify(word, token, log); }

TokenList::~TokenList() { release(); }

void TokenList::release() {
  freeLarge(text);
  freeLarge(kinds);
  freeLarge(values);
  freeLarge(lines);
  text = nullptr;
  kinds = nullptr;
  values = nullptr;
  lines = nullptr;
  count = 0;
  lineCount = 0;
}

int32_t TokenList::build(char* fileText, size_t size, SceneLog& log) {
  release();
  text = fileText;
  // Offsets and counts are 32-bit: larger files are refused as too large to hold.
  if (size >= std::numeric_limits<uint32_t>::max() / 2) {
    release();
    return kTokenizeOutOfMemory;
  }
  // Only the pages the tokens use are ever touched, so the bound costs no memory.
  const size_t capacity = maxTokens(size);
  const size_t lineCapacity = capacity;  // a line change per token at most
  kinds = static_cast<uint8_t*>(allocateLarge(capacity));
  values = static_cast<uint32_t*>(allocateLarge(capacity * sizeof(uint32_t)));
  lines = static_cast<LineStart*>(allocateLarge(lineCapacity * sizeof(LineStart)));
  if (kinds == nullptr || values == nullptr || lines == nullptr) {
    release();
    return kTokenizeOutOfMemory;
  }
  WordReader reader{fileText, fileText + size, 1};
  Word word{};
  Token token{};
  for (;;) {
    const WordStatus status = nextWord(reader, word);
    if (status == WordStatus::End) return kTokenizeOk;
    if (status == WordStatus::Unterminated) {
      log.logLine("Unterminated string constant at line %d", word.line);
      release();
      return kTokenizeMalformed;
    }
    if (classify(word, token, log) != kTokenizeOk) {
      release();
      return kTokenizeMalformed;
    }
    uint32_t value = 0;
    switch (token.kind) {
      case Keyword: value = static_cast<uint32_t>(keywordRow(token.value.keyword)); break;
      case Identifier: value = static_cast<uint32_t>(identifierRow(token.value.identifier)); break;
      case String:
        *word.terminator = 0;
        value = static_cast<uint32_t>(word.start - fileText);
        break;
      case Int: value = std::bit_cast<uint32_t>(token.value.integer); break;
      case Float: value = std::bit_cast<uint32_t>(token.value.real); break;
    }
    if (lineCount == 0 || lines[lineCount - 1].line != token.line) lines[lineCount++] = LineStart{count, token.line};
    kinds[count] = static_cast<uint8_t>(token.kind);
    values[count] = value;
    ++count;
  }
}

int32_t tokenizeFile(const char* path, TokenList& tokens, SceneLog& log) {
  char* text = nullptr;
  size_t size = 0;
  const int32_t status = loadFile(path, text, size);
  if (status != kTokenizeOk) return status;
  return prepare(text, size, tokens, log);
}

int32_t tokenizeBuffer(const char* bytes, size_t size, TokenList& tokens, SceneLog& log) {
  char* text = static_cast<char*>(allocateLarge(size + 1));
  if (text == nullptr) return kTokenizeOutOfMemory;
  if (size > 0) std::memcpy(text, bytes, size);
  return prepare(text, size, tokens, log);
}
