// The write side of a disk: a store of sector records whose bytes can be
// changed, records added or dropped, and the D88 image file composed from
// it. Each record's bytes are either its own, in the store's data, or a
// fill of one byte (a formatted sector never written). Nothing is
// allocated: the store's room is fixed, so give a store static storage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "d88_format.h"

class D88Image;

namespace store {

constexpr std::int32_t kMaxRecords = 1 << 14;   ///< records of all tracks together
constexpr std::uint32_t kDataBytes = 8u << 20;  ///< bytes of the records' data, all together

/// A record's ID and marks, in D88's encoding.
struct RecordId {
  std::uint8_t c, h, r, n;
};

struct RecordMarks {
  std::uint8_t density;  ///< 0x00 MFM, 0x40 FM
  std::uint8_t deleted;  ///< 0x10: deleted-data mark
  std::uint8_t status;   ///< the controller's status; 0: no error
};

/// One stored record, kept in track order with the other records of its track.
struct StoredRecord {
  std::int32_t track;
  RecordId id;
  RecordMarks marks;
  std::uint16_t length;  ///< bytes of data
  bool fill;             ///< its data is `fillByte` throughout, not its own
  std::uint8_t fillByte;
  std::uint32_t data;  ///< where its own data starts in SectorStore::data
  std::uint32_t room;  ///< bytes reserved there for it; 0 for bytes in the lent room
};

struct SectorStore {
  char name[d88::kDiskNameSize + 1];
  std::uint8_t mediaType;
  bool writeProtected;
  std::int32_t recordCount;
  std::uint32_t dataUsed;
  /// The data from here to its end is the lent room (see lendRoom); the
  /// records' own room ends here.
  std::uint32_t lentFrom;
  /// Track t's records are records[trackStart[t]] to records[trackStart[t + 1] - 1].
  std::int32_t trackStart[d88::kTrackCount + 1];
  StoredRecord records[kMaxRecords];  ///< by track, each track's in order
  std::uint8_t data[kDataBytes];
};

/// Why a change was not made.
enum class StoreResult : std::uint8_t {
  done,
  noSuchRecord,  ///< no record of that track and ID
  full,          ///< the store's records or data have no room left
  badTrack,      ///< a track index outside 0 to 163
};

/// Empties `store`: a disk named `name` (at most 16 bytes kept) of media
/// byte `mediaType`, without records, and with no room lent.
void clearStore(SectorStore* store, const char* name, std::uint8_t mediaType, bool writeProtected);

/// Sets the last `bytes` of the store's data apart as the lent room, for
/// bytes the caller puts there to be stored (a packer reads its files
/// straight into it): a whole sector written from the lent room is kept
/// where it is, not copied, and the store never writes there. Returns where
/// the room starts; null, with nothing lent, when the records' data already
/// reaches it. The caller keeps the bytes as they are while the store is used.
std::uint8_t* lendRoom(SectorStore* store, std::uint32_t bytes);

/// Where the `size` bytes at `bytes` lie in the store's data, from `from` to
/// its end (lentFrom: in the lent room); -1 when they do not lie all there.
/// `bytes` may point anywhere: they are compared as addresses.
std::int64_t placeInData(const SectorStore& store, std::uint32_t from, const std::uint8_t* bytes,
                         std::size_t size);

/// Fills `store` with the current image of `reader`: its name, media byte
/// and protection, and every record its walks meet with the bytes the file
/// holds of it. False, with the store as far as it got, when it is full.
bool loadStore(SectorStore* store, D88Image& reader);

/// Adds a record to the end of track `track`: with `bytes` (`length` of
/// them) as its own data, or, when `bytes` is null, `length` bytes of `fillByte`.
StoreResult addRecord(SectorStore* store, std::int32_t track, RecordId id, RecordMarks marks,
                      const std::uint8_t* bytes, std::uint16_t length, std::uint8_t fillByte);

/// Drops the first record of track `track` with ID `id`.
StoreResult dropRecord(SectorStore* store, std::int32_t track, RecordId id);

/// Sets the data of the first record of track `track` with ID `id` to
/// `length` bytes of `bytes`: copied into the store, or, where they lie in
/// the lent room, kept there.
StoreResult writeSector(SectorStore* store, std::int32_t track, RecordId id,
                        const std::uint8_t* bytes, std::uint16_t length);

/// The first record of track `track` with ID `id`; null for none.
const StoredRecord* findStored(const SectorStore& store, std::int32_t track, RecordId id);

/// The bytes of the D88 image composeImage writes.
std::uint64_t composedSize(const SectorStore& store);

/// Where composeImage writes: `write` takes each piece in order; false stops it.
struct ByteSink {
  bool (*write)(void* context, const std::uint8_t* bytes, std::size_t size);
  void* context;
};

/// Writes the store as one D88 image: its header and track table, then each
/// track's records (each with its track's record count) in track order.
/// False when the sink refused a piece.
bool composeImage(const SectorStore& store, const ByteSink& sink);

}  // namespace store

namespace store {

/// Writes the records' bytes alone, in the store's order (by track, each
/// track's in order): a headerless image. False when the sink refused a piece.
bool composeHeaderless(const SectorStore& store, const ByteSink& sink);

/// Writes an FDI file: its header for the geometry given, then the records'
/// bytes as composeHeaderless writes them.
bool composeFdi(const SectorStore& store, std::int32_t cylinders, std::int32_t heads,
                std::int32_t sectors, std::int32_t sectorSize, const ByteSink& sink);

}  // namespace store
