// Scene file words: reading, classification, and the file read whole into memory.
#include "ase/tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "ase/keyword_table.h"
#include "ase/large_buffer.h"
#include "ase/plain_words.h"

namespace {

using namespace plain_words;

constexpr char kCarriageReturn = 13;
constexpr size_t kReadChunk = 1 << 20;
constexpr size_t kLargestText = std::numeric_limits<uint32_t>::max() / 2;
// A word copied out for the C library's number reader or a log line: the longest bare
// word plus its NUL.
constexpr size_t kWordCopySize = kBareWordLimit + 4;

// Characters skipped before a word and ending a bare one: blank, tab, line feed, NUL.
constexpr std::array<bool, 256> kSeparator = [] {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = table[0] = true;
  return table;
}();


// Skips blanks, tabs and NULs (a NUL before a word separates like a blank) and counts
// line feeds. False at the end.
bool skipSeparators(WordReader& reader) {
  const char* p = reader.position;
  const char* end = reader.end;
  int32_t lines = 0;
  for (; p != end && kSeparator[static_cast<unsigned char>(*p)]; ++p) lines += *p == '\n';
  reader.position = p;
  reader.lineCounter += lines;
  return p != end;
}

WordStatus readQuotedWord(WordReader& reader, Word& word) {
  const char* content = reader.position + 1;
  // A 1000th content character is as bad as no closing quote at all.
  const size_t window = std::min(static_cast<size_t>(reader.end - content), kQuotedContentLimit + 1);
  const char* close = static_cast<const char*>(std::memchr(content, '"', window));
  if (close == nullptr) return WordStatus::Unterminated;
  reader.lineCounter += static_cast<int32_t>(std::count(content, close, '\n'));
  word.start = content;
  word.length = static_cast<size_t>(close - content);
  word.quoted = true;
  reader.position = close + 1;
  return WordStatus::Found;
}

WordStatus readBareWord(WordReader& reader, Word& word) {
  const char* start = reader.position;
  const char* limit = start + std::min(static_cast<size_t>(reader.end - start), kBareWordLimit);
  const char* p = start;
  while (p != limit && !kSeparator[static_cast<unsigned char>(*p)]) ++p;
  word.start = start;
  word.length = static_cast<size_t>(p - start);
  word.quoted = false;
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

bool isNumberStart(char c) { return isDigit(c) || c == '-'; }

constexpr size_t kShortText = 16;
static_assert(kShortText <= kFastRoom);

bool holdsPoint(const char* word, size_t length) { return std::memchr(word, '.', length) != nullptr; }

// A bare word that begins a number: a fault when it converts to no number.
WordFault checkNumberWord(const char* word, size_t length, int32_t line) {
  WordFault fault;
  const bool isFloat = holdsPoint(word, length);
  int32_t integer = 0;
  float real = 0.0f;
  const bool parsed = isFloat ? parseFloat(word, length, real) : parseInt(word, length, integer);
  if (!parsed) fault = WordFault{isFloat ? WordFault::BadFloat : WordFault::BadInt, line, word, length};
  return fault;
}

int32_t lineAt(const char* text, const char* at) {
  return 1 + static_cast<int32_t>(std::count(text, at, '\n'));
}

// Classifies one word (numbers are known to convert: the text was checked first).
// withRoom: at least kFastRoom bytes are readable from the word's start.
[[gnu::always_inline]] inline void classify(const Word& word, Token& token, char* stringText, bool withRoom) {
  token.line = word.line;
  const char first = word.start[0];
  if (!word.quoted) {
    if (first == '*') {
      token.kind = Keyword;
      token.value.keyword = withRoom ? findKeywordWithRoom(word.start, word.length) : findKeyword(word.start, word.length);
      return;
    }
    if (first == '{' || first == '}') {
      token.kind = Keyword;
      token.value.keyword = &keywordTable[first == '{' ? kOpenBraceRow : kCloseBraceRow];
      return;
    }
    if (isNumberStart(first)) {
      if (holdsPoint(word.start, word.length)) {
        token.kind = Float;
        token.value.real = 0.0f;
        parseFloat(word.start, word.length, token.value.real);
      } else {
        token.kind = Int;
        token.value.integer = 0;
        parseInt(word.start, word.length, token.value.integer);
      }
      return;
    }
    const IdentifierEntry* identifier = findIdentifier(word.start, word.length);
    if (identifier != nullptr) {
      token.kind = Identifier;
      token.value.identifier = identifier;
      return;
    }
  }
  // The text is copied out: the file's own bytes may be a read-only mapping.
  if (withRoom && word.length < kShortText) {
    std::memcpy(stringText, word.start, kShortText);  // one fixed-size move
  } else {
    std::memcpy(stringText, word.start, word.length);
  }
  stringText[word.length] = 0;
  token.kind = String;
  token.value.text = stringText;
}

#if defined(__SSE2__)
// Bit i of each mask stands for byte i of a 64-byte block.
struct BlockMasks {
  uint64_t separator;
  uint64_t mayFail;  // a quote, or a minus not followed by a digit
  uint64_t carriageReturn;
  uint64_t hexPrefix;  // 0x or 0X: the C library may read no number from a word holding it
};

[[gnu::always_inline]] inline __m128i equal(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }

[[gnu::always_inline]] inline __m128i digits(__m128i bytes) {
  const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
}

[[gnu::always_inline]] inline uint64_t bits(__m128i lanes, int part) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(lanes))) << (16 * part);
}

