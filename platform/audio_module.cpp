// The one place that drives libopenmpt: loading, rendering in slices, position and song end.
#include "platform/audio_module.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Reads a whole file of at most maxBytes; false with a reason when it cannot.
bool readWholeFile(const char* fileName, int64_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& reason) {
  FILE* file = std::fopen(fileName, "rb");
  if (!file) {
    reason = std::strerror(errno);
    return false;
  }
  bytes.clear();
  uint8_t chunk[65536];
  size_t got = 0;
  bool tooLarge = false;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (static_cast<int64_t>(bytes.size() + got) > maxBytes) {
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) reason = "read error";
  if (tooLarge) reason = "file too large";
  return !readError && !tooLarge;
}

}  // namespace

AudioModule::~AudioModule() { unload(); }

Status AudioModule::load(const char* fileName, int32_t mixRate) {
  unload();
  lastError.clear();
  if (!fileName || mixRate < kMinRate || mixRate > kMaxRate) {
    lastError = "invalid argument";
    return E_INVALIDARG;
  }
  std::vector<uint8_t> bytes;
  if (!readWholeFile(fileName, kMaxFileBytes, bytes, lastError)) return E_FAIL;

  int error = 0;
  const char* message = nullptr;
  module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                              nullptr, openmpt_error_func_ignore, nullptr, &error,
                                              &message, nullptr);
  if (!module) {
    lastError = message ? message : "not a module";
    openmpt_free_string(message);
    return E_FAIL;
  }
  openmpt_free_string(message);
  // Play once: at the end the read comes back short instead of starting over.
  openmpt_module_set_repeat_count(module, 0);
  openmpt_module_ctl_set_text(module, "play.at_end", "stop");
  rate = mixRate;
  return S_OK;
}

void AudioModule::unload() {
  if (module) openmpt_module_destroy(module);
  module = nullptr;
  songEnded = false;
  currentOrder = 0;
  currentRow = 0;
}

int32_t AudioModule::renderStereo(int16_t* stereoOut, int32_t frames) {
  return render(stereoOut, frames, 2);
}

int32_t AudioModule::renderMono(int16_t* monoOut, int32_t frames) {
  return render(monoOut, frames, 1);
}

int32_t AudioModule::render(int16_t* out, int32_t frames, int32_t channels) {
  int32_t done = 0;
  while (module && !songEnded && done < frames) {
    int32_t wanted = std::min(kSliceFrames, frames - done);
    int16_t* slice = out + static_cast<size_t>(done) * channels;
    size_t got = channels == 2
                     ? openmpt_module_read_interleaved_stereo(module, rate, wanted, slice)
                     : openmpt_module_read_mono(module, rate, wanted, slice);
    done += static_cast<int32_t>(got);
    // A short slice is the song's end; what the library reports after it is the restart point,
    // so the position stays at the last full slice's row.
    if (static_cast<int32_t>(got) < wanted) {
      songEnded = true;
    } else {
      notePosition();
    }
  }
  return done;
}

// The library's position after a full slice is that of the slice's last frame: a row starts
// only when its first frame is rendered.
void AudioModule::notePosition() {
  currentOrder = std::max(0, openmpt_module_get_current_order(module));
  currentRow = std::max(0, openmpt_module_get_current_row(module));
}
