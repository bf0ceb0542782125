// zotcapture: renders the show offline, exactly and faster than real time, into a video
// (MP4 or WebM through ffmpeg) or a folder of PNG frames with a WAV.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/show_names.h"
#include "platform/message_box.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_session.h"
#include "tools/capture/contact_sheet_sink.h"
#include "tools/capture/ffmpeg_sink.h"
#include "tools/capture/png_folder_sink.h"

namespace {

// The signal that asked the capture to stop; the session looks at it between frames.
volatile sig_atomic_t stopSignal = 0;

// The first SIGINT or SIGTERM stops the capture cleanly at the next frame; a second one ends
// it at once, as the signal would have.
void onStopSignal(int signo) {
  if (stopSignal != 0) {
    std::signal(signo, SIG_DFL);
    std::raise(signo);
    return;
  }
  stopSignal = signo;
}

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signo : {SIGINT, SIGTERM}) sigaction(signo, &action, nullptr);
}

std::unique_ptr<FrameSink> makeSink(OutputKind kind, const std::string& out, double sheetEvery) {
  switch (kind) {
    case OutputKind::ContactSheet: return std::make_unique<ContactSheetSink>(out, sheetEvery);
    case OutputKind::Mp4: return std::make_unique<FfmpegSink>(out, FfmpegSink::Container::Mp4);
    case OutputKind::WebM: return std::make_unique<FfmpegSink>(out, FfmpegSink::Container::WebM);
    case OutputKind::PngFolder: break;
  }
  return std::make_unique<PngFolderSink>(out);
}

// A file output needs a folder it can write into; a folder output is made by the sink.
bool outputWritable(OutputKind kind, const std::string& out, std::string* error) {
  if (kind == OutputKind::PngFolder) return true;
  std::filesystem::path folder = std::filesystem::path(out).parent_path();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    *error = "cannot write " + out + ": no folder " + folder.string();
    return false;
  }
  if (access(folder.c_str(), W_OK) != 0) {
    *error = "cannot write " + out + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Enters the folder of the show's files. Without --data, a current folder that holds them
// (run from inside data/) does as well.
bool enterDataFolder(const std::string& dataDir, bool given) {
  if (chdir(dataDir.c_str()) == 0) return true;
  std::string reason = std::strerror(errno);
  if (!given && access("zotintro.xm", R_OK) == 0) return true;
  std::fprintf(stderr,
               "zotcapture: cannot enter %s: %s; run it from the folder above data/ or from data/, "
               "or point it to the show's files with --data DIR\n",
               dataDir.c_str(), reason.c_str());
  return false;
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
  OutputKind kind{};
  std::error_code ec;
  std::string outArgument = options.out;
  options.out = std::filesystem::absolute(options.out, ec).string();
  if (!outArgument.empty() && outArgument.back() == '/' && options.out.back() != '/') options.out += '/';
  if (!chooseOutputKind(options.out, &kind, &error) || !outputWritable(kind, options.out, &error)) {
    std::fprintf(stderr, "zotcapture: %s\n", error.c_str());
    return 2;
  }
  if (!enterDataFolder(options.dataDir, options.dataDir != CaptureOptions{}.dataDir)) return 2;
  // The scene loader's log goes to standard output; keep it away from a terminal's progress bar.
  if (!std::freopen("/dev/null", "w", stdout)) return 2;

  StderrBoxes boxes;
  setMessageBoxHandler(&boxes);
  catchStopSignals();
  std::unique_ptr<FrameSink> sink = makeSink(kind, options.out, options.sheetEvery);
  CaptureSession session(options, sink.get());
  session.setStopFlag(&stopSignal);
  CaptureResult result = session.run();
  if (!result.error.empty()) std::fprintf(stderr, "zotcapture: %s\n", result.error.c_str());
  if (result.stoppedBy != 0) {
    std::fprintf(stderr, "zotcapture: stopped by SIG%s at frame %lld; %s\n", sigabbrev_np(result.stoppedBy),
                 static_cast<long long>(result.framesShown),
                 result.framesWritten > 0 ? "the output holds the frames written so far" : "nothing was written");
  }
  if (result.framesShown == 0 && result.exitCode != 0) return result.exitCode;  // refused before the show
  std::fprintf(stderr, "zotcapture: %lld frames made, %lld written, %.2f s of song, to %s\n",
               static_cast<long long>(result.framesShown), static_cast<long long>(result.framesWritten),
               static_cast<double>(result.songFrames) / kMixRate, options.out.c_str());
  return result.exitCode;
}
