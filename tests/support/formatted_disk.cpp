/*
 * Models a disk as a flat list of logical sectors, each with a flag that says whether its record
 * exists. Files and raw directory entries are written into that list, and image() then turns it
 * into tracks and records. addFile hands out sectors and entries in order from two counters, and
 * setEntryBytes does not move them, so an entry set by hand can be overwritten by a later addFile.
 */
#include "formatted_disk.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace fixture {

// Over-long names are cut to 8 and 3 bytes. Numbers are stored low byte first, so a startWord of
// 0x0123 becomes 23 01; bytes not set here stay zero.
Bytes entryBytes(const Entry& entry) {
  Bytes raw(32, 0);
  std::fill(raw.begin(), raw.begin() + 11, ' ');
  std::copy_n(entry.base.begin(), std::min<std::size_t>(entry.base.size(), 8), raw.begin());
  std::copy_n(entry.ext.begin(), std::min<std::size_t>(entry.ext.size(), 3), raw.begin() + 8);
  raw[0x16] = entry.startByte;
  raw[0x17] = static_cast<std::uint8_t>(entry.startWord);
  raw[0x18] = static_cast<std::uint8_t>(entry.startWord >> 8);
  raw[0x1C] = static_cast<std::uint8_t>(entry.size);
  raw[0x1D] = static_cast<std::uint8_t>(entry.size >> 8);
  return raw;
}

// 80 cylinders give 80 * 2 * 9 = 1440 sectors. present_ takes its length from sectors_, which must
// therefore stay declared before it.
FormattedDisk::FormattedDisk(int cylinders, std::uint8_t fill)
    : sectors_(static_cast<std::size_t>(cylinders * 2 * kSectorsPerTrack),
               Bytes(kSectorSize, fill)),
      present_(sectors_.size(), true) {
  for (int s = kDirectoryStart; s < kFirstDataSector; ++s)
    std::fill(sector(s).begin(), sector(s).end(), 0);
}

// at() throws std::out_of_range for a bad number, including a negative one, which the cast makes
// huge.
Bytes& FormattedDisk::sector(int logical) { return sectors_.at(static_cast<std::size_t>(logical)); }

// A sector holds 16 entries: index 17 goes to sector 8 at offset 32. Bytes beyond a short `raw`
// keep their old value.
void FormattedDisk::setEntryBytes(int index, const Bytes& raw) {
  Bytes& block = sector(kDirectoryStart + index / 16);
  std::copy_n(raw.begin(), std::min<std::size_t>(raw.size(), 32),
              block.begin() + (index % 16) * 32);
}

// Sectors are consecutive: 1000 bytes in a new disk take sectors 14 and 15, and the end of 15
// keeps its fill. Empty data takes no sector, so the next file gets the same start.
int FormattedDisk::addFile(const std::string& base, const std::string& ext, const Bytes& data) {
  const int start = nextFree_;
  for (std::size_t done = 0; done < data.size(); done += kSectorSize) {
    Bytes& block = sector(nextFree_++);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done),
                std::min<std::size_t>(kSectorSize, data.size() - done), block.begin());
  }
  // The entry's size field has 16 bits.
  if (data.size() > 0xFFFF) throw std::length_error("file larger than 65535 bytes");
  setEntry(nextEntry_++, {base, ext, 0, static_cast<std::uint16_t>(start),
                          static_cast<std::uint16_t>(data.size())});
  return start;
}

void FormattedDisk::removeSector(int logical) {
  present_.at(static_cast<std::size_t>(logical)) = false;
}

Image FormattedDisk::image(const std::string& name) const {
  Image image;
  image.name = name;
  for (int s = 0; s < static_cast<int>(sectors_.size()); ++s) {
    const int track = s / kSectorsPerTrack;
    // Creates the track even if the sector is dropped, hence the clean-up after the loop.
    Track& records = image.tracks[track];
    if (!present_[static_cast<std::size_t>(s)]) continue;
    Record record;
    record.c = static_cast<std::uint8_t>(track / 2);
    record.h = static_cast<std::uint8_t>(track % 2);
    // Records count from 1: sector 20 is track 2, so cylinder 1, head 0, record 3.
    record.r = static_cast<std::uint8_t>(s % kSectorsPerTrack + 1);
    record.n = 2;
    record.data = sectors_[static_cast<std::size_t>(s)];
    records.records.push_back(std::move(record));
  }
  // A track whose every sector was dropped is absent rather than empty.
  for (auto it = image.tracks.begin(); it != image.tracks.end();) {
    // erase returns the following iterator; the erased one must not be advanced.
    it = it->second.records.empty() ? image.tracks.erase(it) : std::next(it);
  }
  return image;
}

}  // namespace fixture
