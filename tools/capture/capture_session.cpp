// One offline capture of the show.
#include "tools/capture/capture_session.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/application.h"
#include "app/show_start.h"
#include "display/display_device.h"
#include "fx/show_timeline.h"
#include "platform/offscreen_window.h"
#include "platform/random.h"
#include "tools/capture/frame_sink.h"

namespace {

double wallSeconds() {
  using namespace std::chrono;
  // Only differences of this value mean anything: it measures the elapsed real time shown in the
  // progress report.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The rows before each order up to endOrder, as the song's patterns have them.
void CaptureSession::countRows(int32_t endOrder) {
  // rowsBefore[k] is the number of rows in orders 0 to k-1, so it has endOrder + 1 entries and
  // back() is the total. For example, orders of 64 and 32 rows give {0, 64, 96}.
  rowsBefore.assign(1, 0);
  for (int32_t order = 0; order < endOrder; ++order) rowsBefore.push_back(rowsBefore.back() + song.rowsInOrder(order));
}

// Progress through the show by song position: 0 at the start, 1 where it ends.
double CaptureSession::showFraction(int32_t order, int32_t row) const {
  int32_t total = rowsBefore.back();
  if (total <= 0) return 0.0;
  // An order at or past the end gives 1, and a negative order is clamped to 0. With {0, 64, 96},
  // order 1 row 16 gives (64 + 16) / 96, about 0.83.
  if (order >= static_cast<int32_t>(rowsBefore.size()) - 1) return 1.0;
  return (rowsBefore[static_cast<size_t>(std::max(order, 0))] + row) / static_cast<double>(total);
}

CaptureSession::CaptureSession(const CaptureOptions& captureOptions, FrameSink* frameSink)
    : options(captureOptions), sink(frameSink), clock(captureOptions.fps), progress(stderr) {}

CaptureResult CaptureSession::run() {
  result = CaptureResult{};
  // The song must be loaded first because the range check needs its order count and duration.
  if (failed(song.load(kSongFile, kMixRate))) {
    result.exitCode = 1;
    result.error = std::string("cannot load the song \"") + kSongFile + "\": " + song.loadError();
    return result;
  }
  // An empty range, or one past the song's end, is said before anything is made.
  int32_t endOrder = std::min(song.orderCount(), kEndOrder);
  if (!checkCaptureRange(options.from, options.to, endOrder, song.durationSeconds(), &result.error)) {
    // A bad range exits with 2, while load, sink and write failures exit with 1.
    result.exitCode = 2;
    return result;
  }
  // countRows must run before the first present, whose progress report calls showFraction.
  countRows(endOrder);
  const int32_t width = kScreenWidth * options.scale;
  const int32_t height = kScreenHeight * options.scale;
  // The sink is optional: without one the show still runs and nothing is written.
  if (sink && !sink->begin(width, height, options.fps, kMixRate, &result.error)) {
    result.exitCode = 1;
    return result;
  }

  // Passing this as the presenter sends each rendered frame to present(). window is set before the
  // show starts because present uses it to post quits.
  OffscreenWindow offscreen(Rect{0, 0, kScreenWidth, kScreenHeight},
                            DisplayMode{kScreenWidth, kScreenHeight, kScreenBitsPerPixel, 60}, this);
  window = &offscreen;
  wallStart = wallSeconds();
  clock.setFrame(0);
  ShowStart start = buildShow(&offscreen, 1, clock, song);
  std::unique_ptr<Application> application(start.application);
  if (start.exitCode != 0) {
    result.exitCode = start.exitCode;
    if (start.sceneMalformed) result.error = "the scene file is malformed";
    // Nothing was made: no output is left behind.
    if (sink) sink->abandon();
    return result;
  }
  // With no --from mark, writing starts at the first frame; otherwise present turns it on once the
  // mark is reached.
  writing = options.from.kind == ShowMark::None;
  result.exitCode = application->run();
  frameGates().ready = 0;
  progress.finish();

  if (sinkFailed) {
    // The first failure's reason stands; what it left half made goes.
    sink->abandon();
    if (result.exitCode == 0) result.exitCode = 1;
  } else if (sink && !sink->finish(&result.error) && result.exitCode == 0) {
    result.exitCode = 1;
  }
  return result;
}

Status CaptureSession::present(Surface& source, const Rect*) {
  // The frame number counts every frame shown, whether written or not, and the show's seconds come
  // from it at the fixed fps rather than from wall time.
  int64_t frame = result.framesShown++;
  int32_t order = song.order();
  int32_t row = song.row();
  result.lastOrder = order;
  result.lastRow = row;
  double seconds = static_cast<double>(frame) / options.fps;
  // A stop is taken once: writing stops for good and the show quits with 128 plus the flag's
  // value.
  if (stopFlag && *stopFlag != 0 && result.stoppedBy == 0) {
    result.stoppedBy = *stopFlag;
    writing = false;
    window->postQuit(128 + result.stoppedBy);
  }
  // Writing never restarts after a stop or a sink failure.
  if (!writing && result.stoppedBy == 0 && !sinkFailed && markReached(options.from, seconds, order, row))
    writing = true;
  // The frame that reaches --to is not written, because writing is switched off before writeFrame.
  if (writing && markReached(options.to, seconds, order, row)) {
    writing = false;
    window->postQuit(0);
  }
  if (frameHook) frameHook(hookContext, frame, order, row, source);
  if (writing) {
    std::string reason;
    if (writeFrame(source, &reason)) {
      ++result.framesWritten;
    } else {
      failSink(reason);
    }
  }
  // The song advances after the frame is handled, so the audio following each picture is written
  // after it.
  advanceSong();
  progress.update(frame + 1, showFraction(order, row), order, row, seconds, wallSeconds() - wallStart);
  return S_OK;
}

// The output failed: nothing more is written, and the show ends at this frame.
void CaptureSession::failSink(const std::string& reason) {
  sinkFailed = true;
  writing = false;
  result.error = reason;
  window->postQuit(1);
}

bool CaptureSession::writeFrame(const Surface& source, std::string* error) {
  if (!sink) return true;
  const int32_t scale = options.scale;
  // At scale 1 the surface's own rows and pitch go to the sink as they are.
  if (scale == 1) return sink->writeFrame(source.row(0), source.pitch(), error);
  const int32_t width = source.width() * scale;
  // Each pixel is 4 bytes, and the buffer is reused from frame to frame.
  scaled.resize(static_cast<size_t>(width) * source.height() * scale * 4);
  for (int32_t y = 0; y < source.height(); ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.row(y));
    uint32_t* dst = reinterpret_cast<uint32_t*>(scaled.data()) + static_cast<size_t>(y) * scale * width;
    for (int32_t x = 0; x < source.width(); ++x) {
      for (int32_t k = 0; k < scale; ++k) dst[x * scale + k] = src[x];
    }
    // Each widened line is copied to the next scale - 1 lines.
    for (int32_t k = 1; k < scale; ++k) std::memcpy(dst + k * width, dst, static_cast<size_t>(width) * 4);
  }
  return sink->writeFrame(scaled.data(), width * 4, error);
}

// Renders the sound of the frame just shown, so the song stands where the next frame's time is.
void CaptureSession::advanceSong() {
  int64_t next = result.framesShown;
  clock.setFrame(next);
  // The target is computed from the frame number rather than by adding up per-frame amounts, so
  // rounding never drifts. For example, at 44100 Hz and 240 fps, frames 1 to 4 target 183, 367,
  // 551 and 735 samples.
  int64_t target = next * kMixRate / options.fps;
  int64_t count = target - result.songFrames;
  if (count <= 0) return;
  audio.resize(static_cast<size_t>(count) * 2);
  song.render(audio.data(), static_cast<int32_t>(count));
  result.songFrames = target;
  std::string reason;
  // Audio is sent only while frames are being written, so the output's sound and pictures cover
  // the same span.
  if (writing && sink && !sink->writeAudio(audio.data(), static_cast<int32_t>(count), &reason)) failSink(reason);
}
