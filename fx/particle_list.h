// The particles in spawn order, with the stage's per-frame move, expiry and draw.
#pragma once

#include <cstdint>

#include "fx/particle.h"
#include "platform/status.h"

class Surface;

class ParticleList {
 public:
  ParticleList() = default;
  ParticleList(const ParticleList&) = delete;
  ParticleList& operator=(const ParticleList&) = delete;
  ~ParticleList();

  // Appends a particle with state 0 at (x, y); nothing is appended when it cannot be made.
  void add(int32_t energy, int32_t x, int32_t y, float vx, float vy);
  void setState(int32_t state);
  void moveAll();
  // Unlinks and frees every particle whose energy is at or below threshold.
  void removeExpired(int32_t threshold);
  // Sets every state, moves all, removes the expired, and draws the rest onto target.
  void frame(Surface* target, int32_t threshold, Surface* picture, int32_t state);
  void drawAll(Surface* target, Surface* picture);

  Particle* first() const { return head; }
  int32_t count() const;

 private:
  Particle* head = nullptr;
  Particle* cursor = nullptr;  // where the walk in progress stands
};
