// Output as a folder of numbered PNG frames and one WAV file.
#include "tools/capture/png_folder_sink.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/common/png_file.h"

bool PngFolderSink::begin(int32_t width, int32_t height, int32_t, int32_t sampleRate, std::string* error) {
  std::error_code ec;
  // An existing folder is no error, because ec is set only when the folder cannot be made.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot make folder " + folder + ": " + ec.message();
    return false;
  }
  frameWidth = width;
  frameHeight = height;
  // The WAV is opened only after the folder exists, because it lives inside that folder.
  if (!audio.open(audioPath(), sampleRate)) {
    *error = "cannot write " + audioPath() + ": " + std::strerror(audio.error());
    return false;
  }
  return true;
}

std::string PngFolderSink::inFolder(const char* name) const {
  // This avoids a doubled slash when the folder name already ends in '/': both "out" and "out/"
  // give "out/audio.wav".
  return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + name;
}

std::string PngFolderSink::audioPath() const { return inFolder("audio.wav"); }

bool PngFolderSink::writeFrame(const uint8_t* bgrx, int32_t pitch, std::string* error) {
  char name[32];
  // The names are zero-padded to six digits so they sort in order. framesWritten counts only
  // successful writes, so a frame that failed leaves no gap in the numbering.
  std::snprintf(name, sizeof name, "frame-%06d.png", static_cast<int>(framesWritten));
  const std::string path = inFolder(name);
  std::string reason;
  if (!writePng(path, bgrx, frameWidth, frameHeight, pitch, &reason)) {
    *error = "cannot write " + path + ": " + reason;
    return false;
  }
  // The counter moves only after the PNG is complete.
  ++framesWritten;
  return true;
}

bool PngFolderSink::writeAudio(const int16_t* stereo, int32_t frames, std::string* error) {
  if (audio.write(stereo, frames)) return true;
  *error = "cannot write " + audioPath() + ": " + std::strerror(audio.error());
  return false;
}

bool PngFolderSink::finish(std::string* error) {
  // Closing can still fail, and its errno is reported through the same wording that writeAudio
  // uses.
  if (!audio.close()) {
    *error = "cannot write " + audioPath() + ": " + std::strerror(audio.error());
    return false;
  }
  return true;
}

// The frames written are whole and stay; the sound is closed with the sizes it has.
void PngFolderSink::abandon() { audio.close(); }
