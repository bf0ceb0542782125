// One glowing particle: its motion models and its additive draw with an energy offset.
#pragma once

#include <cstdint>

#include "platform/status.h"

class Surface;

constexpr int32_t kParticleSize = 32;  // the particle picture is 32x32

struct Particle {
  int32_t state;  // motion model of the next move: 0 gravity, 1 circling, 3 jitter, else none
  float energy;   // life and brightness; falls on every move
  float x;
  float y;
  int32_t pixelX;  // x and y truncated after the last move
  int32_t pixelY;
  float vx;  // state 0: speed across; state 1: heading in degrees
  float vy;  // state 0: speed down
  Particle* next;

  // Takes the state's energy off, then moves by the state's model (state 3 draws two
  // random values, x first).
  void move();
  // Adds the picture's top-left 32x32 block onto target at (pixelX, pixelY), each byte offset
  // by 8 * trunc(energy) - 255. Skipped when a surface cannot be locked.
  Status draw(Surface* target, Surface* picture) const;
};

// 8 * trunc(energy) - 255, held in a range where a wild energy cannot overflow.
int32_t particleBrightnessOffset(float energy);

// The draw onto locked pixels: target rows 0..239 only, bytes 0..1275 of a row only.
void drawParticlePixels(uint8_t* target, int32_t targetPitch, const uint8_t* picture, int32_t picturePitch,
                        int32_t pixelX, int32_t pixelY, int32_t offset);
// The same by a plain byte loop, kept to check the fast one against.
void drawParticlePixelsReference(uint8_t* target, int32_t targetPitch, const uint8_t* picture, int32_t picturePitch,
                                 int32_t pixelX, int32_t pixelY, int32_t offset);
