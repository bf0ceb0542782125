// The 3D device the scene draws with: the fixed-function state this show uses and
// indexed triangle lists. Our software rasterizer serves it; tests record its calls.
#pragma once

#include <cstdint>

#include "platform/d3d_types.h"
#include "platform/ref_counted.h"
#include "platform/status.h"

class Surface;

class Device3D : public RefCounted {
 public:
  virtual Status getCaps(DeviceDesc* out) = 0;
  // Offers each texture format in turn; the callback returns D3DENUMRET_OK for the next.
  using TextureFormatCallback = EnumResult (*)(const struct PixelFormat& format, void* context);
  virtual Status enumTextureFormats(TextureFormatCallback callback, void* context) = 0;
  // The surface drawn into, not add-referenced.
  virtual Surface* renderTarget() = 0;

  virtual Status setViewport(const Viewport& viewport) = 0;
  virtual Status setRenderState(RenderState state, uint32_t value) = 0;
  virtual Status setTransform(TransformState state, const Matrix& matrix) = 0;
  virtual Status setLight(uint32_t index, const Light& light) = 0;
  virtual Status lightEnable(uint32_t index, bool enable) = 0;
  virtual Status setMaterial(const Material& material) = 0;
  // Texture of a stage; null draws untextured.
  virtual Status setTexture(uint32_t stage, Surface* texture) = 0;
  // rectCount 0: the whole viewport.
  virtual Status clear(uint32_t rectCount, uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
  virtual Status beginScene() = 0;
  virtual Status endScene() = 0;
  virtual Status drawIndexedPrimitive(PrimitiveType type, uint32_t vertexFormat, const void* vertices,
                                      uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                      uint32_t flags) = 0;
};
