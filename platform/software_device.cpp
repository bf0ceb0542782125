// The software 3D device: fixed-function state, clears, scenes and indexed triangle lists.
#include "platform/software_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/fault_injection.h"
#include "platform/surface.h"

namespace {

// Far depth. It is the upper bound of a clear's clamp and the value a clear writes for a NaN z. It
// is also what fills the device's own depth buffer each time that buffer is resized.
constexpr float kClearDepthMax = 1.0f;

// Texture formats offered, in order: the first plain 32-bit RGB is the one textures take.
const PixelFormat kOfferedTextureFormats[] = {
    {32, DDPF_RGB, 0, 16, 0xF800u, 0x07E0u, 0x001Fu, 0},
    {32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u},
    kPixelFormatXrgb32,
};

// The light held by every slot that setLight or lightEnable creates when growing lights: white
// diffuse, directional along +z, and every other field zero from value-initialisation.
Light defaultLight() {
  Light light{};
  light.type = D3DLIGHT_DIRECTIONAL;
  light.diffuse = {1, 1, 1, 0};
  light.direction = {0, 0, 1};
  return light;
}

// Inverse transpose of the 3x3 part of m, rows; the 3x3 itself when it has no inverse.
void normalMatrixOf(const Matrix& m, float out[9]) {
  // The 3x3 is read row by row into a..i. c00, c01 and c02 are the cofactors of the first row, so
  // det is the expansion along that row. For a uniform scale of 2, c00 = 4, det = 8 and out[0] =
  // 0.5, so the normal matrix undoes the scale.
  const float a = m._11, b = m._12, c = m._13;
  const float d = m._21, e = m._22, f = m._23;
  const float g = m._31, h = m._32, i = m._33;
  const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
  const float det = a * c00 + b * c01 + c * c02;
  // Near-singular or non-finite matrices keep the plain 3x3, so normals still get a direction. A
  // NaN det fails the fabs test but is caught by isfinite.
  if (std::fabs(det) < 1e-20f || !std::isfinite(det)) {
    const float plain[9] = {a, b, c, d, e, f, g, h, i};
    std::memcpy(out, plain, sizeof(plain));
    return;
  }
  const float inv = 1.0f / det;
  // Inverse transpose = cofactor matrix / det.
  out[0] = c00 * inv;
  out[1] = c01 * inv;
  out[2] = c02 * inv;
  // Rows 1 and 2 are the cofactors of the second and third rows. For example, out[3] is minus the
  // minor of b, which is c*h - b*i.
  out[3] = (c * h - b * i) * inv;
  out[4] = (a * i - c * g) * inv;
  out[5] = (b * g - a * h) * inv;
  out[6] = (b * f - c * e) * inv;
  out[7] = (c * d - a * f) * inv;
  out[8] = (a * e - b * d) * inv;
}

// The layout of a vertex format: position, optional normal, optional one texture pair.
bool layoutOf(uint32_t vertexFormat, VertexLayout* out) {
  // Only position, normal and one texture pair are understood, and position is required. Any other
  // bit refuses the whole format, so drawIndexedPrimitive returns E_INVALIDARG.
  constexpr uint32_t kKnown = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  if ((vertexFormat & D3DFVF_XYZ) == 0 || (vertexFormat & ~kKnown) != 0) return false;
  // Offsets and stride count floats, not bytes, and -1 marks an absent part. XYZ|NORMAL|TEX1 gives
  // normal 3, uv 6 and stride 8, while XYZ|TEX1 gives uv 3 and stride 5.
  uint32_t floats = 3;
  out->normalOffset = -1;
  out->uvOffset = -1;
  if (vertexFormat & D3DFVF_NORMAL) {
    out->normalOffset = static_cast<int32_t>(floats);
    floats += 3;
  }
  if (vertexFormat & D3DFVF_TEX1) {
    out->uvOffset = static_cast<int32_t>(floats);
    floats += 2;
  }
  out->stride = floats;
  return true;
}

}  // namespace

// *out is nulled before any other check, so a caller sees null on every failure after the pointer
// test. A target with zero width or height is refused before any device is made.
Status createSoftwareDevice(DeviceType type, Surface* renderTarget, Device3D** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!renderTarget || renderTarget->width() <= 0 || renderTarget->height() <= 0) return E_INVALIDARG;
  *out = new SoftwareDevice(type, renderTarget);
  return S_OK;
}

