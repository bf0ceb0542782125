// The committed camera path, evaluated frame by frame as the show evaluates it, against the room's geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "tests/scenegen/scene_reading.h"
#include "tools/scene/flight_plan.h"
#include "tools/scene/spiral_room.h"

namespace {

constexpr int32_t kFlightTicks = flight::kFlightTicks;  // song orders 3 to 10
constexpr int32_t kTicksPerFrame = 80;                  // 60 frames a second
constexpr double kNearPlaneMargin = 1.2;                // the near plane is at 1
constexpr double kEyeWallMargin = 1.5;
constexpr double kMinimumTargetDistance = 4.0;
constexpr double kClearSight = 6.0;  // free corridor straight ahead of the eye, at least
constexpr Vec3 kUpHint{-3.0, -1.0, 5.0};

struct Triangle {
  Vec3 a, b, c;
};

struct MeshBounds {
  Vec3 centre;
  double radius = 0.0;
  std::vector<Triangle> triangles;
};

Vec3 toVec3(const Float3& f) { return {f.x, f.y, f.z}; }

std::vector<MeshBounds> collectTriangles(const ReadScene& scene) {
  std::vector<MeshBounds> meshes;
  for (const ReadMesh& mesh : scene.meshes) {
    MeshBounds bounds;
    for (const Float3& p : mesh.positions) bounds.centre = bounds.centre + toVec3(p) * (1.0 / mesh.vertexCount);
    for (const Float3& p : mesh.positions) bounds.radius = std::max(bounds.radius, length(toVec3(p) - bounds.centre));
    for (size_t f = 0; f + 2 < mesh.indices.size(); f += 3) {
      const auto corner = [&](size_t k) { return toVec3(mesh.positions[static_cast<size_t>(mesh.indices[f + k])]); };
      bounds.triangles.push_back({corner(0), corner(1), corner(2)});
    }
    meshes.push_back(std::move(bounds));
  }
  return meshes;
}

// Closest point of a triangle to p (Ericson, Real-Time Collision Detection 5.1.5).
Vec3 closestPointOnTriangle(const Vec3& p, const Triangle& t) {
  const Vec3 ab = t.b - t.a, ac = t.c - t.a, ap = p - t.a;
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return t.a;
  const Vec3 bp = p - t.b;
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return t.b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return t.a + ab * (d1 / (d1 - d3));
  const Vec3 cp = p - t.c;
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return t.c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return t.a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return t.b + (t.c - t.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double denom = 1.0 / (va + vb + vc);
  return t.a + ab * (vb * denom) + ac * (vc * denom);
}

// True when the segment from p to q passes through the triangle (Moller-Trumbore).
bool segmentHitsTriangle(const Vec3& p, const Vec3& q, const Triangle& t) {
  const Vec3 dir = q - p;
  const Vec3 e1 = t.b - t.a, e2 = t.c - t.a;
  const Vec3 h = cross(dir, e2);
  const double det = dot(e1, h);
  if (std::fabs(det) < 1e-12) return false;
  const Vec3 s = p - t.a;
  const double u = dot(s, h) / det;
  if (u < 0.0 || u > 1.0) return false;
  const Vec3 qv = cross(s, e1);
  const double v = dot(dir, qv) / det;
  if (v < 0.0 || u + v > 1.0) return false;
  const double along = dot(e2, qv) / det;
  return along >= 0.0 && along <= 1.0;
}

double nearestDistance(const std::vector<MeshBounds>& meshes, const Vec3& eye, double searchRadius) {
  double nearest = searchRadius;
  for (const MeshBounds& mesh : meshes) {
    if (length(eye - mesh.centre) - mesh.radius > nearest) continue;
    for (const Triangle& t : mesh.triangles) nearest = std::min(nearest, length(eye - closestPointOnTriangle(eye, t)));
  }
  return nearest;
}

bool sightIsClear(const std::vector<MeshBounds>& meshes, const Vec3& eye, const Vec3& target) {
  const Vec3 middle = (eye + target) * 0.5;
  const double halfLength = length(target - eye) * 0.5;
  for (const MeshBounds& mesh : meshes) {
    if (length(middle - mesh.centre) > mesh.radius + halfLength) continue;
    for (const Triangle& t : mesh.triangles) {
      if (segmentHitsTriangle(eye, target, t)) return false;
    }
  }
  return true;
}

struct CameraAt {
  Vec3 eye;
  Vec3 target;
};

// The show's evaluation: the first key later than the tick ends the segment, the last keys are held; weights
// and sums in 32-bit floats.
CameraAt evaluateLikeTheShow(const ReadScene& scene, int32_t ticks) {
  ticks = std::min({ticks, scene.eye.back().tick, scene.target.back().tick});
  size_t i = 1;
  while (i + 1 < scene.eye.size() && scene.eye[i].tick <= ticks) ++i;
  const int32_t t0 = scene.eye[i - 1].tick, t1 = scene.eye[i].tick;
  const auto eyeA = static_cast<float>(static_cast<double>(t1 - ticks) / (t1 - t0));
  const auto eyeB = static_cast<float>(static_cast<double>(ticks - t0) / (t1 - t0));
  const Float3& e0 = scene.eye[i - 1].position;
  const Float3& e1 = scene.eye[i].position;
  size_t j = 1;
  while (j + 1 < scene.target.size() && static_cast<float>(scene.target[j].tick) <= static_cast<float>(ticks)) ++j;
  const int32_t s0 = scene.target[j - 1].tick, s1 = scene.target[j].tick;
  const auto targetA = static_cast<float>(static_cast<double>(s1 - ticks) / (s1 - s0));
  const auto targetB = static_cast<float>(static_cast<double>(ticks - s0) / (s1 - s0));
  const Float3& p0 = scene.target[j - 1].position;
  const Float3& p1 = scene.target[j].position;
  return {{eyeA * e0.x + eyeB * e1.x, eyeA * e0.y + eyeB * e1.y, eyeA * e0.z + eyeB * e1.z},
          {targetA * p0.x + targetB * p1.x, targetA * p0.y + targetB * p1.y, targetA * p0.z + targetB * p1.z}};
}

class SpiralFlight : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scene_ = new ReadScene(readSceneStrictly(std::string(ZOT_DATA_DIR) + "/spiral.ase")); }
  static void TearDownTestSuite() {
    delete scene_;
    scene_ = nullptr;
  }
  static ReadScene* scene_;
};
ReadScene* SpiralFlight::scene_ = nullptr;

