// Builds D88 container bytes from a short description, for tests, fuzz seeds,
// the benchmark workload and the sample image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

/// One sector record: its ID, its data and, where a test needs a damaged
/// record, a record count or data length that differs from the real one.
struct Record {
  std::uint8_t c = 0, h = 0, r = 1, n = 2;
  Bytes data;
  std::optional<std::uint16_t> recordCount;  ///< default: records in the track
  std::optional<std::uint16_t> dataLength;   ///< default: data.size()
  std::uint8_t density = 0;                  ///< byte 0x06: 0x00 MFM, 0x40 FM
  std::uint8_t deleted = 0;                  ///< byte 0x07: 0x10 for a deleted-data mark
  std::uint8_t status = 0;                   ///< byte 0x08: the controller's status
};

/// A record with ID (c, h, r, n) and `data`, its counts as stored by default.
Record record(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint8_t n, Bytes data);

struct Track {
  std::vector<Record> records;
};

/// One disk image. Tracks not in `tracks` are absent (table entry 0).
struct Image {
  std::string name;               ///< written at 0x00, at most 16 bytes, NUL-padded
  std::uint8_t writeProtect = 0;  ///< byte 0x1A: 0x10 for a write-protected disk
  std::uint8_t mediaType = 0;
  std::map<int, Track> tracks;                  ///< by track index 0 to 163
  std::map<int, std::uint32_t> tableOverrides;  ///< raw track-table entries
  std::optional<std::uint32_t> diskSize;        ///< default: the image's real length
};

/// Where one record's data landed in the built file.
struct Placement {
  int image = 0;
  int track = 0;
  std::uint8_t c = 0, h = 0, r = 0, n = 0;
  std::size_t offset = 0;  ///< of the data, from the start of the file
  std::size_t length = 0;
};

/// The bytes of `images` back to back. When `placements` is given, it receives
/// the position of every record's data.
Bytes build(const std::vector<Image>& images, std::vector<Placement>* placements = nullptr);

/// Deterministic filler: `size` bytes that depend on `seed` and the position.
Bytes pattern(std::size_t size, std::uint32_t seed);

/// Writes `bytes` to `path`, replacing the file.
void writeFile(const std::filesystem::path& path, const Bytes& bytes);

/// Reads the whole file at `path`; empty when it cannot be read.
Bytes readFile(const std::filesystem::path& path);

}  // namespace fixture
