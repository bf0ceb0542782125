// The flight's musical plan, shared with the song: flight time 0 is order 3 row 0, and each of the orders
// 3 to 10 lasts 64 rows at speed 6 and 125 beats a minute, 7.68 s.
#pragma once

#include <cstdint>

#include "fx/show_timeline.h"

namespace flight {
constexpr int32_t kTicksPerSecond = 4800;
constexpr int32_t kFirstOrder = kFirst3DOrder;
constexpr int32_t kOrderCount = kFirstClosingOrder - kFirst3DOrder;  // orders 3 to 10
constexpr int32_t kOrderTicks = 36864;  // 7.68 s
constexpr int32_t kRowTicks = kOrderTicks / kRowsPerOrder;
constexpr int32_t kFlightTicks = kOrderCount * kOrderTicks;

// Flight tick of a row of a song order.
constexpr int32_t orderTick(int32_t order, int32_t row = 0) {
  return (order - kFirstOrder) * kOrderTicks + row * kRowTicks;
}

// Where the turn rate may jump: the reveal into the spiral, the breakdown and the drop.
constexpr int32_t kAccentTicks[] = {orderTick(kFlightAccentOrders[0]), orderTick(kFlightAccentOrders[1]),
                                    orderTick(kFlightAccentOrders[2])};
}  // namespace flight