TEST_F(SpiralFlight, KeysFitTheShowAndCoverTheWholeFlight) {
  const ReadScene& scene = *scene_;
  ASSERT_TRUE(scene.errors.empty());
  ASSERT_GE(scene.eye.size(), 2u);
  ASSERT_GE(scene.target.size(), 2u);
  EXPECT_LE(scene.eye.size(), 210u);
  EXPECT_LE(scene.rotationTicks.size(), 210u);
  EXPECT_LE(scene.target.size(), 20u);
  EXPECT_EQ(scene.rotationTicks.size(), scene.eye.size());
  EXPECT_EQ(scene.eye.front().tick, 0);
  EXPECT_EQ(scene.target.front().tick, 0);
  EXPECT_GE(scene.eye.back().tick, kFlightTicks);
  EXPECT_GE(scene.target.back().tick, kFlightTicks);
  for (size_t i = 1; i < scene.eye.size(); ++i) EXPECT_GT(scene.eye[i].tick, scene.eye[i - 1].tick);
  for (size_t i = 1; i < scene.target.size(); ++i) EXPECT_GT(scene.target[i].tick, scene.target[i - 1].tick);
  for (size_t i = 0; i < scene.eye.size(); ++i) EXPECT_EQ(scene.rotationTicks[i], scene.eye[i].tick);
}

TEST_F(SpiralFlight, EveryFrameLooksOutFromInsideTheRoom) {
  const ReadScene& scene = *scene_;
  ASSERT_TRUE(scene.errors.empty());
  const std::vector<MeshBounds> meshes = collectTriangles(scene);
  double nearestSeen = std::numeric_limits<double>::max();
  int32_t nearestTick = 0;
  int32_t failures = 0;
  for (int32_t ticks = 0; ticks <= kFlightTicks && failures < 5; ticks += kTicksPerFrame) {
    const CameraAt at = evaluateLikeTheShow(scene, ticks);
    const double sight = length(at.target - at.eye);
    const double nearest = nearestDistance(meshes, at.eye, 10.0);
    if (nearest < nearestSeen) {
      nearestSeen = nearest;
      nearestTick = ticks;
    }
    bool ok = insideRoom(at.eye, kEyeWallMargin) && sight > kMinimumTargetDistance && nearest > kNearPlaneMargin;
    // The first stretch of the line of sight runs through the room's free space and hits nothing.
    const Vec3 view = normalize(at.target - at.eye);
    const Vec3 ahead = at.eye + view * kClearSight;
    for (int32_t k = 1; k <= 16 && ok; ++k) ok = insideRoom(lerp(at.eye, ahead, k / 16.0), 0.5);
    ok = ok && sightIsClear(meshes, at.eye, ahead);
    // The up hint must never be near the view direction, or the view matrix cannot be built.
    ok = ok && std::fabs(dot(view, normalize(kUpHint))) < 0.9;
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "tick " << ticks << ": eye (" << at.eye.x << ", " << at.eye.y << ", " << at.eye.z << ") target ("
                    << at.target.x << ", " << at.target.y << ", " << at.target.z << ") sight " << sight
                    << " nearest triangle " << nearest;
    }
  }
  RecordProperty("nearest_triangle", std::to_string(nearestSeen));
  std::printf("nearest triangle to the eye over the flight: %.3f at tick %d\n", nearestSeen, nearestTick);
  EXPECT_GT(nearestSeen, 2.0);
}

