// zotintro in a web page: the page's start button builds the show and starts the song (a
// browser lets sound begin only after a gesture); then one frame per animation frame until
// Escape, order 17 or the song's end, when the last frame stays and the page offers a replay.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "app/application.h"
#include "app/show_start.h"
#include "platform/clock.h"
#include "platform/frame_pacer.h"
#include "platform/music_player.h"
#include "platform/sdl_window.h"

namespace {

constexpr int32_t kWindowed = 1;  // the page scales the 320 x 240 canvas itself

// The show's clock: milliseconds since the start button, so every play starts at 0.
class PlayClock final : public Clock {
 public:
  int64_t milliseconds() override { return systemClock().milliseconds() - startMs; }
  void restart() { startMs = systemClock().milliseconds(); }

 private:
  int64_t startMs = 0;
};

struct WebShow {
  PlayClock clock;
  MusicPlayer music;
  SdlWindow* window = nullptr;
  Application* application = nullptr;
  bool musicReady = false;
  bool running = false;
  int64_t framePeriodUs = 16667;  // between animation frames, as the show is paced
  double drawnFrame = -1;         // the song frame the last frame was drawn for
  double aimMs = 0;               // the page time it was aimed at
};

WebShow& webShow() {
  static WebShow show;
  return show;
}

// The page's hooks: each frame's song place, and the end with its exit status.
// clang-format off
EM_JS(void, notifyFrame, (int order, int row), {
  if (Module['onShowFrame']) Module['onShowFrame'](order, row);
});
// clang-format on
// clang-format off
EM_JS(void, notifyEnd, (int exitCode), {
  if (Module['onShowEnd']) Module['onShowEnd'](exitCode);
});
// clang-format on

// The time of the animation frame being run: the browser's own frame time, which the page's
// later frames count from, whenever in the frame this code gets to run.
// clang-format off
EM_JS(double, animationFrameMs, (), {
  var t = document.timeline && document.timeline.currentTime;
  return typeof t === 'number' ? t : performance.now();
});
// clang-format on

// A canvas drawn in an animation frame reaches the screen with the next one and stays there
// until the one after: its middle is a frame and a half after this frame's time, at the
// display's pace, and at least half a frame from now when this frame runs late. A page slowed
// down shows its frames later and unevenly, but a frame that comes late also stays longer;
// following the recent pace instead misjudges the quick frames among slow ones (the flight's
// heavy frames give way to the light 2D ones, a missed refresh to the next frame).
void aimAtScreen(WebShow& show) {
  auto now = static_cast<int64_t>(emscripten_get_now() * 1000);
  auto frameStart = static_cast<int64_t>(animationFrameMs() * 1000);
  int64_t aim = std::max(frameStart + show.framePeriodUs * 3 / 2, now + show.framePeriodUs / 2);
  setPresentLead(aim - now);
  show.aimMs = static_cast<double>(aim) / 1000;
}

void endShow(int32_t exitCode) {
  WebShow& show = webShow();
  emscripten_cancel_main_loop();
  show.running = false;
  show.music.free();
  notifyEnd(exitCode);
}

// One browser frame: the window's messages, then the show's frame, as the desktop loop does.
void runFrame() {
  WebShow& show = webShow();
  Application& application = *show.application;
  Message message{};
  while (application.window()->peekMessage(&message)) {
    if (message.kind == MessageKind::Quit) {
      endShow(message.param);
      return;
    }
    application.windowProcedure(message);
  }
  if (!application.frameTest()) return;
  aimAtScreen(show);
  // Read before the frame: it is drawn at this place or a later one, never an earlier one,
  // so the page never takes the frame of a row for the next row's.
  show.drawnFrame = static_cast<double>(show.music.heardFrame());
  SongPlace place = show.music.position();
  application.runFrame();
  application.present();
  notifyFrame(place.order, place.row);
}

// The window again after Escape closed it; false (with the page told) when it cannot be made.
bool openWindow(WebShow& show) {
  if (show.window && !show.window->destroyed()) return true;
  delete show.window;
  show.window = createShowWindow(0, 0);
  if (show.window) return true;
  notifyEnd(kExitNoWindow);
  return false;
}

}  // namespace

extern "C" {

// Called by the start and replay buttons, inside the click. refreshRate: the page's measured
// animation frame rate in Hz; frames follow the desktop's rule (every refresh from 50 to
// 90 Hz, every second one above, a 60 Hz timer below).
EMSCRIPTEN_KEEPALIVE int zot_start(int refreshRate) {
  WebShow& show = webShow();
  if (show.running) return 0;
  // Opened in the click, so the browser lets the sound context run.
  if (!show.musicReady) show.musicReady = succeeded(show.music.init(kMixRate));
  // The last play's show goes before its window may: its display objects present there.
  delete show.application;
  show.application = nullptr;
  if (!openWindow(show)) return kExitNoWindow;
  show.clock.restart();
  ShowStart start = buildShow(show.window, kWindowed, show.clock, show.music);
  show.application = start.application;
  int32_t status = start.exitCode != 0 ? start.exitCode : loadShowSong(show.music, show.window);
  if (status != 0) {
    notifyEnd(status);
    return status;
  }
  show.music.play();
  show.running = true;
  emscripten_set_main_loop(runFrame, 0, 0);
  FramePacer pacer(refreshRate, true);
  show.framePeriodUs =
      pacer.timed() ? pacer.framePeriodUs() : int64_t{1000000} * pacer.refreshesPerFrame() / std::max(1, refreshRate);
  if (pacer.timed()) {
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 1000 / FramePacer::kTimerFrameRate);
  } else {
    emscripten_set_main_loop_timing(EM_TIMING_RAF, pacer.refreshesPerFrame());
  }
  return 0;
}

// The song frame the last frame was drawn for (heard in the middle of its time on screen),
// and the mix rate: the page compares them with what the AudioContext plays to see the sync.
EMSCRIPTEN_KEEPALIVE double zot_drawn_frame() { return webShow().drawnFrame; }
EMSCRIPTEN_KEEPALIVE double zot_aimed_ms() { return webShow().aimMs; }
EMSCRIPTEN_KEEPALIVE int zot_mix_rate() { return kMixRate; }

}  // extern "C"

int main() {
  // The scene loader logs the whole room on standard output: in a page that costs seconds
  // of console work and says nothing to a viewer.
  std::freopen("/dev/null", "w", stdout);
  if (int32_t status = startShowVideo(); status != 0) {
    notifyEnd(status);
    return 0;
  }
  openWindow(webShow());
  return 0;
}
