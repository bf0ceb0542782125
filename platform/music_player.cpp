// Plays the song through SDL audio with libopenmpt, or silently against the clock.
#include "platform/music_player.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/output_delay.h"
#include "platform/progress_report.h"
#include "platform/quiet_alsa.h"

namespace {

constexpr int32_t kChannels = 2;
constexpr int32_t kScratchFrames = 4096;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

// SDL's dummy and disk drivers consume sound only roughly in real time: no clock to follow.
bool keepsRealTime(const char* driver) {
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "disk") != 0;
}

}  // namespace

MusicPlayer::MusicPlayer(const MusicOptions& musicOptions)
    : options(musicOptions), clock(musicOptions.clock ? musicOptions.clock : &steadyAudioClock()) {}

MusicPlayer::~MusicPlayer() { close(); }

Status MusicPlayer::init(int32_t mixRate) {
  if (initialised) return E_FAIL;
  if (mixRate < AudioModule::kMinRate || mixRate > AudioModule::kMaxRate) return E_INVALIDARG;
  rate = mixRate;
  int32_t deviceFrames = std::max(AudioModule::kSliceFrames, options.deviceFrames);
  latency = options.latencyFrames >= 0 ? options.latencyFrames : deviceFrames;
  scratch.assign(static_cast<size_t>(kScratchFrames) * kChannels, 0);
  silentPath = options.output == MusicOutput::Silent;
  if (options.output == MusicOutput::Automatic) silentPath = !openDevice(true);
  if (options.output == MusicOutput::AnyDevice) silentPath = !openDevice(false);
  initialised = true;
  return S_OK;
}

bool MusicPlayer::openDevice(bool realTimeOnly) {
  quietenAlsa();
  // SIGINT and SIGTERM keep their default: they end the program at once, whatever it waits on.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "music: no audio (%s), the song plays silently\n", SDL_GetError());
    return false;
  }
  audioSubsystem = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (realTimeOnly && !keepsRealTime(driver)) {
    std::fprintf(stderr, "music: audio driver %s keeps no time, the song plays silently\n", driver ? driver : "(none)");
    closeDevice();
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  wanted.samples = static_cast<Uint16>(std::clamp(options.deviceFrames, 64, 16384));
  wanted.callback = audioCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // The buffer size may follow the device's, so one callback is one device period.
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) {
    std::fprintf(stderr, "music: no audio device (%s), the song plays silently\n", SDL_GetError());
    closeDevice();
    return false;
  }
  if (options.latencyFrames < 0) latency = obtained.samples;
  return true;
}

void MusicPlayer::closeDevice() {
  if (device != 0) SDL_CloseAudioDevice(device);
  device = 0;
  if (audioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioSubsystem = false;
}

Status MusicPlayer::load(const char* fileName) {
  if (!initialised) return E_FAIL;
  free();
  return module.load(fileName, rate);
}

Status MusicPlayer::play() {
  if (!initialised || !module.loaded()) return E_FAIL;
  if (playing.load()) return S_OK;
  // The system's account starts with the song (the device is paused until below): the first
  // frame it is given is the song's first.
  if (device != 0) watchOutput(rate, latency);
  if (device != 0) SDL_LockAudioDevice(device);
  timeline.reset(rate, latency);
  anyPublished = false;
  endFrame.store(-1);
  startUs = clock->microseconds();
  silentFrames = 0;
  nextReportUs = 0;
  playing.store(true);
  if (device != 0) {
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 0);
  }
  if (options.leadsClock && !silentPath) followSound(this);
  if (device != 0) {
    // For a debugger: where the sound's delay comes from on this system.
    const char* source = outputQueueSource();
    char line[96];
    std::snprintf(line, sizeof line, "zotintro: sound delay reported by %s\n",
                  source ? source : "nothing (one device buffer assumed)");
    debugOutput(line);
  }
  return S_OK;
}

void MusicPlayer::free() {
  if (followedSound() == this) followSound(nullptr);
  if (device != 0) {
    SDL_PauseAudioDevice(device, 1);
    SDL_LockAudioDevice(device);
  }
  playing.store(false);
  module.unload();
  if (device != 0) SDL_UnlockAudioDevice(device);
}

void MusicPlayer::close() {
  free();
  closeDevice();
  initialised = false;
}

void MusicPlayer::audioCallback(void* user, uint8_t* stream, int length) {
  auto* player = static_cast<MusicPlayer*>(user);
  int32_t frameBytes = kChannels * static_cast<int32_t>(sizeof(int16_t));
  int32_t frames = length / frameBytes;
  // Asked first, as the request comes: what the system holds then is what plays before it.
  int32_t queued = player->options.latencyFrames < 0 ? outputQueueFrames(player->rate) : -1;
  // Rendered into our own buffer and copied: the device's bytes are not ours to alias.
  for (int32_t done = 0; done < frames; done += kScratchFrames) {
    int32_t part = std::min(kScratchFrames, frames - done);
    player->fillDevice(player->scratch.data(), part, queued < 0 ? -1 : queued + done);
    std::memcpy(stream + static_cast<size_t>(done) * frameBytes, player->scratch.data(),
                static_cast<size_t>(part) * frameBytes);
  }
}

