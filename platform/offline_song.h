// The song rendered frame-exact, away from any device: for captures that run slower or faster
// than real time. Its position is the one the song reaches after exactly the frames rendered.
#pragma once

#include <cstdint>

#include "platform/audio_module.h"
#include "platform/song_position.h"
#include "platform/status.h"

// Use: load("zotintro.xm"), then per captured frame render(buffer, framesPerVideoFrame) and
// hand this object to the show as its SongPosition. Single-threaded.
class OfflineSong final : public SongPosition {
 public:
  // E_INVALIDARG: no name or a bad rate; E_FAIL: unreadable or not a module (loadError()).
  Status load(const char* fileName, int32_t mixRate = 44100);
  // Renders exactly `frames` interleaved 16-bit stereo frames (2 * frames values); after the
  // song's end the rest is silence. E_FAIL without a song, E_INVALIDARG for a null buffer or
  // negative count.
  Status render(int16_t* stereoOut, int32_t frames);

  // Row of the last frame rendered, (0, 0) before any; the last row heard once the song ended.
  int32_t order() override { return module.order(); }
  int32_t row() override { return module.row(); }
  bool ended() override { return module.ended(); }
  // Entries in the song's order list (0 without a song).
  int32_t orderCount() const { return module.orderCount(); }
  // Rows of the pattern that order plays (0 for none).
  int32_t rowsInOrder(int32_t order) const { return module.rowsInOrder(order); }
  // The song's length in seconds as the library measures it, played once.
  double durationSeconds() const { return module.durationSeconds(); }
  // Frames of song rendered so far (silence after the end not counted).
  int64_t songFrames() const { return rendered; }
  const char* loadError() const { return module.errorText().c_str(); }

 private:
  AudioModule module;
  int64_t rendered = 0;
};
