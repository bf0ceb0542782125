// Room dumps: a small binary file, native byte order, read back with every count bounded.
#include "tools/mesaref/room_dump.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The first 8 bytes of every dump must match these exactly.
constexpr char kMagic[8] = {'Z', 'O', 'T', 'R', 'O', 'O', 'M', '1'};
// Bounds on what a dump may declare, so a corrupt file cannot ask for huge allocations.
constexpr int32_t kMaxSide = 8192;
// Bounds the counts of textures, meshes and frames.
constexpr int32_t kMaxItems = 1 << 20;
constexpr int32_t kMaxVertices = 1 << 20;
// Bounds one mesh's index count.
constexpr int32_t kMaxIndices = 1 << 24;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Each succeeds only on the whole size; a short read at the end of the file fails.
bool put(FILE* f, const void* data, size_t bytes) { return std::fwrite(data, 1, bytes, f) == bytes; }
bool get(FILE* f, void* data, size_t bytes) { return std::fread(data, 1, bytes, f) == bytes; }

// A 4-byte count in native order, as getCount reads it.
bool putCount(FILE* f, size_t count) {
  int32_t n = static_cast<int32_t>(count);
  return put(f, &n, 4);
}

// Negative and over-limit counts fail here, so the resizes after it never see a negative value.
bool getCount(FILE* f, int32_t limit, int32_t* out) { return get(f, out, 4) && *out >= 0 && *out <= limit; }

}  // namespace

// Fields go out in the order readRoomDump takes them in, and the chained ok stops writing after
// the first failure. No texture pixel count or vertex float count is written: the reader takes
// width x height pixels and vertexCount x 8 floats, so the vectors must have exactly those sizes.
bool writeRoomDump(const std::string& path, const RoomDump& dump) {
  File f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) return false;
  bool ok = put(f.get(), kMagic, sizeof(kMagic)) && put(f.get(), &dump.width, 4) && put(f.get(), &dump.height, 4) &&
            put(f.get(), &dump.ambient, 4) && put(f.get(), &dump.light, sizeof(Light));
  ok = ok && putCount(f.get(), dump.textures.size());
  for (const DumpTexture& t : dump.textures) {
    ok = ok && put(f.get(), &t.width, 4) && put(f.get(), &t.height, 4) &&
         put(f.get(), t.pixels.data(), t.pixels.size() * 4);
  }
  ok = ok && putCount(f.get(), dump.meshes.size());
  for (const DumpMesh& m : dump.meshes) {
    ok = ok && put(f.get(), &m.material, sizeof(Material)) && put(f.get(), &m.texture, 4) &&
         put(f.get(), &m.world, sizeof(Matrix)) && put(f.get(), &m.vertexCount, 4) &&
         put(f.get(), m.vertices.data(), m.vertices.size() * 4) && putCount(f.get(), m.indices.size()) &&
         put(f.get(), m.indices.data(), m.indices.size() * 2);
  }
  ok = ok && putCount(f.get(), dump.frames.size());
  for (const DumpFrame& frame : dump.frames) ok = ok && put(f.get(), &frame, sizeof(DumpFrame));
  return ok;
}

// Everything is read into a local dump, so out changes only when the whole file has been read.
bool readRoomDump(const std::string& path, RoomDump* out) {
  File f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) return false;
  char magic[8];
  RoomDump dump;
  if (!get(f.get(), magic, 8) || std::memcmp(magic, kMagic, 8) != 0) return false;
  if (!get(f.get(), &dump.width, 4) || !get(f.get(), &dump.height, 4) || !get(f.get(), &dump.ambient, 4) ||
      !get(f.get(), &dump.light, sizeof(Light))) {
    return false;
  }
  // Sides are checked before anything is allocated; a texture of 8192 x 8192 is at most 256 MiB.
  if (dump.width <= 0 || dump.height <= 0 || dump.width > kMaxSide || dump.height > kMaxSide) return false;
  int32_t count = 0;
  if (!getCount(f.get(), kMaxItems, &count)) return false;
  dump.textures.resize(static_cast<size_t>(count));
  for (DumpTexture& t : dump.textures) {
    if (!get(f.get(), &t.width, 4) || !get(f.get(), &t.height, 4)) return false;
    if (t.width <= 0 || t.height <= 0 || t.width > kMaxSide || t.height > kMaxSide) return false;
    t.pixels.resize(static_cast<size_t>(t.width) * t.height);
    if (!get(f.get(), t.pixels.data(), t.pixels.size() * 4)) return false;
  }
  if (!getCount(f.get(), kMaxItems, &count)) return false;
  dump.meshes.resize(static_cast<size_t>(count));
  for (DumpMesh& m : dump.meshes) {
    if (!get(f.get(), &m.material, sizeof(Material)) || !get(f.get(), &m.texture, 4) ||
        !get(f.get(), &m.world, sizeof(Matrix)) || !getCount(f.get(), kMaxVertices, &m.vertexCount)) {
      return false;
    }
    // The texture index must be -1 or a texture already read, so MesaRenderer's lookup stays in
    // range; indices against vertexCount are left to the renderer.
    if (m.texture < -1 || m.texture >= static_cast<int32_t>(dump.textures.size())) return false;
    // Eight floats a vertex: vertexCount 100 reads 800 floats, 3200 bytes.
    m.vertices.resize(static_cast<size_t>(m.vertexCount) * 8);
    int32_t indexCount = 0;
    if (!get(f.get(), m.vertices.data(), m.vertices.size() * 4) || !getCount(f.get(), kMaxIndices, &indexCount)) {
      return false;
    }
    m.indices.resize(static_cast<size_t>(indexCount));
    if (!get(f.get(), m.indices.data(), m.indices.size() * 2)) return false;
  }
  if (!getCount(f.get(), kMaxItems, &count)) return false;
  dump.frames.resize(static_cast<size_t>(count));
  // Frames are stored as raw structs, so reader and writer need the same DumpFrame layout.
  for (DumpFrame& frame : dump.frames) {
    if (!get(f.get(), &frame, sizeof(DumpFrame))) return false;
  }
  *out = std::move(dump);
  return true;
}
