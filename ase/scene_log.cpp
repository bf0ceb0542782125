// The scene loader's log, buffered so a large scene's log costs one write per block.
#include "ase/scene_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr size_t kBufferSize = 1 << 16;
// A line longer than this (a long quoted name) is formatted on the heap instead.
constexpr size_t kLineSize = 4096;
}  // namespace

SceneLog::SceneLog(Sink logSink, FILE* file)
    : sink(logSink),
      out(file),
      buffer(logSink == Sink::Stdout ? static_cast<char*>(std::malloc(kBufferSize)) : nullptr) {}

SceneLog::~SceneLog() {
  flush();
  std::free(buffer);
}

void SceneLog::logLine(const char* format, ...) {
  if (sink == Sink::Null) return;
  char line[kLineSize];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length < 0) return;
  if (static_cast<size_t>(length) < sizeof line - 1) {
    line[length] = '\n';
    append(line, static_cast<size_t>(length) + 1);
    return;
  }
  std::vector<char> longLine(static_cast<size_t>(length) + 2);
  va_start(args, format);
  std::vsnprintf(longLine.data(), longLine.size(), format, args);
  va_end(args);
  longLine[static_cast<size_t>(length)] = '\n';
  append(longLine.data(), static_cast<size_t>(length) + 1);
}

void SceneLog::problem(const char* format, ...) {
  char line[kLineSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);  // a longer line is cut
  va_end(args);
  if (sink == Sink::Memory) {
    problemText.append(line).append("\n");
    return;
  }
  flush();  // the log lines before it come first
  std::fprintf(stderr, "%s\n", line);
}

void SceneLog::append(const char* bytes, size_t count) {
  if (sink == Sink::Memory) {
    memory.append(bytes, count);
    return;
  }
  if (buffer == nullptr) {  // no buffer could be had: write straight through
    std::fwrite(bytes, 1, count, out);
    return;
  }
  if (used + count > kBufferSize) flush();
  if (count > kBufferSize) {
    std::fwrite(bytes, 1, count, out);
    return;
  }
  std::memcpy(buffer + used, bytes, count);
  used += count;
}

void SceneLog::flush() {
  if (sink != Sink::Stdout) return;
  if (used > 0) std::fwrite(buffer, 1, used, out);
  used = 0;
  std::fflush(out);
}
