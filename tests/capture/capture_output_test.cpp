// Short captures through the real program into each kind of output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/common/png_file.h"

namespace fs = std::filesystem;

namespace {

class CaptureOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zot-capture-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs zotcapture with args; returns its exit status.
  int capture(const std::string& args, const std::string& data = ZOT_DATA_DIR) {
    std::string command = std::string(ZOT_CAPTURE_BIN) + " --data '" + data + "' " + args + " 2>'" +
                          (dir / "stderr.txt").string() + "'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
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

TEST_F(CaptureOutput, FolderOfFramesWithTheirSound) {
  ASSERT_EQ(capture("--to 1 --scale 2 --out '" + (dir / "frames").string() + "'"), 0) << errors();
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

TEST_F(CaptureOutput, ContactSheetOfTheFirstSeconds) {
  ASSERT_EQ(capture("--to 10 --every 5 --out '" + (dir / "sheet.png").string() + "'"), 0) << errors();
  PngImage sheet;
  ASSERT_TRUE(readPng((dir / "sheet.png").string(), &sheet));
  EXPECT_EQ(sheet.width, 2 * 320 + 3 * 4) << "frames at 0 s and 5 s";
  EXPECT_EQ(sheet.height, 240 + 2 * 4);
}

TEST_F(CaptureOutput, Mp4ThroughFfmpeg) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  fs::path video = dir / "show.mp4";
  ASSERT_EQ(capture("--from 0:32 --to 1:8 --out '" + video.string() + "'"), 0) << errors();
  std::string probe = "ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" +
                      video.string() + "' > '" + (dir / "probe.txt").string() + "'";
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

TEST_F(CaptureOutput, MissingSongFailsWithItsName) {
  fs::create_directories(dir / "data");
  EXPECT_NE(capture("--out '" + (dir / "x").string() + "'", (dir / "data").string()), 0);
  EXPECT_NE(errors().find("zotintro.xm"), std::string::npos) << errors();
}

}  // namespace
