// Scene file words: reading, classification, and the file read whole into memory.
#include "ase/tokenizer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <sys/stat.h>

#include "ase/keyword_table.h"

namespace {

constexpr char kCarriageReturn = 13;
constexpr size_t kReadChunk = 1 << 20;
// A word copied out for the C library's number reader or a log line: the longest bare
// word plus its NUL.
constexpr size_t kWordCopySize = kBareWordLimit + 4;

// Characters that end a bare word: blank, tab, line feed, NUL.
constexpr std::array<bool, 256> kEndsBareWord = [] {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = table[0] = true;
  return table;
}();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips blanks, tabs and NULs (a NUL before a word separates like a blank) and counts
// line feeds. False at the end.
bool skipSeparators(WordReader& reader) {
  while (reader.position != reader.end) {
    const char c = *reader.position;
    if (c == '\n') {
      ++reader.lineCounter;
    } else if (c != ' ' && c != '\t' && c != 0) {
      return true;
    }
    ++reader.position;
  }
  return false;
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
  while (p != limit && !kEndsBareWord[static_cast<unsigned char>(*p)]) ++p;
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

constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int32_t kExactPowerLimit = 10;          // 10^10 is the largest power of ten exact in a float
constexpr uint32_t kExactMantissaLimit = 1u << 24;  // integers below this are exact in a float

int32_t loadFile(const char* path, char*& text, size_t& size) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return kTokenizeCannotOpen;
  // Sized from the file when it says, so a large scene is read without regrowing.
  size_t capacity = kReadChunk;
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    capacity = static_cast<size_t>(info.st_size) + 1;  // +1 so the end is seen without a regrow
  }
  text = static_cast<char*>(std::malloc(capacity + 1));
  size = 0;
  int32_t status = kTokenizeOk;
  while (text != nullptr) {
    if (size == capacity) {
      capacity *= 2;
      char* grown = static_cast<char*>(std::realloc(text, capacity + 1));
      if (grown == nullptr) break;
      text = grown;
    }
    const size_t got = std::fread(text + size, 1, capacity - size, file);
    size += got;
    if (got == 0) {
      if (std::ferror(file)) status = kTokenizeCannotOpen;  // e.g. a directory
      std::fclose(file);
      if (status != kTokenizeOk) {
        std::free(text);
        text = nullptr;
      }
      return status;
    }
  }
  std::free(text);
  text = nullptr;
  std::fclose(file);
  return kTokenizeOutOfMemory;
}

// Checks every word of the file before any is handed out.
int32_t checkWords(char* text, size_t size, SceneLog& log) {
  WordReader reader{text, text + size, 1};
  Word word{};
  Token token{};
  for (;;) {
    const WordStatus status = readWord(reader, word);
    if (status == WordStatus::End) return kTokenizeOk;
    if (status == WordStatus::Unterminated) {
      log.logLine("Unterminated string constant at line %d", word.line);
      return kTokenizeMalformed;
    }
    if (classifyWord(word, token, log) != kTokenizeOk) return kTokenizeMalformed;
  }
}

int32_t prepare(char* text, size_t size, TokenStream& tokens, SceneLog& log) {
  size = dropCarriageReturns(text, size);
  text[size] = 0;
  const int32_t status = checkWords(text, size, log);
  if (status != kTokenizeOk) {
    std::free(text);
    return status;
  }
  tokens.adopt(text, size);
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

WordStatus readWord(WordReader& reader, Word& word) {
  if (!skipSeparators(reader)) return WordStatus::End;
  word.line = reader.lineCounter;
  if (*reader.position == '"') return readQuotedWord(reader, word);
  return readBareWord(reader, word);
}

bool parseIntWord(const char* word, size_t length, int32_t& value) {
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

bool parseFloatWord(const char* word, size_t length, float& value) {
  // Fast path: [-]digits[.digits] with few enough digits that one float division of two
  // exact floats gives the correctly rounded value, as the C library would.
  const char* p = word;
  const char* end = word + length;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t mantissa = 0;
  int32_t fractionDigits = 0;
  bool anyDigit = false;
  for (; p != end && isDigit(*p); ++p, anyDigit = true) mantissa = std::min<uint64_t>(mantissa * 10 + uint64_t(*p - '0'), kExactMantissaLimit);
  if (p != end && *p == '.') {
    for (++p; p != end && isDigit(*p); ++p, anyDigit = true, ++fractionDigits) {
      mantissa = std::min<uint64_t>(mantissa * 10 + uint64_t(*p - '0'), kExactMantissaLimit);
    }
  }
  const bool exotic = p != end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X');
  if (!anyDigit || exotic || mantissa >= kExactMantissaLimit || fractionDigits > kExactPowerLimit) {
    return parseFloatSlow(word, length, value);
  }
  const float magnitude = static_cast<float>(mantissa) / kPowersOfTen[fractionDigits];
  value = negative ? -magnitude : magnitude;
  return true;
}

int32_t classifyWord(const Word& word, Token& token, SceneLog& log) {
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
    const bool isFloat = std::memchr(word.start, '.', word.length) != nullptr;
    token.kind = isFloat ? Float : Int;
    const bool parsed = isFloat ? parseFloatWord(word.start, word.length, token.value.real)
                                : parseIntWord(word.start, word.length, token.value.integer);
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

TokenStream::~TokenStream() { std::free(text); }

void TokenStream::adopt(char* fileText, size_t size) {
  std::free(text);
  text = fileText;
  reader = WordReader{fileText, fileText + size, 1};
}

bool TokenStream::next(Token& token) {
  if (text == nullptr) return false;
  Word word{};
  if (readWord(reader, word) != WordStatus::Found) return false;
  classifyWord(word, token, quiet);  // every word was checked when the file was read
  if (token.kind == String) *word.terminator = 0;
  return true;
}

int32_t tokenizeFile(const char* path, TokenStream& tokens, SceneLog& log) {
  char* text = nullptr;
  size_t size = 0;
  const int32_t status = loadFile(path, text, size);
  if (status != kTokenizeOk) return status;
  return prepare(text, size, tokens, log);
}

int32_t tokenizeBuffer(const char* bytes, size_t size, TokenStream& tokens, SceneLog& log) {
  char* text = static_cast<char*>(std::malloc(size + 1));
  if (text == nullptr) return kTokenizeOutOfMemory;
  if (size > 0) std::memcpy(text, bytes, size);
  return prepare(text, size, tokens, log);
}
