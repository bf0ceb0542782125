// The flight's musical plan, shared with the song: flight time 0 is order 3 row 0, and each of the orders
// 3 to 10 lasts 64 rows at speed 6 and 125 beats a minute, 7.68 s.
#pragma once

#include <cstdint>

#include "fx/show_timeline.h"

namespace flight {
constexpr int32_t kTicksPerSecond = 4800;
constexpr int32_t kFirstOrder = kFirst3DOrder;
constexpr int32_t kOrderCount = kFirstClosingOrder - kFirst3DOrder;  // orders 3 to 10
constexpr int32_t kOrderTicks = 36864;                               // 7.68 s
constexpr int32_t kRowTicks = kOrderTicks / kRowsPerOrder;
constexpr int32_t kFlightTicks = kOrderCount * kOrderTicks;

// Flight tick of a row of a song order.
constexpr int32_t orderTick(int32_t order, int32_t row = 0) {
  return (order - kFirstOrder) * kOrderTicks + row * kRowTicks;
}

// The order starts where the flight cuts to the next space (the eye jumps between two samples one tick
// apart), and so where the view may turn at once. Order 5 has no cut: the eye passes a doorway on its downbeat.
constexpr int32_t kCutOrders[] = {4, 6, 7, 8, 9, 10};
// The order starts inside the flight, each where the song changes section.
constexpr int32_t kFirstInnerOrder = kFirstOrder + 1;
constexpr int32_t kLastInnerOrder = kFirstOrder + kOrderCount - 1;
}  // namespace flight
