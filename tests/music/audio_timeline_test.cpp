// The device clock mapping's guards and the position ring's lookups.
#include <gtest/gtest.h>

#include "platform/audio_timeline.h"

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
  EXPECT_EQ(timeline.frameLeavingDevice(0), 0);            // still in the device's buffer
  EXPECT_EQ(timeline.frameLeavingDevice(100000), 1023);    // a stalled callback holds it
  timeline.handOver(110000, 1024);                         // a late callback: 512 by its own count
  EXPECT_EQ(timeline.frameLeavingDevice(110000), 1023);    // but never backwards
  EXPECT_EQ(timeline.frameLeavingDevice(130000), 1024 - kLatency + 882);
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
  for (Case c : {Case{0, 0, 0}, Case{999, 0, 0}, Case{1000, 0, 1}, Case{1999, 0, 1},
                 Case{2000, 1, 0}, Case{1 << 30, 1, 0}}) {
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
