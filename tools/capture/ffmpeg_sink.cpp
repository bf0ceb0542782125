// Output through ffmpeg: a video pass fed by a pipe, then a mux with the sound.
#include "tools/capture/ffmpeg_sink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

// Starts argv[0] with argv; when stdinPipe is given, the child's standard input is the read
// end of a new pipe whose write end is returned there. Returns the child's pid or -1.
pid_t spawn(const std::vector<std::string>& args, int* stdinPipe) {
  int fds[2] = {-1, -1};
  if (stdinPipe && pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // Out of the terminal's process group: Ctrl-C reaches the capture alone, which then
    // closes the pipe and lets the encoder complete the shorter video.
    setpgid(0, 0);
    if (stdinPipe) {
      dup2(fds[0], 0);
      close(fds[0]);
      close(fds[1]);
    }
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, 1);
      dup2(devNull, 2);
    }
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

bool waitSucceeded(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

}  // namespace

FfmpegSink::~FfmpegSink() {
  if (videoPipe >= 0) close(videoPipe);
  if (videoEncoder > 0) {
    // Never finished: nothing of it is worth keeping.
    kill(videoEncoder, SIGTERM);
    waitSucceeded(videoEncoder);
    audio.close();
    std::remove(videoPath.c_str());
    std::remove(audioPath.c_str());
  }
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
    *error = "cannot write " + audioPath;
    return false;
  }
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "rawvideo",
                                   "-pix_fmt", "bgr0", "-s", std::to_string(width) + "x" + std::to_string(height),
                                   "-r", std::to_string(fps), "-i", "-"};
  if (webm) {
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "24", "-row-mt", "1", "-pix_fmt", "yuv420p"});
  } else {
    // Pixel art stays crisp at a low CRF; yuv420p plays everywhere.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "16", "-pix_fmt", "yuv420p"});
  }
  args.push_back(videoPath);
  videoEncoder = spawn(args, &videoPipe);
  if (videoEncoder < 0) {
    *error = "cannot start ffmpeg";
    return false;
  }
  return true;
}

bool FfmpegSink::writeFrame(const uint8_t* bgrx, int32_t pitch) {
  size_t rowBytes = static_cast<size_t>(frameWidth) * 4;
  for (int32_t y = 0; y < frameHeight; ++y) {
    if (!writeAll(videoPipe, bgrx + static_cast<size_t>(y) * pitch, rowBytes)) return false;
  }
  return true;
}

bool FfmpegSink::writeAudio(const int16_t* stereo, int32_t frames) { return audio.write(stereo, frames); }

bool FfmpegSink::finish(std::string* error) {
  close(videoPipe);
  videoPipe = -1;
  bool videoOk = waitSucceeded(videoEncoder);
  videoEncoder = -1;
  bool audioOk = audio.close();
  if (!videoOk || !audioOk) {
    *error = videoOk ? "cannot complete " + audioPath : "ffmpeg failed to encode the video (is ffmpeg installed?)";
    std::remove(videoPath.c_str());
    std::remove(audioPath.c_str());
    return false;
  }
  bool webm = container == Container::WebM;
  std::vector<std::string> mux = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", videoPath, "-i", audioPath,
                                  "-c:v", "copy"};
  if (webm) {
    mux.insert(mux.end(), {"-c:a", "libopus", "-b:a", "160k"});
  } else {
    mux.insert(mux.end(), {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"});
  }
  // Made beside the output and renamed onto it whole: a half-made file is never the output.
  std::string muxPath = videoPath.substr(0, videoPath.rfind(".video.")) + (webm ? ".part.webm" : ".part.mp4");
  mux.push_back(muxPath);
  pid_t muxer = spawn(mux, nullptr);
  bool ok = muxer > 0 && waitSucceeded(muxer) && std::rename(muxPath.c_str(), outPath.c_str()) == 0;
  std::remove(videoPath.c_str());
  std::remove(audioPath.c_str());
  std::remove(muxPath.c_str());
  if (!ok) *error = "ffmpeg failed to mux " + outPath;
  return ok;
}
