// The show's timeline: the song orders and rows that time every part of the show. The
// director, the 2D stage, the song generator and the tests all read it from here.
#pragma once

#include <cstdint>

// The opening phase's picture cues: each copies its picture onto the canvas on every frame
// of its row.
enum class CuePicture { Enter, The, Game };
struct PictureCue {
  int32_t order;
  int32_t row;
  CuePicture picture;
};
constexpr PictureCue kPictureCues[] = {
    {1, 32, CuePicture::Enter},
    {2, 0, CuePicture::The},
    {2, 32, CuePicture::Game},
};

// A full pattern of the song has this many rows: the opening's orders and the flight's are full;
// the closing's are as long as their pictures need.
constexpr int32_t kRowsPerOrder = 64;

// Orders 0 to 2: the 2D stage's opening phase; order 0 traces the mask, orders 1 and 2 smear
// the pictures towards the crosshair.
constexpr int32_t kFirstCrosshairOrder = 1;
// Orders 3 to 10: the 3D flight through the room.
constexpr int32_t kFirst3DOrder = 3;
// Orders 11 to 16: the 2D stage's closing phase.
constexpr int32_t kFirstClosingOrder = 11;
// The show quits once the song reaches this order.
constexpr int32_t kEndOrder = 17;

// The closing phase by order: the plain logo up to order 11, then these; orders 15 and 16
// keep the last frame of order 14.
constexpr int32_t kLensOrder = 12;         // the logo through the ripple lens
constexpr int32_t kTextOrder = 13;         // the text burnt into the last lens frame
constexpr int32_t kRippledTextOrder = 14;  // the logo plus the rippled text
constexpr int32_t kFirstFrozenOrder = 15;

// The stage's phase by order; it is asked for orders 3 to 10 too, though the director does
// not call the stage then.
enum class StagePhase : int32_t { Opening = 1, Closing = 2, None = 99 };
constexpr int32_t kLastOpeningOrder = kFirst3DOrder - 1;
constexpr int32_t kLastClosingOrder = kEndOrder - 1;
constexpr StagePhase selectPhase(int32_t order) {
  if (order <= kLastOpeningOrder) return StagePhase::Opening;
  if (order <= kLastClosingOrder) return StagePhase::Closing;
  return StagePhase::None;
}
