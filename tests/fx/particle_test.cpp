// Particles: append and removal, the motion models, and the additive draw with its clipping.
#include "fx/particle_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fx/pixel_ops.h"
#include "platform/random.h"
#include "tests/fx/fx_fixtures.h"

namespace {

// Tests ParticleList and Particle: add appends at the tail, removeExpired drops particles at or
// below a threshold, move applies the model chosen by state, draw adds a 32x32 picture shifted by
// a brightness offset from the energy with clipping and saturation, and frame sets the state,
// moves, removes and draws. The four move models seen here are falling (0), circling (1), still
// (2) and jitter (3), and only the jitter draws random values. These two helpers read energies in
// list order and preset them after adding zero particles.
std::vector<float> energies(const ParticleList& list) {
  std::vector<float> out;
  for (const Particle* p = list.first(); p; p = p->next) out.push_back(p->energy);
  return out;
}

void setEnergies(ParticleList& list, const std::vector<float>& values) {
  // The list is empty in each use, so the added particles are exactly those whose energies are set
  // below.
  for (size_t i = 0; i < values.size(); ++i) list.add(0, 0, 0, 0.0f, 0.0f);
  Particle* p = list.first();
  for (float v : values) {
    p->energy = v;
    p = p->next;
  }
}

TEST(ParticleList, AddAppendsAtTheTail) {
  ParticleList list;
  list.add(20, 5, -7, 1.5f, -2.0f);
  list.add(30, 1, 2, 0.0f, 0.0f);
  const Particle* p = list.first();
  ASSERT_NE(p, nullptr);
  // add starts every particle at state 0, with its pixel position equal to its position.
  EXPECT_EQ(p->state, 0);
  EXPECT_EQ(p->energy, 20.0f);
  EXPECT_EQ(p->x, 5.0f);
  EXPECT_EQ(p->y, -7.0f);
  EXPECT_EQ(p->pixelX, 5);
  EXPECT_EQ(p->pixelY, -7);
  EXPECT_EQ(p->vx, 1.5f);
  EXPECT_EQ(p->vy, -2.0f);
  ASSERT_NE(p->next, nullptr);
  EXPECT_EQ(p->next->energy, 30.0f);
  EXPECT_EQ(p->next->next, nullptr);
}

TEST(ParticleList, RemoveExpiredAtOrBelowTheThreshold) {
  struct Case {
    const char* name;
    std::vector<float> before;
    std::vector<float> after;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"exactly 10 goes, 10.5 stays", {10.0f, 10.5f}, {10.5f}},
      {"expired head then expired", {9.0f, 10.0f, 11.0f}, {11.0f}},
      {"two consecutive in the middle", {20.0f, 5.0f, 10.0f, 21.0f}, {20.0f, 21.0f}},
      {"expired tail", {20.0f, 22.0f, 3.0f}, {20.0f, 22.0f}},
      {"all", {1.0f, 2.0f, 3.0f}, {}},
  };
  for (const Case& c : cases) {
    ParticleList list;
    setEnergies(list, c.before);
    list.removeExpired(10);
    EXPECT_EQ(energies(list), c.after) << c.name;
    list.add(25, 0, 0, 0.0f, 0.0f);  // the list is still well linked
    EXPECT_EQ(list.count(), static_cast<int32_t>(c.after.size()) + 1) << c.name;
  }
}

TEST(ParticleMove, JitterDrawsXThenY) {
  randomSeed(1);
  // The two values move should draw, then a reseed so move draws the same pair.
  int32_t first = randomNext() % 64;
  int32_t second = randomNext() % 64;
  randomSeed(1);
  // The fields in order: state, energy, x, y, pixelX, pixelY, vx, vy, next.
  Particle p{3, 25.0f, 100.0f, 50.0f, 100, 50, 0.0f, 0.0f, nullptr};
  p.move();
  EXPECT_EQ(p.energy, 24.5f);
  EXPECT_EQ(p.x, 100.0f + static_cast<float>(first) * 0.0625f - 2.0f);
  EXPECT_EQ(p.y, 50.0f + static_cast<float>(second) * 0.0625f - 2.0f);
  EXPECT_EQ(p.pixelX, static_cast<int32_t>(p.x));
  EXPECT_EQ(p.pixelY, static_cast<int32_t>(p.y));
}