// The masks of the 64 bytes at block; the byte after them must be readable too.
[[gnu::always_inline]] inline BlockMasks blockMasks(const char* block) {
  BlockMasks masks{0, 0, 0, 0};
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const __m128i following = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part + 1));
    const __m128i followingLower = _mm_or_si128(following, _mm_set1_epi8(0x20));
    masks.hexPrefix |= bits(_mm_and_si128(equal(bytes, '0'), equal(followingLower, 'x')), part);
    const __m128i separator = _mm_or_si128(_mm_or_si128(equal(bytes, ' '), equal(bytes, '\t')),
                                           _mm_or_si128(equal(bytes, '\n'), equal(bytes, 0)));
    masks.separator |= bits(separator, part);
    const __m128i badMinus = _mm_andnot_si128(digits(following), equal(bytes, '-'));
    masks.mayFail |= bits(_mm_or_si128(equal(bytes, '"'), badMinus), part);
    masks.carriageReturn |= bits(equal(bytes, kCarriageReturn), part);
  }
  return masks;
}

constexpr size_t kBatchBlocks = 64;

// Nothing in a block needs a closer look: no word that may fail, no carriage return, no
// hex prefix, and a separator somewhere (so no word runs on past the cut).
[[gnu::always_inline]] inline bool quiet(const BlockMasks& masks) {
  return (masks.mayFail | masks.carriageReturn | masks.hexPrefix) == 0 && masks.separator != 0;
}

// The masks of count blocks from text, each but the last followed by the next; true when
// every one of them is quiet, so the scan can pass over them all at once.
using MasksOfBlocks = bool (*)(const char* text, size_t count, BlockMasks* out);

bool masksOfBlocksSse2(const char* text, size_t count, BlockMasks* out) {
  bool allQuiet = true;
  for (size_t i = 0; i < count; ++i) {
    // The hardware fetches ahead only within a page; the file's pages are asked for early.
    _mm_prefetch(text + 64 * i + kPrefetchAhead, _MM_HINT_T0);
    out[i] = blockMasks(text + 64 * i);
    allQuiet &= quiet(out[i]);
  }
  return allQuiet;
}

