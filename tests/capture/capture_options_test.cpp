// The capture program's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/capture/capture_options.h"

namespace {

// Puts a program name in front as argv[0], as a real command line has. `args` is taken by value,
// so the caller's list is unchanged.
bool parse(std::vector<const char*> args, CaptureOptions* out, std::string* error) {
  args.insert(args.begin(), "zotcapture");
  return parseCaptureOptions(static_cast<int>(args.size()), args.data(), out, error);
}

// With no arguments, the defaults are 60 fps, scale 1, output zotintro.mp4 and no --from mark. The
// second parse reuses `o`. A plain number such as 12.5 becomes a Seconds mark, and "5:32" becomes
// order 5, row 32.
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

// Each list must fail with a non-empty message. The lists cover a missing value, a non-integer or
// out-of-range number (0, 1.5, 17), a negative or empty time, half of an order:row pair, an
// unknown option, a zero --every, and an empty --out. Only args[0] is printed when a case fails.
TEST(CaptureOptions, RefusesBadValues) {
  const std::vector<std::vector<const char*>> bad = {
      {"--fps", "0"}, {"--fps", "x"},   {"--fps"},          {"--scale", "1.5"}, {"--scale", "17"},
      {"--from", ""}, {"--from", "-1"}, {"--to", "5:"},     {"--to", ":3"},     {"--to", "abc"},
      {"--wat", "1"}, {"--every", "0"}, {"--every", "2:0"}, {"--out", ""},
  };
  for (const auto& args : bad) {
    CaptureOptions o;
    std::string error;
    EXPECT_FALSE(parse(args, &o, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

// Short and long unknown options are both reported by their exact text. An option at the end of
// the line with no value is named in a "missing value" message.
TEST(CaptureOptions, UnknownOptionsAreNamedAsSuch) {
  for (const char* option : {"-x", "--wat", "-X"}) {
    CaptureOptions o;
    std::string error;
    EXPECT_FALSE(parse({option}, &o, &error));
    EXPECT_EQ(error, std::string("unknown option ") + option);
  }
  CaptureOptions o;
  std::string error;
  EXPECT_FALSE(parse({"--fps"}, &o, &error));
  EXPECT_EQ(error, "missing value after --fps");
}

// The extension is matched without regard to case, and only the last one counts, so
// "archive.mp4.tmp" is refused. A trailing slash or an existing folder means a folder of PNG
// frames, and ".png" means a contact sheet. Every refusal must mention both ".mp4" and "folder".
TEST(CaptureOptions, OutputKindFromItsExtensionOrAFolder) {
  const std::string existing = ::testing::TempDir();  // a folder that is there
  struct Case {
    std::string out;
    bool accepted;
    OutputKind kind;
  };
  const Case cases[] = {
      {"show.mp4", true, OutputKind::Mp4},
      {"x.MP4", true, OutputKind::Mp4},
      {"show.WebM", true, OutputKind::WebM},
      {"sheet.Png", true, OutputKind::ContactSheet},
      {"frames/", true, OutputKind::PngFolder},
      {existing, true, OutputKind::PngFolder},
      {"x.avi", false, {}},
      {"x.gif", false, {}},
      {"x", false, {}},
      {"archive.mp4.tmp", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    OutputKind kind{};
    std::string error;
    EXPECT_EQ(chooseOutputKind(c.out, &kind, &error), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(kind, c.kind);
    } else {
      EXPECT_NE(error.find(".mp4"), std::string::npos) << error;
      EXPECT_NE(error.find("folder"), std::string::npos) << error;
    }
  }
}

// The checks run against a 17-order, 131.0 s song. A --from of 17:0 is refused, while a --to of
// 17:0 is accepted, so --to may equal the order count and --from may not. A Seconds mark and a
// song position are not compared with each other: 100 s before 1:0 passes. The messages print
// marks as given and the song length with one decimal.
TEST(CaptureOptions, EmptyOrImpossibleRangesAreRefused) {
  const ShowMark none{};
  auto at = [](int32_t order, int32_t row) { return ShowMark{ShowMark::SongPosition, 0.0, order, row}; };
  auto seconds = [](double s) { return ShowMark{ShowMark::Seconds, s, 0, 0}; };
  struct Case {
    const char* name;
    ShowMark from;
    ShowMark to;
    const char* error;  // empty: accepted
  };
  const Case cases[] = {
      {"whole show", none, none, ""},
      {"3D flight", at(3, 0), at(11, 0), ""},
      {"to the last order", at(16, 0), at(17, 0), ""},
      {"seconds", seconds(1), seconds(2), ""},
      {"mixed kinds", seconds(100), at(1, 0), ""},
      {"backwards", seconds(10), seconds(5), "empty range: --from 10 s is not before --to 5 s"},
      {"same point", at(5, 32), at(5, 32), "empty range: --from 5:32 is not before --to 5:32"},
      {"past the song", at(99, 0), none, "--from 99:0 is past the end: the show stops at order 17"},
      {"past the end order", at(17, 0), none, "--from 17:0 is past the end: the show stops at order 17"},
      {"past its length", seconds(200), none, "--from 200 s is past the end: the song lasts 131.0 s"},
      {"to past the end", none, at(40, 0), "--to 40:0 is past the end: the show stops at order 17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // An empty expected message stands for "accepted", and the message must then stay empty too.
    EXPECT_EQ(checkCaptureRange(c.from, c.to, 17, 131.0, &error), *c.error == '\0');
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // The limit in the message comes from the order count passed in, here 9, not from a fixed value.
  EXPECT_FALSE(checkCaptureRange(at(9, 0), none, 9, 60.0, &error)) << "a nine-order song";
  EXPECT_EQ(error, "--from 9:0 is past the end: the show stops at order 9");
}

// A Seconds mark is reached once the elapsed time is at least its value, whatever the position. A
// song position is reached at or past its order and row, whatever the time: 2:31 at 100 s is not
// reached, and 3:0 is. A mark with no kind is never reached.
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
