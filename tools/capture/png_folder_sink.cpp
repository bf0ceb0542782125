// Output as a folder of numbered PNG frames and one WAV file.
#include "tools/capture/png_folder_sink.h"

#include <cstdio>
#include <filesystem>

#include "tools/common/png_file.h"

bool PngFolderSink::begin(int32_t width, int32_t height, int32_t, int32_t sampleRate, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot make folder " + folder + ": " + ec.message();
    return false;
  }
  frameWidth = width;
  frameHeight = height;
  if (!audio.open(folder + "/audio.wav", sampleRate)) {
    *error = "cannot write " + folder + "/audio.wav";
    return false;
  }
  return true;
}

bool PngFolderSink::writeFrame(const uint8_t* bgrx, int32_t pitch) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06d.png", static_cast<int>(framesWritten));
  ++framesWritten;
  return writePng(folder + name, bgrx, frameWidth, frameHeight, pitch);
}

bool PngFolderSink::writeAudio(const int16_t* stereo, int32_t frames) { return audio.write(stereo, frames); }

bool PngFolderSink::finish(std::string* error) {
  if (!audio.close()) {
    *error = "cannot complete " + folder + "/audio.wav";
    return false;
  }
  return true;
}