TEST(ParticleMove, OtherModels) {
  // Taken before the three moves, to show that none of them draws a value.
  uint32_t stateBefore = randomState();
  Particle still{2, 25.0f, 10.5f, -0.5f, 10, 0, 3.0f, 3.0f, nullptr};
  still.move();
  // The still model only takes one from the energy.
  EXPECT_EQ(still.energy, 24.0f);
  EXPECT_EQ(still.x, 10.5f);
  EXPECT_EQ(still.pixelY, 0) << "-0.5 truncates towards zero";

  Particle falling{0, 25.0f, 10.0f, 10.0f, 10, 10, 1.0f, 0.0f, nullptr};
  falling.move();
  // Falling takes 0.64 from the energy, adds 0.3 to vy, then moves by vx and the new vy: x 10 + 1,
  // y 10 + 0.3.
  EXPECT_FLOAT_EQ(falling.energy, 24.36f);
  EXPECT_FLOAT_EQ(falling.vy, 0.3f);
  EXPECT_FLOAT_EQ(falling.x, 11.0f);
  EXPECT_FLOAT_EQ(falling.y, 10.3f);

  Particle circling{1, 25.0f, 10.0f, 10.0f, 10, 10, 87.0f, 0.0f, nullptr};
  circling.move();  // heading 90 degrees: straight down by 2
  // Circling turns the heading in vx by 3 and takes 0.12 from the energy.
  EXPECT_FLOAT_EQ(circling.energy, 24.88f);
  EXPECT_FLOAT_EQ(circling.vx, 90.0f);
  EXPECT_NEAR(circling.x, 10.0f, 1e-4f);
  EXPECT_NEAR(circling.y, 12.0f, 1e-4f);
  EXPECT_EQ(randomState(), stateBefore) << "only the jitter draws random values";
}

TEST(ParticleDraw, BrightnessOffset) {
  // The offset is 8 per whole unit of energy less 255: 30 gives 240 - 255 = -15, 19.9 becomes 19,
  // giving 152 - 255 = -103, and energy 32 gives +1.
  EXPECT_EQ(particleBrightnessOffset(30.0f), -15);
  EXPECT_EQ(particleBrightnessOffset(20.0f), -95);
  EXPECT_EQ(particleBrightnessOffset(10.0f), -175);
  EXPECT_EQ(particleBrightnessOffset(19.9f), -103) << "the energy is truncated before scaling";
}

// Picture byte: blue = row, green = column, red = 200, top = 40. With energy 32 the offset is
// +1, so a drawn byte of a black target is the picture byte plus one.
uint32_t probeByte(int32_t c, int32_t r) { return static_cast<uint32_t>(r) | c << 8 | 200u << 16 | 40u << 24; }

// A 32x32 picture of probe bytes, so each drawn pixel tells which picture pixel landed there.
SurfacePtr probePicture() {
  SurfacePtr picture = makeSurface(32, 32);
  for (int32_t r = 0; r < 32; ++r) {
    for (int32_t c = 0; c < 32; ++c) setPixel(picture.get(), c, r, probeByte(c, r));
  }
  return picture;
}

TEST(ParticleDraw, ClipsAtTheScreenEdges) {
  struct Case {
    int32_t px, py;
    int32_t firstRow, lastRow;  // target rows drawn
    int32_t firstCol, lastCol;  // target columns drawn
  };
  // The picture's top-left goes at (px, py): -5 keeps rows 0 to 26, -3 keeps columns 0 to 28, x
  // 300 stops at column 318 since 319 is never drawn, and a particle wholly off screen, even at
  // extreme coordinates, draws nothing.
  const Case cases[] = {
      {100, -5, 0, 26, 100, 131},
      {-3, 100, 100, 131, 0, 28},
      {100, 230, 230, 239, 100, 131},
      {300, 100, 100, 131, 300, 318},
      {-40, 100, 0, -1, 0, -1},
      {100, 240, 0, -1, 0, -1},
      {2000000000, -2000000000, 0, -1, 0, -1},
  };
  SurfacePtr picture = probePicture();
  for (const Case& c : cases) {
    SurfacePtr target = makeSurface(320, 240);
    Particle p{3, 32.0f, 0.0f, 0.0f, c.px, c.py, 0.0f, 0.0f, nullptr};
    ASSERT_EQ(p.draw(target.get(), picture.get()), S_OK);
    for (int32_t y = 0; y < 240; ++y) {
      for (int32_t x = 0; x < 320; ++x) {
        bool drawn = y >= c.firstRow && y <= c.lastRow && x >= c.firstCol && x <= c.lastCol;
        uint32_t want = 0;
        // With offset +1 and a black target, each byte is the picture byte plus one, well below
        // 255.
        if (drawn) want = probeByte(x - c.px, y - c.py) + 0x01010101u;
        ASSERT_EQ(pixelAt(target.get(), x, y), want) << c.px << "," << c.py << " at " << x << "," << y;
      }
    }
  }
}

