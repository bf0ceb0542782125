// Scene file words: the file read into memory, words cut and classified, numbers read.
#include "ase/tokenizer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <system_error>

#include "ase/keyword_table.h"

namespace {

constexpr char kCarriageReturn = 13;

// Characters skipped before a word and ending a bare one: blank, tab, line feed, NUL.
constexpr std::array<bool, 256> kSeparator = [] {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = table[0] = true;
  return table;
}();

bool isSeparator(char c) { return kSeparator[static_cast<unsigned char>(c)]; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNumberStart(char c) { return isDigit(c) || c == '-'; }

// The word as a C string, cut at the longest bare word as the formatted input sees it.
size_t copyWord(const char* word, size_t length, char (&copy)[kBareWordLimit + 1]) {
  const size_t n = std::min(length, kBareWordLimit);
  std::memcpy(copy, word, n);
  copy[n] = 0;
  return n;
}

// The float as the formatted input reads it.
bool readFloatByLibrary(const char* word, size_t length, float& value) {
  char copy[kBareWordLimit + 1];
  copyWord(word, length, copy);
  return std::sscanf(copy, "%f", &value) == 1;
}

// [-]digits[.digits] read by strtof, the conversion behind the formatted input's "%f" (and, unlike
// from_chars for floats, in every C++ library we build with); anything it may read further (an
// exponent, a hexadecimal number, infinity, a value out of range) goes to the formatted input.
bool readFloat(const char* word, size_t length, float& value) {
  const char* end = word + length;
  const char* p = word + (*word == '-');
  while (p != end && isDigit(*p)) ++p;
  if (p != end && *p == '.') ++p;
  while (p != end && isDigit(*p)) ++p;
  const bool more = p != end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X');
  if (!more) {
    char copy[kBareWordLimit + 1];
    const size_t n = copyWord(word, length, copy);
    const size_t plain = static_cast<size_t>(p - word);
    if (plain <= n) {
      copy[plain] = 0;
      char* stop = nullptr;
      errno = 0;
      const float read = std::strtof(copy, &stop);
      if (stop == copy + plain && stop != copy && errno == 0) {
        value = read;
        return true;
      }
    }
  }
  return readFloatByLibrary(word, length, value);
}

// Digits read as one integer saturate far above what either kind uses exactly.
constexpr uint64_t kSaturatedDigits = uint64_t{1} << 60;

// The digits from p, added to value; p is left on the first other character.
int32_t readDigits(const char*& p, const char* end, uint64_t& value) {
  int32_t count = 0;
  for (; p != end && isDigit(*p); ++p, ++count) value = std::min(value * 10 + uint64_t(*p - '0'), kSaturatedDigits);
  return count;
}

// [-]digits, saturating at the 32-bit limits; false without a digit.
bool readInt(bool negative, uint64_t magnitude, int32_t digits, int32_t& value) {
  const int64_t signedValue = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  value = static_cast<int32_t>(
      std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  return digits > 0;
}

const KeywordEntry* braceOrKeyword(const Word& word) {
  if (word.start[0] == '{') return &keywordTable[kOpenBraceRow];  // only the first character counts
  if (word.start[0] == '}') return &keywordTable[kCloseBraceRow];
  return findKeyword(word.start, word.length);
}

bool isKeywordWord(const Word& word) {
  const char first = word.start[0];
  return !word.quoted && (first == '*' || first == '{' || first == '}');
}

// Classifies one word; number words are known to convert (the text was checked first).
void classify(const Word& word, Token& token, char* stringText) {
  token.line = word.line;
  if (isKeywordWord(word)) {
    token.kind = Keyword;
    token.value.keyword = braceOrKeyword(word);
    return;
  }
  if (!word.quoted && isNumberStart(word.start[0])) {
    readNumber(word.start, word.length, token);
    return;
  }
  if (!word.quoted) {
    if (const IdentifierEntry* identifier = findIdentifier(word.start, word.length)) {
      token.kind = Identifier;
      token.value.identifier = identifier;
      return;
    }
  }
  std::memcpy(stringText, word.start, word.length);
  stringText[word.length] = 0;
  token.kind = String;
  token.value.text = stringText;
}

// Why the named file cannot be read, or an empty text when it can be; size is set then.
std::string fileProblem(const char* path, uint64_t& size) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // Asked before opening: opening a FIFO would wait for a writer.
  if (error) return error.message();
  if (!std::filesystem::is_regular_file(status)) return "not a regular file";
  size = std::filesystem::file_size(path, error);
  if (error) return error.message();
  return {};
}

// Moves the reader to the next word; false at the end of the text.
inline bool skipSeparators(WordReader& reader) {
  const char* p = reader.position;
  const char* end = reader.end;
  int32_t line = reader.lineCounter;
  for (; p != end && isSeparator(*p); ++p) line += *p == '\n';
  reader.lineCounter = line;
  reader.position = p;
  return p != end;
}

// readWord, inline: the walk passes every word through it.
inline WordStatus nextWord(WordReader& reader, Word& word) {
  if (!skipSeparators(reader)) return WordStatus::End;
  const char* p = reader.position;
  const char* end = reader.end;
  const int32_t line = reader.lineCounter;
  word.line = line;
  if (*p == '"') {
    const char* content = p + 1;
    // A 1000th content character is as bad as no closing quote at all.
    const size_t window = std::min(static_cast<size_t>(end - content), kQuotedContentLimit + 1);
    const char* close = static_cast<const char*>(std::memchr(content, '"', window));
    if (close == nullptr) return WordStatus::Unterminated;
    reader.lineCounter += static_cast<int32_t>(std::count(content, close, '\n'));
    word = Word{content, static_cast<size_t>(close - content), line, true};
    reader.position = close + 1;
    return WordStatus::Found;
  }
  const char* limit = p + std::min(static_cast<size_t>(end - p), kBareWordLimit);
  const char* after = p;
  while (after != limit && !isSeparator(*after)) ++after;
  word = Word{p, static_cast<size_t>(after - p), line, false};
  // The ending character, or the one dropped after a cut word, goes with the word; a line
  // feed among them still ends its line.
  if (after != end) {
    reader.lineCounter += *after == '\n';
    ++after;
  }
  reader.position = after;
  return WordStatus::Found;
}

}  // namespace

WordStatus readWord(WordReader& reader, Word& word) { return nextWord(reader, word); }

size_t dropCarriageReturns(char* text, size_t size) {
  char* first = size == 0 ? nullptr : static_cast<char*>(std::memchr(text, kCarriageReturn, size));
  if (first == nullptr) return size;
  size_t out = static_cast<size_t>(first - text);
  for (size_t in = out; in < size; ++in) {
    if (text[in] == kCarriageReturn && ++in == size) break;  // the next character stands in, once
    text[out++] = text[in];
  }
  return out;
}

bool readNumber(const char* word, size_t length, Token& out) {
  const char* end = word + length;
  const bool negative = *word == '-';
  const char* p = word + negative;
  uint64_t whole = 0;
  const int32_t digits = readDigits(p, end, whole);
  // A "." anywhere makes a Float, whose reading may stop before it ("1,2.5" is 1).
  if (std::find(p, end, '.') == end) {
    out.kind = Int;
    return readInt(negative, whole, digits, out.value.integer);
  }
  out.kind = Float;
  out.value.real = 0.0f;
  return readFloat(word, length, out.value.real);
}

WordFault findWordFault(const char* text, size_t size) {
  WordReader reader{text, text + size, 1};
  Word word{};
  for (;;) {
    const WordStatus status = nextWord(reader, word);
    if (status == WordStatus::End) return WordFault{};
    if (status == WordStatus::Unterminated) return WordFault{WordFault::Unterminated, word.line, nullptr, 0};
    Token number{};
    if (!word.quoted && isNumberStart(word.start[0]) && !readNumber(word.start, word.length, number)) {
      return WordFault{number.kind == Float ? WordFault::BadFloat : WordFault::BadInt, word.line, word.start,
                       word.length};
    }
  }
}

bool TokenStream::next(Token& out) {
  if (!skipSeparators(reader)) return false;
  Word word{};
  if (nextWord(reader, word) != WordStatus::Found) return false;  // no fault is left: checked first
  classify(word, out, stringText);
  return true;
}

bool TokenStream::skipWords(int32_t count) {
  Word word{};
  for (int32_t i = 0; i < count; ++i) {
    if (nextWord(reader, word) != WordStatus::Found) return false;
  }
  return true;
}

bool TokenStream::nextKeyword(Token& out) {
  Word word{};
  while (nextWord(reader, word) == WordStatus::Found) {
    if (!isKeywordWord(word)) continue;
    out.line = word.line;
    out.kind = Keyword;
    out.value.keyword = braceOrKeyword(word);
    return true;
  }
  return false;
}

int32_t TokenStream::start(std::unique_ptr<char[]> bytes, size_t size, const char* path, SceneLog& log) {
  text = std::move(bytes);
  size = dropCarriageReturns(text.get(), size);
  reader = WordReader{text.get(), text.get() + size, 1};
  const WordFault fault = findWordFault(text.get(), size);
  if (fault.kind == WordFault::None) return kTokenizeOk;
  const char* name = path != nullptr ? path : "scene text";
  if (fault.kind == WordFault::Unterminated) {
    log.logLine("Unterminated string constant at line %d", fault.line);
    log.problem("%s:%d: unterminated quoted word", name, fault.line);
  } else {
    const int length = static_cast<int>(fault.length);
    if (fault.kind == WordFault::BadFloat) {
      log.logLine(" Line %d: can't parse float value '%.*s'", fault.line, length, fault.word);
    } else {
      log.logLine(" Line %d: can't parse int value '%.*s'", fault.line, length, fault.word);
    }
    log.problem("%s:%d: not a number: '%.*s'", name, fault.line, length, fault.word);
  }
  text.reset();
  reader = WordReader{nullptr, nullptr, 1};
  return kTokenizeMalformed;
}

int32_t tokenizeFile(const char* path, TokenStream& tokens, SceneLog& log) {
  tokens = TokenStream{};
  uint64_t size = 0;
  const std::string problem = fileProblem(path, size);
  if (!problem.empty()) {
    log.problem("%s: cannot read the scene file: %s", path, problem.c_str());
    return kTokenizeCannotOpen;
  }
  if (size > kMaxSceneFileBytes) {
    log.problem("%s: %llu bytes, more than a scene file may hold (%llu)", path, static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(kMaxSceneFileBytes));
    return kTokenizeOutOfMemory;
  }
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[size + 1]);
  if (bytes == nullptr) {
    log.problem("%s: no memory to read it", path);
    return kTokenizeOutOfMemory;
  }
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    log.problem("%s: cannot read the scene file: %s", path, std::strerror(errno));
    return kTokenizeCannotOpen;
  }
  // At most the size asked first: a file that grows meanwhile is read as it was.
  size_t got = 0;
  for (size_t n = 1; got < size && n != 0; got += n) n = std::fread(bytes.get() + got, 1, size - got, file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    log.problem("%s: cannot read the scene file: read error", path);
    return kTokenizeCannotOpen;
  }
  return tokens.start(std::move(bytes), got, path, log);
}

int32_t tokenizeBuffer(const char* bytes, size_t size, TokenStream& tokens, SceneLog& log) {
  std::unique_ptr<char[]> copy(new (std::nothrow) char[size + 1]);
  if (copy == nullptr) return kTokenizeOutOfMemory;
  if (size > 0) std::memcpy(copy.get(), bytes, size);
  return tokens.start(std::move(copy), size, nullptr, log);
}
