// The 2D stage: init, phase selection, the opening and closing frames, and draw.
#include "fx/fx_stage.h"

#include <cmath>

#include "display/image_loader.h"
#include "fx/overlay.h"
#include "fx/pixel_ops.h"
#include "fx/show_timeline.h"
#include "platform/display_system.h"
#include "platform/random.h"
#include "platform/song_position.h"
#include "platform/surface.h"

TracePosition tracePosition = kTraceStart;
OpeningClock openingClock = {false, 0.0f};

void resetFxState() {
  tracePosition = kTraceStart;
  openingClock = {false, 0.0f};
  WobbleBlend::resetClock();
  clearDisplacementMaps();
}

namespace {

constexpr float kStepsPerSecond = 64.0f;
// More steps than this in one frame only spin the walker through empty levels; the bound
// keeps a frame after a long stall finite.
constexpr int32_t kMaxStepsPerFrame = 65536;

constexpr int32_t kBurstMax = 3;          // a burst has 1 to 3 particles
constexpr int32_t kSpawnEnergyBase = 20;  // spawn energy 20 to 30
constexpr int32_t kSpawnEnergySpread = 11;
constexpr int32_t kParticleThreshold = 10;
constexpr int32_t kParticleState = 3;    // random jitter
constexpr int32_t kClearThreshold = 40;  // above every spawn energy: one pass removes all

// The crosshair's ellipse; the lens follows it with its corner 50 pixels up and left.
constexpr float kPathPhaseX = 88.5f;
constexpr float kPathPhaseY = 88.3f;
constexpr double kPathRadiusX = 64.0;
constexpr double kPathRadiusY = 16.0;
constexpr double kCrosshairCentreX = 160.0;
constexpr double kCrosshairCentreY = 120.0;
constexpr double kLensCornerX = 110.0;
constexpr double kLensCornerY = 70.0;
constexpr int32_t kCrosshairSize = 64;
constexpr int32_t kCrosshairHalf = kCrosshairSize / 2;
constexpr uint32_t kGuideLineColor = 0x808080;

// The work surfaces' description: 320x240 offscreen system-memory XRGB, with an alpha mask
// given although the format does not say it has alpha.
SurfaceDesc workSurfaceDesc() {
  SurfaceDesc desc{};
  desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.height = kScreenHeight;
  desc.width = kScreenWidth;
  desc.pixelFormat.size = sizeof(PixelFormat);
  desc.pixelFormat.flags = DDPF_RGB;
  desc.pixelFormat.rgbBitCount = 32;
  desc.pixelFormat.redMask = 0x00FF0000u;
  desc.pixelFormat.greenMask = 0x0000FF00u;
  desc.pixelFormat.blueMask = 0x000000FFu;
  desc.pixelFormat.alphaMask = 0xFF000000u;
  desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  return desc;
}

// trunc(cos(t + phase) * radius + centre), the angle as a single-precision sum.
int32_t pathX(float t, double centre) {
  return truncToInt(std::cos(static_cast<double>(t + kPathPhaseX)) * kPathRadiusX + centre);
}
int32_t pathY(float t, double centre) {
  return truncToInt(std::sin(static_cast<double>(t + kPathPhaseY)) * kPathRadiusY + centre);
}

void releaseSurface(Surface*& surface) {
  if (surface) surface->release();
  surface = nullptr;
}

}  // namespace

int32_t openingStepCount(float delta) {
  float steps = delta * kStepsPerSecond;
  int32_t calls = 0;
  if (steps > 0.0f) {
    calls = steps >= static_cast<float>(kMaxStepsPerFrame) ? kMaxStepsPerFrame : static_cast<int32_t>(std::ceil(steps));
  }
  return calls + 1;  // one more step after the counted ones, so every frame makes one
}

FxStage::FxStage(SongPosition& songPosition, std::string dataFolder)
    : song(songPosition), folder(std::move(dataFolder)) {}

FxStage::~FxStage() { releaseSurfaces(); }

void FxStage::releaseSurfaces() {
  releaseSurface(result);
  releaseSurface(logo);
  releaseSurface(canvas);
  releaseSurface(enterPicture);
  releaseSurface(thePicture);
  releaseSurface(gamePicture);
  releaseSurface(crosshairPicture);
  releaseSurface(textPicture);
  for (int32_t i = 0; i < particlePictureCount; ++i) releaseSurface(particlePictures[i]);
  particlePictures.reset();
  particlePictureCount = 0;
}

Surface* FxStage::loadStagePicture(DisplaySystem* ddraw, const char* name, int32_t width, int32_t height) {
  std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
  return loadPicture(ddraw, path.c_str(), width, height);
}

