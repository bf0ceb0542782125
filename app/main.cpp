// zotintro: opens the window (argument "1") or fills the screen, plays the song and runs
// the show until Escape, the close box or the song's end.
#include <csignal>
#include <cstdio>

#include "app/application.h"
#include "app/command_line.h"
#include "app/intro.h"
#include "app/show_names.h"
#include "ase/scene_loader.h"
#include "platform/clock.h"
#include "platform/display_loss.h"
#include "platform/message_box.h"
#include "platform/music_player.h"
#include "platform/screen_size.h"
#include "platform/sdl_window.h"

int main(int argc, char** argv) {
  // Interrupted or asked to stop, the show ends at once with the signal's own status, even
  // when started with them ignored (in the background of a script).
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  int32_t windowed = windowedFromArguments(argc, argv);
  // The music library first; the song is loaded once everything else is.
  MusicPlayer music;
  music.init(kMixRate);

  const char* reason = nullptr;
  if (!startVideo(kClassName, &reason)) {
    showMessageBox(nullptr, reason, kCaption);
    return kExitNoWindow;
  }
  catchDisplayLoss(kCaption, kExitNoWindow);
  SdlWindow* window = SdlWindow::create(WindowParams{kTitle, kClassName, 10, 10, kScreenWidth, kScreenHeight});
  if (!window) {
    showMessageBox(nullptr, "Cannot create the window", kCaption);
    return kExitNoWindow;
  }
  // Built once and never destroyed: the process end reclaims the show and its display.
  IntroOutcome outcome;
  auto* application = new Application(window, windowed, introFactory(systemClock(), music, &outcome));
  if (outcome.sceneMalformed) return kLoadMalformed;  // the loader has said why on standard output
  // A show that could not be set up has shown its box: one failure, so no song and no second box.
  if (outcome.setupExitCode != 0) {
    music.close();
    return outcome.setupExitCode;
  }
  frameGates().ready = 1;

  if (failed(music.load(kSongFile))) {
    char text[256];
    std::snprintf(text, sizeof text, "Cannot load the song \"%s\": %s", kSongFile, music.loadError());
    showMessageBox(window, text, kCaption);
    music.close();
    return kExitNoSong;
  }
  music.play();

  int exitCode = application->run();
  music.free();
  music.close();
  return exitCode;
}