// The offered table is copied per device, so tests can edit one device's formats. The viewport
// starts as the whole target with depth 0 to 1. The target reference taken here is released in the
// destructor.
SoftwareDevice::SoftwareDevice(DeviceType type, Surface* renderTarget)
    : textureFormats(std::begin(kOfferedTextureFormats), std::end(kOfferedTextureFormats)),
      deviceType(type),
      target(renderTarget) {
  target->addRef();
  currentViewport = {0, 0, static_cast<uint32_t>(target->width()), static_cast<uint32_t>(target->height()), 0.0f, 1.0f};
}

// Releases each bound texture and the target reference taken by the constructor.
SoftwareDevice::~SoftwareDevice() {
  for (Surface*& t : textures) {
    if (t) t->release();
    t = nullptr;
  }
  target->release();
}

// Fault injection can fail this step. The rest reports the creation type and the public
// textureCaps field.
Status SoftwareDevice::getCaps(DeviceDesc* out) {
  if (!out) return E_INVALIDARG;
  if (Status s = injectedStatus(SetupStep::GetCaps); failed(s)) return s;
  out->deviceType = deviceType;
  out->textureCaps = textureCaps;
  return S_OK;
}

// Stops at the first callback that returns D3DENUMRET_CANCEL and still returns S_OK. An empty list
// calls nothing.
Status SoftwareDevice::enumTextureFormats(TextureFormatCallback callback, void* context) {
  if (!callback) return E_INVALIDARG;
  for (const PixelFormat& format : textureFormats) {
    if (callback(format, context) == D3DENUMRET_CANCEL) break;
  }
  return S_OK;
}

Status SoftwareDevice::setViewport(const Viewport& viewport) {
  if (Status s = injectedStatus(SetupStep::SetViewport); failed(s)) return s;
  // The viewport must lie inside the render target, as the era's devices demanded.
  uint64_t right = static_cast<uint64_t>(viewport.x) + viewport.width;
  // The sums are 64-bit so x + width cannot wrap. In 32 bits, x = 0xFFFFFFFF with width 2 would
  // wrap to 1 and pass. Written as !(minZ >= 0) and !(maxZ <= 1), the tests also refuse NaN. On a
  // 640-wide target, x = 600 with width 64 gives right = 664 and is refused.
  uint64_t bottom = static_cast<uint64_t>(viewport.y) + viewport.height;
  if (viewport.width == 0 || viewport.height == 0 || right > static_cast<uint64_t>(target->width()) ||
      bottom > static_cast<uint64_t>(target->height()) || !(viewport.minZ >= 0.0f) || !(viewport.maxZ <= 1.0f) ||
      viewport.minZ > viewport.maxZ) {
    return E_INVALIDARG;
  }
  currentViewport = viewport;
  return S_OK;
}

// Only the cull mode is range-checked; the other three states are stored as given. Any zEnable
// other than D3DZB_FALSE turns the depth test on in lockTargets. Unknown states are refused.
Status SoftwareDevice::setRenderState(RenderState state, uint32_t value) {
  switch (state) {
    case D3DRENDERSTATE_ZENABLE: zEnable = value; return S_OK;
    case D3DRENDERSTATE_CULLMODE:
      if (value < D3DCULL_NONE || value > D3DCULL_CCW) return E_INVALIDARG;
      cullMode = value;
      return S_OK;
    case D3DRENDERSTATE_LIGHTING: lighting = value; return S_OK;
    case D3DRENDERSTATE_AMBIENT: ambient = value; return S_OK;
  }
  return E_INVALIDARG;
}

// Unknown states read as 0.
uint32_t SoftwareDevice::renderState(RenderState state) const {
  switch (state) {
    case D3DRENDERSTATE_ZENABLE: return zEnable;
    case D3DRENDERSTATE_CULLMODE: return cullMode;
    case D3DRENDERSTATE_LIGHTING: return lighting;
    case D3DRENDERSTATE_AMBIENT: return ambient;
  }
  return 0;
}

Status SoftwareDevice::setTransform(TransformState state, const Matrix& matrix) {
  switch (state) {
    case D3DTRANSFORMSTATE_WORLD: world = matrix; return S_OK;
    case D3DTRANSFORMSTATE_VIEW: view = matrix; return S_OK;
    case D3DTRANSFORMSTATE_PROJECTION: projection = matrix; return S_OK;
  }
  return E_INVALIDARG;
}

// Any state other than view or projection reads the world matrix.
const Matrix& SoftwareDevice::transform(TransformState state) const {
  if (state == D3DTRANSFORMSTATE_VIEW) return view;
  if (state == D3DTRANSFORMSTATE_PROJECTION) return projection;
  return world;
}

