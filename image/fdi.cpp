/*
 * Checks, lays out and writes FDI headers, whose fields are little-endian 32-bit numbers. isFdi
 * must accept a header first: its limits let cylindersOf and layOutFdi turn the fields into signed
 * numbers without testing them again.
 */
#include "fdi.h"

#include <cstring>

#include "little_endian.h"

using d88::read32le;

namespace fdi {

bool isFdi(const std::uint8_t* head, std::uint64_t fileSize) {
  // The fields reach to offset 0x1F and no length is passed, so the caller must have read at least
  // 32 bytes.
  const std::uint32_t headerSize = read32le(head + kHeaderSizeOffset);
  const std::uint32_t sectorSize = read32le(head + kSectorSizeOffset);
  const std::uint32_t sectors = read32le(head + kSectorsOffset);
  const std::uint32_t heads = read32le(head + kHeadsOffset);
  const std::uint32_t cylinders = read32le(head + kCylindersOffset);
  if (read32le(head) != 0 || headerSize < kFieldsSize) return false;
  if (sectorSize != 128 && sectorSize != 256 && sectorSize != 512 && sectorSize != 1024)
    return false;
  if (heads < 1 || heads > 2 || sectors < 1 || sectors > kMaxSectors || cylinders < 1 ||
      cylinders > kMaxCylinders) {
    return false;
  }
  // Each factor is bounded, so the product fits 32 bits.
  const std::uint64_t data = std::uint64_t{sectorSize} * sectors * heads * cylinders;
  // For 1024 × 8 × 2 × 77 = 1,261,568 bytes of data after a 4096-byte header, a file of up to
  // 1,265,664 bytes passes. A fileSize of 0 passes this test for any header.
  return read32le(head + kDataSizeOffset) == data && fileSize <= headerSize + data;
}

std::int32_t cylindersOf(const std::uint8_t* head) {
  return static_cast<std::int32_t>(read32le(head + kCylindersOffset));
}

void layOutFdi(const std::uint8_t* head, std::uint64_t fileSize, laid::Layout* layout) {
  const auto sectors = static_cast<std::int32_t>(read32le(head + kSectorsOffset));
  const std::int32_t sizeCode = laid::sizeCodeOf(read32le(head + kSectorSizeOffset));
  laid::layOutUniform(layout, read32le(head + kHeaderSizeOffset), fileSize,
                      static_cast<std::int32_t>(read32le(head + kCylindersOffset)),
                      static_cast<std::int32_t>(read32le(head + kHeadsOffset)), sectors, sizeCode,
                      sectors, sizeCode, nullptr);
}

std::uint32_t fddTypeOf(std::int32_t sectors, std::int32_t sectorSize) {
  // The sector count matters only at 512 bytes: 1024-byte sectors give 0x90 whatever their number.
  if (sectorSize == 1024 || (sectorSize == 512 && sectors == 15)) return 0x90;
  if (sectorSize == 512 && sectors == 18) return 0x30;
  if (sectorSize == 512 && (sectors == 8 || sectors == 9)) return 0x10;
  return 0;
}

void writeFdiHeader(std::int32_t cylinders, std::int32_t heads, std::int32_t sectors,
                    std::int32_t sectorSize, std::uint8_t* header) {
  // Clearing first leaves the reserved number at 0, which isFdi demands, and zeroes everything
  // past the eight fields.
  std::memset(header, 0, kWrittenHeaderSize);
  const auto put = [header](int offset, std::int64_t value) {
    d88::write32le(header + offset, static_cast<std::uint32_t>(value));
  };
  put(kFddTypeOffset, fddTypeOf(sectors, sectorSize));
  put(kHeaderSizeOffset, kWrittenHeaderSize);
  // Multiplied in 64 bits; put keeps the low 32, enough for any geometry isFdi accepts.
  put(kDataSizeOffset, std::int64_t{sectorSize} * sectors * heads * cylinders);
  put(kSectorSizeOffset, sectorSize);
  put(kSectorsOffset, sectors);
  put(kHeadsOffset, heads);
  put(kCylindersOffset, cylinders);
}

}  // namespace fdi