// Eye travel and mean turn rate (degrees a second) over one song order of the flight.
struct OrderMotion {
  double travel = 0.0;
  double turnRate = 0.0;
};

OrderMotion motionOver(const ReadScene& scene, int32_t order) {
  OrderMotion motion;
  const int32_t first = flight::orderTick(order);
  const int32_t last = std::min(flight::orderTick(order + 1), kFlightTicks - kTicksPerFrame);
  int32_t frames = 0;
  // Frames within the order: the cut into the next one is not travel.
  for (int32_t ticks = first; ticks + kTicksPerFrame < last; ticks += kTicksPerFrame) {
    const CameraAt a = evaluateLikeTheShow(scene, ticks);
    const CameraAt b = evaluateLikeTheShow(scene, ticks + kTicksPerFrame);
    motion.travel += length(b.eye - a.eye);
    const double cosine = std::clamp(dot(normalize(a.target - a.eye), normalize(b.target - b.eye)), -1.0, 1.0);
    motion.turnRate += std::acos(cosine) * 180.0 / std::numbers::pi * 60.0;
    ++frames;
  }
  motion.turnRate /= frames;
  return motion;
}

TEST_F(SpiralFlight, TheFlightAnswersTheSong) {
  const ReadScene& scene = *scene_;
  ASSERT_TRUE(scene.errors.empty());
  OrderMotion motion[11];
  for (int32_t order = 3; order <= 10; ++order) motion[order] = motionOver(scene, order);
  // The breakdown holds almost still on the balcony; every other order travels.
  for (int32_t order : {3, 4, 5, 6, 8, 9, 10}) EXPECT_LT(motion[7].travel * 2.0, motion[order].travel) << order;
  // A cut on each of its order starts: the eye leaps between the tick before and the start itself, and
  // nowhere else does it move more than a little from one frame to the next.
  for (const int32_t order : flight::kCutOrders) {
    const int32_t tick = flight::orderTick(order);
    EXPECT_GT(length(evaluateLikeTheShow(scene, tick).eye - evaluateLikeTheShow(scene, tick - 1).eye), 5.0) << order;
  }
  double fastest = 0.0;
  for (int32_t ticks = 0; ticks + kTicksPerFrame <= kFlightTicks; ticks += kTicksPerFrame) {
    const bool cut = std::any_of(std::begin(flight::kCutOrders), std::end(flight::kCutOrders), [&](int32_t order) {
      return flight::orderTick(order) > ticks && flight::orderTick(order) <= ticks + kTicksPerFrame;
    });
    if (!cut) {
      fastest = std::max(fastest, length(evaluateLikeTheShow(scene, ticks + kTicksPerFrame).eye -
                                         evaluateLikeTheShow(scene, ticks).eye));
    }
  }
  EXPECT_LT(fastest, 0.25);  // 15 units a second
  // Without a cut, order 5's downbeat passes the doorway from the ramp into the hall of screens.
  const Vec3 atDownbeat = pointInRoom(evaluateLikeTheShow(scene, flight::orderTick(5)).eye);
  const double angle = std::atan2(atDownbeat.y, atDownbeat.x) / spiral::kDegree;
  EXPECT_NEAR(angle, spiral::kSpaces[2].fromDegrees, 1.0);
}

TEST_F(SpiralFlight, EndsSlowingDownBeforeTheWallOfScreens) {
  const ReadScene& scene = *scene_;
  ASSERT_TRUE(scene.errors.empty());
  const CameraAt end = evaluateLikeTheShow(scene, kFlightTicks);
  // Slowing down: the last second moves the eye far less than a second of the outro's start.
  const CameraAt secondBefore = evaluateLikeTheShow(scene, kFlightTicks - 4800);
  const CameraAt outro0 = evaluateLikeTheShow(scene, flight::orderTick(10));
  const CameraAt outro1 = evaluateLikeTheShow(scene, flight::orderTick(10) + 4800);
  EXPECT_LT(length(end.eye - secondBefore.eye), 0.25 * length(outro1.eye - outro0.eye));
  // The last line of sight meets the wall of screens, with nothing in between.
  const Vec3 eye = pointInRoom(end.eye);
  const Vec3 view = normalize(pointInRoom(end.target) - eye);
  std::optional<Vec3> hit;
  for (double along = 0.0; along < 60.0 && !hit; along += 0.01) {
    const Vec3 p = eye + view * along;
    if (std::hypot(p.x, p.y) >= spiral::kScreenRadius) hit = p;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_LT(std::fabs(std::atan2(hit->y, hit->x)), spiral::kScreenHalfAngle);
  EXPECT_GT(hit->z, spiral::kScreenBottom);
  EXPECT_LT(hit->z, spiral::kScreenTop);
  EXPECT_TRUE(sightIsClear(collectTriangles(scene), end.eye, placeInScene(eye + view * (length(*hit - eye) - 0.2))));
  // Close enough that the screens fill most of the picture.
  EXPECT_LT(length(*hit - eye), 13.0);
}

}  // namespace