#if defined(__x86_64__)
// The same 32 bytes at a time, on processors that have AVX2 (chosen at run time).
__attribute__((target("avx2"))) bool masksOfBlocksAvx2(const char* text, size_t count, BlockMasks* out) {
  bool allQuiet = true;
  const __m256i blank = _mm256_set1_epi8(' ');
  const __m256i tab = _mm256_set1_epi8('\t');
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  const __m256i nul = _mm256_setzero_si256();
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i minus = _mm256_set1_epi8('-');
  const __m256i carriageReturn = _mm256_set1_epi8(kCarriageReturn);
  const __m256i zero = _mm256_set1_epi8('0');
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i lowerCase = _mm256_set1_epi8(0x20);
  const __m256i letterX = _mm256_set1_epi8('x');
  for (size_t i = 0; i < count; ++i) {
    const char* block = text + 64 * i;
    _mm_prefetch(block + kPrefetchAhead, _MM_HINT_T0);
    BlockMasks masks{0, 0, 0, 0};
    for (int half = 0; half < 2; ++half) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * half));
      const __m256i following = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * half + 1));
      const __m256i hexPrefix = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, zero),
                                                 _mm256_cmpeq_epi8(_mm256_or_si256(following, lowerCase), letterX));
      const __m256i separator =
          _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, blank), _mm256_cmpeq_epi8(bytes, tab)),
                          _mm256_or_si256(_mm256_cmpeq_epi8(bytes, lineFeed), _mm256_cmpeq_epi8(bytes, nul)));
      const __m256i offset = _mm256_sub_epi8(following, zero);
      const __m256i digitFollows = _mm256_cmpeq_epi8(_mm256_min_epu8(offset, nine), offset);
      const __m256i badMinus = _mm256_andnot_si256(digitFollows, _mm256_cmpeq_epi8(bytes, minus));
      const __m256i mayFail = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, quote), badMinus);
      const int shift = 32 * half;
      masks.separator |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(separator))) << shift;
      masks.mayFail |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(mayFail))) << shift;
      masks.carriageReturn |=
          static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, carriageReturn))))
          << shift;
      masks.hexPrefix |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hexPrefix))) << shift;
    }
    out[i] = masks;
    allQuiet &= quiet(masks);
  }
  return allQuiet;
}

__attribute__((target("avx512f,avx512bw"), always_inline)) inline __mmask64 bytesEqual(__m512i bytes, char c) {
  return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
}

// The same a whole block at a time, into mask registers, on processors with AVX-512BW.
__attribute__((target("avx512f,avx512bw"))) bool masksOfBlocksAvx512(const char* text, size_t count,
                                                                       BlockMasks* out) {
  bool allQuiet = true;
  for (size_t i = 0; i < count; ++i) {
    const char* block = text + 64 * i;
    _mm_prefetch(block + kPrefetchAhead, _MM_HINT_T0);
    const __m512i bytes = _mm512_loadu_si512(block);
    const __m512i following = _mm512_loadu_si512(block + 1);
    const __mmask64 separator =
        bytesEqual(bytes, ' ') | bytesEqual(bytes, '\t') | bytesEqual(bytes, '\n') | bytesEqual(bytes, 0);
    const __mmask64 digitFollows =
        _mm512_cmple_epu8_mask(_mm512_sub_epi8(following, _mm512_set1_epi8('0')), _mm512_set1_epi8(9));
    const __mmask64 badMinus = bytesEqual(bytes, '-') & ~digitFollows;
    const __mmask64 hexPrefix =
        bytesEqual(bytes, '0') & bytesEqual(_mm512_or_si512(following, _mm512_set1_epi8(0x20)), 'x');
    out[i] = BlockMasks{separator, bytesEqual(bytes, '"') | badMinus, bytesEqual(bytes, kCarriageReturn), hexPrefix};
    allQuiet &= quiet(out[i]);
  }
  return allQuiet;
}
#endif

bool blockScanSupported(BlockScan scan) {
  switch (scan) {
    case BlockScan::Sse2: return true;
#if defined(__x86_64__)
    case BlockScan::Avx2: return __builtin_cpu_supports("avx2");
    case BlockScan::Avx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
    default: return false;
  }
}

MasksOfBlocks masksOfBlocksFor(BlockScan scan) {
  switch (scan) {
#if defined(__x86_64__)
    case BlockScan::Avx512: return masksOfBlocksAvx512;
    case BlockScan::Avx2: return masksOfBlocksAvx2;
#endif
    default: return masksOfBlocksSse2;
  }
}

MasksOfBlocks pickMasksOfBlocks() {
  for (const BlockScan scan : {BlockScan::Avx512, BlockScan::Avx2}) {
    if (blockScanSupported(scan)) return masksOfBlocksFor(scan);
  }
  return masksOfBlocksSse2;
}

MasksOfBlocks masksOfBlocks = pickMasksOfBlocks();
#endif

constexpr size_t kBlock = 64;
// A bare word longer than the cut spans at least this many whole blocks without a
// separator; past that the block scan hands over to the word by word one.
constexpr int32_t kLongRunBlocks = static_cast<int32_t>((kBareWordLimit + 1 - 2 * (kBlock - 1)) / kBlock);

enum class ScanStep { Go, Fault, WordByWord };

