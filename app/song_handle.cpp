// The process-wide song handle.
#include "app/song_handle.h"

namespace {
FixedSongPosition silence;
SongPosition* current = &silence;
}  // namespace

SongPosition& song() { return *current; }

void setSong(SongPosition* position) { current = position ? position : &silence; }
