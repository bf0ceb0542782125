// Output as one PNG: a grid of frames taken every few seconds, the whole show at a glance.
#pragma once

#include <string>
#include <vector>

#include "tools/capture/frame_sink.h"

class ContactSheetSink final : public FrameSink {
 public:
  static constexpr int32_t kColumns = 6;
  ContactSheetSink(std::string path, double everySeconds) : outPath(std::move(path)), every(everySeconds) {}
  bool begin(int32_t width, int32_t height, int32_t fps, int32_t sampleRate, std::string* error) override;
  bool writeFrame(const uint8_t* bgrx, int32_t pitch, std::string* error) override;
  bool writeAudio(const int16_t*, int32_t, std::string*) override { return true; }
  bool finish(std::string* error) override;

 private:
  std::string outPath;
  double every;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t framesPerSecond = 0;
  int64_t frameIndex = 0;
  std::vector<std::vector<uint8_t>> tiles;
};
