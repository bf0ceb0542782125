// Scene file words: the file read into memory, words cut and classified, numbers read.
#include "ase/tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <system_error>

#include "ase/keyword_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kCarriageReturn = 13;
// The file is read in slices that stay in the cache while they are searched.
constexpr size_t kReadSlice = size_t{1} << 18;

// Characters skipped before a word and ending a bare one: blank, tab, line feed, NUL.
constexpr std::array<bool, 256> kSeparator = [] {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = table[0] = true;
  return table;
}();

bool isSeparator(char c) { return kSeparator[static_cast<unsigned char>(c)]; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNumberStart(char c) { return isDigit(c) || c == '-'; }

// Up to 15 digits the mantissa is exact in a double, and so are these powers of ten.
constexpr int32_t kExactDigits = 15;
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// The 29 bits of a double below a float's precision; a float midpoint has just the top one.
constexpr uint64_t kBelowFloatMask = (uint64_t{1} << 29) - 1;
constexpr uint64_t kFloatMidpoint = uint64_t{1} << 28;

// The float as the formatted input reads it, for what the plain reading does not cover.
bool readFloatByLibrary(const char* word, size_t length, float& value) {
  char copy[kBareWordLimit + 1];
  const size_t n = std::min(length, kBareWordLimit);
  std::memcpy(copy, word, n);
  copy[n] = 0;
  return std::sscanf(copy, "%f", &value) == 1;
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
  value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
  return digits > 0;
}

// The plain reading of [-]digits.digits with at most 15 digits: the mantissa over a power
// of ten is one correctly rounded division, and rounding that double on to a float gives the
// C library's float unless it is a float midpoint exactly (the true value may lie either
// side): false then.
bool plainFloat(uint64_t mantissa, int32_t fractionDigits, bool negative, float& value) {
  const double quotient = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  uint64_t bits = 0;
  std::memcpy(&bits, &quotient, sizeof bits);
  if ((bits & kBelowFloatMask) == kFloatMidpoint) return false;
  const float magnitude = static_cast<float>(quotient);
  value = negative ? -magnitude : magnitude;
  return true;
}

// Digits from p up to limit into value (exact up to 19 digits); p is left on the first other character.
int32_t readPlainDigits(const char*& p, const char* limit, uint64_t& value) {
  const char* first = p;
  for (; p != limit && isDigit(*p); ++p) value = value * 10 + static_cast<uint64_t>(*p - '0');
  return static_cast<int32_t>(p - first);
}

// The word at the reader, read as a number while its end is found when it is plain:
// [-]digits[.digits] ended by a separator or the text, an Int of up to 18 digits or a
// float the plain reading covers. False, the reader unmoved, for any other word.
bool readPlainNumber(WordReader& reader, Token& out) {
  const char* p = reader.position;
  const char* limit = p + std::min(static_cast<size_t>(reader.end - p), kBareWordLimit);
  const bool negative = *p == '-';
  p += negative;
  uint64_t mantissa = 0;
  int32_t digits = readPlainDigits(p, limit, mantissa);
  const bool dot = p != limit && *p == '.';
  int32_t fractionDigits = 0;
  if (dot) fractionDigits = readPlainDigits(++p, limit, mantissa);
  digits += fractionDigits;
  const bool ended = p == reader.end || (p != limit && isSeparator(*p));
  if (!ended || digits == 0 || digits > (dot ? kExactDigits : kExactDigits + 3)) return false;
  if (!dot) {
    out.kind = Int;
    readInt(negative, mantissa, digits, out.value.integer);
  } else {
    out.kind = Float;
    if (!plainFloat(mantissa, fractionDigits, negative, out.value.real)) return false;
  }
  if (p != reader.end) reader.lineCounter += *p++ == '\n';
  reader.position = p;
  return true;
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
  WordReader reader{word, word + length, 0};
  if (readPlainNumber(reader, out)) return true;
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
  return readFloatByLibrary(word, length, out.value.real);
}

namespace {

bool isSuspect(const char* text, size_t at, size_t size) {
  const char c = text[at];
  if (c == '"' || (c == '-' && (at + 1 == size || !isDigit(text[at + 1])))) return true;
  return (c | 0x20) == 'x' && at > 0 && text[at - 1] == '0';
}

}  // namespace

size_t nextSuspectByteScalar(const char* text, size_t from, size_t size) {
  while (from < size && !isSuspect(text, from, size)) ++from;
  return from;
}

size_t nextSuspectByte(const char* text, size_t from, size_t size) {
#if defined(__SSE2__)
  // Sixteen bytes at a time, each beside the byte before and after it.
  if (from == 0 && size > 0) {
    if (isSuspect(text, 0, size)) return 0;
    from = 1;
  }
  const auto load = [text](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at)); };
  for (; from + 17 <= size; from += 16) {
    const __m128i here = load(from);
    const __m128i nextDigit = _mm_sub_epi8(load(from + 1), _mm_set1_epi8('0'));
    const __m128i digitAfter = _mm_cmpeq_epi8(_mm_min_epu8(nextDigit, _mm_set1_epi8(9)), nextDigit);
    const __m128i minus = _mm_andnot_si128(digitAfter, _mm_cmpeq_epi8(here, _mm_set1_epi8('-')));
    const __m128i hexMark = _mm_cmpeq_epi8(_mm_or_si128(here, _mm_set1_epi8(0x20)), _mm_set1_epi8('x'));
    const __m128i hex = _mm_and_si128(hexMark, _mm_cmpeq_epi8(load(from - 1), _mm_set1_epi8('0')));
    const __m128i suspect = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('"')), minus), hex);
    const uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(suspect));
    if (mask != 0) return from + static_cast<size_t>(std::countr_zero(mask));
  }
