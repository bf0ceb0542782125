// RIFF/WAVE writer for 16-bit stereo PCM.
#include "tools/common/wav_file.h"

#include <cerrno>

namespace {

// Keeps the first failure's error number; returns false for the caller to pass on.
bool failed(int* failure) {
  if (*failure == 0) *failure = errno ? errno : EIO;
  return false;
}

void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The 44-byte header for dataBytes of 16-bit stereo at rate.
void makeHeader(uint8_t* h, int32_t rate, uint32_t dataBytes) {
  const uint16_t channels = 2, bits = 16;
  const uint32_t blockAlign = channels * bits / 8;
  h[0] = 'R', h[1] = 'I', h[2] = 'F', h[3] = 'F';
  putLe32(h + 4, 36 + dataBytes);
  h[8] = 'W', h[9] = 'A', h[10] = 'V', h[11] = 'E';
  h[12] = 'f', h[13] = 'm', h[14] = 't', h[15] = ' ';
  putLe32(h + 16, 16);
  putLe16(h + 20, 1);  // PCM
  putLe16(h + 22, channels);
  putLe32(h + 24, static_cast<uint32_t>(rate));
  putLe32(h + 28, static_cast<uint32_t>(rate) * blockAlign);
  putLe16(h + 32, static_cast<uint16_t>(blockAlign));
  putLe16(h + 34, bits);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  putLe32(h + 40, dataBytes);
}

}  // namespace

WavFile::~WavFile() { close(); }

bool WavFile::open(const std::string& path, int32_t sampleRate) {
  close();
  failure = 0;
  file = std::fopen(path.c_str(), "wb");
  if (!file) return failed(&failure);
  rate = sampleRate;
  dataBytes = 0;
  uint8_t header[44];
  makeHeader(header, rate, 0);
  return std::fwrite(header, 1, sizeof header, file) == sizeof header || failed(&failure);
}

bool WavFile::write(const int16_t* stereo, int32_t frames) {
  if (!file || frames <= 0) return file != nullptr;
  uint8_t buffer[4096];
  size_t filled = 0;
  for (int32_t i = 0; i < frames * 2; ++i) {
    putLe16(buffer + filled, static_cast<uint16_t>(stereo[i]));  // little-endian whatever the host
    filled += 2;
    if (filled == sizeof buffer || i == frames * 2 - 1) {
      if (std::fwrite(buffer, 1, filled, file) != filled) return failed(&failure);
      filled = 0;
    }
  }
  dataBytes += static_cast<uint32_t>(frames) * 4;
  return true;
}

bool WavFile::close() {
  if (!file) return true;
  uint8_t header[44];
  makeHeader(header, rate, dataBytes);
  // Flushed first: what is still buffered is where a full disk shows.
  bool ok = (std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0 &&
             std::fwrite(header, 1, sizeof header, file) == sizeof header) ||
            failed(&failure);
  ok = (std::fclose(file) == 0 || failed(&failure)) && ok;
  file = nullptr;
  return ok;
}
