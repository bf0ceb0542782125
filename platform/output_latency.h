// What the sound output holds after the device's buffer, where the platform tells it.
#pragma once

#include <cstdint>

// Frames at rate between the audio device's buffer and the listener: the browser's
// AudioContext reports it (base and output latency); SDL gives no such figure on the desktop, 0.
int32_t outputLatencyFrames(int32_t rate);
// The system's figure in seconds (platform/web/, 0 elsewhere).
double audioContextLatencySeconds();
