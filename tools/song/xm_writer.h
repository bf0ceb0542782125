// Serialises an XmModule into the bytes of a version 0x0104 extended module file.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/song/xm_module.h"

namespace zotsong {

class XmWriter {
 public:
  // The whole file. The module must be consistent: every pattern holds rows * channels cells.
  static std::vector<uint8_t> write(const XmModule& module);

  // One pattern's packed data: a flag byte 0x80 | present fields before the fields of a cell,
  // or the five fields plain when all of them are present (that is shorter).
  static std::vector<uint8_t> packPattern(const XmPattern& pattern, int channels);

 private:
  static void writeHeader(std::vector<uint8_t>& out, const XmModule& module);
  static void writePattern(std::vector<uint8_t>& out, const XmPattern& pattern, int channels);
  static void writeInstrument(std::vector<uint8_t>& out, const XmInstrument& instrument);
};

}  // namespace zotsong
