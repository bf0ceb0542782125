// A 3D device that records every call, with a switch to make beginScene fail.
#pragma once

#include <string>
#include <vector>

#include "platform/device3d.h"

// One record per device call. Fields a call does not use keep their defaults.
struct DeviceCall {
  std::string name;
  uint32_t index = 0;  // light index, transform state, texture stage
  Matrix matrix{};
  Material material{};
  Surface* texture = nullptr;
  const void* vertices = nullptr;
  uint32_t vertexCount = 0;
  const uint16_t* indices = nullptr;
  uint32_t indexCount = 0;
  uint32_t flags = 0;
  uint32_t color = 0;
  float z = 0;
  bool enable = false;
};

class RecordingDevice final : public Device3D {
 public:
  Status getCaps(DeviceDesc* out) override {
    *out = {DeviceType::Software, 0};
    return S_OK;
  }
  // Never calls the callback, so no texture formats are offered.
  Status enumTextureFormats(TextureFormatCallback, void*) override { return S_OK; }
  Surface* renderTarget() override { return nullptr; }
  // Only the name is kept; the viewport and render-state arguments are dropped.
  Status setViewport(const Viewport&) override { return record({"setViewport"}); }
  Status setRenderState(RenderState, uint32_t) override { return record({"setRenderState"}); }
  Status setTransform(TransformState state, const Matrix& matrix) override {
    DeviceCall call{"setTransform"};
    call.index = state;
    call.matrix = matrix;
    return record(call);
  }
  Status setLight(uint32_t index, const Light&) override {
    DeviceCall call{"setLight"};
    call.index = index;
    return record(call);
  }
  Status lightEnable(uint32_t index, bool enable) override {
    DeviceCall call{"lightEnable"};
    call.index = index;
    call.enable = enable;
    return record(call);
  }
  Status setMaterial(const Material& material) override {
    DeviceCall call{"setMaterial"};
    call.material = material;
    return record(call);
  }
  Status setTexture(uint32_t stage, Surface* texture) override {
    DeviceCall call{"setTexture"};
    call.index = stage;
    call.texture = texture;
    return record(call);
  }
  Status clear(uint32_t rectCount, uint32_t flags, uint32_t color, float z, uint32_t) override {
    DeviceCall call{"clear"};
    call.index = rectCount;
    call.flags = flags;
    call.color = color;
    call.z = z;
    return record(call);
  }
  Status beginScene() override {
    // The call is recorded even when it is set to fail.
    record({"beginScene"});
    return beginFails ? E_FAIL : S_OK;
  }
  Status endScene() override { return record({"endScene"}); }
  Status drawIndexedPrimitive(PrimitiveType type, uint32_t vertexFormat, const void* vertices, uint32_t vertexCount,
                              const uint16_t* indices, uint32_t indexCount, uint32_t flags) override {
    DeviceCall call{"drawIndexedPrimitive"};
    // index holds the primitive type.
    call.index = type;
    // The vertex format sits in the low bits and the draw flags are shifted up by 16.
    call.flags = vertexFormat | (flags << 16);
    // Only the pointers are kept, so the caller's arrays must stay alive while the recorded calls
    // are inspected.
    call.vertices = vertices;
    call.vertexCount = vertexCount;
    call.indices = indices;
    call.indexCount = indexCount;
    return record(call);
  }

  // Call names in the order the calls were made.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const DeviceCall& c : calls) out.push_back(c.name);
    return out;
  }

  std::vector<DeviceCall> calls;
  // When set, beginScene returns E_FAIL. Every other call still succeeds.
  bool beginFails = false;

 private:
  // Every recorded call returns success.
  Status record(const DeviceCall& call) {
    calls.push_back(call);
    return S_OK;
  }
};
