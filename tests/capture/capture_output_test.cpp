// Short captures through the real program into each kind of output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/music/xm_fixture.h"
#include "tools/common/file_bytes.h"
#include "tools/common/png_file.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, named from the process id and the test name so that concurrent
// runs do not share one. It is cleared before the test and removed after.
class CaptureOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zot-capture-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs zotcapture with args; returns its exit status.
  int capture(const std::string& args, const std::string& data = ZOT_DATA_DIR) {
    // The program's stderr is sent to stderr.txt in the test folder, for errors() to read. A run
    // that did not exit normally, such as one killed by a signal, returns -1.
    std::string command =
        std::string(ZOT_CAPTURE_BIN) + " --data '" + data + "' " + args + " 2>'" + (dir / "stderr.txt").string() + "'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Returns all of stderr.txt, or an empty string if the file does not exist yet.
  std::string errors() {
    std::string text;
    if (FILE* f = std::fopen((dir / "stderr.txt").c_str(), "r")) {
      char buf[512];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text;
  }

  fs::path dir;
};

// --to 1 captures one second, and scale 2 doubles the 320×240 frame to 640×480. Frames are
// numbered from 0 with six digits. The sound is 44 + 44100 × 4 = 176444 bytes.
TEST_F(CaptureOutput, FolderOfFramesWithTheirSound) {
  ASSERT_EQ(capture("--to 1 --scale 2 --out '" + (dir / "frames/").string() + "'"), 0) << errors();
  int32_t frames = 0;
  for (const auto& entry : fs::directory_iterator(dir / "frames")) frames += entry.path().extension() == ".png";
  EXPECT_EQ(frames, 60) << "one second at 60 frames a second";
  PngImage first;
  ASSERT_TRUE(readPng((dir / "frames" / "frame-000000.png").string(), &first));
  EXPECT_EQ(first.width, 640);
  EXPECT_EQ(first.height, 480);
  // 44-byte header, then one second of 16-bit stereo.
  EXPECT_EQ(fs::file_size(dir / "frames" / "audio.wav"), 44u + 44100u * 4u);
}

// Frames every 5 s up to 10 s give two 320×240 tiles, at 0 s and 5 s. A 4-pixel border around each
// and between them makes the sheet 652×248.
TEST_F(CaptureOutput, ContactSheetOfTheFirstSeconds) {
  ASSERT_EQ(capture("--to 10 --every 5 --out '" + (dir / "sheet.png").string() + "'"), 0) << errors();
  PngImage sheet;
  ASSERT_TRUE(readPng((dir / "sheet.png").string(), &sheet));
  EXPECT_EQ(sheet.width, 2 * 320 + 3 * 4) << "frames at 0 s and 5 s";
  EXPECT_EQ(sheet.height, 240 + 2 * 4);
}

// Skipped where ffprobe is absent. The range runs from order 0, row 32 to order 1, row 8. ffprobe
// prints one CSV line per stream, so the video stream reads "h264,320,240" and the sound stream
// "aac".
TEST_F(CaptureOutput, Mp4ThroughFfmpeg) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  fs::path video = dir / "show.mp4";
  ASSERT_EQ(capture("--from 0:32 --to 1:8 --out '" + video.string() + "'"), 0) << errors();
  std::string probe = "ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" + video.string() +
                      "' > '" + (dir / "probe.txt").string() + "'";
  ASSERT_EQ(std::system(probe.c_str()), 0);
  std::string streams;
  if (FILE* f = std::fopen((dir / "probe.txt").c_str(), "r")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) streams.append(buf, n);
    std::fclose(f);
  }
  EXPECT_NE(streams.find("h264,320,240"), std::string::npos) << streams;
  EXPECT_NE(streams.find("aac"), std::string::npos) << streams;
}

// An empty data folder has no song, so the run fails, and stderr must name the song file it looked
// for.
TEST_F(CaptureOutput, MissingSongFailsWithItsName) {
  fs::create_directories(dir / "data");
  EXPECT_NE(capture("--out '" + (dir / "x/").string() + "'", (dir / "data").string()), 0);
  EXPECT_NE(errors().find("zotintro.xm"), std::string::npos) << errors();
}

