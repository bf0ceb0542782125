// The show: builds the display, the 3D scene and the 2D stage, loads the scene file, and
// hands each frame to the scene (orders 3 to 10) or to the stage (the rest) by song order.
#pragma once

#include <cstdint>

#include "app/show_frame.h"
#include "app/show_names.h"
#include "platform/status.h"

class Clock;
class FxStage;
class SceneStore;
class SongPosition;
class Window;

class Intro final : public ShowFrame {
 public:
  // Builds everything in the show's order. A failure is shown in its box and posts the
  // quit; steps that need a missing object are skipped. The clock and the song are read at
  // every frame, never stored.
  Intro(Window* owner, int32_t windowed, Clock& clock, SongPosition& song);
  ~Intro() override;
  Intro(const Intro&) = delete;
  Intro& operator=(const Intro&) = delete;

  Status update() override;
  Status draw() override;

  // True when the scene file held a malformed number or an unterminated string: the
  // program is to end with status 1 (the loader has logged why).
  bool sceneMalformed() const { return malformedScene; }
  // The exit code of a failed setup (its box shown, the quit posted), or 0.
  int32_t setupExitCode() const { return failedSetupCode; }

  SceneStore* sceneStore = nullptr;
  FxStage* fxStage = nullptr;
  Window* ownerWindow;
  int32_t show3D = 0;

 private:
  Clock& clock;
  SongPosition& song;
  bool deviceReady = false;
  bool stageReady = false;
  bool malformedScene = false;
  int32_t failedSetupCode = 0;
};
