// PNG files of 32-bit frames (bytes B, G, R, X in memory), for tools and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture read back from a PNG, pixels 0x00RRGGBB.
struct PngImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// Writes width x height pixels starting at bgrx (pitch in bytes) as an 8-bit RGB PNG. The
// file is made beside path and renamed onto it whole; on failure nothing is left and reason,
// when given, gets the system's word for it.
bool writePng(const std::string& path, const uint8_t* bgrx, int32_t width, int32_t height, int32_t pitch,
              std::string* reason = nullptr);

// Reads an 8-bit RGB or RGBA PNG; false when the file is missing or of another kind.
bool readPng(const std::string& path, PngImage* out);