Status SoftwareDevice::setLight(uint32_t index, const Light& light) {
  // Only the lights the lighting can hold: one past them is refused, never dropped unseen.
  if (index >= static_cast<uint32_t>(kMaxLights)) return E_INVALIDARG;
  // Light types are accepted only in the enum range from point to directional. Setting a light
  // leaves its enabled flag as it was.
  if (light.type < D3DLIGHT_POINT || light.type > D3DLIGHT_DIRECTIONAL) return E_INVALIDARG;
  // Growing fills every new slot, gaps below index included, with the default light, disabled.
  if (lights.size() <= index) lights.resize(index + 1, LightSlot{defaultLight(), false});
  lights[index].light = light;
  return S_OK;
}

Status SoftwareDevice::lightEnable(uint32_t index, bool enable) {
  if (index >= static_cast<uint32_t>(kMaxLights)) return E_INVALIDARG;
  // A light enabled before it was set is the default white directional light.
  if (lights.size() <= index) lights.resize(index + 1, LightSlot{defaultLight(), false});
  lights[index].enabled = enable;
  return S_OK;
}

Status SoftwareDevice::setMaterial(const Material& material) {
  currentMaterial = material;
  return S_OK;
}

Status SoftwareDevice::setTexture(uint32_t stage, Surface* texture) {
  if (stage >= kMaxTextureStages) return E_INVALIDARG;
  // The new texture is referenced before the old one is released, so rebinding the same surface
  // never drops its count to zero mid-swap. A null texture just unbinds the stage.
  if (texture) texture->addRef();
  if (textures[stage]) textures[stage]->release();
  textures[stage] = texture;
  return S_OK;
}

RasterRect SoftwareDevice::viewportRect() const {
  RasterRect rect{static_cast<int32_t>(currentViewport.x), static_cast<int32_t>(currentViewport.y),
                  static_cast<int32_t>(currentViewport.x + currentViewport.width),
                  static_cast<int32_t>(currentViewport.y + currentViewport.height)};
  // The rectangle is half-open (right and bottom exclusive) and is clamped to the target. The fill
  // loops use it as their bounds, so they never step past the locked pixels.
  rect.right = std::min(rect.right, target->width());
  rect.bottom = std::min(rect.bottom, target->height());
  return rect;
}

// The target is locked first. If the z-buffer lock then fails, the target is unlocked so nothing
// stays locked. On success the caller must pass lockedZBuffer to unlockTargets.
Status SoftwareDevice::lockTargets(RasterTarget* out, Surface** lockedZBuffer) {
  *lockedZBuffer = nullptr;
  int32_t pitch = 0;
  Status status = target->lock(&out->color, &pitch);
  if (failed(status)) return status;
  out->colorPitch = pitch;
  out->clip = viewportRect();
  Surface* zBuffer = target->attachedZBuffer();
  if (zBuffer) {
    status = zBuffer->lock(&out->depth, &pitch);
    if (failed(status)) {
      target->unlock();
      return status;
    }
    *lockedZBuffer = zBuffer;
    out->depthPitch = pitch;
    // The clip is also limited to the z-buffer's size, since it may be smaller than the target.
    out->clip.right = std::min(out->clip.right, zBuffer->width());
    out->clip.bottom = std::min(out->clip.bottom, zBuffer->height());
  } else {
    // With no z-buffer attached, the device's own float buffer of target width times height is
    // used. It is refilled with far depth only when its size changes, so depth persists across
    // draws. Its pitch is width * 4 bytes.
    size_t needed = static_cast<size_t>(target->width()) * target->height();
    if (ownDepth.size() != needed) ownDepth.assign(needed, kClearDepthMax);
    out->depth = reinterpret_cast<uint8_t*>(ownDepth.data());
    out->depthPitch = target->width() * static_cast<int32_t>(sizeof(float));
  }
  out->depthTest = zEnable != D3DZB_FALSE;
  return S_OK;
}

void SoftwareDevice::unlockTargets(Surface* lockedZBuffer) {
  if (lockedZBuffer) lockedZBuffer->unlock();
  target->unlock();
}

