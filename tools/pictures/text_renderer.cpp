// Anti-aliased text through FreeType into coverage masks, for the pictures' lettering.
#include "text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

// The order matches the FontStyle enumerators, because face() indexes faces_ with
// static_cast<int>(style).
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
};

// Hinting is left out: the unhinted outlines rasterise the same on every FreeType release,
// which keeps the committed pictures reproducible.
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_NO_HINTING;

// FreeType positions are 26.6 fixed point, 64 units per pixel: 640 becomes 10.0.
float fromFixed(FT_Pos v) { return static_cast<float>(v) / 64.0f; }

}  // namespace

TextRenderer::TextRenderer() {
  if (FT_Init_FreeType(&library_) != 0) {
    error_ = "cannot start FreeType";
    // Left null so the destructor does not call FT_Done_FreeType on it.
    library_ = nullptr;
    return;
  }
  // Stops at the first font that fails to load. That face and every later one stay null, and the
  // non-empty error_ makes ok() false.
  for (int i = 0; i < 5; ++i) {
    if (FT_New_Face(library_, kFontFiles[i], 0, &faces_[i]) != 0) {
      error_ = std::string("cannot load font ") + kFontFiles[i];
      faces_[i] = nullptr;
      return;
    }
  }
}

// Releases only what was created, faces before the library that owns them.
TextRenderer::~TextRenderer() {
  for (FT_Face f : faces_) {
    if (f != nullptr) FT_Done_Face(f);
  }
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

FT_Face TextRenderer::face(FontStyle style, int32_t pixelSize) {
  FT_Face f = faces_[static_cast<int>(style)];
  // The size is set on the shared face on every call, so measure and draw always work at the
  // requested size whatever ran before.
  FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
  return f;
}

float TextRenderer::measure(FontStyle style, int32_t pixelSize, const std::string& text, float tracking) {
  FT_Face f = face(style, pixelSize);
  float pen = 0.0f;
  FT_UInt previous = 0;
  for (unsigned char c : text) {
    const FT_UInt glyph = FT_Get_Char_Index(f, c);
    if (previous != 0 && FT_HAS_KERNING(f)) {
      FT_Vector kern;
      FT_Get_Kerning(f, previous, glyph, FT_KERNING_UNFITTED, &kern);
      pen += fromFixed(kern.x);
    }
    // Loads without FT_LOAD_RENDER because only the advance is needed. Like draw, it loads
    // unhinted, so measured widths agree with drawn ones.
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING) == 0) pen += fromFixed(f->glyph->advance.x) + tracking;
    previous = glyph;
  }
  // Tracking is added after every letter, so one is taken off for the last letter. Empty text
  // therefore gives -tracking.
  return pen - tracking;
}

void TextRenderer::draw(Mask* mask, FontStyle style, int32_t pixelSize, const std::string& text, float x,
                        float baseline, float tracking) {
  FT_Face f = face(style, pixelSize);
  float pen = x;
  FT_UInt previous = 0;
  // The baseline is rounded once, so every glyph sits on the same pixel row.
  const int32_t baselineRow = static_cast<int32_t>(std::floor(baseline + 0.5f));
  for (unsigned char c : text) {
    const FT_UInt glyph = FT_Get_Char_Index(f, c);
    if (previous != 0 && FT_HAS_KERNING(f)) {
      FT_Vector kern;
      FT_Get_Kerning(f, previous, glyph, FT_KERNING_UNFITTED, &kern);
      pen += fromFixed(kern.x);
    }
    // previous is updated before the load check, so kerning still applies across a glyph that
    // failed to load. That glyph contributes no pixels and no advance.
    previous = glyph;
    if (FT_Load_Glyph(f, glyph, kLoadFlags) != 0) continue;
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The pen is rounded to a whole pixel for each glyph. bitmap_left shifts the bitmap from the
    // pen position.
    const int32_t left = static_cast<int32_t>(std::floor(pen + 0.5f)) + slot->bitmap_left;
    // bitmap_top counts rows up from the baseline to the bitmap's first row.
    const int32_t top = baselineRow - slot->bitmap_top;
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
      const int32_t y = top + static_cast<int32_t>(row);
      if (y < 0 || y >= mask->height) continue;
      // Rows are addressed by pitch, which can be wider than the bitmap's width.
      const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (uint32_t column = 0; column < bitmap.width; ++column) {
        const int32_t px = left + static_cast<int32_t>(column);
        if (px < 0 || px >= mask->width) continue;
        float& v = mask->at(px, y);
        // Overlapping glyphs sum their coverage, capped at 1.
        v = std::min(1.0f, v + static_cast<float>(source[column]) / 255.0f);
      }
    }
    pen += fromFixed(slot->advance.x) + tracking;
  }
}

void TextRenderer::drawCentred(Mask* mask, FontStyle style, int32_t pixelSize, const std::string& text, float centreX,
                               float baseline, float tracking) {
  const float width = measure(style, pixelSize, text, tracking);
  // The left edge is rounded to a whole pixel. With centre 160 and width 51: floor(134.5 + 0.5) =
  // 135.
  draw(mask, style, pixelSize, text, std::floor(centreX - width / 2.0f + 0.5f), baseline, tracking);
}
