// OSMesa fixed-function rendering of a room dump.
#include "tools/mesaref/mesa_renderer.h"

#include <GL/osmesa.h>

#include <cstdlib>
#include <utility>

namespace {

// Our clip space to GL's: depth 0..w becomes -w..w, and the picture moves half a pixel right
// and down, since GL samples pixel centres at half-integers and our device at integers.
Matrix glProjection(const Matrix& projection, int32_t width, int32_t height) {
  // clang-format off
  const Matrix toGl = {1, 0, 0, 0,  //
                       0, 1, 0, 0,  //
                       0, 0, 2, 0,  //
                       1.0f / static_cast<float>(width), -1.0f / static_cast<float>(height), -1, 1};
  // clang-format on
  return multiply(projection, toGl);
}

// Sets a material colour with all four channels, alpha included, on the given faces.
void setColor(GLenum face, GLenum which, const ColorValue& c) {
  const GLfloat v[4] = {c.r, c.g, c.b, c.a};
  glMaterialfv(face, which, v);
}

// The light is positional (w = 1). GL transforms GL_POSITION by the modelview current at this
// call, so renderFrame loads the bare view first. The global ambient comes from the 0x00RRGGBB
// render state, e.g. 0x00404040 gives 64 / 255, about 0.251, in each channel.
void setLight(const Light& light, uint32_t ambient) {
  const GLfloat position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
  const GLfloat diffuse[4] = {light.diffuse.r, light.diffuse.g, light.diffuse.b, 1.0f};
  const GLfloat lightAmbient[4] = {light.ambient.r, light.ambient.g, light.ambient.b, 1.0f};
  const GLfloat none[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, position);  // through the current modelview: the view
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);  // the device draws no specular
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, light.attenuation0);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, light.attenuation1);
  glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, light.attenuation2);
  const GLfloat global[4] = {static_cast<float>((ambient >> 16) & 0xFF) / 255.0f,
                             static_cast<float>((ambient >> 8) & 0xFF) / 255.0f,
                             static_cast<float>(ambient & 0xFF) / 255.0f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
}

}  // namespace

// The context is destroyed only if one was made, including when open failed after making it.
MesaRenderer::~MesaRenderer() {
  if (context) OSMesaDestroyContext(static_cast<OSMesaContext>(context));
}

// Only a pointer to dump is kept; renderFrame reads it, so the dump must outlive every frame
// drawn. All GL calls below need the context made current first.
bool MesaRenderer::open(const RoomDump& dump, bool singleThread) {
  room = &dump;
  // llvmpipe reads this when the context is made: 0 rasterizes in the calling thread.
  if (singleThread) setenv("LP_NUM_THREADS", "0", 1);
  // A 24-bit depth buffer, no stencil or accumulation buffer, no shared context.
  OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
  if (!ctx) return false;
  context = ctx;
  buffer.assign(static_cast<size_t>(dump.width) * dump.height, 0);
  if (!OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, dump.width, dump.height)) return false;
  OSMesaPixelStore(OSMESA_Y_UP, 0);  // row 0 at the top, as our surfaces

  // textureNames runs parallel to dump.textures, so a mesh's texture index selects its GL name
  // directly.
  textureNames.resize(dump.textures.size());
  if (!textureNames.empty()) glGenTextures(static_cast<GLsizei>(textureNames.size()), textureNames.data());
  // Rows of 4-byte pixels are always 4-aligned.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (size_t i = 0; i < dump.textures.size(); ++i) {
    const DumpTexture& t = dump.textures[i];
    glBindTexture(GL_TEXTURE_2D, textureNames[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Memory row 0 is t = 0, as v = 0 is the texture's first row on our device.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, t.pixels.data());
  }
  // Each texel is multiplied by the lit vertex colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

  // Per mesh, a trailing partial triangle is dropped and any triangle with an index at or past
  // vertexCount is dropped whole. Example: vertexCount 4 and indices {0,1,2, 1,2,7, 3} keep
  // {0,1,2}. The list stays parallel to dump.meshes, so renderFrame indexes it by mesh number.
  for (const DumpMesh& mesh : dump.meshes) {
    std::vector<uint16_t> kept;
    for (size_t f = 0; f + 2 < mesh.indices.size(); f += 3) {
      const uint16_t* tri = &mesh.indices[f];
      if (tri[0] < mesh.vertexCount && tri[1] < mesh.vertexCount && tri[2] < mesh.vertexCount) {
        kept.insert(kept.end(), tri, tri + 3);
      }
    }
    drawableIndices.push_back(std::move(kept));
  }

  // State set once here and relied on by every renderFrame: LEQUAL depth with clears to 1, no face
  // culling so both windings draw, no dither, and the three client arrays enabled so each mesh
  // only sets its pointers.
  glViewport(0, 0, dump.width, dump.height);
  glDepthRange(0.0, 1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DITHER);
  glShadeModel(GL_SMOOTH);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  return true;
}

// glGetString needs a current context; without one the name is "unknown".
std::string MesaRenderer::rendererName() const {
  const GLubyte* name = context ? glGetString(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "unknown";
}

// Requires a successful open.
void MesaRenderer::renderFrame(const DumpFrame& frame) {
  const RoomDump& dump = *room;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  const Matrix projection = glProjection(frame.projection, dump.width, dump.height);
  glLoadMatrixf(&projection._11);  // row-major rows for row vectors = GL's column-major
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&frame.view._11);
  setLight(dump.light, dump.ambient);

  // Each vertex is 8 floats: position at 0, normal at 3, u and v at 6.
  constexpr GLsizei kStride = 8 * sizeof(float);
  const ColorValue noSpecular = {0, 0, 0, 1};
  for (size_t m = 0; m < dump.meshes.size(); ++m) {
    const DumpMesh& mesh = dump.meshes[m];
    const std::vector<uint16_t>& indices = drawableIndices[m];
    // Row vectors: the world matrix applies first, then the view.
    const Matrix modelView = multiply(mesh.world, frame.view);
    glLoadMatrixf(&modelView._11);
    setColor(GL_FRONT_AND_BACK, GL_AMBIENT, mesh.material.ambient);
    setColor(GL_FRONT_AND_BACK, GL_DIFFUSE, mesh.material.diffuse);
    setColor(GL_FRONT_AND_BACK, GL_SPECULAR, noSpecular);
    setColor(GL_FRONT_AND_BACK, GL_EMISSION, mesh.material.emissive);
    if (mesh.texture >= 0) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, textureNames[static_cast<size_t>(mesh.texture)]);
    } else {
      glDisable(GL_TEXTURE_2D);
    }
    // A mesh left with no drawable triangle draws nothing.
    if (indices.empty()) continue;
    const float* v = mesh.vertices.data();
    glVertexPointer(3, GL_FLOAT, kStride, v);
    glNormalPointer(GL_FLOAT, kStride, v + 3);
    glTexCoordPointer(2, GL_FLOAT, kStride, v + 6);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
  }
  // Waits until the frame is in buffer, so pixels() reads it whole.
  glFinish();
}
