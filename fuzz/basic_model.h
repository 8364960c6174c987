// A plain model of the N88-BASIC, Hu-BASIC and F-BASIC volumes, written from their
// layouts for clarity instead of speed and apart from the tool's modules: the
// files a volume holds, in directory order, with the bytes the job fuzzer
// expects the tool to write for each.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reference_reader.h"

namespace fuzz {

/// A volume's files in directory order, and the bytes of all its clusters.
struct ModelVolume {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  std::uint64_t bytes = 0;
};

namespace detail {

// The 256 bytes of a sector as the tool keeps them: zeros past what it holds.
inline std::vector<std::uint8_t> sector256(ReferenceReader& model, int track, int c, int h, int r) {
  std::vector<std::uint8_t> bytes(256, 0);
  if (track >= 0 && track < 164) model.readSector(track, c, h, r, 1, bytes.data(), 256);
  return bytes;
}

inline std::string trimmedName(const std::uint8_t* base, int baseSize, const std::uint8_t* ext,
                               int extSize) {
  std::string name(reinterpret_cast<const char*>(base), static_cast<std::size_t>(baseSize));
  std::string extension(reinterpret_cast<const char*>(ext), static_cast<std::size_t>(extSize));
  name.erase(name.find_last_not_of(' ') + 1);
  extension.erase(extension.find_last_not_of(' ') + 1);
  if (!extension.empty()) name += "." + extension;
  return name.substr(0, name.find('\0'));  // a 0 byte ends the name, as for every layout
}

}  // namespace detail

/// The files of the N88-BASIC volume on the model's current image; false when
/// the image holds none. `media` is its header's media byte.
inline bool n88BasicFiles(ReferenceReader& model, int media, ModelVolume* volume) {
  struct Kind {
    int media, sides, spt, system, dir, spc, clusters;
  };
  const Kind kinds[] = {{0x00, 2, 16, 37, 12, 8, 160},
                        {0x30, 1, 16, 18, 12, 8, 80},
                        {0x10, 2, 16, 80, 12, 16, 160},
                        {0x20, 2, 26, 70, 22, 26, 154}};
  bool odd = false;
  std::uint8_t id[4];
  for (int t = 1; t < 164; t += 2) odd = odd || model.readTrackIds(t, id, 4) > 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Kind& k : kinds) {
      if ((k.media == media) != (pass == 0)) continue;
      const auto place = [&](int logical, int* track, int* c, int* h) {
        *track = k.sides == 2 ? logical : odd ? logical : 2 * logical;
        *c = k.sides == 2 ? logical / 2 : logical;
        *h = k.sides == 2 ? logical % 2 : 0;
      };
      int track, c, h;
      place(k.system, &track, &c, &h);
      const int perTrack = k.spt / k.spc;
      std::vector<std::uint8_t> fat;
      for (int copy = 0; copy < 3 && fat.empty(); ++copy) {
        std::vector<std::uint8_t> candidate(256, 0);
        if (model.readSector(track, c, h, k.dir + 2 + copy, 1, candidate.data(), 256) < 256)
          continue;
        bool valid = true;
        for (int cl = 0; cl < k.clusters; ++cl) {
          const int v = candidate[static_cast<std::size_t>(cl)];
          if (cl / perTrack == k.system) {
            valid = valid && v == 0xFE;
          } else {
            valid = valid &&
                    (v < k.clusters || (v > 0xC0 && v <= 0xC0 + k.spc) || v == 0xFE || v == 0xFF);
          }
        }
        if (valid) fat = candidate;
      }
      if (fat.empty()) continue;
      volume->bytes =
          static_cast<std::uint64_t>(k.clusters) * static_cast<std::uint64_t>(k.spc) * 256;
      for (int r = 1; r <= k.dir; ++r) {
        const std::vector<std::uint8_t> sector = detail::sector256(model, track, c, h, r);
        for (int e = 0; e < 16; ++e) {
          const std::uint8_t* raw = sector.data() + 16 * e;
          if (raw[0] == 0x00 || raw[0] == 0xFF) continue;
          std::vector<std::uint8_t> bytes;
          std::vector<bool> met(256, false);
          for (int cl = raw[10]; cl < k.clusters && !met[static_cast<std::size_t>(cl)];) {
            met[static_cast<std::size_t>(cl)] = true;
            const int v = fat[static_cast<std::size_t>(cl)];
            const int used = v > 0xC0 && v <= 0xC0 + k.spc ? v - 0xC0 : v < k.clusters ? k.spc : 0;
            int ct, cc, ch;
            place(cl / perTrack, &ct, &cc, &ch);
            for (int s = 0; s < used; ++s) {
              const auto data = detail::sector256(model, ct, cc, ch, cl % perTrack * k.spc + 1 + s);
              bytes.insert(bytes.end(), data.begin(), data.end());
            }
            if (v >= k.clusters) break;
            cl = v;
          }
          volume->files.emplace_back(detail::trimmedName(raw, 6, raw + 6, 3), bytes);
        }
      }
      return true;
    }
  }
  return false;
}

