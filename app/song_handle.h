// The process-wide song the show reads its order and row from.
#pragma once

#include "platform/song_position.h"

// The song set by the entry; a position fixed at order 0, row 0 until then.
SongPosition& song();
// Makes position the process-wide song (null: back to the fixed one); not owned.
void setSong(SongPosition* position);

// The order at which the show is over.
constexpr int32_t kLastOrder = 17;
