// Plain records and constants of the 3D device: matrices, materials, lights, viewport.
// Layouts follow what the scene hands to the device unchanged.
#pragma once

#include <cstdint>

struct Vector {
  float x, y, z;
};

// 16 floats in rows _11 .. _44; points are row vectors (point x matrix), so a
// translation sits in the fourth row.
struct Matrix {
  float _11, _12, _13, _14;
  float _21, _22, _23, _24;
  float _31, _32, _33, _34;
  float _41, _42, _43, _44;
};

constexpr Matrix kIdentityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row-vector product a x b: a point times the result is the point times a, then times b.
inline Matrix multiply(const Matrix& a, const Matrix& b) {
  const float* x = &a._11;
  const float* y = &b._11;
  Matrix result;
  float* r = &result._11;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      r[row * 4 + col] = x[row * 4] * y[col] + x[row * 4 + 1] * y[4 + col] + x[row * 4 + 2] * y[8 + col] +
                         x[row * 4 + 3] * y[12 + col];
    }
  }
  return result;
}

struct ColorValue {
  float r, g, b, a;
};

// 17 floats: diffuse, ambient, specular, emissive, power.
struct Material {
  ColorValue diffuse;
  ColorValue ambient;
  ColorValue specular;
  ColorValue emissive;
  float power;
};
static_assert(sizeof(Material) == 17 * 4);

enum LightType : uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

struct Light {
  uint32_t type;  // LightType
  ColorValue diffuse;
  ColorValue specular;
  ColorValue ambient;
  Vector position;
  Vector direction;
  float range;
  float falloff;
  float attenuation0;
  float attenuation1;
  float attenuation2;
  float theta;
  float phi;
};

struct Viewport {
  uint32_t x, y;
  uint32_t width, height;
  float minZ, maxZ;
};

enum RenderState : uint32_t {
  D3DRENDERSTATE_ZENABLE = 7,
  D3DRENDERSTATE_CULLMODE = 22,
  D3DRENDERSTATE_LIGHTING = 137,
  D3DRENDERSTATE_AMBIENT = 139,
};
constexpr uint32_t D3DZB_FALSE = 0;
constexpr uint32_t D3DZB_TRUE = 1;
constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;

enum TransformState : uint32_t {
  D3DTRANSFORMSTATE_WORLD = 1,
  D3DTRANSFORMSTATE_VIEW = 2,
  D3DTRANSFORMSTATE_PROJECTION = 3,
};

enum PrimitiveType : uint32_t { D3DPT_TRIANGLELIST = 4 };

// Vertex formats: position, normal, one texture coordinate pair.
constexpr uint32_t D3DFVF_XYZ = 0x002;
constexpr uint32_t D3DFVF_NORMAL = 0x010;
constexpr uint32_t D3DFVF_TEX1 = 0x100;

constexpr uint32_t D3DCLEAR_TARGET = 0x1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;

// Texture capabilities of the triangle primitive caps.
constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x2;
constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;

// Which device a 3D object makes; all are served by our software rasterizer.
enum class DeviceType { Hardware, TnLHardware, Software };

struct DeviceDesc {
  DeviceType deviceType;
  uint32_t textureCaps;  // D3DPTEXTURECAPS_* of the triangle caps
};

enum EnumResult : int32_t { D3DENUMRET_CANCEL = 0, D3DENUMRET_OK = 1 };
