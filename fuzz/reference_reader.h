// A plain model of the reader over the bytes of an image file, written for
// clarity instead of speed: every read walks the file's bytes from the track's
// first header, and a header is the track's while it ends by the start of the
// next track in the file, or of the next image. The reader fuzzer checks D88Image against it call
// by call.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {

class ReferenceReader {
 public:
  explicit ReferenceReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
    std::int64_t offset = 0;
    while (count_ < 64) {
      offsets_[count_] = offset;
      if (!has(offset, 0x2B0)) return;
      offset += u32(offset + 0x1C);
      ++count_;
      if (offset > INT32_MAX) return;
    }
  }

  std::int32_t imageCount() const { return count_; }
  void setSectorRange(std::int32_t first, std::int32_t last) { first_ = first, last_ = last; }

  bool selectImage(std::int32_t index) {
    base_ = -1;
    diskSize_ = 0;
    if (index < 0 || index >= count_) return false;
    base_ = offsets_[index];
    diskSize_ = u32(base_ + 0x1C);
    // A track starts where its entry says; of entries naming one start, the
    // last in the table is the track and the others are absent.
    for (std::int32_t t = 0; t < 164; ++t) {
      const std::uint32_t entry = u32(base_ + 0x20 + 4 * t);
      start_[t] = entry == 0 || entry > diskSize_ ? -1 : base_ + entry;
    }
    for (std::int32_t t = 0; t < 164; ++t) {
      for (std::int32_t u = t + 1; u < 164 && start_[t] >= 0; ++u) {
        if (start_[u] == start_[t]) start_[t] = -1;
      }
    }
    // Its headers end by the next start, or the next image's; the index
    // holds 131,072 records of all tracks, filled in table order, and a track
    // ends where it is full.
    std::int64_t room = 1 << 17;
    for (std::int32_t t = 0; t < 164; ++t) {
      next_[t] = index + 1 < count_ ? offsets_[index + 1] : INT64_MAX;
      end_[t] = INT64_MAX;
      if (start_[t] < 0) continue;
      for (std::int32_t u = 0; u < 164; ++u) {
        if (start_[u] > start_[t] && start_[u] < next_[t]) next_[t] = start_[u];
      }
      std::int64_t pos = start_[t];
      for (std::int32_t place = 1; inTrack(t, pos) && has(pos, 16); ++place) {
        if (room == 0) {
          end_[t] = pos;
          break;
        }
        const std::int32_t count = u16(pos + 4);
        if (count == 0) break;
        --room;
        if (count == place || place == 65535) break;
        pos += 16 + u16(pos + 14);
      }
    }
    return true;
  }

  std::int32_t copiedByLastRead() const { return copied_; }

  std::int32_t readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                          std::int32_t n, std::uint8_t* dest, std::int32_t capacity) {
    copied_ = find(track, c, h, r, n, dest, capacity);
    return copied_;
  }

  std::int32_t readSectors(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                           std::int32_t n, std::uint8_t* dest, std::int32_t length) {
    copied_ = 0;
    if (n < 0 || n > 255) return 0;
    const std::int64_t nominal = n <= 23 ? std::int64_t{128} << n : std::int64_t{1} << 31;
    std::int32_t total = 0;
    while (total < length) {
      const std::int64_t left = std::int64_t{length} - total;
      const auto step = static_cast<std::int32_t>(nominal < left ? nominal : left);
      if (readSector(track, c, h, r, n, dest + total, step) < step) return total;
      total += step;
      if (r == last_) {
        ++track;
        if (h == 0) {
          h = 1;
        } else {
          h = 0;
          ++c;
        }
        r = first_;
      } else {
        ++r;
      }
    }
    return total;
  }

  std::int32_t readTrackIds(std::int32_t track, std::uint8_t* dest, std::int32_t capacity) const {
    std::int64_t pos = 0;
    if (!trackStart(track, &pos)) return 0;
    std::int32_t total = 0;
    for (std::int32_t i = 0; capacity - total >= 4 && inTrack(track, pos); ++i) {
      if (!has(pos, 16)) break;
      std::memcpy(dest + total, &bytes_[static_cast<std::size_t>(pos)], 4);
      total += 4;
      const std::int32_t count = u16(pos + 4);
      pos += 16 + u16(pos + 14);
      if (i == count - 1) break;
    }
    return total;
  }

  /// The headers of a track's records as a walk meets them, 16 bytes each:
  /// the walk ends after a record whose count is 0 or equals its place, after
  /// 65,535 records, where the next header is not the track's, or where no
  /// whole header is left (then `*cut` is set).
  std::vector<std::uint8_t> recordHeaders(std::int32_t track, bool* cut) const {
    std::vector<std::uint8_t> headers;
    *cut = false;
    std::int64_t pos = 0;
    if (!trackStart(track, &pos)) return headers;
    for (std::int32_t place = 1;; ++place) {
      if (!inTrack(track, pos)) return headers;
      if (!has(pos, 16)) {
        *cut = true;
        return headers;
      }
      headers.insert(headers.end(), bytes_.begin() + pos, bytes_.begin() + pos + 16);
      const std::int32_t count = u16(pos + 4);
      if (count == 0 || count == place || place == 65535) return headers;
      pos += 16 + u16(pos + 14);
    }
  }

  /// The current image's bytes from `offset` on, at most `capacity`, as far as the file goes.
  std::int32_t readImageBytes(std::uint32_t offset, std::uint8_t* dest,
                              std::int32_t capacity) const {
    if (base_ < 0 || capacity <= 0) return 0;
    const std::int64_t from = base_ + offset;
    std::int64_t wanted = capacity;
    const std::int64_t end = static_cast<std::int64_t>(bytes_.size()) < std::int64_t{INT32_MAX} + 1
                                 ? static_cast<std::int64_t>(bytes_.size())
                                 : std::int64_t{INT32_MAX} + 1;
    if (from >= end) return 0;
    if (wanted > end - from) wanted = end - from;
    std::memcpy(dest, bytes_.data() + from, static_cast<std::size_t>(wanted));
    return static_cast<std::int32_t>(wanted);
  }

 private:
  // The sector's data, found by walking the track's headers from the first.
  std::int32_t find(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                    std::int32_t n, std::uint8_t* dest, std::int32_t capacity) const {
    std::int64_t pos = 0;
    if (!trackStart(track, &pos)) return 0;
    for (std::int32_t i = 0;; ++i) {
      if (!inTrack(track, pos) || !has(pos, 16)) return 0;
      const std::int32_t count = u16(pos + 4);
      const std::int32_t length = u16(pos + 14);
      if (count == 0) return 0;
      const std::uint8_t* id = &bytes_[static_cast<std::size_t>(pos)];
      if (id[0] == c && id[1] == h && id[2] == r && id[3] == n) {
        const std::int64_t data = pos + 16;
        if (data > INT32_MAX) return 0;
        std::int64_t wanted = capacity <= 0 ? 0 : capacity < length ? capacity : length;
        const std::int64_t available = static_cast<std::int64_t>(bytes_.size()) - data;
        if (wanted > available) wanted = available > 0 ? available : 0;
        std::memcpy(dest, bytes_.data() + data, static_cast<std::size_t>(wanted));
        return static_cast<std::int32_t>(wanted);
      }
      pos += 16 + length;
      // A track holds at most 65,535 records as the reader walks it.
      if (i == count - 1 || i == 65534) return 0;
    }
  }

  // True when `size` bytes at `pos` are in the file and `pos` is reachable
  // with a 32-bit seek.
  bool has(std::int64_t pos, std::int64_t size) const {
    return pos >= 0 && pos <= INT32_MAX && pos + size <= static_cast<std::int64_t>(bytes_.size());
  }
  std::uint32_t u16(std::int64_t pos) const {
    const auto p = static_cast<std::size_t>(pos);
    return bytes_[p] | bytes_[p + 1] << 8;
  }
  std::uint32_t u32(std::int64_t pos) const { return u16(pos) | u16(pos + 2) << 16; }
  bool trackStart(std::int32_t track, std::int64_t* pos) const {
    if (base_ < 0 || track < 0 || track >= 164 || start_[track] < 0) return false;
    *pos = start_[track];
    return true;
  }
  // True when a header at `pos` is one of `track`'s.
  bool inTrack(std::int32_t track, std::int64_t pos) const {
    return pos + 16 <= next_[track] && pos < end_[track];
  }

  std::vector<std::uint8_t> bytes_;
  std::int64_t offsets_[64] = {};
  std::int32_t count_ = 0;
  std::int64_t base_ = -1;
  std::uint32_t diskSize_ = 0;
  std::int64_t start_[164] = {};  // -1 for an absent track
  std::int64_t next_[164] = {};   // the next track's start
  std::int64_t end_[164] = {};    // where the index ended the track
  std::int32_t first_ = 1, last_ = 16;
  std::int32_t copied_ = 0;
};

}  // namespace fuzz
