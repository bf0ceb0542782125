// Buffered, byte-counting text output and fixed-point number formatting.
#include "tools/scene/text_out.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace {
constexpr size_t kFlushSize = 1 << 20;
}

Fixed4 fixed4(double value) {
  // Integer arithmetic only: the digits do not depend on the C library's locale or rounding of printf.
  const long long scaled = std::llround(value * 10000.0);
  const unsigned long long magnitude = static_cast<unsigned long long>(scaled < 0 ? -scaled : scaled);
  Fixed4 out{};
  std::snprintf(out.text, sizeof out.text, "%s%llu.%04llu", scaled < 0 ? "-" : "", magnitude / 10000,
                magnitude % 10000);
  return out;
}

TextOut::TextOut(std::FILE* file) : file_(file) { buffer_.reserve(kFlushSize + 4096); }

TextOut::~TextOut() { flush(); }

void TextOut::line(int32_t depth, const char* format, ...) {
  buffer_.append(static_cast<size_t>(depth), '\t');
  char text[512];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Lines are short by construction; a longer one would be cut at the buffer, never overrun it.
  if (length > 0) buffer_.append(text, std::min(static_cast<size_t>(length), sizeof text - 1));
  buffer_.push_back('\n');
  if (buffer_.size() >= kFlushSize) flush();
}

bool TextOut::flush() {
  if (!buffer_.empty()) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    bytes_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
  }
  if (std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}
