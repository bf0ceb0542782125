// Extended module writer: header, packed patterns, instruments with delta-coded 16-bit samples.
#include "tools/song/xm_writer.h"

#include <cassert>
#include <string>

namespace zotsong {

namespace {

constexpr uint32_t kHeaderSize = 276;  // counted from the size field: 20 + 256 orders
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kInstrumentHeaderSize = 263;  // what FT2 writes for an instrument with samples
constexpr uint32_t kSampleHeaderSize = 40;
constexpr int kMaxOrders = 256;
constexpr int kEnvelopePoints = 12;
constexpr uint8_t kPackedFlag = 0x80;
constexpr uint8_t kSample16Bit = 0x10;
constexpr uint8_t kLoopForward = 0x01;

// The header size field counts itself, and writeHeader always pads the order table to kMaxOrders
// entries, so the bytes it writes match this constant whatever the song length.
void put8(std::vector<uint8_t>& out, uint32_t value) { out.push_back(static_cast<uint8_t>(value & 0xFFu)); }

void put16(std::vector<uint8_t>& out, uint32_t value) {
  put8(out, value);
  put8(out, value >> 8);
}

// The low half is written first, so 276 becomes 14 01 00 00.
void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xFFFFu);
  put16(out, value >> 16);
}

// A fixed-width text field, cut or padded with zeros.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  // When the text is as long as the field, no zero is added; "Extended Module: " is exactly 17
  // characters and fills its field.
  for (size_t i = 0; i < width; ++i) {
    put8(out, i < text.size() ? static_cast<uint8_t>(text[i]) : 0u);
  }
}

void putZeros(std::vector<uint8_t>& out, size_t count) { out.insert(out.end(), count, 0); }

// Always writes 12 points of 4 bytes each, 48 bytes. Slots past the envelope's own points are
// zero, so an empty envelope is 48 zero bytes.
void putEnvelopePoints(std::vector<uint8_t>& out, const XmEnvelope& envelope) {
  for (int i = 0; i < kEnvelopePoints; ++i) {
    const bool used = i < static_cast<int>(envelope.points.size());
    put16(out, used ? envelope.points[i].tick : 0u);
    put16(out, used ? envelope.points[i].value : 0u);
  }
}

// Bit 1 turns the envelope on, 2 adds sustain and 4 adds the loop. With points and sustainPoint 2
// but loopStart -1, the result is 3. Without points it is 0, even if sustain or loop are set.
uint8_t envelopeType(const XmEnvelope& envelope) {
  if (envelope.points.empty()) {
    return 0;
  }
  uint8_t type = 1;
  if (envelope.sustainPoint >= 0) {
    type |= 2;
  }
  if (envelope.loopStart >= 0) {
    type |= 4;
  }
  return type;
}

// The file has only a byte here, so -1 ("none") is written as 0; the envelope type bits say
// whether the index counts.
uint8_t pointIndex(int index) { return static_cast<uint8_t>(index < 0 ? 0 : index); }

}  // namespace

// Header, then all patterns, then all instruments. The counts in the header come from the same
// vectors, so they match what follows.
std::vector<uint8_t> XmWriter::write(const XmModule& module) {
  std::vector<uint8_t> out;
  writeHeader(out, module);
  for (const XmPattern& pattern : module.patterns) {
    writePattern(out, pattern, module.channels);
  }
  for (const XmInstrument& instrument : module.instruments) {
    writeInstrument(out, instrument);
  }
  return out;
}

void XmWriter::writeHeader(std::vector<uint8_t>& out, const XmModule& module) {
  // The file holds between 1 and 256 orders; this is checked only when asserts are on.
  assert(!module.orders.empty() && module.orders.size() <= kMaxOrders);
  putText(out, "Extended Module: ", 17);
  putText(out, module.name, 20);
  put8(out, 0x1A);
  putText(out, module.tracker, 20);
  put16(out, 0x0104);
  put32(out, kHeaderSize);
  put16(out, static_cast<uint32_t>(module.orders.size()));
  put16(out, static_cast<uint32_t>(module.restartPosition));
  put16(out, static_cast<uint32_t>(module.channels));
  put16(out, static_cast<uint32_t>(module.patterns.size()));
  put16(out, static_cast<uint32_t>(module.instruments.size()));
  put16(out, module.linearFrequencies ? 1u : 0u);
  put16(out, static_cast<uint32_t>(module.speed));
  put16(out, static_cast<uint32_t>(module.bpm));
  for (int i = 0; i < kMaxOrders; ++i) {
    put8(out, i < static_cast<int>(module.orders.size()) ? module.orders[i] : 0u);
  }
}