TEST(ParticleDraw, DarkPictureBytesNeverBrighten) {
  SurfacePtr picture = makeSurface(32, 32);
  setPixel(picture.get(), 0, 0, 0x00000000u);
  setPixel(picture.get(), 1, 0, 0x00676869u);  // 103, 104, 105 against offset -103
  SurfacePtr target = makeSurface(320, 240);
  // The target's bytes from blue up are 0x10, 0x10, 0xFA and 0x10.
  fillPixels(target.get(), 0x10FA1010u);
  Particle p{3, 19.9f, 0.0f, 0.0f, 10, 10, 0.0f, 0.0f, nullptr};
  p.draw(target.get(), picture.get());
  EXPECT_EQ(pixelAt(target.get(), 10, 10), 0x10FA1010u);
  // Picture bytes 105, 104 and 103 less 103 add 2, 1 and 0, while the zero byte would go negative
  // and adds nothing, so the target never darkens.
  EXPECT_EQ(pixelAt(target.get(), 11, 10), 0x10FA1112u);
  // Saturation: a bright picture on a bright target stops at 255.
  fillPixels(picture.get(), 0xFFFFFFFFu);
  // Offset -15 with 255 picture bytes adds 240, which saturates every byte.
  p.energy = 30.0f;
  p.draw(target.get(), picture.get());
  EXPECT_EQ(pixelAt(target.get(), 10, 10), 0xFFFFFFFFu);
}

TEST(ParticleDraw, SkippedWhenALockFails) {
  SurfacePtr picture = probePicture();
  SurfacePtr target = makeSurface(320, 240);
  Particle p{3, 30.0f, 0.0f, 0.0f, 10, 10, 0.0f, 0.0f, nullptr};
  // A failure to lock either surface gives a negative result and leaves the other surface
  // unlocked.
  picture->setLockFails(true);
  EXPECT_LT(p.draw(target.get(), picture.get()), 0);
  EXPECT_FALSE(target->isLocked());
  EXPECT_EQ(pixelAt(target.get(), 20, 20), 0u);
  picture->setLockFails(false);
  target->setLockFails(true);
  EXPECT_LT(p.draw(target.get(), picture.get()), 0);
  EXPECT_FALSE(picture->isLocked());
}

TEST(ParticleDraw, FastMatchesReferenceOnRandomPictures) {
  std::mt19937 rng(11);
  SurfacePtr picture = makeSurface(32, 32);
  SurfacePtr fast = makeSurface(320, 240);
  SurfacePtr reference = makeSurface(320, 240);
  for (int32_t trial = 0; trial < 120; ++trial) {
    fillRandom(picture.get(), rng);
    fillRandom(fast.get(), rng);
    reference->bltFast(0, 0, fast.get());
    int32_t px = static_cast<int32_t>(rng() % 400) - 40;
    int32_t py = static_cast<int32_t>(rng() % 320) - 40;
    // Energies from -5 to just under 75.
    float energy = static_cast<float>(rng() % 8000) / 100.0f - 5.0f;  // offsets -295 to 377
    int32_t offset = particleBrightnessOffset(energy);
    drawParticlePixels(fast->row(0), fast->pitch(), picture->row(0), picture->pitch(), px, py, offset);
    drawParticlePixelsReference(reference->row(0), reference->pitch(), picture->row(0), picture->pitch(), px, py,
                                offset);
    ASSERT_EQ(surfaceBytes(fast.get()), surfaceBytes(reference.get())) << px << "," << py << " e=" << energy;
  }
}

TEST(ParticleList, FrameSetsStateMovesRemovesAndDraws) {
  randomSeed(1);
  ParticleList list;
  list.add(11, 50, 50, 0.0f, 0.0f);  // 10.5 after the move: stays and is drawn
  list.add(10, 80, 80, 0.0f, 0.0f);  // 9.5: removed
  SurfacePtr picture = makeSurface(32, 32);
  fillPixels(picture.get(), 0xFFFFFFFFu);
  SurfacePtr target = makeSurface(320, 240);
  // Threshold 10 and state 3; the jitter move takes 0.5, so 11 becomes 10.5 and stays while 10
  // becomes 9.5 and is removed.
  list.frame(target.get(), 10, picture.get(), 3);
  ASSERT_EQ(list.count(), 1);
  const Particle* p = list.first();
  EXPECT_EQ(p->state, 3);
  EXPECT_EQ(p->energy, 10.5f);
  // 255 - 175 = 80 on every byte under the particle.
  EXPECT_EQ(pixelAt(target.get(), p->pixelX + 5, p->pixelY + 5), 0x50505050u);
  int32_t lit = 0;
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) lit += pixelAt(target.get(), x, y) != 0;
  }
  // Exactly 32 * 32 lit pixels, so the survivor lies wholly on screen and no other particle was
  // drawn.
  EXPECT_EQ(lit, 32 * 32) << "only the surviving particle is drawn";
}

}  // namespace
