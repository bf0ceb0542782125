// A 16-bit stereo WAV file written as the audio comes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavFile {
 public:
  ~WavFile();
  bool open(const std::string& path, int32_t sampleRate);
  // Appends frames of interleaved left/right samples.
  bool write(const int16_t* stereo, int32_t frames);
  // Writes the final sizes into the header and closes the file.
  bool close();
  // The system's error number of the first write, open or close that failed, or 0.
  int error() const { return failure; }

 private:
  FILE* file = nullptr;
  int32_t rate = 0;
  uint32_t dataBytes = 0;
  int failure = 0;
};