// Checks the words beginning at p (a word start holding a quote or a minus) and any that
// follow a closing quote directly; resume is set past what was looked at.
ScanStep checkWordsAt(const char* text, const char* end, const char* p, const char*& resume, WordFault& fault) {
  for (;;) {
    if (*p == '"') {
      const char* content = p + 1;
      const size_t window = std::min(static_cast<size_t>(end - content), kQuotedContentLimit + 1);
      const char* close = static_cast<const char*>(std::memchr(content, '"', window));
      if (close == nullptr) {
        fault = WordFault{WordFault::Unterminated, lineAt(text, p), nullptr, 0};
        return ScanStep::Fault;
      }
      resume = close + 1;
      // Whatever follows a closing quote begins the next word.
      if (resume != end && (*resume == '"' || *resume == '-')) {
        p = resume;
        continue;
      }
      return ScanStep::Go;
    }
    // A minus: followed by a digit it always converts.
    if (p + 1 != end && isDigit(p[1])) {
      resume = p + 1;
      return ScanStep::Go;
    }
    const char* limit = p + std::min(static_cast<size_t>(end - p), kBareWordLimit);
    const char* wordEnd = p;
    while (wordEnd != limit && !kSeparator[static_cast<unsigned char>(*wordEnd)]) ++wordEnd;
    if (wordEnd == limit && limit != end && !kSeparator[static_cast<unsigned char>(*limit)]) {
      return ScanStep::WordByWord;  // a word cut at the limit
    }
    fault = checkNumberWord(p, static_cast<size_t>(wordEnd - p), 0);
    resume = wordEnd;
    if (fault.kind == WordFault::None) return ScanStep::Go;
    fault.line = lineAt(text, p);
    return ScanStep::Fault;
  }
}

// The block scan; WordByWord when it cannot answer (no SSE2, or a very long word).
ScanStep scanBlocks(const char* text, size_t size, bool* hasCarriageReturn, WordFault& fault) {
#if defined(__SSE2__)
  const char* end = text + size;
  const char* resume = text;
  uint64_t separatorCarry = 1;  // the file's start begins a word
  int32_t blocksWithoutSeparator = 0;
  // Whole blocks have the byte after them in the text; the last, partial or not, is
  // padded with blanks, which begin no word.
  const size_t wholeBlocks = size > kBlock ? (size - kBlock - 1) / kBlock + 1 : 0;
  BlockMasks batch[kBatchBlocks];
  for (size_t offset = 0; offset < size; offset += kBlock) {
    const size_t block = offset / kBlock;
    BlockMasks masks{};
    if (block < wholeBlocks) {
      const size_t inBatch = block % kBatchBlocks;
      if (inBatch == 0) {
        const size_t count = std::min(kBatchBlocks, wholeBlocks - block);
        if (masksOfBlocks(text + offset, count, batch)) {
          // Every block has a separator, so no run goes on, and none has a word to check.
          separatorCarry = batch[count - 1].separator >> 63;
          blocksWithoutSeparator = 0;
          offset += (count - 1) * kBlock;
          continue;
        }
      }
      masks = batch[inBatch];
    } else {
      char tail[kBlock + 1];
      std::memset(tail, ' ', sizeof tail);
      std::memcpy(tail, text + offset, size - offset);
      masks = blockMasks(tail);
    }
    if (masks.carriageReturn != 0 && hasCarriageReturn != nullptr) {
      *hasCarriageReturn = true;
      return ScanStep::Go;
    }
    // Digit-first words are passed over as always converting, but for a hex prefix:
    // texts that hold one are read word by word.
    if (masks.hexPrefix != 0) return ScanStep::WordByWord;
    blocksWithoutSeparator = masks.separator == 0 ? blocksWithoutSeparator + 1 : 0;
    if (blocksWithoutSeparator >= kLongRunBlocks) return ScanStep::WordByWord;
    const uint64_t wordStarts = ~masks.separator & ((masks.separator << 1) | separatorCarry);
    separatorCarry = masks.separator >> 63;
    for (uint64_t candidates = wordStarts & masks.mayFail; candidates != 0; candidates &= candidates - 1) {
      const char* p = text + offset + static_cast<size_t>(std::countr_zero(candidates));
      if (p < resume) continue;  // inside a quoted word already passed
      const ScanStep step = checkWordsAt(text, end, p, resume, fault);
      if (step != ScanStep::Go) return step;
    }
  }
  return ScanStep::Go;
#else
  (void)text;
  (void)size;
  (void)hasCarriageReturn;
  (void)fault;
  return ScanStep::WordByWord;
#endif
}

