// The particle list: a singly linked list in spawn order, owned by the list.
#include "fx/particle_list.h"

#include <new>

// Reads each next link before freeing the node it belongs to.
ParticleList::~ParticleList() {
  while (head) {
    Particle* next = head->next;
    delete head;
    head = next;
  }
}

void ParticleList::add(int32_t energy, int32_t x, int32_t y, float vx, float vy) {
  // A failed allocation yields null and the call returns with the list unchanged.
  Particle* particle = new (std::nothrow)
      Particle{0, static_cast<float>(energy), static_cast<float>(x), static_cast<float>(y), x, y, vx, vy, nullptr};
  if (!particle) return;
  if (!head) {
    head = particle;
    return;
  }
  // Walks cursor to the last node, so each append costs the list's length and spawn order is kept.
  for (cursor = head; cursor->next; cursor = cursor->next) {
  }
  cursor->next = particle;
}

void ParticleList::setState(int32_t state) {
  for (cursor = head; cursor; cursor = cursor->next) cursor->state = state;
}

void ParticleList::moveAll() {
  for (cursor = head; cursor; cursor = cursor->next) cursor->move();
}

void ParticleList::removeExpired(int32_t threshold) {
  const float limit = static_cast<float>(threshold);
  // Rewriting *link unlinks any node, head included: energies 5, 0, 7 with threshold 0 leave the
  // first pointing at the third.
  Particle** link = &head;  // the link that points at the cursor
  for (cursor = head; cursor;) {
    Particle* next = cursor->next;
    if (cursor->energy <= limit) {
      *link = next;
      delete cursor;
    } else {
      link = &cursor->next;
    }
    cursor = next;
  }
}

void ParticleList::drawAll(Surface* target, Surface* picture) {
  for (cursor = head; cursor; cursor = cursor->next) cursor->draw(target, picture);
}

void ParticleList::frame(Surface* target, int32_t threshold, Surface* picture, int32_t state) {
  // The move uses the state just set, and expiry runs after the move so a particle whose energy
  // ran out in this move is not drawn.
  setState(state);
  moveAll();
  removeExpired(threshold);
  drawAll(target, picture);
}

int32_t ParticleList::count() const {
  int32_t n = 0;
  for (const Particle* p = head; p; p = p->next) ++n;
  return n;
}
