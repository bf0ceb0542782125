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
bool readWholeFile(const char* fileName, int64_t maxBytes, std::vector<uint8_t>& bytes, std::string& reason) {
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

uint32_t readLe(const std::vector<uint8_t>& bytes, uint64_t at, int32_t size) {
  uint32_t value = 0;
  for (int32_t i = size - 1; i >= 0; --i) {
    uint64_t index = at + i;
    value = value << 8 | (index < bytes.size() ? bytes[static_cast<size_t>(index)] : 0);
  }
  return value;
}

// The bytes an extended module's headers announce, walked header by header as far as the file
// goes (past its end the count stops growing); 0 when the file is no such module. The library plays a shorter file
// without a word, silent where it ends.
uint64_t xmAnnouncedBytes(const std::vector<uint8_t>& bytes) {
  constexpr char kMagic[] = "Extended Module: ";
  constexpr uint64_t kSongHeaderAt = 60;
  if (bytes.size() < kSongHeaderAt + 16 || std::memcmp(bytes.data(), kMagic, sizeof kMagic - 1) != 0) return 0;
  uint32_t patterns = readLe(bytes, 70, 2);
  uint32_t instruments = readLe(bytes, 72, 2);
  uint64_t at = kSongHeaderAt + readLe(bytes, kSongHeaderAt, 4);
  for (uint32_t p = 0; p < patterns && at <= bytes.size(); ++p) {
    at += readLe(bytes, at, 4) + readLe(bytes, at + 7, 2);  // header, then packed data
  }
  for (uint32_t i = 0; i < instruments && at <= bytes.size(); ++i) {
    uint32_t samples = readLe(bytes, at + 27, 2);
    uint32_t sampleHeader = samples > 0 ? readLe(bytes, at + 29, 4) : 0;
    at += readLe(bytes, at, 4);
    uint64_t data = 0;
    for (uint32_t k = 0; k < samples; ++k) data += readLe(bytes, at + uint64_t{k} * sampleHeader, 4);
    at += uint64_t{samples} * sampleHeader + data;
  }
  return at;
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
  module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                              openmpt_error_func_ignore, nullptr, &error, &message, nullptr);
  if (!module) {
    lastError = message ? message : "not a module";
    openmpt_free_string(message);
    return E_FAIL;
  }
  openmpt_free_string(message);
  noteLoadWarnings();
  uint64_t announced = xmAnnouncedBytes(bytes);
  if (announced > bytes.size()) {
    if (!warnings.empty()) warnings += "; ";
    warnings += "truncated: its patterns or samples run past the file's end at byte " + std::to_string(bytes.size()) +
                ", the rest plays silent";
  }
  // A damaged song still plays, partly silent: worth a word.
  if (!warnings.empty()) std::fprintf(stderr, "warning: song \"%s\": %s\n", fileName, warnings.c_str());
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
  furthestOrder = 0;
  warnings.clear();
}

int32_t AudioModule::orderCount() const { return module ? openmpt_module_get_num_orders(module) : 0; }

int32_t AudioModule::rowsInOrder(int32_t order) const {
  if (!module || order < 0 || order >= orderCount()) return 0;
  // An order's entry may be a skip or stop marker rather than a pattern: it plays no rows.
  int32_t pattern = openmpt_module_get_order_pattern(module, order);
  if (pattern < 0 || pattern >= openmpt_module_get_num_patterns(module)) return 0;
  return openmpt_module_get_pattern_num_rows(module, pattern);
}

double AudioModule::durationSeconds() const { return module ? openmpt_module_get_duration_seconds(module) : 0.0; }

// The library's loading warnings, one a line, joined into one line.
void AudioModule::noteLoadWarnings() {
  const char* text = openmpt_module_get_metadata(module, "warnings");
  if (!text) return;
  warnings = text;
  openmpt_free_string(text);
  while (!warnings.empty() && (warnings.back() == '\n' || warnings.back() == '\r')) warnings.pop_back();
  for (char& c : warnings) {
    if (c == '\n') c = ';';
    if (c == '\r') c = ' ';
  }
}

int32_t AudioModule::renderStereo(int16_t* stereoOut, int32_t frames) { return render(stereoOut, frames, 2); }

int32_t AudioModule::renderMono(int16_t* monoOut, int32_t frames) { return render(monoOut, frames, 1); }

int32_t AudioModule::render(int16_t* out, int32_t frames, int32_t channels) {
  int32_t done = 0;
  while (module && !songEnded && done < frames) {
    int32_t wanted = std::min(kSliceFrames, frames - done);
    int16_t* slice = out + static_cast<size_t>(done) * channels;
    size_t got = channels == 2 ? openmpt_module_read_interleaved_stereo(module, rate, wanted, slice)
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
// only when its first frame is rendered. A jump back to an order already passed is a loop:
// the song has said all it has, so it ends there, at the last row before the jump.
void AudioModule::notePosition() {
  int32_t order = std::max(0, openmpt_module_get_current_order(module));
  if (order < furthestOrder) {
    songEnded = true;
    return;
  }
  furthestOrder = order;
  currentOrder = order;
  currentRow = std::max(0, openmpt_module_get_current_row(module));
}
