// Writes 24-bit uncompressed BMP files, bottom-up rows padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

// The whole file's bytes for an image.
std::vector<uint8_t> encodeBmp(const Image& image);