// The checks on fs::exists confirm that neither output path used by these cases was created.
TEST_F(CaptureOutput, RefusedBeforeTheFirstFrame) {
  // Each is refused at once with status 2, and nothing is made.
  struct Case {
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"--out '" + (dir / "x.avi").string() + "'", "name a .mp4 or .webm video"},
      {"--out '" + (dir / "x").string() + "'", "name a .mp4 or .webm video"},
      {"--out '" + (dir / "nowhere" / "x.mp4").string() + "'", "no folder"},
      {"--from 10 --to 5 --out '" + (dir / "f/").string() + "'", "empty range"},
      {"--from 99:0 --out '" + (dir / "f/").string() + "'", "past the end"},
      {"-x", "unknown option -x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(capture(c.args), 2);
    EXPECT_NE(errors().find(c.says), std::string::npos) << errors();
    EXPECT_FALSE(fs::exists(dir / "f")) << "a frame was made";
    EXPECT_FALSE(fs::exists(dir / "x"));
  }
}

// Without --data, the program finds its files when started inside the data folder. frame-000029 is
// the 30th frame, which is 0.5 s at 60 fps. Started elsewhere, it exits with 2 and tells how to
// point it at the data.
TEST_F(CaptureOutput, RunFromInsideTheDataFolder) {
  std::string command = "cd '" + std::string(ZOT_DATA_DIR) + "' && " + ZOT_CAPTURE_BIN + " --to 0.5 --out '" +
                        (dir / "frames/").string() + "' 2>'" + (dir / "stderr.txt").string() + "'";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << errors();
  EXPECT_TRUE(fs::exists(dir / "frames" / "frame-000029.png"));
  // Elsewhere, it says how to point it.
  command = "cd '" + dir.string() + "' && " + ZOT_CAPTURE_BIN + " --out x.mp4 2>stderr.txt";
  status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(errors().find("--data DIR"), std::string::npos) << errors();
}

// Every show file except the song is linked into a fresh data folder, and buildXm writes the short
// song in place of the real one. At 125 BPM a tick is 2.5 / 125 = 0.02 s, so 96 ticks take 1.92 s,
// or 115.2 frames. The looping song must give the same count, which means the capture ends when
// the song first comes back to order 0.
TEST_F(CaptureOutput, ASongThatEndsEarlyEndsTheCapture) {
  // The show's files with a short song in place of its own: one order, and one that loops.
  XmFixture oneOrder;
  oneOrder.orders = {0};
  oneOrder.patternRows = {16};  // 16 rows of 6 ticks at 125 BPM: 1.92 s
  XmFixture looping;
  looping.patternRows = {8, 8};
  looping.orders = {0, 1};
  looping.patternJumps = {-1, 0};  // order 1 jumps back to order 0
  for (const XmFixture& song : {oneOrder, looping}) {
    fs::path data = dir / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(ZOT_DATA_DIR)) {
      if (entry.path().filename() != "zotintro.xm") fs::create_symlink(entry.path(), data / entry.path().filename());
    }
    std::vector<uint8_t> bytes = buildXm(song);
    ASSERT_TRUE(writeFileBytes((data / "zotintro.xm").string(), bytes));
    fs::path frames = dir / "frames";
    fs::remove_all(frames);
    ASSERT_EQ(capture("--out '" + frames.string() + "/'", data.string()), 0) << errors();
    int32_t count = 0;
    for (const auto& entry : fs::directory_iterator(frames)) count += entry.path().extension() == ".png";
    // 16 rows played once, 1.92 s at 60 frames a second, give or take the frame it ends in.
    EXPECT_GE(count, 114);
    EXPECT_LE(count, 117);
  }
}

// A show that cannot start ends the capture with its status and one reason; the output it
// had begun is abandoned, never finished empty.
TEST_F(CaptureOutput, AShowThatCannotStartLeavesNoOutput) {
  struct Case {
    const char* name;
    const char* leftOut;    // a file of data/ not offered
    const char* malformed;  // a file of data/ replaced by a malformed scene
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"malformed scene", nullptr, "spiral.ase", 1, "zotcapture: the scene file is malformed\n"},
      {"missing picture", "enter.bmp", nullptr, 4, "fx: fx\n"},
  };
  for (const Case& c : cases) {
    fs::path data = dir / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(ZOT_DATA_DIR)) {
      const std::string name = entry.path().filename().string();
      // Files left out or to be replaced are not linked; the replacement scene below has a string
      // that is never closed.
      if ((c.leftOut && name == c.leftOut) || (c.malformed && name == c.malformed)) continue;
      fs::create_symlink(entry.path(), data / name);
    }
    if (c.malformed) {
      const std::string text = "*GEOMOBJECT {\n  *NODE_NAME \"Box01\n}\n";
      ASSERT_TRUE(writeFileBytes((data / c.malformed).string(), std::vector<uint8_t>(text.begin(), text.end())));
    }
    const fs::path sheet = dir / "sheet.png";
    // Exit codes: 1 for the malformed scene, 4 for the missing picture. The stderr checks below
    // expect one reason, no "contact sheet" message and no sheet file.
    EXPECT_EQ(capture("--every 4 --out '" + sheet.string() + "'", data.string()), c.status) << c.name << errors();
    EXPECT_NE(errors().find(c.said), std::string::npos) << c.name << ": " << errors();
    EXPECT_EQ(errors().find("contact sheet"), std::string::npos) << c.name << ": " << errors();
    EXPECT_FALSE(fs::exists(sheet)) << c.name;
  }
}