std::vector<uint8_t> XmWriter::packPattern(const XmPattern& pattern, [[maybe_unused]] int channels) {
  // channels is used only by this check; the cells themselves are walked in storage order.
  assert(pattern.cells.size() == static_cast<size_t>(pattern.rows * channels));
  std::vector<uint8_t> packed;
  for (const XmCell& cell : pattern.cells) {
    const uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.param};
    uint8_t flags = 0;
    // Bit i is set when field i is non-zero. A note 49 with instrument 1 gives flags 0x03 and
    // writes 0x83, 49, 1; an empty cell is the single byte 0x80.
    for (int i = 0; i < 5; ++i) {
      if (fields[i] != 0) {
        flags = static_cast<uint8_t>(flags | (1u << i));
      }
    }
    if (flags == 0x1F) {
      packed.insert(packed.end(), fields, fields + 5);
      continue;
    }
    packed.push_back(static_cast<uint8_t>(kPackedFlag | flags));
    for (int i = 0; i < 5; ++i) {
      if (fields[i] != 0) {
        packed.push_back(fields[i]);
      }
    }
  }
  return packed;
}

void XmWriter::writePattern(std::vector<uint8_t>& out, const XmPattern& pattern, int channels) {
  const std::vector<uint8_t> packed = packPattern(pattern, channels);
  assert(packed.size() <= 0xFFFF);
  // The nine bytes are this length field (4), packing type (1), row count (2) and packed size (2).
  put32(out, kPatternHeaderSize);
  put8(out, 0);  // packing type: always 0
  put16(out, static_cast<uint32_t>(pattern.rows));
  put16(out, static_cast<uint32_t>(packed.size()));
  out.insert(out.end(), packed.begin(), packed.end());
}

void XmWriter::writeInstrument(std::vector<uint8_t>& out, const XmInstrument& instrument) {
  const XmSample& sample = instrument.sample;
  const XmEnvelope& volume = instrument.volumeEnvelope;
  // A default envelope without points, so the panning envelope is written as zeros.
  const XmEnvelope pan;
  assert(volume.points.size() <= kEnvelopePoints);

  const size_t start = out.size();
  put32(out, kInstrumentHeaderSize);
  putText(out, instrument.name, 22);
  put8(out, 0);   // instrument type
  put16(out, 1);  // one sample
  put32(out, kSampleHeaderSize);
  putZeros(out, 96);  // every note plays sample 0
  putEnvelopePoints(out, volume);
  putEnvelopePoints(out, pan);
  put8(out, static_cast<uint32_t>(volume.points.size()));
  put8(out, 0);
  put8(out, pointIndex(volume.sustainPoint));
  put8(out, pointIndex(volume.loopStart));
  put8(out, pointIndex(volume.loopEnd));
  putZeros(out, 3);  // panning sustain and loop
  put8(out, envelopeType(volume));
  put8(out, 0);
  put8(out, instrument.vibrato.type);
  put8(out, instrument.vibrato.sweep);
  put8(out, instrument.vibrato.depth);
  put8(out, instrument.vibrato.rate);
  put16(out, instrument.fadeout);
  // The fields above take 241 bytes, so 22 zero bytes pad the header to the 263 it announces.
  putZeros(out, kInstrumentHeaderSize - (out.size() - start));

  // Lengths and loop bounds are stored in bytes; a loop starting at frame 100 is written as 200.
  const uint32_t bytesPerFrame = 2;
  put32(out, static_cast<uint32_t>(sample.data.size()) * bytesPerFrame);
  put32(out, sample.loop ? sample.loopStart * bytesPerFrame : 0u);
  put32(out, sample.loop ? sample.loopLength * bytesPerFrame : 0u);
  put8(out, sample.volume);
  put8(out, static_cast<uint8_t>(sample.finetune));
  // 0x10 marks 16-bit data; with a forward loop the byte is 0x11.
  put8(out, static_cast<uint32_t>(kSample16Bit | (sample.loop ? kLoopForward : 0u)));
  put8(out, sample.panning);
  put8(out, static_cast<uint8_t>(sample.relativeNote));
  put8(out, 0);  // reserved
  putText(out, sample.name, 22);

  // Sample data as differences from the previous frame, wrapping in 16 bits.
  uint16_t previous = 0;
  // Frames 100 then 90 are written as 100 and 0xFFF6; unsigned subtraction wraps, so even a jump
  // from -32768 to 32767 decodes back exactly.
  for (int16_t value : sample.data) {
    const uint16_t current = static_cast<uint16_t>(value);
    put16(out, static_cast<uint16_t>(current - previous));
    previous = current;
  }
}

}  // namespace zotsong