Status FxStage::init(DisplaySystem* ddraw) {
  ready = false;
  releaseSurfaces();  // a second init starts afresh rather than leaking the first

  wobble = std::make_unique<WobbleBlend>();
  particles = std::make_unique<ParticleList>();
  ripple = std::make_unique<RippleLens>();

  struct PictureSlot {
    Surface** surface;
    const char* name;
    int32_t width;
    int32_t height;
  };
  const PictureSlot pictures[] = {
      {&logo, "wubo-kezlogo.bmp", kScreenWidth, kScreenHeight},
      {&enterPicture, "enter.bmp", kScreenWidth, kScreenHeight},
      {&thePicture, "the.bmp", kScreenWidth, kScreenHeight},
      {&gamePicture, "game.bmp", kScreenWidth, kScreenHeight},
      {&crosshairPicture, "viseur.bmp", kCrosshairSize, kCrosshairSize},
      {&textPicture, "txt.bmp", kScreenWidth, kScreenHeight},
  };
  for (const PictureSlot& slot : pictures) {
    *slot.surface = loadStagePicture(ddraw, slot.name, slot.width, slot.height);
    if (!*slot.surface) return E_FAIL;
  }
  particlePictureCount = 1;
  particlePictures = std::make_unique<Surface*[]>(1);
  particlePictures[0] = loadStagePicture(ddraw, "part1.bmp", kParticleSize, kParticleSize);
  if (!particlePictures[0]) return E_FAIL;

  tracer = std::make_unique<MaskTracer>(folder.empty() ? std::string("mask.pcx") : folder + "/mask.pcx");

  const SurfaceDesc desc = workSurfaceDesc();
  Status status = ddraw->createSurface(desc, &result);
  if (failed(status)) return status;
  status = ddraw->createSurface(desc, &canvas);
  if (failed(status)) return status;

  result->blt(logo);
  ready = true;
  return S_OK;
}

Status FxStage::update(float t) {
  if (!ready) return S_OK;
  switch (selectPhase(song.order())) {
    case StagePhase::Opening: openingPhase(t); break;
    case StagePhase::Closing: closingPhase(t); break;
    case StagePhase::None: break;
  }
  return S_OK;
}

Status FxStage::draw(Surface* backBuffer) {
  if (backBuffer && result) backBuffer->blt(result);
  return S_OK;
}

Status FxStage::addOverlay(Surface* target, Surface* picture, int32_t x, int32_t y, int32_t width, int32_t height) {
  return ::addOverlay(target, picture, x, y, width, height);
}

void FxStage::openingPhase(float t) {
  // The clock runs on every opening frame, whichever order plays.
  if (!openingClock.started) {
    openingClock.started = true;
    openingClock.previousTime = t;
  }
  float delta = t - openingClock.previousTime;
  openingClock.previousTime = t;

  result->colorFill(0);
  if (song.order() < kFirstCrosshairOrder) {
    traceAndBurst(delta);
  } else {
    crosshairFrame(t);
  }
}

void FxStage::traceAndBurst(float delta) {
  const int32_t steps = openingStepCount(delta);
  for (int32_t i = 0; i < steps; ++i) tracer->step(tracePosition.x, tracePosition.y);
  spawnBurst();
  particles->frame(result, kParticleThreshold, particlePictures[0], kParticleState);
  canvas->bltFast(0, 0, result);
}

void FxStage::spawnBurst() {
  // The first bound is at least 1, so a burst is never empty; each particle draws its energy
  // and then the bound the loop goes on against.
  int32_t bound = randomNext() % kBurstMax + 1;
  int32_t count = 0;
  while (count < bound) {
    int32_t energy = randomNext() % kSpawnEnergySpread + kSpawnEnergyBase;
    particles->add(energy, tracePosition.x, tracePosition.y, 0.0f, 0.0f);
    ++count;
    bound = randomNext() % kBurstMax + 1;
  }
}

void FxStage::crosshairFrame(float t) {
  const int32_t x = pathX(t, kCrosshairCentreX);
  const int32_t y = pathY(t, kCrosshairCentreY);

  // Every particle holds at most 30, so one pass empties the list.
  particles->removeExpired(kClearThreshold);

  copyCuePicture();
  wobble->apply(canvas, t, x, y);
  result->blt(canvas);
  result->drawLine(x, 0, x, kScreenHeight, kGuideLineColor);
  result->drawLine(0, y, kScreenWidth, y, kGuideLineColor);
  ::addOverlay(result, crosshairPicture, x - kCrosshairHalf, y - kCrosshairHalf, kCrosshairSize, kCrosshairSize);
}

void FxStage::copyCuePicture() {
  // Equality on the row: the picture is dropped again on every frame of that row.
  Surface* const pictures[] = {enterPicture, thePicture, gamePicture};  // in CuePicture's order
  for (const PictureCue& cue : kPictureCues) {
    if (song.order() == cue.order && song.row() == cue.row) {
      canvas->bltFast(0, 0, pictures[static_cast<int32_t>(cue.picture)]);
    }
  }
}

void FxStage::stampLens(float t) { ripple->stamp(pathX(t, kLensCornerX), pathY(t, kLensCornerY)); }

void FxStage::closingPhase(float t) {
  const int32_t order = song.order();
  if (order < kLensOrder) {
    result->blt(logo);
  } else if (order == kLensOrder) {
    stampLens(t);
    ripple->apply(result, logo);
  } else if (order == kTextOrder) {
    // Nothing refreshes result here: the text is added again on every frame and saturates.
    ::addOverlay(result, textPicture, 0, 0, kScreenWidth, kScreenHeight);
  } else if (order == kRippledTextOrder) {
    result->blt(logo);
    stampLens(t);
    ripple->apply(enterPicture, textPicture);  // the enter picture is scratch from here on
    ::addOverlay(result, enterPicture, 0, 0, kScreenWidth, kScreenHeight);
  }
  // Orders 15 and 16 keep the last frame of order 14.
}
