// Frame-exact rendering of the song for captures.
#include "platform/offline_song.h"

#include <algorithm>

// Resets the frame count before loading, so songFrames() is zero even when the load fails.
Status OfflineSong::load(const char* fileName, int32_t mixRate) {
  rendered = 0;
  return module.load(fileName, mixRate);
}

Status OfflineSong::render(int16_t* stereoOut, int32_t frames) {
  if (!module.loaded()) return E_FAIL;
  if (!stereoOut || frames < 0) return E_INVALIDARG;
  // Near the song's end fewer frames may come back; only those count as song frames, and the rest
  // of the buffer is zeroed.
  int32_t got = module.renderStereo(stereoOut, frames);
  rendered += got;
  std::fill(stereoOut + static_cast<size_t>(got) * 2, stereoOut + static_cast<size_t>(frames) * 2, int16_t{0});
  return S_OK;
}
