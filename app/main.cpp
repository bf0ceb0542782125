// zotintro: opens the window (argument "1") or fills the screen, plays the song and runs
// the show until Escape, the close box or the song's end.
#include <csignal>

#include "app/application.h"
#include "app/command_line.h"
#include "app/show_start.h"
#include "platform/clock.h"
#include "platform/display_loss.h"
#include "platform/music_player.h"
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

  if (int32_t status = startShowVideo(); status != 0) return status;
  catchDisplayLoss(kCaption, kExitNoWindow);
  SdlWindow* window = createShowWindow(10, 10);
  if (!window) return kExitNoWindow;
  // Built once and never destroyed: the process end reclaims the show and its display.
  ShowStart start = buildShow(window, windowed, systemClock(), music);
  if (start.sceneMalformed) return start.exitCode;  // the loader has said why on standard output
  // A show that could not be set up has shown its box: one failure, so no song and no second box.
  if (start.exitCode != 0) {
    music.close();
    return start.exitCode;
  }
  if (int32_t status = loadShowSong(music, window); status != 0) {
    music.close();
    return status;
  }
  music.play();

  int exitCode = start.application->run();
  music.free();
  music.close();
  return exitCode;
}
