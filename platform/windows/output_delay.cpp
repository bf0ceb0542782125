// The sound's delay on Windows: the audio engine's own latency for the default output, asked of
// WASAPI, after the buffer SDL fills ahead (the engine's client that SDL holds is its own).
#include "platform/output_delay.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <atomic>

namespace {

constexpr int64_t kHundredNanosecondsPerSecond = 10000000;

std::atomic<int32_t> queueFrames{-1};

template <typename T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// The shared-mode stream latency of the default render endpoint, in 100 ns units; -1 unknown.
int64_t engineLatency() {
  IMMDeviceEnumerator* enumerator = nullptr;
  IMMDevice* device = nullptr;
  IAudioClient* client = nullptr;
  WAVEFORMATEX* format = nullptr;
  REFERENCE_TIME latency = -1;
  HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                 reinterpret_cast<void**>(&enumerator))) &&
      SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device)) &&
      SUCCEEDED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client))) &&
      SUCCEEDED(client->GetMixFormat(&format)) &&
      SUCCEEDED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, 0, 0, format, nullptr))) {
    REFERENCE_TIME reported = 0;
    if (SUCCEEDED(client->GetStreamLatency(&reported))) latency = reported;
  }
  if (format) CoTaskMemFree(format);
  release(client);
  release(device);
  release(enumerator);
  if (SUCCEEDED(init)) CoUninitialize();
  return latency;
}

}  // namespace

void watchOutput(int32_t rate, int32_t deviceFrames) {
  int64_t latency = engineLatency();
  if (latency < 0) {
    queueFrames.store(-1);
    return;
  }
  queueFrames.store(deviceFrames + static_cast<int32_t>(latency * rate / kHundredNanosecondsPerSecond));
}

int32_t outputQueueFrames(int32_t) { return queueFrames.load(); }

// The queue reports place the sound here.
double outputHeardSeconds(int64_t) { return -1; }

const char* outputQueueSource() { return queueFrames.load() >= 0 ? "wasapi" : nullptr; }
