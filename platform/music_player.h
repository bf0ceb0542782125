// The song: loads the module, plays it on the audio device (or silently, in time, when there
// is none) and tells which order and row are being heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio_clock.h"
#include "platform/audio_module.h"
#include "platform/audio_timeline.h"
#include "platform/clock.h"
#include "platform/song_position.h"
#include "platform/status.h"

enum class MusicOutput {
  // The default audio device. Without one (no sound card, device busy, or only SDL's dummy or
  // disk driver, which keep no real time) the song plays silently, driven by the clock.
  Automatic,
  // The default audio device whatever SDL's driver, dummy included; silent only when it cannot
  // be opened (tests run the callback path on the dummy driver with it).
  AnyDevice,
  // Never opens a device: the song advances with the clock, unheard.
  Silent,
  // No device: the caller stands in for it and calls fillDevice() (tests drive it by hand).
  Manual,
};

struct MusicOptions {
  MusicOutput output = MusicOutput::Automatic;
  AudioClock* clock = nullptr;  // nullptr: steadyAudioClock()
  int32_t deviceFrames = 1024;  // device buffer asked for
  // Frames the device still holds when a callback starts; -1: as the sound system reports
  // them at each callback, or one device buffer where it does not.
  int32_t latencyFrames = -1;
  // While the song is heard through a device, the platform's clock follows it.
  bool leadsClock = true;
};

// Use from the main thread:
//   MusicPlayer music;                     // or MusicPlayer music({MusicOutput::Silent})
//   music.init();                          // fails only for a bad rate: no device means silence
//   if (failed(music.load("zotintro.xm"))) -> show a box naming the file, exit nonzero
//   music.play();
//   ... music.order(), music.row() at every use (this is the show's SongPosition) ...
//   music.free(); music.close();
// order() and row() never block the audio thread. Before play(), after free() or without a
// song they report (0, 0). The song plays once; from its end on they keep its last order and row.
class MusicPlayer final : public SongPosition, public HeardSound {
 public:
  explicit MusicPlayer(const MusicOptions& options = {});
  ~MusicPlayer() override;
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Opens the output at mixRate frames a second, 16-bit stereo. E_INVALIDARG for a rate outside
  // AudioModule::kMinRate..kMaxRate, E_FAIL when already initialised.
  Status init(int32_t mixRate = 44100);
  // Loads a module, replacing any. E_FAIL when not initialised, when the file cannot be read or
  // holds no module (loadError() says why); E_INVALIDARG without a name.
  Status load(const char* fileName);
  // Starts the loaded song from its beginning; no effect while it plays. E_FAIL without init or
  // a song.
  Status play();
  // Stops and drops the song.
  void free();
  // Frees the song and releases the device; init() may be called again.
  void close();

  int32_t order() override { return position().order; }
  int32_t row() override { return position().row; }
  bool ended() override { return finished(); }
  // Order and row of one same moment (two separate calls may straddle a row change).
  SongPlace position();
  // The frame of the song heard when a frame begun now is seen (presentLead() ahead), as
  // position() reads it; -1 before the sound starts.
  int64_t heardFrame();
  // heardFrame() in microseconds, or -1 when silent or before the sound starts.
  int64_t heardMicroseconds() override;
  // True once the song's last frame has been heard.
  bool finished();
  // True when no device plays the sound (chosen, or fallen back to).
  bool silent() const { return silentPath; }
  const char* loadError() const { return module.errorText().c_str(); }

  // The device's request: fills `frames` stereo frames and records their positions.
  // queuedFrames: what the sound system said it still held unheard as the request came (-1: it
  // did not say). Called on the audio thread, or by hand with MusicOutput::Manual (then never at
  // the same time as load, play, free or close).
  void fillDevice(int16_t* stereoOut, int32_t frames, int32_t queuedFrames = -1);

 private:
  static void audioCallback(void* user, uint8_t* stream, int length);
  bool openDevice(bool realTimeOnly);
  void closeDevice();
  void catchUpSilently();
  bool deviceLost() const;
  void playOnSilently();
  void reportHeard(int64_t heardFrames, SongPlace place);
  int64_t frameHeardAt(int64_t nowUs, int64_t aheadUs);

  MusicOptions options;
  AudioClock* clock;
  int32_t rate = 44100;
  int32_t latency = 0;
  bool initialised = false;
  bool silentPath = false;
  bool audioSubsystem = false;
  uint32_t device = 0;

  AudioModule module;
  AudioTimeline timeline;
  std::atomic<bool> playing{false};
  std::vector<int16_t> scratch;  // rendered sound on its way to the device, or discarded

  // Audio thread: the last position published, and the frame the song ended at (-1: not yet).
  SongPlace lastPublished;
  bool anyPublished = false;
  std::atomic<int64_t> endFrame{-1};

  // Silent path, main thread: when play() began and the frames rendered since.
  int64_t startUs = 0;
  int64_t silentFrames = 0;
  // Main thread: play time of the next debug report of the song's heard position.
  int64_t nextReportUs = 0;
};
