// The capture program's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/capture/capture_options.h"

namespace {

bool parse(std::vector<const char*> args, CaptureOptions* out, std::string* error) {
  args.insert(args.begin(), "zotcapture");
  return parseCaptureOptions(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(CaptureOptions, DefaultsAndValues) {
  CaptureOptions o;
  std::string error;
  ASSERT_TRUE(parse({}, &o, &error));
  EXPECT_EQ(o.fps, 60);
  EXPECT_EQ(o.scale, 1);
  EXPECT_EQ(o.out, "zotintro.mp4");
  EXPECT_EQ(o.from.kind, ShowMark::None);

  ASSERT_TRUE(parse({"--fps", "50", "--scale", "3", "--out", "a.webm", "--from", "12.5", "--to", "5:32"}, &o, &error));
  EXPECT_EQ(o.fps, 50);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.out, "a.webm");
  EXPECT_EQ(o.from.kind, ShowMark::Seconds);
  EXPECT_DOUBLE_EQ(o.from.seconds, 12.5);
  EXPECT_EQ(o.to.kind, ShowMark::SongPosition);
  EXPECT_EQ(o.to.order, 5);
  EXPECT_EQ(o.to.row, 32);
}

TEST(CaptureOptions, RefusesBadValues) {
  const std::vector<std::vector<const char*>> bad = {
      {"--fps", "0"},  {"--fps", "x"},     {"--fps"},          {"--scale", "1.5"}, {"--scale", "17"},
      {"--from", ""},  {"--from", "-1"},   {"--to", "5:"},     {"--to", ":3"},     {"--to", "abc"},
      {"--wat", "1"},  {"--every", "0"},   {"--every", "2:0"}, {"--out", ""},
  };
  for (const auto& args : bad) {
    CaptureOptions o;
    std::string error;
    EXPECT_FALSE(parse(args, &o, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(CaptureOptions, MarksCompareBySecondsOrSongPosition) {
  ShowMark seconds{ShowMark::Seconds, 2.0, 0, 0};
  EXPECT_FALSE(markReached(seconds, 1.99, 9, 0));
  EXPECT_TRUE(markReached(seconds, 2.0, 0, 0));
  ShowMark position{ShowMark::SongPosition, 0.0, 2, 32};
  EXPECT_FALSE(markReached(position, 100.0, 2, 31));
  EXPECT_TRUE(markReached(position, 0.0, 2, 32));
  EXPECT_TRUE(markReached(position, 0.0, 3, 0));
  EXPECT_FALSE(markReached(ShowMark{}, 1e9, 99, 0));
}

}  // namespace
