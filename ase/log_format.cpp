// Log line formatting. %f is the hot case (every vertex line): a float widened to double
// is m * 2^e with a 24-bit m, so its value times 10^6 is found exactly in 64 bits and
// rounded half to even, as the C library rounds an exact tie.
#include "ase/log_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFloatMantissaBits = 24;
constexpr uint64_t kMicro = 1000000;
// Integer parts up to this keep value * 10^6 within 64 bits.
constexpr uint64_t kLargestWhole = (uint64_t{1} << 63) / kMicro;

// Writes the digits of value backwards from end; returns the first digit.
char* digitsBackwards(uint64_t value, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

// value * 10^6 rounded half to even, for a finite double that is exactly a float; false
// when it is not (or too large), so the caller falls back to the C library.
bool microUnits(double value, uint64_t& units) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits &= ~(uint64_t{1} << 63);
  const int32_t biased = static_cast<int32_t>(bits >> 52);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return false;  // infinity, NaN
  if (biased == 0) {
    if (mantissa != 0) return false;  // double subnormals are no floats
    units = 0;
    return true;
  }
  constexpr int kDropped = 52 - (kFloatMantissaBits - 1);
  if ((mantissa & ((uint64_t{1} << kDropped) - 1)) != 0) return false;  // not a float
  mantissa = ((mantissa >> kDropped) | (uint64_t{1} << (kFloatMantissaBits - 1)));
  // value = mantissa * 2^exponent
  const int32_t exponent = biased - 1023 - (kFloatMantissaBits - 1);
  if (exponent >= 0) {
    if (exponent > 39 || (mantissa << exponent) > kLargestWhole) return false;
    units = (mantissa << exponent) * kMicro;
    return true;
  }
  const uint64_t scaled = mantissa * kMicro;  // below 2^44
  const int32_t shift = -exponent;
  if (shift >= 63) {
    units = 0;  // below a quarter of a millionth
    return true;
  }
  units = scaled >> shift;
  const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (units & 1) != 0)) ++units;
  return true;
}

// Room for any %d or fast %f: sign, 13 whole digits, point, 6 digits.
constexpr size_t kNumberRoom = 32;

}  // namespace

int formatLogLine(char* out, size_t capacity, const char* format, va_list args) {
  va_list fallback;
  va_copy(fallback, args);
  char* p = out;
  char* const end = out + capacity;
  bool fast = true;
  for (const char* f = format; *f != 0 && fast; ++f) {
    if (*f != '%') {
      if (p + 1 >= end) {
        fast = false;
        break;
      }
      *p++ = *f;
      continue;
    }
    ++f;
    char number[kNumberRoom];
    char* numberEnd = number + kNumberRoom;
    char* first = numberEnd;
    switch (*f) {
      case '%': first = numberEnd - 1; *first = '%'; break;
      case 'd': {
        const int value = va_arg(args, int);
        const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(int64_t(value)) : uint64_t(value);
        first = digitsBackwards(magnitude, numberEnd);
        if (value < 0) *--first = '-';
        break;
      }
      case 'f': {
        const double value = va_arg(args, double);
        uint64_t units = 0;
        if (!microUnits(value, units)) {
          fast = false;
          break;
        }
        char* fraction = numberEnd - 6;
        uint64_t micros = units % kMicro;
        for (char* d = numberEnd; d != fraction;) {
          *--d = static_cast<char>('0' + micros % 10);
          micros /= 10;
        }
        *--fraction = '.';
        first = digitsBackwards(units / kMicro, fraction);
        if (std::signbit(value)) *--first = '-';
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        const size_t length = std::strlen(text);
        if (p + length >= end) {
          fast = false;
          break;
        }
        std::memcpy(p, text, length);
        p += length;
        continue;
      }
      default: fast = false; break;
    }
    if (!fast) break;
    const size_t length = static_cast<size_t>(numberEnd - first);
    if (p + length >= end) {
      fast = false;
      break;
    }
    std::memcpy(p, first, length);
    p += length;
  }
  if (fast) {
    *p = 0;
    va_end(fallback);
    return static_cast<int>(p - out);
  }
  const int length = std::vsnprintf(out, capacity, format, fallback);
  va_end(fallback);
  return length;
}
