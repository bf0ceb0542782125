// One tracker module rendered on demand; its order and row are those of the last frame rendered.
#pragma once

#include <cstdint>
#include <string>

#include "platform/status.h"

struct openmpt_module;

// Not thread-safe: one thread at a time renders and asks the position.
class AudioModule {
 public:
  // Frames rendered per call into the library. Shorter than any row (a row lasts at least one
  // tick, 432 frames at 44 100 Hz), so a slice holds at most one row change and the song's end
  // always falls in a slice of its own last row.
  static constexpr int32_t kSliceFrames = 64;
  static constexpr int32_t kMinRate = 22050;
  static constexpr int32_t kMaxRate = 192000;
  // Larger files are not songs we play.
  static constexpr int64_t kMaxFileBytes = 64 << 20;

  AudioModule() = default;
  ~AudioModule();
  AudioModule(const AudioModule&) = delete;
  AudioModule& operator=(const AudioModule&) = delete;

  // Reads the file and builds the module, set to play once and stop at its end. What the
  // library noticed in a song it can still play (a truncated file...) goes to standard error
  // in one warning line.
  // E_INVALIDARG: no name or a rate outside kMinRate..kMaxRate. E_FAIL: the file cannot be read
  // or holds no module (errorText() says which). A failed load leaves no module.
  Status load(const char* fileName, int32_t mixRate);
  void unload();
  bool loaded() const { return module != nullptr; }

  // Renders up to `frames` frames (interleaved stereo, or mono where the sound is discarded)
  // and returns how many; fewer only at the song's end, after which it renders nothing.
  int32_t renderStereo(int16_t* stereoOut, int32_t frames);
  int32_t renderMono(int16_t* monoOut, int32_t frames);

  // True once a render came back short (the song has played to its end), or once the song
  // jumped back to an order it had already passed: from there it would only repeat itself.
  bool ended() const { return songEnded; }
  // Entries in the order list, and the length of one play-through; 0 without a module.
  int32_t orderCount() const;
  // Rows of the pattern at this entry of the order list; 0 for a marker, an entry past the
  // list or without a module.
  int32_t rowsInOrder(int32_t order) const;
  double durationSeconds() const;
  // What the library noticed while loading (a truncated file, missing samples...), one line;
  // empty when nothing.
  const std::string& loadWarnings() const { return warnings; }
  // Position of the last frame rendered; (0, 0) before the first. Kept at the last row heard
  // once the song has ended (the library itself then reports its restart position).
  int32_t order() const { return currentOrder; }
  int32_t row() const { return currentRow; }
  int32_t mixRate() const { return rate; }
  const std::string& errorText() const { return lastError; }

 private:
  int32_t render(int16_t* out, int32_t frames, int32_t channels);
  void notePosition();
  void noteLoadWarnings();

  openmpt_module* module = nullptr;
  int32_t rate = 44100;
  bool songEnded = false;
  int32_t currentOrder = 0;
  int32_t currentRow = 0;
  int32_t furthestOrder = 0;
  std::string lastError;
  std::string warnings;
};
