// The camera path: key tracks, evaluation from the process-wide origin, look-at and its fallbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/camera_path.h"

namespace {

// The time of the first evaluate call. It becomes the shared origin, and later times are offsets
// from it, at 4800 ticks per second.
constexpr float kOrigin = 37.25f;

// Walks the 16 floats from _11, relying on the matrix fields being contiguous.
void expectMatrix(const Matrix& actual, const Matrix& expected, float tolerance) {
  const float* a = &actual._11;
  const float* e = &expected._11;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], e[i], tolerance) << "element " << i;
}

class CameraPathTest : public ::testing::Test {
 protected:
  // The time origin is process-wide. Resetting it on both sides lets each test's first evaluate
  // set it afresh and keeps it from leaking into the next test.
  void SetUp() override { CameraPath::resetTimeOrigin(); }
  void TearDown() override { CameraPath::resetTimeOrigin(); }

  // Eye keys at ticks 0 and 4800 from (0, 0, 0) to (48, 0, 0), looking at a fixed far target.
  void twoEyeKeys() {
    path.setPositionKey(0, 0, 0, 0, 0);
    path.setPositionKey(1, 4800, 48, 0, 0);
    // The target stays near (0, 0, 1000), so the view looks down +z while the eye slides along x.
    path.setTargetKey(0, 0, 0, 0, 1000, 0, 0, 0, 0, 0, 0);
    path.setTargetKey(1, 100000, 0, 0, 1000, 0, 0, 0, 0, 0, 0);
  }

  // The eye position recovered from the view matrix: eye = -(t . rows) for an orthonormal basis.
  Vector eyeOf() const {
    // Valid only while the upper 3×3 block is a pure rotation, which lookAt produces.
    const Matrix& m = path.viewMatrix;
    return {-(m._41 * m._11 + m._42 * m._12 + m._43 * m._13), -(m._41 * m._21 + m._42 * m._22 + m._43 * m._23),
            -(m._41 * m._31 + m._42 * m._32 + m._43 * m._33)};
  }

  CameraPath path;
};

TEST_F(CameraPathTest, EvaluatesFromTheFirstCallsTime) {
  twoEyeKeys();
  struct Case {
    float offset;
    float eyeX;
  };
  // Origin (tick 0), +0.0001 s (0.48 ticks, truncated to 0), +0.5 s (tick 2400), +1.0 s (tick 4800).
  const Case cases[] = {{0.0f, 0.0f}, {0.0001f, 0.0f}, {0.5f, 24.0f}, {1.0f, 48.0f}};
  for (const Case& c : cases) {
    // evaluate returns 0 on success.
    ASSERT_EQ(path.evaluate(kOrigin + c.offset), 0);
    Vector eye = eyeOf();
    // Eye x is 48 × tick / 4800. At +0.5 s, tick 2400 gives 24.
    EXPECT_NEAR(eye.x, c.eyeX, 1e-3f) << c.offset;
    EXPECT_NEAR(eye.y, 0.0f, 1e-3f) << c.offset;
    EXPECT_NEAR(eye.z, 0.0f, 1e-3f) << c.offset;
  }
}

TEST_F(CameraPathTest, TheOriginIsSharedByAllPathsUntilReset) {
  twoEyeKeys();
  // This call fixes the origin at kOrigin for every path.
  path.evaluate(kOrigin);
  CameraPath other;
  other.setPositionKey(0, 0, 0, 0, 0);
  other.setPositionKey(1, 4800, 48, 0, 0);
  other.setTargetKey(0, 0, 0, 0, 1000, 0, 0, 0, 0, 0, 0);
  // The other path's first call is at tick 2400, not tick 0, because the origin is shared.
  other.evaluate(kOrigin + 0.5f);
  // With the view down +z, -_41 equals eye x times _11, giving 24 without using eyeOf.
  EXPECT_NEAR(-other.viewMatrix._41, 24.0f * other.viewMatrix._11, 1e-2f);
  CameraPath::resetTimeOrigin();
  // After the reset, this call becomes the new origin, so it evaluates at tick 0 and the eye is
  // back at x = 0.
  path.evaluate(kOrigin + 0.5f);
  EXPECT_NEAR(eyeOf().x, 0.0f, 1e-4f);
}

TEST_F(CameraPathTest, HoldsTheEndKeysOutsideATrack) {
  path.setPositionKey(0, 4800, 5, 6, 7);
  path.setPositionKey(1, 9600, 15, 6, 7);
  path.setTargetKey(0, 4800, 5, 6, 100, 0, 0, 0, 0, 0, 0);
  path.setTargetKey(1, 9600, 15, 6, 100, 0, 0, 0, 0, 0, 0);
  // Before the first keys at tick 4800, the first key's values are held.
  path.evaluate(kOrigin);  // tick 0, before both first keys
  Vector eye = eyeOf();
  EXPECT_NEAR(eye.x, 5.0f, 1e-4f);
  EXPECT_NEAR(eye.y, 6.0f, 1e-4f);
  EXPECT_NEAR(eye.z, 7.0f, 1e-4f);
  path.evaluate(kOrigin + 100.0f);  // far past the last key filled
  eye = eyeOf();
  EXPECT_NEAR(eye.x, 15.0f, 1e-3f);
  EXPECT_NEAR(eye.z, 7.0f, 1e-3f);
  // The target is held too: looking straight down +z.
  EXPECT_NEAR(path.viewMatrix._33, 1.0f, 1e-5f);
}

