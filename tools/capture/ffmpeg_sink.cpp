// Output through ffmpeg: a video pass fed by a pipe, then a mux with the sound.
#include "tools/capture/ffmpeg_sink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Starts argv[0] with argv; its standard error goes to errorLog. When stdinPipe is given, the
// child's standard input is the read end of a new pipe whose write end is returned there.
// Returns the child's pid or -1.
pid_t spawn(const std::vector<std::string>& args, int* stdinPipe, int errorLog) {
  int fds[2] = {-1, -1};
  if (stdinPipe && pipe2(fds, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // Out of the terminal's process group: Ctrl-C reaches the capture alone, which then
    // closes the pipe and lets the encoder complete the shorter video.
    setpgid(0, 0);
    if (stdinPipe) dup2(fds[0], 0);
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, 1);
    dup2(errorLog >= 0 ? errorLog : devNull, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (stdinPipe) {
    close(fds[0]);
    if (pid < 0) {
      close(fds[1]);
      return -1;
    }
    *stdinPipe = fds[1];
  }
  return pid;
}

// The child's exit status, or -1 when it did not exit by itself.
int waitExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// What ffmpeg has said so far (the last 64 kB at most).
std::string readLog(int log) {
  if (log < 0) return {};
  struct stat info {};
  if (fstat(log, &info) != 0 || info.st_size <= 0) return {};
  constexpr off_t kMost = 65536;
  off_t from = std::max<off_t>(0, info.st_size - kMost);
  std::string text(static_cast<size_t>(info.st_size - from), '\0');
  ssize_t got = pread(log, text.data(), text.size(), from);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

// The system's word that ffmpeg's messages give for a failure ("No space left on device"),
// the earliest named; empty when they name none.
std::string systemReasonIn(const std::string& log) {
  std::string reason;
  size_t earliest = std::string::npos;
  for (int code = 1; code < 134; ++code) {
    const char* text = std::strerror(code);
    if (std::strncmp(text, "Unknown error", 13) == 0) continue;
    size_t at = log.find(text);
    if (at < earliest) {
      earliest = at;
      reason = text;
    }
  }
  return reason;
}

// The last line ffmpeg wrote, as a reason of its own.
std::string lastLineOf(const std::string& log) {
  size_t end = log.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  size_t start = log.find_last_of("\r\n", end);
  return log.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

FfmpegSink::~FfmpegSink() {
  // Never finished: nothing of it is worth keeping.
  if (videoEncoder > 0 || videoPipe >= 0) abandon();
  if (encoderLog >= 0) close(encoderLog);
}

void FfmpegSink::stopEncoder() {
  if (videoPipe >= 0) close(videoPipe);
  videoPipe = -1;
  if (videoEncoder > 0) {
    kill(videoEncoder, SIGTERM);
    waitExit(videoEncoder);
  }
  videoEncoder = -1;
}

void FfmpegSink::removeTemporaries() {
  audio.close();
  std::remove(videoPath.c_str());
  std::remove(audioPath.c_str());
}

void FfmpegSink::abandon() {
  stopEncoder();
  removeTemporaries();
}

std::string FfmpegSink::failure(const std::string& fallback) const {
  std::string log = readLog(encoderLog);
  std::string reason = systemReasonIn(log);
  if (reason.empty()) reason = fallback;
  if (reason.empty()) reason = "ffmpeg: " + lastLineOf(log);
  return "cannot write " + outPath + ": " + reason;
}

bool FfmpegSink::begin(int32_t width, int32_t height, int32_t fps, int32_t sampleRate, std::string* error) {
  signal(SIGPIPE, SIG_IGN);  // a dead encoder shows as a failed write, not a killed capture
  frameWidth = width;
  frameHeight = height;
  bool webm = container == Container::WebM;
  // Named after this process too: two captures to the same output keep apart.
  std::string temporary = outPath + "." + std::to_string(getpid());
  videoPath = temporary + (webm ? ".video.webm" : ".video.mkv");
  audioPath = temporary + ".audio.wav";
  if (!audio.open(audioPath, sampleRate)) {
    *error = "cannot write " + outPath + ": " + std::strerror(audio.error());
    removeTemporaries();
    return false;
  }
  encoderLog = memfd_create("ffmpeg-messages", MFD_CLOEXEC);
  // clang-format off
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "rawvideo",
                                   "-pix_fmt", "bgr0", "-s", std::to_string(width) + "x" + std::to_string(height),
                                   "-r", std::to_string(fps), "-i", "-"};
  // clang-format on
  if (webm) {
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "24", "-row-mt", "1", "-pix_fmt", "yuv420p"});
  } else {
    // Pixel art stays crisp at a low CRF; yuv420p plays everywhere.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "16", "-pix_fmt", "yuv420p"});
  }
  args.push_back(videoPath);
  videoEncoder = spawn(args, &videoPipe, encoderLog);
  if (videoEncoder < 0) {
    *error = "cannot start ffmpeg";
    removeTemporaries();
    return false;
  }
  return true;
}

bool FfmpegSink::writeFrame(const uint8_t* bgrx, int32_t pitch, std::string* error) {
  size_t rowBytes = static_cast<size_t>(frameWidth) * 4;
  bool ok = true;
  for (int32_t y = 0; y < frameHeight && ok; ++y)
    ok = writeAll(videoPipe, bgrx + static_cast<size_t>(y) * pitch, rowBytes);
  // ffmpeg goes on reading after its output has failed; what it says shows it at once.
  std::string log = readLog(encoderLog);
  if (ok && (log.empty() || systemReasonIn(log).empty())) return true;
  stopEncoder();
  *error = failure("ffmpeg ended early");
  return false;
}

bool FfmpegSink::writeAudio(const int16_t* stereo, int32_t frames, std::string* error) {
  if (audio.write(stereo, frames)) return true;
  *error = "cannot write " + outPath + ": " + std::strerror(audio.error());
  return false;
}

bool FfmpegSink::finish(std::string* error) {
  close(videoPipe);
  videoPipe = -1;
  int videoStatus = waitExit(videoEncoder);
  videoEncoder = -1;
  bool audioOk = audio.close();
  if (videoStatus != 0 || !audioOk) {
    if (!audioOk) {
      *error = "cannot write " + outPath + ": " + std::strerror(audio.error());
    } else {
      *error = failure(videoStatus == 127 ? "ffmpeg is not installed" : "");
    }
    removeTemporaries();
    return false;
  }
  bool webm = container == Container::WebM;
  std::vector<std::string> mux = {"ffmpeg",  "-nostdin", "-y",      "-loglevel", "error", "-i",
                                  videoPath, "-i",       audioPath, "-c:v",      "copy"};
  if (webm) {
    mux.insert(mux.end(), {"-c:a", "libopus", "-b:a", "160k"});
  } else {
    mux.insert(mux.end(), {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"});
  }
  // Made beside the output and renamed onto it whole: a half-made file is never the output.
  std::string muxPath = videoPath.substr(0, videoPath.rfind(".video.")) + (webm ? ".part.webm" : ".part.mp4");
  mux.push_back(muxPath);
  pid_t muxer = spawn(mux, nullptr, encoderLog);
  bool ok = muxer > 0 && waitExit(muxer) == 0;
  std::string renameReason;
  if (ok && std::rename(muxPath.c_str(), outPath.c_str()) != 0) {
    renameReason = std::strerror(errno);
    ok = false;
  }
  removeTemporaries();
  std::remove(muxPath.c_str());
  // clang-format off
  if (!ok) *error = renameReason.empty() ? failure("ffmpeg could not mux the sound in") : "cannot write " + outPath + ": " + renameReason;
  // clang-format on
  return ok;
}
