// One offline capture: the real show driven by a frame clock and the song rendered in step,
// its presents taken as video frames.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/offline_song.h"
#include "platform/surface.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/progress_bar.h"

class FrameSink;

// Frame n of a capture at fps frames a second has the time n / fps exactly.
class FrameClock final : public Clock {
 public:
  explicit FrameClock(int32_t framesPerSecond) : fps(framesPerSecond) {}
  int64_t milliseconds() override { return frame * 1000 / fps; }
  float seconds() override { return static_cast<float>(static_cast<double>(frame) / fps); }
  void setFrame(int64_t n) { frame = n; }

 private:
  int32_t fps;
  int64_t frame = 0;
};

struct CaptureResult {
  int32_t exitCode = 0;       // the show's own exit code, or nonzero when the output failed
  int64_t framesShown = 0;    // frames the show made
  int64_t framesWritten = 0;  // frames that went into the output
  int64_t songFrames = 0;     // audio frames rendered
  int32_t lastOrder = 0;
  int32_t lastRow = 0;
  int32_t stoppedBy = 0;  // the signal that stopped the capture early, or 0
  std::string error;
};

class CaptureSession final : public Presenter {
 public:
  // sink may be null: the frames are made and counted, nothing is written.
  CaptureSession(const CaptureOptions& options, FrameSink* sink);

  // Runs the show in the current directory until it ends by itself (order 17) or the --to
  // mark; every frame goes to the sink and to the frame hook.
  CaptureResult run();

  // Called with each frame the show presents (before it is scaled for the output).
  using FrameHook = void (*)(void* context, int64_t frame, int32_t order, int32_t row, const Surface& frameSurface);
  void setFrameHook(FrameHook hook, void* context) {
    frameHook = hook;
    hookContext = context;
  }

  // A signal number set from outside (a signal handler) stops the capture at the next frame:
  // the output is completed with what was written so far.
  void setStopFlag(const volatile sig_atomic_t* flag) { stopFlag = flag; }

  Status present(Surface& source, const Rect* dest) override;

 private:
  bool writeFrame(const Surface& source, std::string* error);
  void failSink(const std::string& reason);
  void advanceSong();
  void countRows(int32_t endOrder);
  double showFraction(int32_t order, int32_t row) const;

  CaptureOptions options;
  FrameSink* sink;
  FrameClock clock;
  OfflineSong song;
  ProgressBar progress;
  class Window* window = nullptr;
  const volatile sig_atomic_t* stopFlag = nullptr;
  FrameHook frameHook = nullptr;
  void* hookContext = nullptr;
  std::vector<uint8_t> scaled;
  std::vector<int16_t> audio;
  std::vector<int32_t> rowsBefore{0};  // rows of the song before each order the capture plays
  CaptureResult result;
  bool writing = false;
  bool sinkFailed = false;
  double wallStart = 0.0;
};
