// The two scene files the generator writes: the show's spiral room, and a large one for loader measurements.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kSpiralSceneName = "spiral.ase";

// Writes folder/spiral.ase. Returns 0, or 1 when the file cannot be written.
int32_t writeSpiralScene(const std::string& folder);

// Writes a valid scene of about megabytes MB (10^6 bytes) at path: the room's materials and camera, and as many
// meshes as fit, first the room's and then copies of them stacked below it, out of the camera's sight.
// Returns 0, or 1 when the file cannot be written.
int32_t writeLargeScene(const std::string& path, int32_t megabytes);
