// Writes every picture the show loads, and the tracer mask, into one folder.
#pragma once

#include <string>

// File names, in the order they are written.
extern const char* const kPictureFiles[13];

// Writes all thirteen files into folder; false with the reason in *error on the first failure.
bool writeAllPictures(const std::string& folder, std::string* error);
