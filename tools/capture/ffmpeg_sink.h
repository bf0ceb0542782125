// Output as an MP4 (H.264 + AAC) or WebM (VP9 + Opus) made by ffmpeg, run as a separate process.
// Frames stream into ffmpeg through a pipe; the sound goes to a WAV beside the output and is
// muxed in at the end, so the single-threaded writer can never block on two pipes at once.
#pragma once

#include <sys/types.h>

#include <string>

#include "tools/capture/frame_sink.h"
#include "tools/common/wav_file.h"

class FfmpegSink final : public FrameSink {
 public:
  enum class Container { Mp4, WebM };
  FfmpegSink(std::string path, Container kind) : outPath(std::move(path)), container(kind) {}
  ~FfmpegSink() override;
  bool begin(int32_t width, int32_t height, int32_t fps, int32_t sampleRate, std::string* error) override;
  bool writeFrame(const uint8_t* bgrx, int32_t pitch, std::string* error) override;
  bool writeAudio(const int16_t* stereo, int32_t frames, std::string* error) override;
  bool finish(std::string* error) override;
  void abandon() override;

 private:
  // The encoder ended (or is stopped), and the temporary files removed.
  void stopEncoder();
  void removeTemporaries();
  // "cannot write OUT: reason", the reason from ffmpeg's messages (whichever pass made them)
  // or, when those name no system error, what is known.
  std::string failure(const std::string& fallback) const;

  std::string outPath;
  Container container;
  std::string videoPath;
  std::string audioPath;
  WavFile audio;
  int videoPipe = -1;
  int encoderLog = -1;  // ffmpeg's standard error, kept in memory: a full disk cannot refuse it
  pid_t videoEncoder = -1;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
};