#endif
  return nextSuspectByteScalar(text, from, size);
}

namespace {

// Whether a word begins at pos, the word reader being able to stand at anchor (not after
// pos) with no quoted word beginning between them. A run of bare characters is cut into
// words of 1000, the character after each dropped. Anchor moves up to the word holding pos;
// [anchor, checked) is known to hold no separator, so no byte is looked at twice.
bool startsWord(const char* pos, const char*& anchor, const char*& checked) {
  if (pos < anchor) return false;
  checked = std::max(checked, anchor);
  const char* run = pos;
  while (run > checked && !isSeparator(run[-1])) --run;
  if (run <= checked) run = anchor;
  const size_t into = static_cast<size_t>(pos - run) % (kBareWordLimit + 1);
  anchor = pos - into;
  checked = std::max(checked, pos);
  return into == 0;
}

int32_t lineOf(const char* text, const char* pos) { return 1 + static_cast<int32_t>(std::count(text, pos, '\n')); }

}  // namespace

// Only the words at suspect bytes are read: every other number word converts. A fault
// leaves the search on it, so running it again finds the same one.
WordFault FaultSearch::run(const char* text, size_t size, size_t upTo) {
  const char* wordAnchor = text + anchor;
  const char* checked = wordAnchor;
  WordFault fault{};
  size_t i = nextSuspectByte(text, next, size);
  for (; i < upTo; i = nextSuspectByte(text, i, size)) {
    const char* start = text + i;
    if ((*start | 0x20) == 'x') {  // the word is "0x..." or "-0x..."
      --start;
      if (start != text && start[-1] == '-' && startsWord(start - 1, wordAnchor, checked)) --start;
    }
    if (!startsWord(start, wordAnchor, checked)) {
      ++i;
      continue;
    }
    WordReader reader{start, text + size, 0};
    Word word{};
    Token number{};
    if (nextWord(reader, word) == WordStatus::Unterminated) {
      fault = WordFault{WordFault::Unterminated, lineOf(text, start), nullptr, 0};
      break;
    }
    if (!word.quoted && !readNumber(word.start, word.length, number)) {
      fault = WordFault{number.kind == Float ? WordFault::BadFloat : WordFault::BadInt, lineOf(text, start),
                        word.start, word.length};
      break;
    }
    wordAnchor = reader.position;
    i = static_cast<size_t>(wordAnchor - text);
  }
  next = i;
  anchor = static_cast<size_t>(wordAnchor - text);
  return fault;
}

WordFault findWordFault(const char* text, size_t size) { return FaultSearch{}.run(text, size, size); }

bool TokenStream::next(Token& out) {
  if (!skipSeparators(reader)) return false;
  out.line = reader.lineCounter;
  if (isNumberStart(*reader.position) && readPlainNumber(reader, out)) return true;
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

int32_t TokenStream::start(std::unique_ptr<char[]> bytes, size_t size, size_t firstCr, FaultSearch search,
                           const char* path, SceneLog& log) {
  text = std::move(bytes);
  if (firstCr < size) size = firstCr + dropCarriageReturns(text.get() + firstCr, size - firstCr);
  reader = WordReader{text.get(), text.get() + size, 1};
  const WordFault fault = search.run(text.get(), size, size);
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
  // At most the size asked first: a file that grows meanwhile is read as it was. In slices,
  // each searched for carriage returns and suspect bytes while it is still in the cache.
  FaultSearch search;
  size_t got = 0;
  size_t firstCr = size;
  for (size_t n = 1; got < size && n != 0; got += n) {
    n = std::fread(bytes.get() + got, 1, std::min<size_t>(kReadSlice, size - got), file);
    const void* cr = firstCr == size ? std::memchr(bytes.get() + got, kCarriageReturn, n) : nullptr;
    if (cr != nullptr) firstCr = static_cast<size_t>(static_cast<const char*>(cr) - bytes.get());
    // The words near the end may go on into the next slice.
    if (firstCr == size && got + n > kWordReach) search.run(bytes.get(), got + n, got + n - kWordReach);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    log.problem("%s: cannot read the scene file: read error", path);
    return kTokenizeCannotOpen;
  }
  return tokens.start(std::move(bytes), got, firstCr, search, path, log);
}

int32_t tokenizeBuffer(const char* bytes, size_t size, TokenStream& tokens, SceneLog& log) {
  std::unique_ptr<char[]> copy(new (std::nothrow) char[size + 1]);
  if (copy == nullptr) return kTokenizeOutOfMemory;
  if (size > 0) std::memcpy(copy.get(), bytes, size);
  return tokens.start(std::move(copy), size, 0, FaultSearch{}, nullptr, log);
}
