// Buffered text output to a file that counts its bytes, with locale-free fixed-point numbers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A number with four decimals, rounded half away from zero; never "-0.0000".
struct Fixed4 {
  char text[32];
};
Fixed4 fixed4(double value);

class TextOut {
 public:
  explicit TextOut(std::FILE* file);
  ~TextOut();
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // One line: depth tabs, then the formatted text (only %d, %s and %c conversions), then a line feed.
  __attribute__((format(printf, 3, 4))) void line(int32_t depth, const char* format, ...);
  // Writes what is buffered; false when the file reported an error.
  bool flush();
  // Bytes written so far, buffered ones included.
  int64_t bytes() const { return bytes_ + static_cast<int64_t>(buffer_.size()); }

 private:
  std::FILE* file_;
  std::string buffer_;
  int64_t bytes_ = 0;
  bool failed_ = false;
};
