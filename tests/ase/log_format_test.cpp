// The log's own formatting gives the C library's bytes.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "ase/log_format.h"

namespace {

// Formats through formatLogLine with a va_list, as the log does, and joins the returned length to
// the text so that a test fails if either one differs from the C library.
std::string fast(const char* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  const int length = formatLogLine(line, sizeof line, format, args);
  va_end(args);
  return std::to_string(length) + ":" + line;  // what was written, and what was wanted
}

// The same formatting through vsnprintf, which serves as the expected answer; both helpers use the
// same 4096-byte buffer, so both truncate at the same place.
std::string reference(const char* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return std::to_string(length) + ":" + line;  // what was written, and what was wanted
}

// A fixed seed keeps the same 300000 values on every run, and a failure prints the float's bit
// pattern so that the case can be rebuilt.
TEST(LogFormat, FloatsMatchTheCLibrary) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<uint32_t> bits;
  std::uniform_real_distribution<float> ordinary(-2000.0f, 2000.0f);
  for (int i = 0; i < 300000; ++i) {
    // Every bit pattern (huge, tiny, NaN, infinity) and the values scenes hold.
    const float value = (i & 1) ? std::bit_cast<float>(bits(rng)) : ordinary(rng);
    // Passed as a double because a float given to a variadic call is promoted to double anyway,
    // and %f reads a double.
    const double widened = value;
    ASSERT_EQ(fast("[%f]", widened), reference("[%f]", widened)) << std::bit_cast<uint32_t>(value);
  }
}

// Values that test single points: signed zeros, halves, values near the sixth-decimal rounding
// step, a tiny value that prints as zero, the float maximum, the int32 limits, infinity, and
// fractions that do not end.
TEST(LogFormat, TiesAndEdgesMatchTheCLibrary) {
  const double values[] = {0.0, -0.0, 0.5, 1.5, 2.5, 0.0000005, 0.0000015, 0.0000025, -0.0000004, 1e-30, 8388608.5,
                           16777216.0, 1e13, 1e20, 3.4028234663852886e38, 0.15625, 2147483647.0, -2147483648.0,
                           std::numeric_limits<double>::infinity(), 0.1, 1.0 / 3.0};
  for (double value : values) EXPECT_EQ(fast("%f", value), reference("%f", value)) << value;
}

TEST(LogFormat, LoaderLinesMatchTheCLibrary) {
  // The name holds quotes and a "%d" to show that %s copies its argument as it stands and does not
  // read it as format text.
  const char* name = "Box \"01\" %d";
  // The int32 minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int
  // literal.
  EXPECT_EQ(fast("         [Face %d: A: %d B: %d C: %d - No du material %d]", 0, -2147483647 - 1, 2147483647, -1, 7),
            reference("         [Face %d: A: %d B: %d C: %d - No du material %d]", 0, -2147483647 - 1, 2147483647, -1, 7));
  EXPECT_EQ(fast("   [Mesh Name: \"%s\"]", name), reference("   [Mesh Name: \"%s\"]", name));
  // Covers a literal percent sign, a field width of five, and hex output of an unsigned value.
  EXPECT_EQ(fast("100%% %5d|%x", 42, 255u), reference("100%% %5d|%x", 42, 255u));
  // 5000 characters overflow the 4096-byte buffer, so this checks both the truncated text and a
  // returned length that counts the whole untruncated line.
  const std::string longName(5000, 'n');
  EXPECT_EQ(fast("[%s] %d", longName.c_str(), 5), reference("[%s] %d", longName.c_str(), 5));
}

}  // namespace
