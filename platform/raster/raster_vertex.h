// The one vertex between the front end and the back end: a screen position with depth
// and 1/w, and the lit colour and texture coordinates as plain (not yet divided) values.
#pragma once

struct RasterVertex {
  float x, y;     // pixels, pixel centres at integer coordinates
  float z;        // depth 0..1
  float rhw;      // 1 / clip w
  float r, g, b;  // lit colour 0..1
  float u, v;     // texture coordinates
};
