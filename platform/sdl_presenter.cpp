// Presenting the back buffer through SDL's renderer, paced to the display.
#include "platform/sdl_presenter.h"

#include <SDL.h>

#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/host_pacing.h"
#include "platform/progress_report.h"

FullScreenLayout fullScreenLayout(int32_t screenWidth, int32_t screenHeight, int32_t frameWidth, int32_t frameHeight) {
  FullScreenLayout layout{1, {0, 0, screenWidth, screenHeight}};
  if (frameWidth <= 0 || frameHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return layout;
  // Fit by the limiting side, in 64-bit to keep the products exact.
  int64_t widthIfFullHeight = static_cast<int64_t>(screenHeight) * frameWidth / frameHeight;
  int32_t w = screenWidth, h = screenHeight;
  if (widthIfFullHeight <= screenWidth) {
    w = static_cast<int32_t>(widthIfFullHeight);
  } else {
    h = static_cast<int32_t>(static_cast<int64_t>(screenWidth) * frameHeight / frameWidth);
  }
  int32_t left = (screenWidth - w) / 2, top = (screenHeight - h) / 2;
  layout.dest = {left, top, left + w, top + h};
  layout.scale = std::max(1, std::min(w / frameWidth, h / frameHeight));
  return layout;
}

namespace {

constexpr int64_t kMillisecondsPerSecond = 1000;

FramePacer pacerFor(SDL_Window* window, SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  SDL_DisplayMode mode{};
  int refresh = 0;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0) refresh = mode.refresh_rate;
  return FramePacer(refresh, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
}

int64_t monotonicMicros() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

SDL_Rect toSdlRect(const Rect& r) { return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// True when the machine has a GPU render node. Without one, OpenGL is a software rasterizer
// that costs more memory and start-up time than it saves on a 320 x 240 frame.
bool hasGpuRenderNode() {
  for (int node = 128; node < 136; ++node) {
    std::string path = "/dev/dri/renderD" + std::to_string(node);
    if (access(path.c_str(), F_OK) == 0) return true;
  }
  return false;
}

}  // namespace

SdlPresenter* SdlPresenter::create(SDL_Window* window) {
  SDL_Renderer* renderer = nullptr;
  if (hasGpuRenderNode()) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  } else {
    // Keep SDL from probing OpenGL for its window framebuffer too.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return nullptr;
  return new SdlPresenter(window, renderer, pacerFor(window, renderer));
}

SdlPresenter::SdlPresenter(SDL_Window* sdlWindow, SDL_Renderer* sdlRenderer, const FramePacer& framePacer)
    : window(sdlWindow), renderer(sdlRenderer), pacer(framePacer) {}

SdlPresenter::~SdlPresenter() { detach(); }

void SdlPresenter::detach() {
  if (upscaled) SDL_DestroyTexture(upscaled);
  if (frame) SDL_DestroyTexture(frame);
  if (renderer) SDL_DestroyRenderer(renderer);
  upscaled = frame = nullptr;
  renderer = nullptr;
}

bool SdlPresenter::uploadFrame(Surface& source) {
  if (!frame || frameWidth != source.width() || frameHeight != source.height()) {
    if (frame) SDL_DestroyTexture(frame);
    frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, source.width(),
                              source.height());
    if (!frame) return false;
    SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
    frameWidth = source.width();
    frameHeight = source.height();
  }
  return SDL_UpdateTexture(frame, nullptr, source.row(0), source.pitch()) == 0;
}

bool SdlPresenter::drawFullScreen() {
  int screenWidth = 0, screenHeight = 0;
  SDL_GetRendererOutputSize(renderer, &screenWidth, &screenHeight);
  FullScreenLayout layout = fullScreenLayout(screenWidth, screenHeight, frameWidth, frameHeight);
  SDL_Rect dest = toSdlRect(layout.dest);
  int32_t w = frameWidth * layout.scale, h = frameHeight * layout.scale;
  bool exact = w == dest.w && h == dest.h;
  if (exact || !SDL_RenderTargetSupported(renderer)) return SDL_RenderCopy(renderer, frame, nullptr, &dest) == 0;
  // Crisp pixels first, then one smooth step to the final size.
  if (!upscaled || upscaledWidth != w || upscaledHeight != h) {
    if (upscaled) SDL_DestroyTexture(upscaled);
    upscaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!upscaled) return false;
    SDL_SetTextureScaleMode(upscaled, SDL_ScaleModeLinear);
    upscaledWidth = w;
    upscaledHeight = h;
  }
  SDL_SetRenderTarget(renderer, upscaled);
  SDL_RenderCopy(renderer, frame, nullptr, nullptr);
  SDL_SetRenderTarget(renderer, nullptr);
  return SDL_RenderCopy(renderer, upscaled, nullptr, &dest) == 0;
}

Status SdlPresenter::present(Surface& source, const Rect* dest) {
  if (!renderer) return DDERR_SURFACELOST;
  if (source.width() <= 0 || source.height() <= 0 || !uploadFrame(source)) return DDERR_GENERIC;
  SDL_Rect local{};
  if (dest) {
    // dest is on the screen; the renderer draws relative to the client area.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    local = toSdlRect(*dest);
    local.x -= x;
    local.y -= y;
  }
  for (int32_t i = 0; i < pacer.refreshesPerFrame(); ++i) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    bool drawn = dest ? SDL_RenderCopy(renderer, frame, nullptr, &local) == 0 : drawFullScreen();
    if (!drawn) return DDERR_GENERIC;
    SDL_RenderPresent(renderer);
  }
  reportFrames();
  pace();
  return S_OK;
}

// The first frame and then once a second, how many frames were shown, for a debugger.
void SdlPresenter::reportFrames() {
  ++framesPresented;
  int64_t nowMs = systemClock().milliseconds();
  if (framesPresented > 1 && nowMs < nextReportMs) return;
  nextReportMs = (nowMs / kMillisecondsPerSecond + 1) * kMillisecondsPerSecond;
  char line[80];
  std::snprintf(line, sizeof line, "zotintro: %d frames presented, %.3f s after start\n", framesPresented,
                static_cast<double>(nowMs) / kMillisecondsPerSecond);
  debugOutput(line);
  std::snprintf(line, sizeof line, "frames=%d clock_s=%.3f", framesPresented,
                static_cast<double>(nowMs) / kMillisecondsPerSecond);
  reportProgress(line);
}

void SdlPresenter::pace() {
  // In a web page the browser's animation frames pace the loop; a sleep would stall the page.
  if (framesPacedByHost()) return;
  int64_t sleep = pacer.afterPresent(monotonicMicros());
  // The next frame reads the song and the clock for the moment it will be seen.
  setPresentLead(pacer.presentLeadUs());
  if (sleep > 0) std::this_thread::sleep_for(std::chrono::microseconds(sleep));
}
