// What the show is called and what it opens, for the desktop and the browser entries alike.
#pragma once

#include <cstdint>

constexpr char kTitle[] = "Zot!Studios Invitation to the ZOT!Party 00";
constexpr char kClassName[] = "Zot!Invitation";
constexpr char kSongFile[] = "zotintro.xm";
constexpr char kCaption[] = "zotintro";
constexpr int32_t kMixRate = 44100;
// Exit statuses of the entries' own failures (the director's are its own).
constexpr int32_t kExitNoWindow = 2;
constexpr int32_t kExitNoSong = 3;
