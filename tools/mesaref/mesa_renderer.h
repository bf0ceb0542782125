// The room drawn by Mesa's software OpenGL (OSMesa) with the fixed-function state our device
// stands for: same matrices, light, materials, textures, point sampling and pixel centres.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mesaref/room_dump.h"

class MesaRenderer {
 public:
  MesaRenderer() = default;
  ~MesaRenderer();
  MesaRenderer(const MesaRenderer&) = delete;
  MesaRenderer& operator=(const MesaRenderer&) = delete;

  // Makes the context and uploads the textures; false when OSMesa cannot serve.
  // singleThread asks llvmpipe to rasterize in the calling thread.
  bool open(const RoomDump& dump, bool singleThread);
  // Draws one frame and waits for it to finish.
  void renderFrame(const DumpFrame& frame);
  // Pixels 0x00RRGGBB (bytes B, G, R, X), top row first.
  const std::vector<uint32_t>& pixels() const { return buffer; }
  // The GL renderer string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  std::string rendererName() const;

 private:
  const RoomDump* room = nullptr;
  void* context = nullptr;
  std::vector<uint32_t> buffer;
  std::vector<uint32_t> textureNames;
  // Per mesh: its triangles with every index inside its vertex array.
  std::vector<std::vector<uint16_t>> drawableIndices;
};
