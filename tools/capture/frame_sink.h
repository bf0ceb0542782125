// Where captured frames and sound go.
#pragma once

#include <cstdint>
#include <string>

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Called once before the first frame; false with a reason when the output cannot be made.
  virtual bool begin(int32_t width, int32_t height, int32_t fps, int32_t sampleRate, std::string* error) = 0;
  // One frame: width x height pixels, bytes B, G, R, X, pitch in bytes.
  virtual bool writeFrame(const uint8_t* bgrx, int32_t pitch) = 0;
  // The sound that plays during the frames written so far, interleaved stereo.
  virtual bool writeAudio(const int16_t* stereo, int32_t frames) = 0;
  // Completes the output.
  virtual bool finish(std::string* error) = 0;
};