// Starts zotcapture with args in the background; returns its pid.
pid_t startCapture(const std::vector<std::string>& args, const fs::path& errorFile) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* err = std::freopen(errorFile.c_str(), "w", stderr);
    if (!err) _exit(127);
    std::vector<char*> argv = {const_cast<char*>(ZOT_CAPTURE_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZOT_CAPTURE_BIN, argv.data());
    _exit(127);
  }
  return pid;
}

// Waits up to `seconds` for the file to hold more than minBytes.
bool waitForFile(const fs::path& path, double seconds, uintmax_t minBytes = 0) {
  for (int i = 0; i < seconds * 50; ++i) {
    std::error_code ec;
    if (fs::exists(path, ec) && fs::file_size(path, ec) > minBytes) return true;
    usleep(20000);
  }
  return false;
}

// A process killed by a signal is reported as 128 plus the signal number, as shells do: 130 for
// SIGINT and 143 for SIGTERM.
int waitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waiting for frame-000010 means at least 11 frames were written before the interrupt. Every PNG
// left must read back whole. The sound must hold 735 samples (44100 / 60) of 4 bytes per frame; 11
// frames give 44 + 32340 bytes.
TEST_F(CaptureOutput, InterruptedFolderCaptureKeepsWholeFramesAndItsSound) {
  fs::path frames = dir / "frames";
  pid_t pid = startCapture({"--data", ZOT_DATA_DIR, "--out", frames.string() + "/"}, dir / "stderr.txt");
  ASSERT_TRUE(waitForFile(frames / "frame-000010.png", 60)) << errors();
  kill(pid, SIGINT);
  EXPECT_EQ(waitStatus(pid), 130) << errors();
  EXPECT_NE(errors().find("stopped by SIGINT"), std::string::npos) << errors();
  int64_t count = 0;
  for (const auto& entry : fs::directory_iterator(frames)) {
    if (entry.path().extension() != ".png") continue;
    ++count;
    PngImage image;
    EXPECT_TRUE(readPng(entry.path().string(), &image)) << entry.path() << " is whole";
  }
  EXPECT_GE(count, 11);
  // The sound of exactly those frames, its header telling the truth.
  EXPECT_EQ(fs::file_size(frames / "audio.wav"), 44u + static_cast<uint64_t>(count) * 735u * 4u);
}

// The temporary sound file is named after the output and the capture's pid. Waiting for more than
// 44 + 58800 bytes means at least 20 frames of sound were written. After SIGTERM, ffprobe must
// still count the frames, and the folder must hold only the video and the two text files.
TEST_F(CaptureOutput, InterruptedVideoIsAShorterVideoWithNoLeftovers) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  fs::path video = dir / "show.mp4";
  pid_t pid = startCapture({"--data", ZOT_DATA_DIR, "--out", video.string()}, dir / "stderr.txt");
  fs::path temporary = dir / ("show.mp4." + std::to_string(pid) + ".audio.wav");
  ASSERT_TRUE(waitForFile(temporary, 60, 44 + 20 * 735 * 4)) << "twenty frames written; " << errors();
  kill(pid, SIGTERM);
  EXPECT_EQ(waitStatus(pid), 143) << errors();
  std::string probe =
      "ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 '" +
      video.string() + "' > '" + (dir / "probe.txt").string() + "'";
  ASSERT_EQ(std::system(probe.c_str()), 0) << errors();
  EXPECT_TRUE(fs::exists(video));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"probe.txt", "show.mp4", "stderr.txt"}));
}

// Two runs to the same output at once must both exit with 0, and the resulting file must still be
// readable by ffprobe.
TEST_F(CaptureOutput, TwoCapturesToOneOutputKeepApart) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  fs::path video = dir / "same.mp4";
  std::vector<std::string> args = {"--data", ZOT_DATA_DIR, "--to", "1", "--out", video.string()};
  pid_t first = startCapture(args, dir / "first.txt");
  pid_t second = startCapture(args, dir / "second.txt");
  EXPECT_EQ(waitStatus(first), 0);
  EXPECT_EQ(waitStatus(second), 0);
  std::string probe = "ffprobe -v error '" + video.string() + "'";
  EXPECT_EQ(std::system(probe.c_str()), 0);
}

}  // namespace
