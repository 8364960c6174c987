// A plain model of the containers other than D88, for the fuzz targets: it
// tells the container of an input by the same rules as the reader, written
// again the simple way, and converts a disk of another container into the
// bytes of the D88 image that holds the same records. The reader's results on
// the input must then equal the D88 model's on those bytes, and --split must
// write exactly them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {

using ModelBytes = std::vector<std::uint8_t>;

/// The input as the model sees it.
struct ModelDisk {
  bool laid = false;     ///< a container other than D88: `d88` is its disk as D88
  ModelBytes d88;        ///< the D88 bytes the D88 model reads (the input itself when not laid)
  bool cut[164] = {};    ///< a laid track the file ends within
  bool damaged = false;  ///< the container lacks sectors it holds
};

namespace model_detail {

inline std::uint32_t u32(const ModelBytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = v << 8 |
        (at + static_cast<std::size_t>(k) < b.size() ? b[at + static_cast<std::size_t>(k)] : 0);
  return v;
}
inline std::uint32_t u16(const ModelBytes& b, std::size_t at) {
  return (at < b.size() ? b[at] : 0u) | (at + 1 < b.size() ? b[at + 1] : 0u) << 8;
}

struct Rec {
  std::uint8_t c, h, r, n, density, deleted, status;
  std::uint64_t offset;
  std::uint32_t length;
};

struct Disk {
  std::vector<Rec> tracks[164];
  bool present[164] = {};
  bool cut[164] = {};
  bool damaged = false;
  std::uint8_t media = 0;
  bool protect = false;
  char name[17] = {};
};

// Adds the record at `offset` of `nominal` bytes, as far as the file holds it.
inline void add(Disk& d, std::size_t size, int track, Rec rec, std::uint32_t nominal) {
  d.present[track] = true;
  const std::uint64_t end = size;
  if (rec.offset >= end) {
    d.cut[track] = d.damaged = true;
    return;
  }
  const std::uint64_t held = end - rec.offset;
  rec.length = held < nominal ? static_cast<std::uint32_t>(held) : nominal;
  if (held < nominal) d.cut[track] = d.damaged = true;
  d.tracks[track].push_back(rec);
}

inline std::uint8_t media(int cylinders, int heads, std::uint64_t trackBytes) {
  return heads < 2 ? 0x30 : trackBytes >= 6144 ? 0x20 : cylinders > 42 ? 0x10 : 0x00;
}

inline void uniform(Disk& d, std::size_t size, std::uint64_t start, int cylinders, int heads,
                    int sectors, int code, int sectors0, int code0, const bool* present) {
  std::uint64_t offset = start;
  for (int c = 0; c < cylinders && 2 * c < 164; ++c) {
    for (int h = 0; h < heads; ++h) {
      const int t = 2 * c + h;
      if (present != nullptr && !present[t]) continue;
      const int count = t == 0 ? sectors0 : sectors;
      const int n = t == 0 ? code0 : code;
      d.present[t] = true;
      for (int r = 1; r <= count; ++r) {
        add(d, size, t,
            Rec{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(n), 0, 0, 0, offset, 0},
            128u << n);
        offset += 128u << n;
      }
    }
  }
  d.media = media(cylinders, heads, static_cast<std::uint64_t>(sectors) << (7 + code));
}

// The D88 rule of a first image that is one by structure, read straight
// from the bytes.
inline bool plausibleD88(const ModelBytes& b) {
  if (b.size() < 688) return true;
  if (b[0x1A] != 0 && b[0x1A] != 0x10) return false;
  if (b[0x1B] != 0x00 && b[0x1B] != 0x10 && b[0x1B] != 0x20 && b[0x1B] != 0x30 && b[0x1B] != 0x40)
    return false;
  const std::uint32_t diskSize = u32(b, 0x1C);
  if (diskSize < 672) return false;
  std::uint32_t first = 0, last = 0, next = diskSize;
  for (std::uint32_t t = 0; t < 164 && (first == 0 || 0x20 + 4 * t < first); ++t) {
    const std::uint32_t entry = u32(b, 0x20 + 4 * t);
    if (entry == 0) continue;
    if (entry < 672 || entry > diskSize || entry < last) return false;
    if (first == 0) first = entry;
    if (entry > first && next == diskSize) next = entry;
    last = entry;
  }
  if (first == 0) return true;
  bool any = false;
  for (int t = 0; t < 164; ++t) {
    const std::uint32_t entry = u32(b, 0x20 + 4 * static_cast<std::size_t>(t));
    any = any || (entry != 0 && entry < diskSize && std::uint64_t{entry} + 16 <= b.size() &&
                  b[entry + 1] <= 1 && b[entry + 3] <= 7);
  }
  if (!any) return false;
  std::uint64_t at = first;
  std::uint32_t count = 0;
  for (std::uint32_t k = 0; k == 0 || k < count; ++k) {
    if (at + 16 > next) return k > 0;
    if (at + 16 > b.size()) break;
    const std::uint32_t records = u32(b, at + 4) & 0xFFFF;
    if (records == 0 || (k > 0 && records != count)) return false;
    count = records;
    at += 16 + (u32(b, at + 14) & 0xFFFF);
  }
  return true;
}

// A first image that claims more than the input holds: more than twice its
// bytes, or past its end with no track. A headerless disk's size makes it that disk.
inline bool pastReach(const ModelBytes& b) {
  const std::uint32_t diskSize = u32(b, 0x1C);
  if (b.size() < 688 || diskSize <= b.size()) return false;
  if (diskSize > 2 * b.size()) return true;
  for (int t = 0; t < 164; ++t) {
    if (u32(b, 0x20 + 4 * static_cast<std::size_t>(t)) != 0) return false;
  }
  return true;
}

// An archive's or compressed file's signature: no disk image of any size.
inline bool archiveSignature(const ModelBytes& b) {
  const auto starts = [&b](std::size_t at, const char* text, std::size_t length) {
    return b.size() >= at + length && std::memcmp(b.data() + at, text, length) == 0;
  };
  return starts(0, "PK\x03\x04", 4) || starts(0, "PK\x05\x06", 4) || starts(0, "PK\x07\x08", 4) ||
         starts(0, "7z\xBC\xAF\x27\x1C", 6) || starts(0, "Rar!\x1A\x07", 6) ||
         starts(0, "MSCF\0\0\0\0", 8) || starts(0, "\x1F\x8B\x08", 3) ||
         starts(0,
                "\xFD"
                "7zXZ\0",
                6) ||
         starts(0, "\x28\xB5\x2F\xFD", 4) || starts(257, "ustar", 5) ||
         (starts(0, "BZh", 3) && b.size() >= 4 && b[3] >= '1' && b[3] <= '9') ||
         (b.size() >= 7 && b[2] == '-' && b[3] == 'l' && (b[4] == 'h' || b[4] == 'z') &&
          b[6] == '-');
}

inline int codeOf(std::uint32_t bytes) {
  for (int k = 0; k <= 7; ++k) {
    if (bytes == 128u << k) return k;
  }
  return -1;
}

inline ModelBytes compose(const Disk& d, const ModelBytes& input) {
  ModelBytes out(688, 0);
  std::memcpy(out.data(), d.name, std::strlen(d.name));
  out[0x1A] = d.protect ? 0x10 : 0;
  out[0x1B] = d.media;
  for (int t = 0; t < 164; ++t) {
    if (d.tracks[t].empty()) continue;
    const auto at = static_cast<std::uint32_t>(out.size());
    for (int k = 0; k < 4; ++k)
      out[0x20 + 4 * static_cast<std::size_t>(t) + static_cast<std::size_t>(k)] =
          static_cast<std::uint8_t>(at >> (8 * k));
    for (const Rec& rec : d.tracks[t]) {
      std::uint8_t header[16] = {rec.c, rec.h, rec.r, rec.n};
      const std::size_t count = d.tracks[t].size();
      header[4] = static_cast<std::uint8_t>(count);
      header[5] = static_cast<std::uint8_t>(count >> 8);
      header[6] = rec.density;
      header[7] = rec.deleted;
      header[8] = rec.status;
      header[14] = static_cast<std::uint8_t>(rec.length);
      header[15] = static_cast<std::uint8_t>(rec.length >> 8);
      out.insert(out.end(), header, header + 16);
      out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(rec.offset),
                 input.begin() + static_cast<std::ptrdiff_t>(rec.offset + rec.length));
    }
  }
  const auto total = static_cast<std::uint32_t>(out.size());
  for (int k = 0; k < 4; ++k)
    out[0x1C + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(total >> (8 * k));
  return out;
}

}  // namespace model_detail

