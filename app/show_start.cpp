// The show's start, shared by its entries.
#include "app/show_start.h"

#include <cstdio>

#include "app/application.h"
#include "app/intro.h"
#include "ase/scene_loader.h"
#include "platform/message_box.h"
#include "platform/music_player.h"
#include "platform/screen_size.h"
#include "platform/sdl_window.h"

int32_t startShowVideo() {
  const char* reason = nullptr;
  if (startVideo(kClassName, &reason)) return 0;
  // No window exists yet, so the box has no owner.
  showMessageBox(nullptr, reason, kCaption);
  return kExitNoWindow;
}

SdlWindow* createShowWindow(int32_t x, int32_t y) {
  SdlWindow* window = SdlWindow::create(WindowParams{kTitle, kClassName, x, y, kScreenWidth, kScreenHeight});
  if (!window) showMessageBox(nullptr, "Cannot create the window", kCaption);
  return window;
}

ShowStart buildShow(Window* window, int32_t windowed, Clock& clock, SongPosition& song) {
  Intro* intro = nullptr;
  ShowStart start;
  // The lambda captures intro, clock and song by reference. This is sound because Application
  // calls it only inside its constructor, so intro is assigned before the next line reads it.
  start.application = new Application(window, windowed, [&](Window* owner, int32_t ownerWindowed) -> ShowFrame* {
    intro = new Intro(owner, ownerWindowed, clock, song);
    return intro;
  });
  start.sceneMalformed = intro->sceneMalformed();
  // A malformed scene outranks a setup failure: a scene that is malformed after a failed stage
  // setup (4) still gives kLoadMalformed.
  start.exitCode = start.sceneMalformed ? kLoadMalformed : intro->setupExitCode();
  // Without ready, frameTest stays false, and run only handles messages, including the quit the
  // setup posted.
  if (start.exitCode == 0) frameGates().ready = 1;
  return start;
}

int32_t loadShowSong(MusicPlayer& music, Window* owner) {
  if (succeeded(music.load(kSongFile))) return 0;
  char text[256];
  // Text longer than 255 characters is cut by snprintf and still ends in a terminator.
  std::snprintf(text, sizeof text, "Cannot load the song \"%s\": %s", kSongFile, music.loadError());
  showMessageBox(owner, text, kCaption);
  return kExitNoSong;
}
