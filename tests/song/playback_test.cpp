// The committed song in two independent players: what they agree on, where it goes, how loud.
#include <gtest/gtest.h>

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fx/show_timeline.h"

namespace {

constexpr int kQuitOrder = kEndOrder;
constexpr int kRate = 44100;
constexpr size_t kChunk = 256;          // under 6 ms: every 60 ms row is seen
constexpr double kOrderSeconds = 7.68;  // 64 rows at 125 BPM, speed 6
constexpr double kRowSeconds = kOrderSeconds / 64;
// The 2D parts as the pictures need them: order 1 reaches its first picture in a bar of rows at
// double speed, the logo stands alone for half an order, the text burns in within one bar, and
// the final card stands for orders 15 and 16.
constexpr double kOrderLengths[] = {
    kOrderSeconds,    32 * kRowSeconds / 2 + 32 * kRowSeconds,
    kOrderSeconds,    kOrderSeconds,
    kOrderSeconds,    kOrderSeconds,
    kOrderSeconds,    kOrderSeconds,
    kOrderSeconds,    kOrderSeconds,
    kOrderSeconds,    32 * kRowSeconds,
    kOrderSeconds,    16 * kRowSeconds,
    kOrderSeconds,    32 * kRowSeconds,
    32 * kRowSeconds,
};
constexpr double kTailSeconds = 4 * kRowSeconds;

double songSeconds() {
  double total = kTailSeconds;
  for (double length : kOrderLengths) {
    total += length;
  }
  return total;
}

const std::string& songPath() {
  static const std::string path = std::string(ZOT_DATA_DIR) + "/zotintro.xm";
  return path;
}

std::vector<char> songBytes() {
  std::ifstream in(songPath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One whole-song render at default settings, with the positions passed and the level per order.
struct Render {
  std::vector<int> orders;  // each order as first seen, in playing order
  std::set<std::pair<int, int>> rowsSeen;
  std::map<int, double> meanSquare;        // per order, both channels
  std::map<int, double> eighthMeanSquare;  // per order * 8 + row / 8
  std::map<int, double> orderStart;        // seconds, when each order was first heard
  float peak = 0.0f;
  double seconds = 0.0;
  bool wentBack = false;
};

const Render& render() {
  static const Render result = [] {
    Render r;
    const std::vector<char> bytes = songBytes();
    openmpt::module module(bytes);
    module.set_repeat_count(0);
    std::vector<float> buffer(kChunk * 2);
    std::map<int, std::pair<double, size_t>> energy;
    std::map<int, std::pair<double, size_t>> eighthEnergy;
    size_t frames = 0;
    for (;;) {
      const size_t count = module.read_interleaved_stereo(kRate, kChunk, buffer.data());
      if (count == 0) {
        break;
      }
      const int order = module.get_current_order();
      if (!r.orders.empty() && order < r.orders.back()) {
        r.wentBack = true;
      }
      if (r.orders.empty() || order != r.orders.back()) {
        r.orders.push_back(order);
        r.orderStart[order] = static_cast<double>(frames) / kRate;
      }
      r.rowsSeen.insert({order, module.get_current_row()});
      auto& [sum, samples] = energy[order];
      auto& [eighthSum, eighthSamples] = eighthEnergy[order * 8 + module.get_current_row() / 8];
      for (size_t i = 0; i < count * 2; ++i) {
        r.peak = std::max(r.peak, std::fabs(buffer[i]));
        const double square = static_cast<double>(buffer[i]) * buffer[i];
        sum += square;
        eighthSum += square;
      }
      samples += count * 2;
      eighthSamples += count * 2;
      frames += count;
    }
    for (const auto& [order, e] : energy) {
      r.meanSquare[order] = e.second > 0 ? e.first / static_cast<double>(e.second) : 0.0;
    }
    for (const auto& [eighth, e] : eighthEnergy) {
      r.eighthMeanSquare[eighth] = e.second > 0 ? e.first / static_cast<double>(e.second) : 0.0;
    }
    r.seconds = static_cast<double>(frames) / kRate;
    return r;
  }();
  return result;
}

double toDb(double meanSquare) { return meanSquare > 0.0 ? 10.0 * std::log10(meanSquare) : -200.0; }

double rmsDb(int order) { return toDb(render().meanSquare.at(order)); }

// Level over rows 8 * section to 8 * section + 7 of an order.
double eighthRmsDb(int order, int section) { return toDb(render().eighthMeanSquare.at(order * 8 + section)); }

// libxmp's own playback: the orders it passes through and the seconds until it would repeat.
std::pair<std::vector<int>, double> playWithXmp() {
  std::vector<int> orders;
  size_t frames = 0;
  xmp_context xmp = xmp_create_context();
  if (xmp_load_module(xmp, songPath().c_str()) != 0) {
    xmp_free_context(xmp);
    return {orders, 0.0};
  }
  xmp_start_player(xmp, kRate, 0);
  xmp_frame_info info;
  while (xmp_play_frame(xmp) == 0) {
    xmp_get_frame_info(xmp, &info);
    if (info.loop_count > 0) {
      break;
    }
    if (orders.empty() || orders.back() != info.pos) {
      orders.push_back(info.pos);
    }
    frames += static_cast<size_t>(info.buffer_size) / 4;  // 16-bit stereo
  }
  xmp_end_player(xmp);
  xmp_release_module(xmp);
  xmp_free_context(xmp);
  return {orders, static_cast<double>(frames) / kRate};
}

TEST(SongPlayers, BothPlayThroughTheSameOrdersForTheSameTime) {
  const auto [xmpOrders, xmpSeconds] = playWithXmp();
  const Render& r = render();
  EXPECT_EQ(xmpOrders, r.orders);
  EXPECT_NEAR(xmpSeconds, r.seconds, r.seconds * 0.01);
}

TEST(SongPlayback, RunsThroughEveryRowOfEveryOrderToTheQuitOrderWithoutLoopingBack) {
  const Render& r = render();
  EXPECT_FALSE(r.wentBack);
  std::vector<int> expected;
  for (int order = 0; order <= kQuitOrder; ++order) {
    expected.push_back(order);
  }
  EXPECT_EQ(r.orders, expected);
  EXPECT_NEAR(r.seconds, songSeconds(), 0.1);
}

// The flight's camera is timed from order 3 at 7.68 s an order; the 2D parts take what their
// pictures need.
TEST(SongPlayback, EveryOrderLastsWhatTheShowPlansForIt) {
  const Render& r = render();
  for (int order = 0; order < kQuitOrder; ++order) {
    ASSERT_TRUE(r.orderStart.count(order) && r.orderStart.count(order + 1)) << "order " << order;
    EXPECT_NEAR(r.orderStart.at(order + 1) - r.orderStart.at(order), kOrderLengths[order], 0.02) << "order " << order;
  }
}

TEST(SongPlayback, ReachesThePictureCueRows) {
  const Render& r = render();
  for (const PictureCue& cue : kPictureCues) {
    EXPECT_TRUE(r.rowsSeen.count({cue.order, cue.row})) << "order " << cue.order << " row " << cue.row;
  }
  EXPECT_TRUE(r.rowsSeen.count({kQuitOrder, 0}));
}

TEST(SongPlayback, PeakStaysBelowFullScale) {
  const double peakDb = 20.0 * std::log10(render().peak);
  RecordProperty("peak_dbfs", std::to_string(peakDb));
  EXPECT_LT(peakDb, -1.0);
  EXPECT_GT(peakDb, -12.0) << "far too quiet";
}

TEST(SongPlayback, TheDropIsTheBiggestHitAndTheEndingFades) {
  // The breakdown at order 7 falls below what comes before and after it; the drop at order 8
  // and the peak at 9 are the loudest of the flight, and every 2D part stays under them.
  EXPECT_LT(rmsDb(7), rmsDb(6) - 1.0);
  EXPECT_LT(rmsDb(7), rmsDb(8) - 2.0);
  for (int order : {3, 4, 5, 6, 7, 10}) {
    EXPECT_LT(rmsDb(order), rmsDb(8)) << "order " << order;
  }
  for (int order : {0, 1, 2, 11, 12, 13, 14, 15, 16}) {
    EXPECT_LT(rmsDb(order), rmsDb(8) - 1.0) << "order " << order;
  }
  EXPECT_LT(rmsDb(0), rmsDb(1)) << "the opening is the quiet start";
  EXPECT_LT(rmsDb(15), rmsDb(11)) << "the closing winds down";
  // The final chord rings out within order 16's 32 rows; the quit order is silent.
  for (int section = 1; section < 4; ++section) {
    EXPECT_LT(eighthRmsDb(16, section), eighthRmsDb(16, section - 1) - 3.0) << "rows from " << 8 * section;
  }
  EXPECT_LT(eighthRmsDb(16, 3), -45.0);
  EXPECT_LT(rmsDb(kQuitOrder), -60.0);
}

}  // namespace