// Reads a file that cannot be mapped (a pipe, an empty file) whole into a block.
int32_t readWhole(FILE* file, char*& text, size_t& size) {
  size_t capacity = kReadChunk;
  text = static_cast<char*>(allocateLarge(capacity));
  size = 0;
  while (text != nullptr) {
    if (size == capacity) {
      char* grown = static_cast<char*>(allocateLarge(capacity * 2));
      if (grown != nullptr) std::memcpy(grown, text, size);
      freeLarge(text);
      text = grown;
      capacity *= 2;
      if (text == nullptr) break;
    }
    const size_t got = std::fread(text + size, 1, capacity - size, file);
    size += got;
    if (got == 0) {
      if (std::ferror(file) == 0) return kTokenizeOk;
      freeLarge(text);  // e.g. a directory
      text = nullptr;
      return kTokenizeCannotOpen;
    }
  }
  return kTokenizeOutOfMemory;
}

}  // namespace

size_t dropCarriageReturns(char* text, size_t size) {
  if (size == 0) return 0;  // text may be null then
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

bool useBlockScan(BlockScan scan) {
#if defined(__SSE2__)
  if (scan == BlockScan::Best) {
    masksOfBlocks = pickMasksOfBlocks();
    return true;
  }
  if (!blockScanSupported(scan)) return false;
  masksOfBlocks = masksOfBlocksFor(scan);
  return true;
#else
  return scan == BlockScan::Best;
#endif
}

WordFault findWordFaultByWords(const char* text, size_t size) {
  WordReader reader{text, text + size, 1};
  Word word{};
  for (;;) {
    const WordStatus status = nextWord(reader, word);
    if (status == WordStatus::End) return WordFault{};
    if (status == WordStatus::Unterminated) return WordFault{WordFault::Unterminated, word.line, nullptr, 0};
    if (!word.quoted && isNumberStart(word.start[0])) {
      const WordFault fault = checkNumberWord(word.start, word.length, word.line);
      if (fault.kind != WordFault::None) return fault;
    }
  }
}

WordFault findWordFault(const char* text, size_t size, bool* hasCarriageReturn) {
  if (hasCarriageReturn != nullptr) *hasCarriageReturn = false;
  WordFault fault;
  const ScanStep step = scanBlocks(text, size, hasCarriageReturn, fault);
  if (step == ScanStep::Go) return fault;
  // The scan stopped before the blocks after it were looked at: a carriage return there
  // could still change the words.
  if (hasCarriageReturn != nullptr && std::memchr(text, kCarriageReturn, size) != nullptr) {
    *hasCarriageReturn = true;
    return WordFault{};
  }
  return step == ScanStep::Fault ? fault : findWordFaultByWords(text, size);
}

TokenStream::~TokenStream() { release(); }

void TokenStream::release() {
  freeLarge(owned);
  owned = nullptr;
  if (mapping != nullptr) munmap(mapping, mappingSize);
  mapping = nullptr;
  mappingSize = 0;
  reader = WordReader{nullptr, nullptr, 1};
}

namespace {

// The end of a word with kFastRoom readable bytes, or null when it runs past them.
const char* wordEndWithin(const char* word) {
#if defined(__SSE2__)
  for (size_t part = 0; part < kFastRoom; part += 16) {
    const uint32_t found = separatorBits(word + part).separators;
    if (found != 0) return word + part + static_cast<size_t>(std::countr_zero(found));
  }
  return nullptr;
#else
  const char* after = word;
  const char* limit = word + kFastRoom;
  while (after != limit && kCharType[static_cast<unsigned char>(*after)] == kWordCharacter) ++after;
  return after == limit ? nullptr : after;
#endif
}

}  // namespace

const char* TokenStream::classifyKeyword(const char* word, Token& out) {
  KeywordGuess& guess = guesses[lastKeywordRow * kRepeatsTold + lastKeywordRepeats];
  out.kind = Keyword;
#if defined(__SSE2__)
  // The guess is taken when the word is its text whole: the same characters, then a separator.
  if (guess.length != 0 && kCharType[static_cast<unsigned char>(word[guess.length])] != kWordCharacter &&
      sameFirstBytes(word, guess.text, guess.length)) {
    out.value.keyword = guess.entry;
    noteKeyword(keywordRow(guess.entry));
    return word + guess.length;
  }
#endif
  const char* after = wordEndWithin(word);
  if (after == nullptr) return nullptr;
  const size_t length = static_cast<size_t>(after - word);
  out.value.keyword = findKeywordWithRoom(word, length);
  if (length < sizeof guess.text) {
    std::memcpy(guess.text, word, sizeof guess.text);
    guess.length = length;
    guess.entry = out.value.keyword;
  }
  noteKeyword(keywordRow(out.value.keyword));
  return after;
}

const char* TokenStream::classifyBareWord(const char* word, Token& out) {
  if (*word == '*') return classifyKeyword(word, out);
  const char* after = wordEndWithin(word);
  if (after == nullptr) return nullptr;
  classify(Word{word, static_cast<size_t>(after - word), out.line, false}, out, stringText, true);
  return after;
}

bool TokenStream::nextWord(WordReader& wordReader, Token& out) {
  Word word{};
  if (::nextWord(wordReader, word) != WordStatus::Found) return false;  // no fault is left: checked first
  classify(word, out, stringText, false);
  return true;
}

int32_t TokenStream::adopt(const char* bytes, size_t size) {
  char* copy = static_cast<char*>(allocateLarge(size + 1));
  if (copy == nullptr) return kTokenizeOutOfMemory;
  if (size > 0) std::memcpy(copy, bytes, size);
  const size_t kept = dropCarriageReturns(copy, size);
  release();
  owned = copy;
  reader = WordReader{copy, copy + kept, 1};
  return kTokenizeOk;
}

int32_t TokenStream::start(const char* text, size_t size, bool carriageReturnsDropped, SceneLog& log) {
  bool hasCarriageReturn = false;
  WordFault fault = findWordFault(text, size, carriageReturnsDropped ? nullptr : &hasCarriageReturn);
  if (hasCarriageReturn) {
    const int32_t status = adopt(text, size);
    if (status != kTokenizeOk) {
      release();
      return status;
    }
    text = reader.position;
    size = static_cast<size_t>(reader.end - reader.position);
    fault = findWordFault(text, size, nullptr);
  }
  // Line numbers and the walk's counts are 32-bit: larger texts are refused as too large.
  if (size >= kLargestText) {
    release();
    return kTokenizeOutOfMemory;
  }
  if (fault.kind == WordFault::None) {
    reader = WordReader{text, text + size, 1};
    return kTokenizeOk;
  }
  if (fault.kind == WordFault::Unterminated) {
    log.logLine("Unterminated string constant at line %d", fault.line);
  } else {
    char copy[kWordCopySize];
    copyWord(Word{fault.word, fault.length, fault.line, false}, copy);
    if (fault.kind == WordFault::BadFloat) {
      log.logLine(" Line %d: can't parse float value '%s'", fault.line, copy);
    } else {
      log.logLine(" Line %d: can't parse int value '%s'", fault.line, copy);
    }
  }
  release();
  return kTokenizeMalformed;
}

int32_t tokenizeFile(const char* path, TokenStream& tokens, SceneLog& log) {
  tokens.release();
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return kTokenizeCannotOpen;
  // A regular file is mapped, not copied: the words are read straight from the page cache.
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const size_t size = static_cast<size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(file), 0);
    if (mapped != MAP_FAILED) {
      std::fclose(file);
      madvise(mapped, size, MADV_SEQUENTIAL);
      tokens.mapping = mapped;
      tokens.mappingSize = size;
      return tokens.start(static_cast<const char*>(mapped), size, false, log);
    }
  }
  char* text = nullptr;
  size_t size = 0;
  const int32_t status = readWhole(file, text, size);
  std::fclose(file);
  if (status != kTokenizeOk) return status;
  tokens.owned = text;
  return tokens.start(text, size, false, log);
}

int32_t tokenizeBuffer(const char* bytes, size_t size, TokenStream& tokens, SceneLog& log) {
  const int32_t status = tokens.adopt(bytes, size);
  if (status != kTokenizeOk) return status;
  return tokens.start(tokens.reader.position, static_cast<size_t>(tokens.reader.end - tokens.reader.position), true,
                      log);
}