void MusicPlayer::fillDevice(int16_t* stereoOut, int32_t frames, int32_t queuedFrames) {
  int64_t callbackUs = clock->microseconds();
  int64_t first = timeline.framesHandedOver();
  int32_t done = 0;
  while (playing.load(std::memory_order_relaxed) && !module.ended() && done < frames) {
    int32_t wanted = std::min(AudioModule::kSliceFrames, frames - done);
    int32_t got = module.renderStereo(stereoOut + static_cast<size_t>(done) * kChannels, wanted);
    if (module.ended()) {
      endFrame.store(first + done + got, std::memory_order_release);
      done += got;
      break;
    }
    // The slice's position is that of its last frame; filed from its first, so a change is
    // reported at most one slice early, never late.
    SongPlace now{module.order(), module.row()};
    if (!anyPublished || now.order != lastPublished.order || now.row != lastPublished.row) {
      timeline.publish(first + done, now);
      lastPublished = now;
      anyPublished = true;
    }
    done += got;
  }
  std::fill(stereoOut + static_cast<size_t>(done) * kChannels, stereoOut + static_cast<size_t>(frames) * kChannels,
            int16_t{0});
  timeline.handOver(callbackUs, frames, queuedFrames);
}

void MusicPlayer::catchUpSilently() {
  int64_t elapsedUs = std::max<int64_t>(0, clock->microseconds() - startUs);
  // Up to and with the frame being heard now, as the device path reports it.
  int64_t target = elapsedUs * rate / kMicrosecondsPerSecond + 1;
  // Only the position matters here: mono is enough, and the sound is thrown away.
  while (silentFrames < target && !module.ended()) {
    auto part = static_cast<int32_t>(std::min<int64_t>(kScratchFrames, target - silentFrames));
    silentFrames += module.renderMono(scratch.data(), part);
  }
}

bool MusicPlayer::deviceLost() const { return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED; }

// The device went away mid-song (its sound server ended, a card was pulled): SDL stops it.
// The song goes on silently against the clock from the frame last heard, so the show keeps
// its time; the sound does not come back for the rest of the run.
void MusicPlayer::playOnSilently() {
  const int64_t heard = std::max<int64_t>(0, frameHeardAt(clock->microseconds(), 0));
  closeDevice();  // waits for the audio thread: the module is the main thread's from here
  silentFrames = timeline.framesHandedOver();
  startUs = clock->microseconds() - heard * kMicrosecondsPerSecond / rate;
  silentPath = true;
  std::fprintf(stderr, "music: the sound device went away, the song plays on silently\n");
}

int64_t MusicPlayer::heardFrame() {
  if (!playing.load()) return -1;
  if (!silentPath && deviceLost()) playOnSilently();
  if (silentPath) {
    catchUpSilently();
    return silentFrames;
  }
  return frameHeardAt(clock->microseconds(), presentLead());
}

// The system's own timing of what it plays where it has one; else its queue reports.
int64_t MusicPlayer::frameHeardAt(int64_t nowUs, int64_t aheadUs) {
  double told = outputHeardSeconds(nowUs + std::max<int64_t>(0, aheadUs));
  if (told >= 0) return timeline.frameToldBySystem(static_cast<int64_t>(told * rate), aheadUs);
  return timeline.frameLeavingDevice(nowUs, aheadUs);
}

int64_t MusicPlayer::heardMicroseconds() {
  int64_t heard = heardFrame();
  if (heard < 0 || silentPath) return -1;
  return heard * kMicrosecondsPerSecond / rate;
}

SongPlace MusicPlayer::position() {
  int64_t heard = heardFrame();
  if (heard < 0) return {};
  // Without a device the song is rendered just in time: the module stands where it is heard.
  SongPlace place = silentPath ? SongPlace{module.order(), module.row()} : timeline.placeAt(heard);
  reportHeard(heard, place);
  return place;
}

// Once a second of play, how far the song has been heard, for a debugger to compare with
// the wall clock: the show is timed by this position.
void MusicPlayer::reportHeard(int64_t heardFrames, SongPlace place) {
  int64_t elapsedUs = clock->microseconds() - startUs;
  if (elapsedUs < nextReportUs) return;
  nextReportUs = (elapsedUs / kMicrosecondsPerSecond + 1) * kMicrosecondsPerSecond;
  char line[96];
  std::snprintf(line, sizeof line, "zotintro: song heard to %.3f s, %.3f s after it started\n",
                static_cast<double>(heardFrames) / rate, static_cast<double>(elapsedUs) / kMicrosecondsPerSecond);
  debugOutput(line);
  std::snprintf(line, sizeof line, "order=%d row=%d heard_s=%.3f played_s=%.3f", place.order, place.row,
                static_cast<double>(heardFrames) / rate, static_cast<double>(elapsedUs) / kMicrosecondsPerSecond);
  reportProgress(line);
}

bool MusicPlayer::finished() {
  if (!playing.load()) return false;
  if (!silentPath && deviceLost()) playOnSilently();
  if (silentPath) {
    catchUpSilently();
    return module.ended();
  }
  int64_t end = endFrame.load(std::memory_order_acquire);
  return end >= 0 && frameHeardAt(clock->microseconds(), 0) >= end;
}
