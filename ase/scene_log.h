// The scene loader's log: one formatted line at a time, to standard output (or another
// open file), to memory (tests) or nowhere (benchmarks).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class SceneLog {
 public:
  enum class Sink { Stdout, Memory, Null };

  // Stdout writes to out, standard output unless told otherwise.
  explicit SceneLog(Sink sink, FILE* out = stdout);
  ~SceneLog();
  SceneLog(const SceneLog&) = delete;
  SceneLog& operator=(const SceneLog&) = delete;

  // Formats as printf does and appends one line feed.
  void logLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // One line on standard error, whatever the sink (a Memory sink keeps it apart instead):
  // what the user must hear of even when the log is shown nowhere.
  void problem(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Writes what is buffered out (Stdout sink); called at the end of a load.
  void flush();

  // Everything logged so far (Memory sink only).
  const std::string& text() const { return memory; }
  // Every problem line so far (Memory sink only).
  const std::string& problems() const { return problemText; }

 private:
  void append(const char* bytes, size_t count);

  Sink sink;
  FILE* out;
  std::string memory;
  std::string problemText;
  char* buffer;
  size_t used = 0;
};