TEST_F(CameraPathTest, RotationKeysStoreTheNegatedAxisAndChangeNothingElse) {
  twoEyeKeys();
  CameraPath plain;
  plain.setPositionKey(0, 0, 0, 0, 0);
  plain.setPositionKey(1, 4800, 48, 0, 0);
  plain.setTargetKey(0, 0, 0, 0, 1000, 0, 0, 0, 0, 0, 0);
  plain.setTargetKey(1, 100000, 0, 0, 1000, 0, 0, 0, 0, 0, 0);
  path.setRotationKey(3, 960, 0.5f, -1.0f, 2.0f);
  // The axis is stored negated component by component.
  EXPECT_EQ(path.rotationAxes[3].x, -0.5f);
  EXPECT_EQ(path.rotationAxes[3].y, 1.0f);
  EXPECT_EQ(path.rotationAxes[3].z, -2.0f);
  path.evaluate(kOrigin + 0.25f);
  plain.evaluate(kOrigin + 0.25f);
  // Rotation keys leave the view bit-for-bit equal to that of a path without them.
  EXPECT_EQ(std::memcmp(&path.viewMatrix, &plain.viewMatrix, sizeof(Matrix)), 0);
}

TEST_F(CameraPathTest, AnEyeOnItsTargetKeepsTheViewBefore) {
  path.setPositionKey(0, 0, 3, 4, 5);
  // The eye and target coincide, so no view direction exists.
  path.setTargetKey(0, 0, 3, 4, 5, 0, 0, 0, 0, 0, 0);
  // Whatever the constructor left in the view matrix must survive the failed evaluation.
  const Matrix before = path.viewMatrix;
  path.evaluate(kOrigin);
  EXPECT_EQ(std::memcmp(&path.viewMatrix, &before, sizeof(Matrix)), 0);
}

TEST_F(CameraPathTest, TargetKeysKeepTheirTickAsAFloatAndTheSixFurtherValues) {
  path.setTargetKey(2, 960, 1, 2, 3, 4, 5, 6, 7, 8, 9);
  const float expected[7] = {960, 4, 5, 6, 7, 8, 9};
  // Each target key row holds its tick as a float, then the six trailing arguments. The position
  // is kept apart in targetPositions.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(path.targetKeys[2][i], expected[i]);
  EXPECT_EQ(path.targetPositions[2].z, 3.0f);
}

TEST(LookAt, BuildsTheLeftHandedViewOfTheExamples) {
  // 1/√10 normalises the right and up vectors of the first case.
  const float s = 1.0f / std::sqrt(10.0f);
  struct Case {
    Vector eye, target, up;
    Matrix expected;
  };
  const Case cases[] = {
      // Up hint (-3, -1, 5) looking down +z.
      {{0, 0, 0}, {0, 0, 1}, {-3, -1, 5}, {-s, -3 * s, 0, 0, 3 * s, -s, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      // Up parallel to the view: (0, 1, 0) falls away too, so (0, 0, 1) is used.
      {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
      // Up parallel to the view along x: (0, 1, 0) serves.
      {{0, 0, 0}, {5, 0, 0}, {3, 0, 0}, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    Matrix out{};
    ASSERT_EQ(CameraPath::lookAt(&out, c.eye, c.target, c.up), S_OK);
    expectMatrix(out, c.expected, 1e-4f);
  }
}

TEST(LookAt, EqualEyeAndTargetFailAndLeaveTheMatrix) {
  // The marked _43 shows up if a failed call overwrites the matrix.
  Matrix out = kIdentityMatrix;
  out._43 = 7.0f;
  const Matrix before = out;
  EXPECT_EQ(CameraPath::lookAt(&out, {1, 2, 3}, {1, 2, 3}, {0, 1, 0}), E_INVALIDARG);
  EXPECT_EQ(std::memcmp(&out, &before, sizeof(Matrix)), 0);
  const float nan = std::nanf("");
  // A NaN eye is refused like equal points, again leaving the matrix as it was.
  EXPECT_EQ(CameraPath::lookAt(&out, {nan, 0, 0}, {1, 2, 3}, {0, 1, 0}), E_INVALIDARG);
  EXPECT_EQ(std::memcmp(&out, &before, sizeof(Matrix)), 0);
}

TEST(LookAt, TranslationRowIsMinusTheEyeOnEachAxis) {
  Matrix out{};
  ASSERT_EQ(CameraPath::lookAt(&out, {1, 2, 3}, {1, 2, 10}, {-3, -1, 5}), S_OK);
  const float s = 1.0f / std::sqrt(10.0f);
  // right = (-1, 3, 0)/sqrt10, u = (-3, -1, 0)/sqrt10, view = (0, 0, 1).
  EXPECT_NEAR(out._41, -(1 * -s + 2 * 3 * s), 1e-5f);
  EXPECT_NEAR(out._42, -(1 * -3 * s + 2 * -s), 1e-5f);
  EXPECT_NEAR(out._43, -3.0f, 1e-5f);
}

}  // namespace