/// The model of `input`: its disk as D88 when it is FDI, NFD r0, DIM or a
/// headerless file of a known size; else the input itself.
inline ModelDisk modelDisk(const ModelBytes& input) {
  using namespace model_detail;
  ModelDisk result;
  Disk d;
  const std::size_t size = input.size();
  const auto at = [&](std::size_t k) -> std::uint8_t { return k < size ? input[k] : 0; };
  bool laid = false;
  if (size >= 15 && std::memcmp(input.data(), "T98FDDIMAGE.R0", 15) == 0) {
    laid = true;
    std::uint64_t offset = u32(input, 0x110);
    int lastTrack = -1;
    std::uint64_t most = 0;
    bool stop = false;
    for (int t = 0; t < 163 && !stop; ++t) {
      std::uint64_t bytes = 0;
      for (int s = 0; s < 26; ++s) {
        const std::size_t slot =
            0x120 + (static_cast<std::size_t>(t) * 26 + static_cast<std::size_t>(s)) * 16;
        if (slot + 16 > size) {
          d.damaged = true;
          stop = true;
          break;
        }
        if (input[slot] == 0xFF) continue;
        if (input[slot + 3] > 7) {
          d.damaged = true;
          stop = true;
          break;
        }
        const std::uint32_t nominal = 128u << input[slot + 3];
        add(d, size, t,
            Rec{input[slot], input[slot + 1], input[slot + 2], input[slot + 3],
                static_cast<std::uint8_t>(input[slot + 4] != 0 ? 0 : 0x40),
                static_cast<std::uint8_t>(input[slot + 5] != 0 ? 0x10 : 0),
                static_cast<std::uint8_t>(input[slot + 6] != 0 ? 0xB0 : 0), offset, 0},
            nominal);
        offset += nominal;
        bytes += nominal;
        lastTrack = t;
      }
      if (bytes > most) most = bytes;
    }
    d.protect = at(0x114) != 0;
    d.media = media(lastTrack / 2 + 1, at(0x115) == 1 ? 1 : 2, most);
    for (int k = 0; k < 16 && at(0x10 + static_cast<std::size_t>(k)) != 0; ++k)
      d.name[k] = static_cast<char>(at(0x10 + static_cast<std::size_t>(k)));
  } else if (size >= 32 && u32(input, 0) == 0 && u32(input, 8) >= 32 &&
             codeOf(u32(input, 0x10)) >= 0 && codeOf(u32(input, 0x10)) <= 3 &&
             u32(input, 0x18) >= 1 && u32(input, 0x18) <= 2 && u32(input, 0x14) >= 1 &&
             u32(input, 0x14) <= 64 && u32(input, 0x1C) >= 1 && u32(input, 0x1C) <= 90 &&
             u32(input, 0x0C) == static_cast<std::uint64_t>(u32(input, 0x10)) * u32(input, 0x14) *
                                     u32(input, 0x18) * u32(input, 0x1C) &&
             size <= std::uint64_t{u32(input, 8)} + u32(input, 0x0C)) {
    laid = true;
    const int code = codeOf(u32(input, 0x10));
    const int sectors = static_cast<int>(u32(input, 0x14));
    uniform(d, size, u32(input, 8), static_cast<int>(u32(input, 0x1C)),
            static_cast<int>(u32(input, 0x18)), sectors, code, sectors, code, nullptr);
  } else if (size >= 0xAB + 13 && std::memcmp(input.data() + 0xAB, "DIFC HEADER  ", 13) == 0) {
    const struct {
      int media, cylinders, sectors, code;
    } known[] = {{0, 77, 8, 3}, {1, 80, 9, 3}, {2, 80, 15, 2}, {3, 80, 9, 3}, {9, 80, 18, 2}};
    int k = 0;
    while (k < 5 && known[k].media != input[0]) ++k;
    if (k == 5) {  // unknown media: no image at all
      result.laid = true;
      return result;
    }
    bool present[164] = {};
    std::uint64_t tracks = 0;
    for (int t = 0; t < 160; ++t)
      tracks += (present[t] = at(1 + static_cast<std::size_t>(t)) != 0) ? 1 : 0;
    const std::uint64_t trackBytes = static_cast<std::uint64_t>(known[k].sectors)
                                     << (7 + known[k].code);
    if (size != 256 + tracks * trackBytes) {  // not a disk image: read as D88 all the same
      result.d88 = input;
      return result;
    }
    laid = true;
    uniform(d, size, 256, 80, 2, known[k].sectors, known[k].code, known[k].sectors, known[k].code,
            present);
    d.media = media(known[k].cylinders, 2, trackBytes);
  } else if ((!plausibleD88(input) || pastReach(input)) && !archiveSignature(input)) {
    const struct {
      std::uint64_t bytes;
      int geometry[6], other[6];
    } sizes[] = {
        {163840, {40, 1, 16, 1, 16, 1}, {}},  {327680, {40, 2, 16, 1, 16, 1}, {40, 2, 8, 2, 8, 2}},
        {368640, {40, 2, 9, 2, 9, 2}, {}},    {655360, {80, 2, 16, 1, 16, 1}, {80, 2, 8, 2, 8, 2}},
        {737280, {80, 2, 9, 2, 9, 2}, {}},    {1228800, {80, 2, 15, 2, 15, 2}, {}},
        {1261568, {77, 2, 8, 3, 8, 3}, {}},   {1474560, {80, 2, 18, 2, 18, 2}, {}},
        {1021696, {77, 2, 26, 1, 26, 0}, {}},
    };
    for (const auto& known : sizes) {
      if (known.bytes != size) continue;
      const int* g = known.geometry;
      if (known.other[0] != 0 && u16(input, 0x0B) == (128u << known.other[3]) &&
          u16(input, 0x18) == static_cast<std::uint32_t>(known.other[2])) {
        g = known.other;
      }
      laid = true;
      uniform(d, size, 0, g[0], g[1], g[2], g[3], g[4], g[5], nullptr);
    }
  }
  if (!laid) {
    result.d88 = input;
    return result;
  }
  result.laid = true;
  result.d88 = compose(d, input);
  result.damaged = d.damaged;
  for (int t = 0; t < 164; ++t) result.cut[t] = d.cut[t];
  return result;
}

}  // namespace fuzz
