// Where captured frames and sound go.
#pragma once

#include <cstdint>
#include <string>

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Called once before the first frame; false with a reason when the output cannot be made.
  virtual bool begin(int32_t width, int32_t height, int32_t fps, int32_t sampleRate, std::string* error) = 0;
  // One frame: width x height pixels, bytes B, G, R, X, pitch in bytes. A failure's reason
  // names the output and gives the system's word for it.
  virtual bool writeFrame(const uint8_t* bgrx, int32_t pitch, std::string* error) = 0;
  // The sound that plays during the frames written so far, interleaved stereo.
  virtual bool writeAudio(const int16_t* stereo, int32_t frames, std::string* error) = 0;
  // Completes the output.
  virtual bool finish(std::string* error) = 0;
  // Ends an output after a failed write instead of finish: temporary files go, and what is
  // left of the output is only what was whole before the failure.
  virtual void abandon() {}
};
