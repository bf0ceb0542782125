// The rasterizer's front end: transform, light, reject, clip, project.
#include "platform/raster/front_end.h"

void FrontEnd::drawTriangles(const FrontEndState&, const RasterTarget&, const RasterTexture&, const float*,
                             const VertexLayout&, uint32_t, const uint16_t*, uint32_t) {}
