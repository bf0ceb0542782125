// The writer's packing and the file's layout, read back by a small independent reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/song/song_composer.h"
#include "tools/song/xm_writer.h"

namespace {

using zotsong::XmCell;
using zotsong::XmModule;
using zotsong::XmPattern;
using zotsong::XmWriter;

// Little-endian reads that fail the test instead of reading past the end.
struct Reader {
  // The reader holds a reference to the bytes, so it must not outlive them.
  const std::vector<uint8_t>& bytes;
  size_t offset = 0;

  bool has(size_t count) const { return offset + count <= bytes.size(); }
  // Past the end this returns 0 and leaves offset where it is, so reads that overrun yield zeros;
  // has() is how callers tell them apart from real zeros.
  uint32_t u8() { return has(1) ? bytes[offset++] : 0u; }
  uint32_t u16() { return u8() | (u8() << 8); }
  uint32_t u32() { return u16() | (u16() << 16); }
};

// Unpacks one pattern's data the way players do; false when it does not fill the grid exactly.
bool unpack(const uint8_t* data, size_t size, size_t cellCount, std::vector<XmCell>& cells) {
  size_t at = 0;
  cells.clear();
  while (at < size) {
    XmCell cell;
    uint8_t fields[5] = {};
    const uint8_t first = data[at];
    // With the high bit set, the byte is a flag byte: bits 0 to 4 mark which of note, instrument,
    // volume, effect and parameter follow, in that order, and absent fields stay 0. For example,
    // 0x83 is followed by a note and an instrument.
    if (first & 0x80) {
      ++at;
      for (int i = 0; i < 5; ++i) {
        if (first & (1u << i)) {
          if (at >= size) {
            return false;
          }
          fields[i] = data[at++];
        }
      }
    } else {
      // Without the high bit, the byte is itself the note, and the cell is five plain bytes.
      if (at + 5 > size) {
        return false;
      }
      std::memcpy(fields, data + at, 5);
      at += 5;
    }
    cell = XmCell{fields[0], fields[1], fields[2], fields[3], fields[4]};
    cells.push_back(cell);
  }
  // A final cell cut short has already returned false, so this only catches a grid with too many
  // or too few whole cells.
  return cells.size() == cellCount;
}

bool sameCell(const XmCell& a, const XmCell& b) {
  return a.note == b.note && a.instrument == b.instrument && a.volume == b.volume && a.effect == b.effect &&
         a.param == b.param;
}

TEST(XmWriter, PacksEachCellWithTheFlagByteOrPlainWhenFull) {
  struct Case {
    const char* what;
    XmCell cell;
    std::vector<uint8_t> packed;
  };
  // The flag is 0x80 plus bit 0 for note, 1 for instrument, 2 for volume, 3 for effect and 4 for
  // parameter. For example, 0x9D is 0x80|0x01|0x04|0x08|0x10. The full cell is written plain
  // because a flag byte plus five fields would take six bytes instead of five.
  const Case cases[] = {
      {"empty", {}, {0x80}},
      {"note only", {49, 0, 0, 0, 0}, {0x81, 49}},
      {"note and instrument", {49, 3, 0, 0, 0}, {0x83, 49, 3}},
      {"volume only", {0, 0, 0x30, 0, 0}, {0x84, 0x30}},
      {"effect without parameter", {0, 0, 0, 0x0D, 0}, {0x88, 0x0D}},
      {"parameter of effect 0", {0, 0, 0, 0, 0x37}, {0x90, 0x37}},
      {"all but the instrument", {97, 0, 0x10, 8, 0x80}, {0x9D, 97, 0x10, 8, 0x80}},
      {"all five", {49, 1, 0x50, 8, 0x40}, {49, 1, 0x50, 8, 0x40}},
  };
  for (const Case& c : cases) {
    XmPattern pattern;
    pattern.rows = 1;
    pattern.cells = {c.cell};
    EXPECT_EQ(XmWriter::packPattern(pattern, 1), c.packed) << c.what;
  }
}

TEST(XmWriter, GeneratedFileReadsBackIntoTheComposedModule) {
  const XmModule module = zotsong::SongComposer::compose();
  const std::vector<uint8_t> bytes = XmWriter::write(module);
  Reader in{bytes};

  // The first 60 bytes hold the ID text, the 0x1A marker at offset 37 and the version at 58,
  // followed by the header size field at 60.
  ASSERT_TRUE(in.has(60));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
  EXPECT_EQ(bytes[37], 0x1A);
  in.offset = 58;
  EXPECT_EQ(in.u16(), 0x0104u);
  const size_t headerStart = in.offset;
  const uint32_t headerSize = in.u32();
  const uint32_t orderCount = in.u16();
  const uint32_t restart = in.u16();
  const uint32_t channels = in.u16();
  const uint32_t patternCount = in.u16();
  const uint32_t instrumentCount = in.u16();
  const uint32_t flags = in.u16();
  const uint32_t speed = in.u16();
  const uint32_t bpm = in.u16();
  // 276 counts from the size field itself: 20 bytes of fields (4 for the size and eight 2-byte
  // values) plus the 256-byte order table.
  EXPECT_EQ(headerSize, 276u);
  EXPECT_GE(orderCount, 18u);
  EXPECT_LT(restart, orderCount);
  EXPECT_GE(channels, 8u);
  EXPECT_EQ(flags & 1u, 1u) << "linear frequencies";
  EXPECT_EQ(speed, 6u);
  EXPECT_EQ(bpm, 125u);
  // The order table starts right after bpm. It is read directly from the bytes without moving
  // offset, and each entry must name an existing pattern.
  for (uint32_t i = 0; i < orderCount; ++i) {
    EXPECT_LT(bytes[in.offset + i], patternCount) << "order " << i;
  }

  // The header size is counted from its own field, so this skips the unused rest of the 256-byte
  // order table.
  in.offset = headerStart + headerSize;
  ASSERT_EQ(patternCount, module.patterns.size());
  for (uint32_t p = 0; p < patternCount; ++p) {
    const size_t start = in.offset;
    const uint32_t length = in.u32();
    EXPECT_EQ(in.u8(), 0u) << "packing type";
    const uint32_t rows = in.u16();
    const uint32_t packedSize = in.u16();
    EXPECT_EQ(rows, static_cast<uint32_t>(module.patterns[p].rows)) << "pattern " << p;
    // The pattern header length is counted from its start, so any extra header bytes are skipped
    // before the packed data.
    in.offset = start + length;
    ASSERT_TRUE(in.has(packedSize));
    std::vector<XmCell> cells;
    // The cells come row by row, one per channel, so a pattern holds rows times channels cells.
    // unpack guarantees that exact count before the cells are compared one by one with the
    // composed module.
    ASSERT_TRUE(unpack(bytes.data() + in.offset, packedSize, rows * channels, cells)) << "pattern " << p;
    for (size_t i = 0; i < cells.size(); ++i) {
      ASSERT_TRUE(sameCell(cells[i], module.patterns[p].cells[i])) << "pattern " << p << " cell " << i;
    }
    in.offset += packedSize;
  }

  ASSERT_EQ(instrumentCount, module.instruments.size());
  for (uint32_t i = 0; i < instrumentCount; ++i) {
    const size_t start = in.offset;
    const uint32_t instrumentSize = in.u32();
    // Offset 27 skips the 4-byte size, the 22-byte name and the 1-byte type to reach the sample
    // count.
    in.offset = start + 27;
    ASSERT_EQ(in.u16(), 1u) << "one sample per instrument";
    const uint32_t sampleHeaderSize = in.u32();
    // The sample header begins instrumentSize bytes after the start of the instrument.
    in.offset = start + instrumentSize;
    ASSERT_TRUE(in.has(sampleHeaderSize));
    const uint32_t lengthBytes = in.u32();
    const uint32_t loopStart = in.u32();
    const uint32_t loopLength = in.u32();
    in.offset += 2;  // volume, finetune
    // Bit 4 of the type byte marks 16-bit sample data.
    const uint32_t type = in.u8();
    // This skips the rest of the sample header to reach the sample data.
    in.offset = start + instrumentSize + sampleHeaderSize;
    EXPECT_EQ(type & 0x10u, 0x10u) << "16-bit sample " << i;
    EXPECT_LE(loopStart + loopLength, lengthBytes) << "loop inside sample " << i;
    ASSERT_TRUE(in.has(lengthBytes));

    // Deltas summed back give the synthesised frames.
    const std::vector<int16_t>& expected = module.instruments[i].sample.data;
    // The length is in bytes, two for each 16-bit frame.
    ASSERT_EQ(lengthBytes, expected.size() * 2);
    uint16_t value = 0;
    for (size_t frame = 0; frame < expected.size(); ++frame) {
      // Each stored value is the difference from the previous frame, summed with wraparound modulo
      // 65536. For example, frames 100 then -100 are stored as 100 then 0xFF38, and 100 + 0xFF38 =
      // 0xFF9C, which reads as -100.
      value = static_cast<uint16_t>(value + in.u16());
      ASSERT_EQ(static_cast<int16_t>(value), expected[frame]) << "sample " << i << " frame " << frame;
    }
  }
  // The file must be used up exactly, with no trailing bytes after the last sample.
  EXPECT_EQ(in.offset, bytes.size()) << "nothing after the last sample";
}

}  // namespace
