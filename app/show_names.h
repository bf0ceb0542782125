// The show's names, files and fixed values, and the exit statuses of its start, for every
// entry: the desktop, the browser and the capture.
#pragma once

#include <cstdint>

constexpr char kTitle[] = "Zot!Studios Invitation to the ZOT!Party 00";
constexpr char kClassName[] = "Zot!Invitation";
constexpr char kCaption[] = "zotintro";
constexpr char kSongFile[] = "zotintro.xm";
constexpr char kSceneFile[] = "spiral.ase";
// The song is mixed at this rate, played or rendered.
constexpr int32_t kMixRate = 44100;

// Exit statuses beside the loader's kLoadMalformed (1) and the quit's 0.
constexpr int32_t kExitShowSetupFailed = 1;   // the display could not be set up (its boxes shown)
constexpr int32_t kExitNoWindow = 2;          // no display or no window to show
constexpr int32_t kExitNoSong = 3;            // the song could not be loaded (a box names it)
constexpr int32_t kExitStageSetupFailed = 4;  // a 2D picture missing or unreadable (the "fx" box)
