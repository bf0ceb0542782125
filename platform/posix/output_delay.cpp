// The sound system's own delay on Linux: ALSA's delay report, or the PulseAudio stream's
// latency, asked of the very objects SDL plays through.
//
// SDL keeps its PCM and stream to itself, so their creation is watched here: SDL calls
// snd_pcm_open and pa_stream_connect_playback through the dynamic linker, which finds these
// definitions in the program first; they hand over to the libraries' own.
#include "platform/output_delay.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

extern "C" {
struct _snd_pcm;
struct pa_stream;
struct pa_buffer_attr;
struct pa_cvolume;
}

namespace {

constexpr int kAlsaPlayback = 0;                 // SND_PCM_STREAM_PLAYBACK
constexpr int kPulseInterpolateTiming = 0x0002;  // PA_STREAM_INTERPOLATE_TIMING
constexpr int kPulseAutoTimingUpdate = 0x0008;   // PA_STREAM_AUTO_TIMING_UPDATE
constexpr int64_t kMicrosecondsPerSecond = 1000000;

std::atomic<_snd_pcm*> alsaPcm{nullptr};
std::atomic<pa_stream*> pulseStream{nullptr};

template <typename Function>
Function next(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  return reinterpret_cast<Function>(symbol);
}

// Looked up in the library already loaded (SDL linked it, or nothing plays through it).
template <typename Function>
Function loaded(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

// Frames written to the PCM and not yet heard; through PulseAudio's plugin this takes in the
// server's queue and the sink's latency.
int32_t alsaQueue(_snd_pcm* pcm) {
  using Delay = int (*)(_snd_pcm*, long*);
  static Delay delay = loaded<Delay>("libasound.so.2", "snd_pcm_delay");
  long frames = 0;
  if (!delay || delay(pcm, &frames) < 0 || frames < 0) return -1;
  return static_cast<int32_t>(frames);
}

// Time from the stream's write index to what leaves the sink, interpolated between the
// server's timing updates.
int32_t pulseQueue(pa_stream* stream, int32_t rate) {
  using Latency = int (*)(pa_stream*, uint64_t*, int*);
  static Latency latency = loaded<Latency>("libpulse.so.0", "pa_stream_get_latency");
  uint64_t usec = 0;
  int negative = 0;
  if (!latency || latency(stream, &usec, &negative) < 0) return -1;
  if (negative) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(usec) * rate / kMicrosecondsPerSecond);
}

}  // namespace

extern "C" {

int snd_pcm_open(_snd_pcm** pcm, const char* name, int stream, int mode) {
  using Open = int (*)(_snd_pcm**, const char*, int, int);
  static Open real = next<Open>("snd_pcm_open");
  if (!real) return -38;  // -ENOSYS
  int result = real(pcm, name, stream, mode);
  // The outermost open returns last: a plugin's inner PCMs are replaced by the one SDL holds.
  if (result == 0 && stream == kAlsaPlayback) alsaPcm.store(*pcm);
  return result;
}

int snd_pcm_close(_snd_pcm* pcm) {
  using Close = int (*)(_snd_pcm*);
  static Close real = next<Close>("snd_pcm_close");
  _snd_pcm* expected = pcm;
  alsaPcm.compare_exchange_strong(expected, nullptr);
  return real ? real(pcm) : -38;
}

// The stream keeps its timing up to date on its own, so a latency can be read at any callback.
int pa_stream_connect_playback(pa_stream* stream, const char* device, const pa_buffer_attr* attr, int flags,
                               const pa_cvolume* volume, pa_stream* syncStream) {
  using Connect = int (*)(pa_stream*, const char*, const pa_buffer_attr*, int, const pa_cvolume*, pa_stream*);
  static Connect real = next<Connect>("pa_stream_connect_playback");
  if (!real) return -1;
  int result = real(stream, device, attr, flags | kPulseInterpolateTiming | kPulseAutoTimingUpdate, volume, syncStream);
  if (result == 0) pulseStream.store(stream);
  return result;
}

int pa_stream_disconnect(pa_stream* stream) {
  using Disconnect = int (*)(pa_stream*);
  static Disconnect real = next<Disconnect>("pa_stream_disconnect");
  pa_stream* expected = stream;
  pulseStream.compare_exchange_strong(expected, nullptr);
  return real ? real(stream) : -1;
}

}  // extern "C"

void watchOutput(int32_t, int32_t) {}

// An ALSA PCM wins: PulseAudio's ALSA plugin opens a stream of its own, run by its own thread,
// which only the plugin may ask; the PCM's delay already counts it.
int32_t outputQueueFrames(int32_t rate) {
  if (_snd_pcm* pcm = alsaPcm.load()) return alsaQueue(pcm);
  if (pa_stream* stream = pulseStream.load()) return pulseQueue(stream, rate);
  return -1;
}

// The queue reports place the sound here.
double outputHeardSeconds(int64_t) { return -1; }

const char* outputQueueSource() {
  if (alsaPcm.load()) return "alsa";
  if (pulseStream.load()) return "pulseaudio";
  return nullptr;
}
