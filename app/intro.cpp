// The show's director.
#include "app/intro.h"

#include "ase/scene_loader.h"
#include "ase/store_builder.h"
#include "display/display_device.h"
#include "fx/fx_stage.h"
#include "fx/show_timeline.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/song_position.h"
#include "platform/window.h"
#include "scene/scene_store.h"

Intro::Intro(Window* owner, int32_t windowed, Clock& showClock, SongPosition& songPosition)
    : ownerWindow(owner), clock(showClock), song(songPosition) {
  DisplayDevice& display = displayDevice();
  display.ownerWindow = owner;
  display.windowed = windowed;
  if (failed(display.setup())) {
    // The boxes have been shown; nothing below may touch the missing objects.
    failedSetupCode = kExitShowSetupFailed;
    owner->postQuit(failedSetupCode);
    return;
  }
  deviceReady = true;

  sceneStore = new SceneStore(display.device);
  activeSceneStore = sceneStore;

  fxStage = new FxStage(song);
  if (failed(fxStage->init(display.ddraw))) {
    // The picture's loader has said which file and why on standard error.
    showMessageBox(owner, "fx", "fx");
    failedSetupCode = kExitStageSetupFailed;
    owner->postQuit(failedSetupCode);
  } else {
    stageReady = true;
  }

  malformedScene = loadSceneFile(kSceneFile) == kLoadMalformed;
}

Intro::~Intro() {
  delete fxStage;
  if (activeSceneStore == sceneStore) activeSceneStore = nullptr;
  delete sceneStore;
  displayDevice().release();
}

Status Intro::update() {
  if (!deviceReady) return S_OK;
  float time = clock.seconds();
  // Each comparison reads the order afresh, as the song may move on in between.
  if (song.order() < kFirst3DOrder) {
    show3D = 0;
  } else {
    show3D = song.order() >= kFirstClosingOrder ? 0 : 1;
  }
  // A song that ends (or loops back) before the last order ends the show just the same.
  if (song.order() >= kEndOrder || song.ended()) ownerWindow->postQuit(0);

  if (show3D) {
    sceneStore->update(displayDevice().device, time);
  } else if (stageReady) {
    fxStage->update(time);
  }
  return S_OK;
}

Status Intro::draw() {
  if (!deviceReady) return S_OK;
  if (show3D) {
    sceneStore->draw(displayDevice().device);
  } else if (stageReady) {
    fxStage->draw(displayDevice().backBuffer);
  }
  return S_OK;
}
