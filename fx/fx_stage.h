// The 2D stage: its pictures and work surfaces, the opening and closing phases chosen by the
// song's order, the cues by order and row, and the additive overlay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fx/mask_tracer.h"
#include "fx/particle_list.h"
#include "fx/ripple_lens.h"
#include "fx/wobble_blend.h"
#include "platform/status.h"

class DisplaySystem;
class SongPosition;
class Surface;

// The opening phase's clock: the first call takes its own time, so its delta is 0.
struct OpeningClock {
  bool started;
  float previousTime;
};

// Process-wide state of the stage, kept across frames.
extern TracePosition tracePosition;  // the walker's position, where bursts are spawned
extern OpeningClock openingClock;
constexpr TracePosition kTraceStart = {90, 151};

// Puts every process-wide value of the stage and its effects back to its start: the trace
// position, the opening clock, the wobble's previous time and the displacement maps. The
// random generator is the caller's to reset.
void resetFxState();

// Walker steps of an order-0 frame: ceil(delta * 64) + 1, and 1 when delta <= 0.
int32_t openingStepCount(float delta);

class FxStage {
 public:
  // The song position is asked at every decision. Pictures and the mask are looked up in
  // folder; empty means the current directory.
  explicit FxStage(SongPosition& song, std::string folder = "");
  FxStage(const FxStage&) = delete;
  FxStage& operator=(const FxStage&) = delete;
  virtual ~FxStage();

  // Makes the effects, loads the pictures and the mask, creates the work surfaces and shows
  // the logo. E_FAIL when a picture does not load; a surface creation's own status.
  Status init(DisplaySystem* ddraw);
  // Composes the frame for time t (seconds) in result. Does nothing before a good init.
  Status update(float t);
  // Copies result onto the whole back buffer.
  Status draw(Surface* backBuffer);
  static Status addOverlay(Surface* target, Surface* picture, int32_t x, int32_t y, int32_t width, int32_t height);

  Surface* resultSurface() const { return result; }
  Surface* canvasSurface() const { return canvas; }
  Surface* enterSurface() const { return enterPicture; }
  ParticleList* particleList() const { return particles.get(); }
  MaskTracer* maskTracer() const { return tracer.get(); }

 private:
  void openingPhase(float t);
  void traceAndBurst(float delta);
  void spawnBurst();
  void crosshairFrame(float t);
  void copyCuePicture();
  void closingPhase(float t);
  void stampLens(float t);
  Surface* loadStagePicture(DisplaySystem* ddraw, const char* name, int32_t width, int32_t height);
  void releaseSurfaces();

  Surface* logo = nullptr;
  Surface* result = nullptr;
  Surface* canvas = nullptr;
  Surface* enterPicture = nullptr;  // scratch for the rippled text in order 14
  Surface* thePicture = nullptr;
  Surface* gamePicture = nullptr;
  Surface* crosshairPicture = nullptr;
  Surface* textPicture = nullptr;
  std::unique_ptr<Surface*[]> particlePictures;
  int32_t particlePictureCount = 0;
  std::unique_ptr<ParticleList> particles;
  std::unique_ptr<MaskTracer> tracer;
  std::unique_ptr<WobbleBlend> wobble;
  std::unique_ptr<RippleLens> ripple;

  SongPosition& song;
  std::string folder;
  bool ready = false;
};
