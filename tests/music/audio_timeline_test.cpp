// The device clock mapping's guards and the position ring's lookups.
#include <gtest/gtest.h>

#include "platform/audio_timeline.h"

#include <algorithm>

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kLatency = 512;

TEST(AudioTimeline, NothingHandedOverMeansTheStart) {
  AudioTimeline timeline;
  timeline.reset(kRate, kLatency);
  int64_t frame = timeline.frameLeavingDevice(1000000);
  EXPECT_EQ(frame, -1);
  SongPlace place = timeline.placeAt(frame);
  EXPECT_EQ(place.order, 0);
  EXPECT_EQ(place.row, 0);
}

TEST(AudioTimeline, EstimateNeverPassesWhatWasHandedOverNorGoesBack) {
  AudioTimeline timeline;
  timeline.reset(kRate, kLatency);
  timeline.handOver(0, 1024);
  EXPECT_EQ(timeline.frameLeavingDevice(0), 0);          // still in the device's buffer
  EXPECT_EQ(timeline.frameLeavingDevice(100000), 1023);  // a stalled callback holds it
  timeline.handOver(110000, 1024);                       // a late callback: 512 by its own count
  EXPECT_EQ(timeline.frameLeavingDevice(110000), 1023);  // but never backwards
  EXPECT_EQ(timeline.frameLeavingDevice(130000), 1024 - kLatency + 882);
}

// What the sound system reports at each callback replaces the assumed latency (from the third
// on, the median of the last three); no report keeps the last one, and a report no device could
// hold is ignored.
TEST(AudioTimeline, TheSystemsQueueReportIsWhatPlaysBeforeTheCallback) {
  struct Step {
    int64_t callbackUs;
    int32_t reported;
    int64_t expected;  // the frame leaving the device 10 ms after the callback
  };
  AudioTimeline timeline;
  timeline.reset(kRate, kLatency);
  int64_t handed = 0;
  for (Step s :
       {Step{0, -1, 0}, Step{23220, 2000, 1024 - 2000 + 441},  // held at 0 until heard
        Step{46440, 1500, 2048 - 1500 + 441}, Step{69660, -1, 3072 - 1500 + 441},
        Step{92880, 1 << 30, 4096 - 1500 + 441}, Step{116100, 1600, 5120 - 1600 + 441},  // median of 2000, 1500, 1600
        Step{139320, 100, 6144 - 1500 + 441},  // a stray report: the median holds
        Step{162540, 1550, 7168 - 1550 + 441}}) {
    timeline.handOver(s.callbackUs, 1024, s.reported);
    handed += 1024;
    EXPECT_EQ(timeline.frameLeavingDevice(s.callbackUs + 10000), std::max<int64_t>(0, s.expected)) << s.callbackUs;
  }
  EXPECT_EQ(timeline.framesHandedOver(), handed);
}

TEST(AudioTimeline, LookingAheadSeesPastTheHandoverButNotPastAStall) {
  AudioTimeline timeline;
  timeline.reset(kRate, kLatency);
  timeline.handOver(0, 1024, 1024);
  timeline.handOver(23220, 1024, 1024);
  EXPECT_EQ(timeline.frameLeavingDevice(23220, 20000), 1024 - 1024 + 882);
  // No callback for a long while: the device has run dry at the last frame handed over, and a
  // frame drawn now is seen with that frame still.
  EXPECT_EQ(timeline.frameLeavingDevice(500000, 20000), 2047 + 882);
  EXPECT_EQ(timeline.frameLeavingDevice(600000, 20000), 2047 + 882);
}

// A system that times every block (the browser) tells the frame itself; the timeline only
// keeps the answers going forward and within what was handed over plus the look ahead.
TEST(AudioTimeline, FramesToldBySystemNeverFallBackNorRunPastTheSound) {
  AudioTimeline timeline;
  timeline.reset(kRate, kLatency);
  EXPECT_EQ(timeline.frameToldBySystem(100, 0), -1);  // nothing handed over yet
  timeline.handOver(0, 1024);
  timeline.handOver(23220, 1024);
  struct Case {
    int64_t told;
    int64_t aheadUs;
    int64_t expected;
  };
  for (Case c : {Case{500, 0, 500}, Case{400, 0, 500},      // a later block placed later: held
                 Case{1800, 0, 1800}, Case{5000, 0, 2047},  // not past the last frame handed
                 Case{5000, 20000, 2047 + 882}, Case{-1, 0, 2047 + 882}}) {
    EXPECT_EQ(timeline.frameToldBySystem(c.told, c.aheadUs), c.expected) << c.told << " " << c.aheadUs;
  }
}

TEST(AudioTimeline, PlaceIsTheLastChangeAtOrBeforeTheFrame) {
  AudioTimeline timeline;
  timeline.reset(kRate, kLatency);
  timeline.publish(0, {0, 0});
  timeline.publish(1000, {0, 1});
  timeline.publish(2000, {1, 0});
  struct Case {
    int64_t frame;
    int32_t order;
    int32_t row;
  };
  for (Case c :
       {Case{0, 0, 0}, Case{999, 0, 0}, Case{1000, 0, 1}, Case{1999, 0, 1}, Case{2000, 1, 0}, Case{1 << 30, 1, 0}}) {
    SongPlace place = timeline.placeAt(c.frame);
    EXPECT_EQ(place.order, c.order) << c.frame;
    EXPECT_EQ(place.row, c.row) << c.frame;
  }
}

TEST(AudioTimeline, LappedRingAnswersWithTheOldestKept) {
  AudioTimeline timeline;
  timeline.reset(kRate, kLatency);
  const int32_t changes = AudioTimeline::kRingSize * 3 + 5;
  for (int32_t i = 0; i < changes; ++i) timeline.publish(i * 500, {i / 64, i % 64});
  SongPlace recent = timeline.placeAt((changes - 2) * 500 + 10);
  EXPECT_EQ(recent.order, (changes - 2) / 64);
  EXPECT_EQ(recent.row, (changes - 2) % 64);
  int32_t oldest = changes - AudioTimeline::kRingSize;
  SongPlace old = timeline.placeAt(0);
  EXPECT_EQ(old.order, oldest / 64);
  EXPECT_EQ(old.row, oldest % 64);
}

TEST(AudioTimeline, ResetStartsOver) {
  AudioTimeline timeline;
  timeline.reset(kRate, kLatency);
  timeline.publish(0, {3, 4});
  timeline.handOver(0, 4096);
  timeline.frameLeavingDevice(1000000);
  timeline.reset(kRate, kLatency);
  EXPECT_EQ(timeline.framesHandedOver(), 0);
  EXPECT_EQ(timeline.frameLeavingDevice(2000000), -1);
  EXPECT_EQ(timeline.placeAt(0).order, 0);
}

}  // namespace
