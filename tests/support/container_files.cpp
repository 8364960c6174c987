/*
 * Wraps fixture disks in other containers by writing header fields at fixed offsets in a zeroed
 * buffer and then appending the sector data. FDI and DIM take flattened sectors, which rawOf can
 * supply from an Image. NFD reads the Image itself, because its slot table needs each record's ID,
 * density and status. Header integers wider than a byte go through put32, and nothing is kept
 * between calls.
 */
#include "container_files.h"

#include <algorithm>
#include <cstring>

namespace fixture {

namespace {

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k)
    bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace

Bytes rawOf(const Image& image) {
  Bytes raw;
  for (const auto& [index, track] : image.tracks) {
    std::vector<Record> records = track.records;
    // Sorts a copy, so the image keeps its stored order. Records with equal R stay in the order
    // they had in the track.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.r < b.r; });
    for (const Record& record : records)
      raw.insert(raw.end(), record.data.begin(), record.data.end());
  }
  return raw;
}

Bytes fdiOf(const Bytes& raw, int cylinders, int heads, int sectors, int sectorSize,
            std::uint32_t headerSize, std::uint32_t fddType) {
  Bytes file(headerSize, 0);
  put32(file, 0x04, fddType);
  put32(file, 0x08, headerSize);
  put32(file, 0x0C, static_cast<std::uint32_t>(cylinders * heads * sectors * sectorSize));
  put32(file, 0x10, static_cast<std::uint32_t>(sectorSize));
  put32(file, 0x14, static_cast<std::uint32_t>(sectors));
  put32(file, 0x18, static_cast<std::uint32_t>(heads));
  put32(file, 0x1C, static_cast<std::uint32_t>(cylinders));
  file.insert(file.end(), raw.begin(), raw.end());
  return file;
}

Bytes nfdOf(const Image& image, const std::string& comment, bool writeProtected) {
  // The 163 * 26 slots of 16 bytes start at 0x120 and end exactly at 0x10A00, where the sector
  // data begins.
  constexpr std::size_t kTable = 0x120, kHeader = 0x10A00;
  Bytes file(kHeader, 0);
  std::memcpy(file.data(), "T98FDDIMAGE.R0", 15);
  // Stops at 255 bytes so that the byte before 0x110 stays zero and ends the text.
  std::copy_n(comment.begin(), std::min<std::size_t>(comment.size(), 255), file.begin() + 0x10);
  put32(file, 0x110, kHeader);
  file[0x114] = writeProtected ? 1 : 0;
  file[0x115] = 2;
  for (std::size_t slot = 0; slot < 163 * 26; ++slot) file[kTable + slot * 16] = 0xFF;
  Bytes data;
  for (const auto& [index, track] : image.tracks) {
    // Index 163 would be written at 0x10A00, just past the table.
    if (index >= 163) continue;
    for (std::size_t k = 0; k < track.records.size() && k < 26; ++k) {
      const Record& record = track.records[k];
      std::uint8_t* s = file.data() + kTable + (static_cast<std::size_t>(index) * 26 + k) * 16;
      s[0] = record.c;
      s[1] = record.h;
      s[2] = record.r;
      s[3] = record.n;
      s[4] = (record.density & 0x40) != 0 ? 0 : 1;
      s[5] = record.deleted != 0 ? 1 : 0;
      s[6] = record.status != 0 ? 1 : 0;
      Bytes sector = record.data;
      sector.resize(std::size_t{128} << record.n, 0);
      data.insert(data.end(), sector.begin(), sector.end());
    }
  }
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

Bytes dimOf(const Bytes& raw, std::uint8_t media, std::size_t trackBytes, const Bytes& present) {
  Bytes file(0x100, 0);
  file[0] = media;
  std::memcpy(file.data() + 0xAB, "DIFC HEADER  ", 13);
  const std::size_t tracks = raw.size() / trackBytes;
  for (std::size_t t = 0; t < 160; ++t) {
    // A non-empty `present` must hold 160 bytes, one per index. When it is empty, 154 * 8192 raw
    // bytes with a `trackBytes` of 8192 mark indices 0 to 153.
    file[1 + t] = present.empty() ? (t < tracks ? 1 : 0) : present[t];
  }
  file.insert(file.end(), raw.begin(), raw.end());
  return file;
}

}  // namespace fixture
