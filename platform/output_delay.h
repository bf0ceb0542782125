// What the sound system still holds of the sound handed to it, as the system itself reports it.
#pragma once

#include <cstdint>

// As a song starts on the opened audio device (`rate`, a buffer of `deviceFrames`), before its
// first callback, on the thread that opened it: the seam finds what it will be asked about and
// counts the frames handed over from here.
void watchOutput(int32_t rate, int32_t deviceFrames);

// Frames at `rate` handed to the sound system and not yet heard, as the system reports them
// now; -1 when it tells nothing. Asked on the audio thread at the start of each callback, where
// the system's own objects are safe to query (the callback runs between their writes).
int32_t outputQueueFrames(int32_t rate);

// Seconds of the song heard by `atUs` (the audio clock's microseconds, possibly ahead of now),
// where the system itself times every block it plays: the browser's play times and output time
// stamp, the same reading the page makes. -1 where it does not, or has not played a block yet:
// the queue reports then place the sound.
double outputHeardSeconds(int64_t atUs);

// Which report outputQueueFrames() reads ("alsa", "pulseaudio", "web audio", ...); null when
// there is none.
const char* outputQueueSource();