/// The files of the Hu-BASIC volume on the model's current image; false when
/// the image holds none. Folders are not files.
inline bool huBasicFiles(ReferenceReader& model, int media, ModelVolume* volume) {
  struct Kind {
    int media, spt, fat, fatSectors, dir, clusters, system;
  };
  const Kind kinds[] = {{0x00, 16, 14, 1, 16, 80, 2}, {0x20, 26, 28, 2, 32, 250, 3}};
  std::uint8_t ids[4 * 64];
  const std::int32_t listed = model.readTrackIds(0, ids, sizeof ids);
  if (listed == 0) return false;
  for (std::int32_t at = 0; at < listed; at += 4) {
    if (ids[at + 3] != 1) return false;
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (const Kind& k : kinds) {
      if ((k.media == media) != (pass == 0)) continue;
      const auto logical = [&](int ls) {
        const int t = ls / k.spt;
        return detail::sector256(model, t, t / 2, t % 2, ls % k.spt + 1);
      };
      std::vector<std::uint8_t> fat;
      bool whole = true;
      for (int s = 0; s < k.fatSectors; ++s) {
        const int t = (k.fat + s) / k.spt;
        std::uint8_t probe[256];
        whole = whole &&
                model.readSector(t, t / 2, t % 2, (k.fat + s) % k.spt + 1, 1, probe, 256) == 256;
        const auto sector = logical(k.fat + s);
        fat.insert(fat.end(), sector.begin(), sector.end());
      }
      if (!whole) continue;
      // 0: free, 1: next (into *next), 2: last, 3: outside the set.
      const auto link = [&](int cl, int* next) {
        const int at = k.fatSectors == 1 ? cl : cl / 128 * 256 + cl % 128;
        const int v = fat[static_cast<std::size_t>(at)];
        const int high = k.fatSectors == 1 ? 0 : fat[static_cast<std::size_t>(at + 128)];
        if (v == 0) return 0;
        if (v >= 0x80) return v <= 0x8F ? 2 : 3;
        *next = v + 128 * high;
        return *next < k.clusters ? 1 : 3;
      };
      bool valid = true;
      for (int cl = 0; cl < k.clusters; ++cl) {
        int next = 0;
        const int kind = link(cl, &next);
        valid = valid && kind != 3 && !(kind == 0 && cl < k.system);
      }
      if (!valid) continue;
      volume->bytes = static_cast<std::uint64_t>(k.clusters) * 4096;
      for (int s = 0; s < 16; ++s) {
        const auto sector = logical(k.dir + s);
        for (int e = 0; e < 8; ++e) {
          const std::uint8_t* raw = sector.data() + 32 * e;
          if (raw[0] == 0x00 || raw[0] == 0xFF || (raw[0] & 0x80) != 0) continue;
          const std::size_t size = raw[18] | raw[19] << 8;
          std::vector<std::uint8_t> bytes;
          std::vector<bool> met(256, false);
          for (int cl = raw[30] + 128 * raw[31];
               bytes.size() < size && cl < k.clusters && !met[static_cast<std::size_t>(cl)];) {
            met[static_cast<std::size_t>(cl)] = true;
            int next = 0;
            const int kind = link(cl, &next);
            if (kind == 0 || kind == 3) break;
            for (int ls = 16 * cl; ls < 16 * cl + 16; ++ls) {
              const auto data = logical(ls);
              bytes.insert(bytes.end(), data.begin(), data.end());
            }
            if (kind == 2) break;
            cl = next;
          }
          if (bytes.size() > size) bytes.resize(size);
          volume->files.emplace_back(detail::trimmedName(raw + 1, 13, raw + 14, 3), bytes);
        }
      }
      return true;
    }
  }
  return false;
}

/// The files of the F-BASIC volume on the model's current image, its ID not
/// asked for; false when the image holds none. `media` is its header's media byte.
inline bool fBasicFiles(ReferenceReader& model, int media, ModelVolume* volume) {
  if (media != 0x00) return false;
  // Logical sector s (1 to 32) of cylinder c: side 1 at R s - 16, or at R s
  // where that record is absent.
  const auto logical = [&](int c, int s) {
    if (s <= 16) return detail::sector256(model, 2 * c, c, 0, s);
    std::vector<std::uint8_t> bytes(256, 0);
    if (model.readSector(2 * c + 1, c, 1, s - 16, 1, bytes.data(), 256) == 0) {
      model.readSector(2 * c + 1, c, 1, s, 1, bytes.data(), 256);
    }
    return bytes;
  };
  std::vector<std::uint8_t> fat(256, 0);
  if (model.readSector(2, 1, 0, 1, 1, fat.data(), 256) < 256) return false;
  for (int cl = 0; cl < 152; ++cl) {
    const int v = fat[static_cast<std::size_t>(5 + cl)];
    if (!(v < 152 || (v >= 0xC0 && v <= 0xC7) || v >= 0xFD)) return false;
  }
  volume->bytes = 152 * 2048;
  for (int s = 4; s <= 32; ++s) {
    const std::vector<std::uint8_t> sector = logical(1, s);
    for (int e = 0; e < 8; ++e) {
      const std::uint8_t* raw = sector.data() + 32 * e;
      if (raw[0] == 0x00 || raw[0] == 0xFF) continue;
      std::vector<std::uint8_t> bytes;
      std::vector<bool> met(152, false);
      for (int cl = raw[14]; cl < 152 && !met[static_cast<std::size_t>(cl)];) {
        met[static_cast<std::size_t>(cl)] = true;
        const int v = fat[static_cast<std::size_t>(5 + cl)];
        const int used = v < 152 ? 8 : v >= 0xC0 && v <= 0xC7 ? v - 0xBF : 0;
        for (int k = 0; k < used; ++k) {
          const auto data = logical(2 + cl / 4, 8 * (cl % 4) + 1 + k);
          bytes.insert(bytes.end(), data.begin(), data.end());
        }
        if (v >= 152) break;
        cl = v;
      }
      volume->files.emplace_back(detail::trimmedName(raw, 8, raw + 8, 0), bytes);
    }
  }
  return true;
}

}  // namespace fuzz
