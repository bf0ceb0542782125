// Output as a folder of numbered PNG frames and one WAV file.
#pragma once

#include <string>

#include "tools/capture/frame_sink.h"
#include "tools/common/wav_file.h"

// Every frame becomes a PNG numbered by the frames written before it, while the sound collects in
// audio.wav in the same folder. The frame rate is not used.
class PngFolderSink final : public FrameSink {
 public:
  explicit PngFolderSink(std::string outFolder) : folder(std::move(outFolder)) {}
  bool begin(int32_t width, int32_t height, int32_t fps, int32_t sampleRate, std::string* error) override;
  bool writeFrame(const uint8_t* bgrx, int32_t pitch, std::string* error) override;
  bool writeAudio(const int16_t* stereo, int32_t frames, std::string* error) override;
  bool finish(std::string* error) override;
  void abandon() override;

 private:
  std::string inFolder(const char* name) const;
  std::string audioPath() const;

  std::string folder;
  WavFile audio;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  // This counts the finished PNGs and also gives the number of the next file.
  int32_t framesWritten = 0;
};
