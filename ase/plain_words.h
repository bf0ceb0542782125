// The fast way through the commonest words: character types, and plain numbers read in
// one pass with the same values as the full readers give. Shared by the tokenizer and
// the token stream's inline step.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ase/token.h"

namespace plain_words {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The file's pages are asked for this far ahead: the hardware fetches ahead only within a page.
constexpr size_t kPrefetchAhead = 2048;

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

// Character types for reading words: a word's own characters, the separators that only
// separate, and the line feed, which also ends a line.
constexpr uint8_t kWordCharacter = 0;
constexpr uint8_t kBlank = 1;
constexpr uint8_t kLineFeed = 2;
inline constexpr std::array<uint8_t, 256> kCharType = [] {
  std::array<uint8_t, 256> table{};
  table[' '] = table['\t'] = table[0] = kBlank;
  table['\n'] = kLineFeed;
  return table;
}();

#if defined(__SSE2__)
// Which of the 16 bytes at p are separators, and which of them line feeds (bit i for byte i).
struct SeparatorBits {
  uint32_t separators;
  uint32_t lineFeeds;
};

[[gnu::always_inline]] inline SeparatorBits separatorBits(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i lineFeed = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
  const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
                                     _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
  return SeparatorBits{static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(blank, lineFeed))),
                       static_cast<uint32_t>(_mm_movemask_epi8(lineFeed))};
}

// The 16 x parts bytes at p, bit i for byte i: word starts (byte 0 is one unless it is a
// separator), line feeds, and the bytes equal to any of Marks.
struct WindowBits {
  uint64_t wordStarts;
  uint64_t lineFeeds;
  uint64_t marks;
};

template <char... Marks>
[[gnu::always_inline]] inline WindowBits windowBits(const char* p, int parts) {
  uint64_t separators = 0;
  WindowBits bits{0, 0, 0};
  for (int part = 0; part < parts; ++part) {
    const SeparatorBits inPart = separatorBits(p + 16 * part);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const __m128i marked = (_mm_cmpeq_epi8(bytes, _mm_set1_epi8(Marks)) | ...);
    separators |= uint64_t{inPart.separators} << (16 * part);
    bits.lineFeeds |= uint64_t{inPart.lineFeeds} << (16 * part);
    bits.marks |= uint64_t(static_cast<uint32_t>(_mm_movemask_epi8(marked))) << (16 * part);
  }
  bits.wordStarts = ~separators & ((separators << 1) | 1);
  return bits;
}

// Whether the first length (below 32) bytes at a and b are the same; 32 bytes must be
// readable at both.
[[gnu::always_inline]] inline bool sameFirstBytes(const char* a, const char* b, size_t length) {
  const auto equal16 = [](const char* x, const char* y) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                                                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)))));
  };
  const uint32_t needed = (uint32_t{1} << length) - 1;
  return ((equal16(a, b) | equal16(a + 16, b + 16) << 16) & needed) == needed;
}
#endif

// How many bits are set, for masks that hold few (a line feed or two): a loop over them
// costs less than a population count call on processors without the instruction.
inline int32_t fewBitsSet(uint64_t bits) {
  int32_t count = 0;
  for (; bits != 0; bits &= bits - 1) ++count;
  return count;
}

// Below 2^24 an integer is exact in a float, and so is ten to the power 0 to 10.
constexpr uint64_t kExactFloatMantissa = uint64_t{1} << 24;
constexpr float kFloatPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// Whether the four bytes (in memory order, little-endian) are all decimal digits.
inline bool fourDigits(uint32_t bytes) {
  return (bytes & 0xF0F0F0F0u) == 0x30303030u && ((bytes + 0x06060606u) & 0xF0F0F0F0u) == 0x30303030u;
}

// The value of four digit bytes, the first one in memory the most significant.
inline uint32_t fourDigitValue(uint32_t bytes) {
  const uint32_t digits = bytes - 0x30303030u;
  const uint32_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FFu;  // d0d1 and d2d3
  return (pairs * 100 + (pairs >> 16)) & 0xFFFFu;
}

// The fast word paths look this far past a word's start without testing for the end.
constexpr size_t kFastRoom = 64;

// The plain number words ([-]digits[.digits] or [-]digits:, 15 digits at most, Ints of
// 9, then a separator) read in one pass, with the same value as parseInt and parseFloat give.
// False for anything else, which then goes the general way. after is set to the separator.
[[gnu::always_inline]] inline bool readPlainNumber(const char* word, Token& out, const char*& after) {
  const char* p = word;
  const bool negative = *p == '-';
  p += negative;
  const char* digitsStart = p;
  uint64_t mantissa = 0;
  for (; isDigit(*p) && p - digitsStart <= static_cast<ptrdiff_t>(kFastDigits); ++p) {
    mantissa = mantissa * 10 + uint64_t(*p - '0');
  }
  size_t digits = static_cast<size_t>(p - digitsStart);
  if (*p != '.') {
    if (*p == ':' && kCharType[static_cast<unsigned char>(p[1])] != kWordCharacter) ++p;  // a face number, "12:"
    if (digits == 0 || digits > 9 || kCharType[static_cast<unsigned char>(*p)] == kWordCharacter) return false;
    const int32_t magnitude = static_cast<int32_t>(mantissa);
    out.kind = Int;
    out.value.integer = negative ? -magnitude : magnitude;
    after = p;
    return true;
  }
  const char* fractionStart = ++p;
  // Exported fractions mostly have four digits or more: their first four are read at once.
  uint32_t four;
  std::memcpy(&four, p, sizeof four);
  if (fourDigits(four)) {
    mantissa = mantissa * 10000 + fourDigitValue(four);
    p += 4;
  }
  for (; isDigit(*p) && p - fractionStart <= static_cast<ptrdiff_t>(kFastDigits); ++p) {
    mantissa = mantissa * 10 + uint64_t(*p - '0');
  }
  const size_t fractionDigits = static_cast<size_t>(p - fractionStart);
  digits += fractionDigits;
  if (digits == 0 || digits > kFastDigits || kCharType[static_cast<unsigned char>(*p)] == kWordCharacter) return false;
  if (mantissa < kExactFloatMantissa && fractionDigits < std::size(kFloatPowersOfTen)) {
    // Both operands are exact floats, so the one rounding of the division is the C
    // library's correctly rounded result.
    const float magnitude = static_cast<float>(mantissa) / kFloatPowersOfTen[fractionDigits];
    out.kind = Float;
    out.value.real = negative ? -magnitude : magnitude;
    after = p;
    return true;
  }
  const double product = static_cast<double>(mantissa) * kInversePowersOfTen[fractionDigits];
  const uint64_t below = std::bit_cast<uint64_t>(product) & kBelowFloatMask;
  if (below + kMidpointMargin >= kFloatMidpoint && below <= kFloatMidpoint + kMidpointMargin) return false;
  const float magnitude = static_cast<float>(product);
  out.kind = Float;
  out.value.real = negative ? -magnitude : magnitude;
  after = p;
  return true;
}

}  // namespace plain_words
