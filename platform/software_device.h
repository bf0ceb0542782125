// Our software rasterizer as the 3D device: it serves every device type.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d_types.h"
#include "platform/device3d.h"
#include "platform/raster/front_end.h"
#include "platform/status.h"
#include "platform/surface_desc.h"

class Surface;

// A device that draws into renderTarget (32-bit) and its attached z-buffer.
Status createSoftwareDevice(DeviceType type, Surface* renderTarget, Device3D** out);

// The fixed-function device over the front end (transform, light, clip) and the back end
// (triangle setup, spans) in platform/raster/.
class SoftwareDevice final : public Device3D {
 public:
  static constexpr uint32_t kMaxTextureStages = 8;

  SoftwareDevice(DeviceType type, Surface* renderTarget);

  Status getCaps(DeviceDesc* out) override;
  Status enumTextureFormats(TextureFormatCallback callback, void* context) override;
  Surface* renderTarget() override { return target; }

  Status setViewport(const Viewport& viewport) override;
  Status setRenderState(RenderState state, uint32_t value) override;
  Status setTransform(TransformState state, const Matrix& matrix) override;
  Status setLight(uint32_t index, const Light& light) override;
  Status lightEnable(uint32_t index, bool enable) override;
  Status setMaterial(const Material& material) override;
  Status setTexture(uint32_t stage, Surface* texture) override;
  Status clear(uint32_t rectCount, uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
  Status beginScene() override;
  Status endScene() override;
  Status drawIndexedPrimitive(PrimitiveType type, uint32_t vertexFormat, const void* vertices, uint32_t vertexCount,
                              const uint16_t* indices, uint32_t indexCount, uint32_t flags) override;

  // What getCaps and enumTextureFormats report; tests change them to play other devices.
  uint32_t textureCaps = 0;
  std::vector<PixelFormat> textureFormats;

  // State as set, for tests.
  const Viewport& viewport() const { return currentViewport; }
  const Matrix& transform(TransformState state) const;
  const Material& material() const { return currentMaterial; }
  uint32_t renderState(RenderState state) const;
  Surface* texture(uint32_t stage) const { return stage < kMaxTextureStages ? textures[stage] : nullptr; }
  bool inScene() const { return sceneOpen; }

 protected:
  ~SoftwareDevice() override;

 private:
  struct LightSlot {
    Light light;
    bool enabled = false;
  };

  // Locks the render target and the depth buffer (the attached z-buffer, or our own).
  Status lockTargets(RasterTarget* out, Surface** lockedZBuffer);
  void unlockTargets(Surface* lockedZBuffer);
  void buildFrontEndState(FrontEndState* state) const;
  RasterRect viewportRect() const;

  DeviceType deviceType;
  Surface* target;  // add-referenced
  std::vector<float> ownDepth;
  Viewport currentViewport;
  Matrix world = kIdentityMatrix;
  Matrix view = kIdentityMatrix;
  Matrix projection = kIdentityMatrix;
  Material currentMaterial{};
  std::vector<LightSlot> lights;
  Surface* textures[kMaxTextureStages] = {};  // add-referenced
  uint32_t zEnable = D3DZB_TRUE;
  uint32_t cullMode = D3DCULL_CCW;
  uint32_t lighting = 1;
  uint32_t ambient = 0;
  bool sceneOpen = false;
  FrontEnd frontEnd;
};
