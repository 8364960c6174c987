/*
 * Serialises disk descriptions into one growing byte vector and supplies the filler data and file
 * access that go with them. For each image, build reserves a zeroed header, appends the tracks'
 * records while filling in the track table, and sets the disk size once the end is known. Offsets
 * inside an image count from its own start, while placements count from the start of the whole
 * file.
 */
#include "d88_builder.h"

#include <fstream>
#include <iterator>

namespace fixture {
namespace {

// The track table runs from 0x20 to the end of the header: (0x2B0 - 0x20) / 4 gives 164 entries,
// indices 0 to 163. A larger index would write into the sector data.
constexpr std::size_t kHeaderSize = 0x2B0;
constexpr std::size_t kTrackTableOffset = 0x20;
constexpr std::size_t kSectorHeaderSize = 16;

void put16(Bytes& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(Bytes& out, std::size_t at, std::uint32_t value) {
  put16(out, at, value & 0xFFFF);
  put16(out, at + 2, value >> 16);
}

}  // namespace

Record record(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint8_t n, Bytes data) {
  Record out;
  out.c = c;
  out.h = h;
  out.r = r;
  out.n = n;
  out.data = std::move(data);
  return out;
}

Bytes build(const std::vector<Image>& images, std::vector<Placement>* placements) {
  Bytes out;
  for (std::size_t index = 0; index < images.size(); ++index) {
    const Image& image = images[index];
    const std::size_t start = out.size();
    out.resize(start + kHeaderSize, 0);
    for (std::size_t k = 0; k < image.name.size() && k < 16; ++k) {
      out[start + k] = static_cast<std::uint8_t>(image.name[k]);
    }
    out[start + 0x1A] = image.writeProtect;
    out[start + 0x1B] = image.mediaType;
    for (const auto& [trackIndex, track] : image.tracks) {
      // The track begins where the output ends now, so its entry must be set before any record is
      // appended. The first track of each image gets 0x2B0.
      put32(out, start + kTrackTableOffset + 4 * static_cast<std::size_t>(trackIndex),
            static_cast<std::uint32_t>(out.size() - start));
      for (const Record& record : track.records) {
        const std::size_t at = out.size();
        out.resize(at + kSectorHeaderSize, 0);
        out[at] = record.c;
        out[at + 1] = record.h;
        out[at + 2] = record.r;
        out[at + 3] = record.n;
        // An override changes only the number stored here; the records actually written stay the
        // same. The data length below works likewise.
        put16(out, at + 4,
              record.recordCount.value_or(static_cast<std::uint16_t>(track.records.size())));
        out[at + 6] = record.density;
        out[at + 7] = record.deleted;
        out[at + 8] = record.status;
        put16(out, at + 0x0E,
              record.dataLength.value_or(static_cast<std::uint16_t>(record.data.size())));
        // Taken after the sector header and before the data, so out.size() is the data's offset:
        // 0x2C0 for the first record of the first image.
        if (placements != nullptr) {
          placements->push_back({static_cast<int>(index), trackIndex, record.c, record.h, record.r,
                                 record.n, out.size(), record.data.size()});
        }
        out.insert(out.end(), record.data.begin(), record.data.end());
      }
    }
    // Runs after the tracks, so an override replaces the real offset of a track that exists and
    // can also give an entry to one that does not.
    for (const auto& [trackIndex, entry] : image.tableOverrides) {
      put32(out, start + kTrackTableOffset + 4 * static_cast<std::size_t>(trackIndex), entry);
    }
    put32(out, start + 0x1C,
          image.diskSize.value_or(static_cast<std::uint32_t>(out.size() - start)));
  }
  return out;
}

Bytes pattern(std::size_t size, std::uint32_t seed) {
  Bytes out(size);
  // The + 1 gives seed 0 a non-zero starting state. Each output byte is the top byte of the state,
  // since the low bits of such a generator repeat after short periods; seed 0 starts with 0x41.
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t k = 0; k < size; ++k) {
    state = state * 1103515245u + 12345u;
    out[k] = static_cast<std::uint8_t>(state >> 24);
  }
  return out;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fixture
