/*
 * Runs the FAT writer on an in-memory disk and turns its results into types the tests can use
 * without its headers. The constructor clears and formats the store; every later call works on
 * that same disk, so changes add up. Adding and removing first encode the name and reach the disk
 * only if that succeeds. Sector access goes straight to the store, past the FAT writer, to inspect
 * or damage the volume.
 */
#include "fat_writing.h"

#include "cp932_encode.h"
#include "fat_write.h"
#include "sector_store.h"

namespace fixture {

struct FatWriting::Store {
  store::SectorStore disk;
};

// Formats with the last entry of kFatMedias. The sector arithmetic below assumes 18 sectors of 512
// bytes a track and two sides.
FatWriting::FatWriting() : store_(new Store) {
  store::clearStore(&store_->disk, "", 0x20, false);
  formatFat(&store_->disk, kFatMedias[kFatMediaCount - 1], nullptr);
}

// Defined here, where Store is complete, because unique_ptr needs the full type to delete it.
FatWriting::~FatWriting() = default;

Written FatWriting::add(const std::string& name, const Bytes& bytes) {
  std::uint8_t stored[kMaxFatPathSize];
  int length = 0;
  const writing::Status encoded = encodeFatName(name.c_str(), stored, &length);
  // The cast carries the number over unchanged, so Written must list its values in the same order
  // as writing::Status.
  if (encoded != writing::Status::done) return static_cast<Written>(encoded);
  const writing::NewFile file{stored,
                              length,
                              bytes.data(),
                              static_cast<std::uint32_t>(bytes.size()),
                              writing::FileKind::binary,
                              false,
                              0,
                              false,
                              0,
                              1600000000};
  return static_cast<Written>(addFat(&store_->disk, file, true).status);
}

Written FatWriting::remove(const std::string& name) {
  std::uint8_t stored[kMaxFatPathSize];
  int length = 0;
  const writing::Status encoded = encodeFatName(name.c_str(), stored, &length);
  if (encoded != writing::Status::done) return static_cast<Written>(encoded);
  return static_cast<Written>(deleteFat(&store_->disk, stored, length).status);
}

Bytes FatWriting::sector(int sector) const {
  // Sector 19 is on track 1, which is cylinder 0, side 1, and has R 2, since R counts from 1.
  const int track = sector / 18;
  const store::StoredRecord* r = store::findStored(
      store_->disk, track,
      store::RecordId{static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
                      static_cast<std::uint8_t>(sector % 18 + 1), 2});
  if (r == nullptr) return {};
  // A filled record is described by one byte value alone, so it is expanded here; otherwise `data`
  // is an offset into the store's buffer.
  if (r->fill) return Bytes(512, r->fillByte);
  return Bytes(store_->disk.data + r->data, store_->disk.data + r->data + 512);
}

void FatWriting::setSector(int sector, const Bytes& bytes) {
  const int track = sector / 18;
  // 512 bytes are passed on whatever the size of `bytes`, so it must hold at least that many.
  store::writeSector(
      &store_->disk, track,
      store::RecordId{static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
                      static_cast<std::uint8_t>(sector % 18 + 1), 2},
      bytes.data(), 512);
}

bool FatWriting::clustersHeldOnce() { return fatClustersHeldOnce(&store_->disk); }

Bytes FatWriting::root() const {
  Bytes all;
  // The root follows the boot sector and two FATs of 9 sectors: 1 + 2 * 9 = 19. A sector that is
  // not found adds nothing, so the result is then shorter.
  for (int k = 19; k < 33; ++k) {
    const Bytes one = sector(k);
    all.insert(all.end(), one.begin(), one.end());
  }
  return all;
}

Written encodeFatPath(const std::string& name) {
  std::uint8_t stored[kMaxFatPathSize];
  int length = 0;
  return static_cast<Written>(encodeFatName(name.c_str(), stored, &length));
}

Bytes cp932Of(std::uint32_t code) {
  std::uint8_t out[2];
  const int n = cp932Bytes(code, out);
  // A count of 0 gives an empty vector.
  return Bytes(out, out + n);
}

}  // namespace fixture
