// Anti-aliased text through FreeType into coverage masks, for the pictures' lettering.
#pragma once

#include <cstdint>
#include <string>

#include "image.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// The fonts the pictures use, all from the DejaVu family that Debian installs.
enum class FontStyle { sans, sansBold, sansBoldOblique, condensedBold, mono };

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // False when FreeType or a font could not be loaded; the reason is in error().
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Width in pixels of the text's advance at pixelSize, with `tracking` extra pixels per letter.
  float measure(FontStyle style, int32_t pixelSize, const std::string& text, float tracking = 0.0f);
  // Draws the text (ASCII) with its baseline at y and its pen starting at x; coverage adds up
  // (clamped to 1) into the mask.
  void draw(Mask* mask, FontStyle style, int32_t pixelSize, const std::string& text, float x, float baseline,
            float tracking = 0.0f);
  // Draws the text centred on column centreX.
  void drawCentred(Mask* mask, FontStyle style, int32_t pixelSize, const std::string& text, float centreX,
                   float baseline, float tracking = 0.0f);

 private:
  FT_FaceRec_* face(FontStyle style, int32_t pixelSize);

  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* faces_[5] = {};
  std::string error_;
};
