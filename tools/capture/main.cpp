// zotcapture: renders the show offline, exactly and faster than real time, into a video
// (MP4 or WebM through ffmpeg) or a folder of PNG frames with a WAV.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/capture/capture_options.h"
#include "tools/capture/capture_session.h"
#include "tools/capture/contact_sheet_sink.h"
#include "tools/capture/ffmpeg_sink.h"
#include "tools/capture/png_folder_sink.h"
#include "platform/message_box.h"

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::unique_ptr<FrameSink> makeSink(const std::string& out, double sheetEvery) {
  if (endsWith(out, ".png")) return std::make_unique<ContactSheetSink>(out, sheetEvery);
  if (endsWith(out, ".mp4")) return std::make_unique<FfmpegSink>(out, FfmpegSink::Container::Mp4);
  if (endsWith(out, ".webm")) return std::make_unique<FfmpegSink>(out, FfmpegSink::Container::WebM);
  return std::make_unique<PngFolderSink>(out);
}

// Boxes have no screen here: their caption and text go to standard error only.
class StderrBoxes final : public MessageBoxHandler {
 public:
  void show(Window*, const char* text, const char* caption) override {
    std::fprintf(stderr, "%s: %s\n", caption, text);
  }
};

}  // namespace

int main(int argc, char** argv) {
  CaptureOptions options;
  std::string error;
  if (!parseCaptureOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "zotcapture: %s\n%s", error.c_str(), kCaptureUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kCaptureUsage, stdout);
    return 0;
  }
  // The output is named from where the user stands; the show reads its files from data.
  std::error_code ec;
  options.out = std::filesystem::absolute(options.out, ec).string();
  if (chdir(options.dataDir.c_str()) != 0) {
    std::fprintf(stderr, "zotcapture: cannot enter %s\n", options.dataDir.c_str());
    return 2;
  }
  // The scene loader's log goes to standard output; keep it away from a terminal's progress bar.
  if (!std::freopen("/dev/null", "w", stdout)) return 2;

  StderrBoxes boxes;
  setMessageBoxHandler(&boxes);
  std::unique_ptr<FrameSink> sink = makeSink(options.out, options.sheetEvery);
  CaptureSession session(options, sink.get());
  CaptureResult result = session.run();
  if (!result.error.empty()) std::fprintf(stderr, "zotcapture: %s\n", result.error.c_str());
  std::fprintf(stderr, "zotcapture: %lld frames made, %lld written, %.2f s of song, to %s\n",
               static_cast<long long>(result.framesShown), static_cast<long long>(result.framesWritten),
               static_cast<double>(result.songFrames) / CaptureSession::kSampleRate, options.out.c_str());
  return result.exitCode;
}
