// The additive overlay: a picture's top-left block added onto a surface, saturating.
#pragma once

#include <cstdint>

#include "platform/status.h"

class Surface;

// Adds the top-left width x height block of picture onto target with its corner at (x, y):
// every byte, top byte too, becomes min(255, target + picture). Target rows from 240 on and
// row bytes from 1276 on (pixel column 319) are left alone, and so is anything off the
// screen. The block is cut to the picture's size. The target must be at least 320x240.
// Skipped when a surface cannot be locked.
Status addOverlay(Surface* target, Surface* picture, int32_t x, int32_t y, int32_t width, int32_t height);

// The add on locked pixels (pitches in bytes), with the limits above.
void addOverlayPixels(uint8_t* target, int32_t targetPitch, const uint8_t* picture, int32_t picturePitch, int32_t x,
                      int32_t y, int32_t width, int32_t height);
// The same by a plain byte loop, kept to check the fast one against.
void addOverlayPixelsReference(uint8_t* target, int32_t targetPitch, const uint8_t* picture, int32_t picturePitch,
                               int32_t x, int32_t y, int32_t width, int32_t height);
