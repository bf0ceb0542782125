// Starting the show, the same on every entry (the desktop, the browser, the capture): the
// window, the show built in it and the song, each failure turned into its exit status.
#pragma once

#include <cstdint>

#include "app/show_names.h"

class Application;
class Clock;
class MusicPlayer;
class SdlWindow;
class SongPosition;
class Window;

// Starts the video system for the show's window class: 0, or kExitNoWindow after a box with
// the reason.
int32_t startShowVideo();
// The show's window at (x, y), or null after the box "Cannot create the window".
SdlWindow* createShowWindow(int32_t x, int32_t y);

struct ShowStart {
  Application* application = nullptr;  // always built; owned by the caller
  int32_t exitCode = 0;                // 0: the show may run; else the status to end with
  bool sceneMalformed = false;         // exitCode is kLoadMalformed: the loader has said why
};

// Builds the Application and its Intro in window, on the show's clock and song. A malformed
// scene file gives kLoadMalformed, a failed setup its own status (its box shown); else the
// frame gate `ready` is set and the show may run.
ShowStart buildShow(Window* window, int32_t windowed, Clock& clock, SongPosition& song);

// Loads the show's song: 0, or kExitNoSong after the box naming the file and why (owner).
int32_t loadShowSong(MusicPlayer& music, Window* owner);
