// Writes every picture the show loads, and the tracer mask, into one folder.
#include "pictures.h"

#include "bmp_writer.h"
#include "mask_drawing.h"
#include "pcx_writer.h"
#include "picture_makers.h"
#include "text_renderer.h"
#include "tools/common/file_bytes.h"

// The first twelve names match the pictures array in writeAllPictures index for index; the last
// name is the mask.
const char* const kPictureFiles[13] = {
    "wubo-kezlogo.bmp", "enter.bmp", "the.bmp", "game.bmp",   "txt.bmp",   "viseur.bmp", "part1.bmp",
    "tele.bmp",         "metal.bmp", "mur.bmp", "plafon.bmp", "tvset.bmp", "mask.pcx",
};

namespace {

bool writeBmp(const std::string& folder, const char* name, const Image& image, std::string* error) {
  if (!writeFileBytes(folder + "/" + name, encodeBmp(image))) {
    *error = std::string("cannot write ") + folder + "/" + name;
    return false;
  }
  return true;
}

}  // namespace

bool writeAllPictures(const std::string& folder, std::string* error) {
  TextRenderer text;
  // A missing font or FreeType failure is reported before anything is painted or written.
  if (!text.ok()) {
    *error = text.error();
    return false;
  }
  // Same order as kPictureFiles[0..11]. Reordering either list pairs images with the wrong file
  // names.
  const Image pictures[] = {
      makeLogoPicture(&text),
      makeWordPicture(&text, "ENTER", WordStyle::fire),
      makeWordPicture(&text, "THE", WordStyle::ice),
      makeWordPicture(&text, "GAME", WordStyle::neon),
      makeTextPicture(&text),
      makeCrosshairPicture(),
      makeParticlePicture(),
      makeTeleTexture(),
      makeMetalTexture(),
      makeWallTexture(),
      makeCeilingTexture(),
      makeTvSetTexture(),
  };
  // Stops at the first failed write. Files already written stay in the folder.
  for (size_t i = 0; i < 12; ++i) {
    if (!writeBmp(folder, kPictureFiles[i], pictures[i], error)) return false;
  }
  MaskLayout mask;
  // The mask is built only after all twelve BMPs are written, so a stroke-rule failure leaves
  // those files in place and returns buildTracerMask's reason.
  if (!buildTracerMask(&mask, error)) return false;
  if (!writeFileBytes(folder + "/" + kPictureFiles[12], encodePcx(mask.picture))) {
    *error = "cannot write " + folder + "/" + kPictureFiles[12];
    return false;
  }
  return true;
}
