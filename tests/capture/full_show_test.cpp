// The whole show offline at 60 frames a second, from the first frame to order 17: it ends by
// itself, makes one frame per 1/60 s of song, and its key frames match the reference PNGs.
// ZOT_UPDATE_REFERENCES=1 rewrites the references instead (look at them before committing).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fx/show_timeline.h"
#include "tools/capture/capture_session.h"
#include "tools/capture/frame_sink.h"
#include "tools/common/png_file.h"

namespace {

struct KeyFrame {
  const char* name;
  int32_t order;
  int32_t row;  // the first frame at or past this position
};

const KeyFrame kKeyFrames[] = {
    {"00-opening", 0, 0}, {"01-sparks", 0, 40},   {"02-enter", 1, 32},         {"03-the", 2, 0},
    {"04-game", 2, 32},   {"05-flight-a", 3, 16}, {"06-flight-b", 6, 40},      {"07-flight-c", 10, 20},
    {"08-lens", 12, 32},  {"09-text", 13, 8},     {"10-rippled-text", 14, 32}, {"11-frozen", 16, 0},
};
constexpr int32_t kFps = 60;

struct Grab {
  std::string name;
  int64_t frame;
  std::vector<uint8_t> pixels;  // 320 x 240, B G R X
};

struct ShowRun {
  std::vector<Grab> grabs;
  size_t nextKey = 0;
  int64_t expectedFrame = 0;
  bool consecutive = true;
  int32_t quitOrder = -1;
};

void onFrame(void* context, int64_t frame, int32_t order, int32_t row, const Surface& surface) {
  ShowRun& run = *static_cast<ShowRun*>(context);
  run.consecutive = run.consecutive && frame == run.expectedFrame;
  run.expectedFrame = frame + 1;
  run.quitOrder = order;
  while (run.nextKey < std::size(kKeyFrames)) {
    const KeyFrame& key = kKeyFrames[run.nextKey];
    if (order < key.order || (order == key.order && row < key.row)) break;
    Grab grab{key.name, frame, {}};
    for (int32_t y = 0; y < surface.height(); ++y) {
      grab.pixels.insert(grab.pixels.end(), surface.row(y), surface.row(y) + surface.width() * 4);
    }
    run.grabs.push_back(std::move(grab));
    ++run.nextKey;
  }
}

class CountingSink final : public FrameSink {
 public:
  bool begin(int32_t, int32_t, int32_t, int32_t, std::string*) override { return true; }
  bool writeFrame(const uint8_t*, int32_t, std::string*) override {
    ++frames;
    return true;
  }
  bool writeAudio(const int16_t*, int32_t count, std::string*) override {
    audioFrames += count;
    return true;
  }
  bool finish(std::string*) override { return true; }
  int64_t frames = 0;
  int64_t audioFrames = 0;
};

// Seconds from the song's start to the first row of order 17, as libopenmpt counts them.
double secondsToEndOrder() {
  std::ifstream in("zotintro.xm", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                              nullptr, nullptr, nullptr, nullptr);
  if (!module) return -1.0;
  double seconds = openmpt_module_set_position_order_row(module, kEndOrder, 0);
  openmpt_module_destroy(module);
  return seconds;
}

// Share of pixels whose channels all lie within tolerance of the reference.
double matchingShare(const std::vector<uint8_t>& frame, const PngImage& reference, int32_t tolerance) {
  int64_t matching = 0, total = static_cast<int64_t>(reference.pixels.size());
  for (int64_t i = 0; i < total; ++i) {
    uint32_t ref = reference.pixels[i];
    const uint8_t* p = frame.data() + i * 4;
    bool close = std::abs(p[0] - static_cast<int>(ref & 0xFF)) <= tolerance &&
                 std::abs(p[1] - static_cast<int>((ref >> 8) & 0xFF)) <= tolerance &&
                 std::abs(p[2] - static_cast<int>((ref >> 16) & 0xFF)) <= tolerance;
    matching += close;
  }
  return total ? static_cast<double>(matching) / static_cast<double>(total) : 0.0;
}

TEST(FullShow, RunsToOrder17AndMatchesTheReferenceFrames) {
  ASSERT_EQ(chdir(ZOT_DATA_DIR), 0);

  CaptureOptions options;
  options.fps = kFps;
  CountingSink sink;
  CaptureSession session(options, &sink);
  ShowRun run;
  session.setFrameHook(onFrame, &run);
  // The scene loader logs to standard output; keep it out of the test's report.
  std::fflush(stdout);
  int savedStdout = dup(1);
  int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 1);
  CaptureResult result = session.run();
  std::fflush(stdout);
  dup2(savedStdout, 1);
  close(devNull);
  close(savedStdout);

  ASSERT_EQ(result.exitCode, 0) << result.error;
  EXPECT_TRUE(run.consecutive) << "every frame is produced, in order";
  EXPECT_EQ(run.expectedFrame, result.framesShown);
  EXPECT_EQ(sink.frames, result.framesShown) << "every frame goes to the output";
  EXPECT_EQ(run.quitOrder, kEndOrder) << "the last frame is the one that saw the end order";
  EXPECT_EQ(sink.audioFrames, result.songFrames);

  // The show ends on the first frame whose song position reached order 17.
  double endSeconds = secondsToEndOrder();
  ASSERT_GT(endSeconds, 0.0);
  double lastFrameSeconds = static_cast<double>(result.framesShown - 1) / kFps;
  EXPECT_GE(lastFrameSeconds, endSeconds);
  EXPECT_LT(lastFrameSeconds, endSeconds + 1.0 / kFps + 0.002);

  ASSERT_EQ(run.grabs.size(), std::size(kKeyFrames));
  bool update = std::getenv("ZOT_UPDATE_REFERENCES") != nullptr;
  for (const Grab& grab : run.grabs) {
    std::string path = std::string(ZOT_REFERENCE_DIR) + "/" + grab.name + ".png";
    SCOPED_TRACE(path + " (frame " + std::to_string(grab.frame) + ")");
    if (update) {
      ASSERT_TRUE(writePng(path, grab.pixels.data(), 320, 240, 320 * 4));
      continue;
    }
    PngImage reference;
    ASSERT_TRUE(readPng(path, &reference)) << "missing reference: run with ZOT_UPDATE_REFERENCES=1";
    ASSERT_EQ(reference.width, 320);
    ASSERT_EQ(reference.height, 240);
    EXPECT_GE(matchingShare(grab.pixels, reference, 8), 0.995);
  }
}

}  // namespace