Status SoftwareDevice::clear(uint32_t rectCount, uint32_t flags, uint32_t color, float z, uint32_t) {
  // No rectangle list can be passed, so only the whole viewport can be cleared.
  if (rectCount != 0) return E_INVALIDARG;
  // Any flag beyond target and z-buffer, such as stencil, is refused, and the stencil argument is
  // ignored. With flags 0 the targets are still locked and the loop writes nothing.
  if (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER)) return E_INVALIDARG;
  RasterTarget raster;
  Surface* lockedZBuffer = nullptr;
  Status status = lockTargets(&raster, &lockedZBuffer);
  if (failed(status)) return status;
  const RasterRect& r = raster.clip;
  // NaN becomes 1.0, while 1.5 clamps to 1.0 and -0.2 to 0.0.
  const float depth = std::isnan(z) ? kClearDepthMax : std::clamp(z, 0.0f, kClearDepthMax);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    if (flags & D3DCLEAR_TARGET) {
      // Rows are found by their byte pitch and only then viewed as 32-bit pixels or floats.
      uint32_t* row = reinterpret_cast<uint32_t*>(raster.color + static_cast<ptrdiff_t>(y) * raster.colorPitch);
      std::fill(row + r.left, row + r.right, color);
    }
    if (flags & D3DCLEAR_ZBUFFER) {
      float* row = reinterpret_cast<float*>(raster.depth + static_cast<ptrdiff_t>(y) * raster.depthPitch);
      std::fill(row + r.left, row + r.right, depth);
    }
  }
  unlockTargets(lockedZBuffer);
  return S_OK;
}

Status SoftwareDevice::beginScene() {
  // Scenes do not nest. drawIndexedPrimitive needs an open scene, while clear does not.
  if (sceneOpen) return D3DERR_SCENE_IN_SCENE;
  sceneOpen = true;
  return S_OK;
}

Status SoftwareDevice::endScene() {
  if (!sceneOpen) return D3DERR_SCENE_NOT_IN_SCENE;
  sceneOpen = false;
  return S_OK;
}

void SoftwareDevice::buildFrontEndState(FrontEndState* state) const {
  state->world = world;
  // World, then view, then projection are combined once per draw. Lights are added for enabled
  // slots only, in index order.
  state->worldViewProjection = multiply(multiply(world, view), projection);
  normalMatrixOf(world, state->normalMatrix);
  state->lightingOn = lighting != 0;
  beginLighting(&state->lighting, currentMaterial, ambientFromRenderState(ambient));
  for (const LightSlot& slot : lights) {
    if (slot.enabled) addLight(&state->lighting, slot.light, currentMaterial);
  }
  const Viewport& vp = currentViewport;
  // For a viewport of 0,0,640,480 this gives scaleX 320 and scaleY -240, with offsetX 320 and
  // offsetY 240. offsetY is y + h/2 because scaleY is negative. minZ and zScale carry the depth
  // range, for example 0 and 1.
  state->scaleX = static_cast<float>(vp.width) * 0.5f;
  state->scaleY = -static_cast<float>(vp.height) * 0.5f;
  state->offsetX = static_cast<float>(vp.x) + state->scaleX;
  state->offsetY = static_cast<float>(vp.y) - state->scaleY;
  state->minZ = vp.minZ;
  state->zScale = vp.maxZ - vp.minZ;
  state->cullMode = cullMode;
}

Status SoftwareDevice::drawIndexedPrimitive(PrimitiveType type, uint32_t vertexFormat, const void* vertices,
                                            uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                            uint32_t) {
  // The checks run in order: scene, then type and format. Fewer than three indices succeeds
  // without drawing, even with null pointers, and only after that are null pointers refused. The
  // flags argument is ignored.
  if (!sceneOpen) return D3DERR_SCENE_NOT_IN_SCENE;
  VertexLayout layout{};
  if (type != D3DPT_TRIANGLELIST || !layoutOf(vertexFormat, &layout)) return E_INVALIDARG;
  if (indexCount < 3) return S_OK;
  if (!vertices || !indices) return E_INVALIDARG;

  RasterTarget raster;
  Surface* lockedZBuffer = nullptr;
  Status status = lockTargets(&raster, &lockedZBuffer);
  if (failed(status)) return status;

  RasterTexture texture;
  // Only stage 0 is sampled. Its lock comes after the targets' lock, and if it fails the targets
  // are unlocked before returning.
  Surface* stageTexture = textures[0];
  uint8_t* texels = nullptr;
  int32_t texturePitch = 0;
  if (stageTexture) {
    status = stageTexture->lock(&texels, &texturePitch);
    if (failed(status)) {
      unlockTargets(lockedZBuffer);
      return status;
    }
    texture.texels = reinterpret_cast<const uint32_t*>(texels);
    texture.width = stageTexture->width();
    texture.height = stageTexture->height();
    // The byte pitch becomes a pitch in texels: 1024 bytes gives 256.
    texture.pitch = texturePitch / Surface::kBytesPerPixel;
  }

  FrontEndState state;
  buildFrontEndState(&state);
  frontEnd.drawTriangles(state, raster, texture, static_cast<const float*>(vertices), layout, vertexCount, indices,
                         indexCount);

  // Unlocks run in the reverse order of the locks.
  if (stageTexture) stageTexture->unlock();
  unlockTargets(lockedZBuffer);
  return S_OK;
}
