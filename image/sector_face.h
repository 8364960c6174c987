// SectorFace: the reader's storage and work behind D88Image, which holds it
// in opaque storage so that the installed header carries none of it: the
// file's cache, the D88 key index and the laid-out tracks.
#pragma once

#include <cstdint>
#include <cstdio>

#include "container.h"
#include "d88_format.h"
#include "d88_record.h"
#include "laid_tracks.h"

namespace store {
struct SectorStore;
}

/// The reader behind D88Image: each public call is D88Image's of the same
/// name (see d88_image.h), which forwards to it.
class SectorFace {
 public:
  SectorFace();
  ~SectorFace();
  SectorFace(const SectorFace&) = delete;
  SectorFace& operator=(const SectorFace&) = delete;
  bool open(const char* path);
  bool adopt(std::FILE* stream);
  std::FILE* release();
  bool adoptBytes(const std::uint8_t* bytes, std::size_t size);
  bool adoptStore(const store::SectorStore& written);
  void setGeometry(const DiskGeometry* geometry);
  void setContainer(Container container);
  Archive archive() const { return archive_; }
  Container container() const { return container_; }
  ContainerProblem containerProblem() const { return problem_; }
  std::int32_t unreadMediaType() const { return unreadMedia_; }
  bool storesD88() const { return baseOffset_ >= 0 && store_ == &kD88Store; }
  bool imageDamaged() const {
    return store_ == &kLaidOutStore && baseOffset_ >= 0 &&
           layout_.problem != ContainerProblem::none;
  }
  bool trackPresent(std::int32_t track) const;
  std::int32_t imageCount() const { return imageCount_; }
  bool selectImage(std::int32_t index);
  void setSectorRange(std::int32_t first, std::int32_t last);
  const char* diskName() const { return diskName_; }
  std::int32_t mediaType() const { return mediaType_; }
  bool writeProtected() const { return writeProtected_; }
  std::int32_t imageOffset() const { return baseOffset_; }
  std::uint32_t diskSize() const { return diskSize_; }
  std::int32_t readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                          std::int32_t n, std::uint8_t* dest, std::int32_t capacity);
  std::int32_t readSectors(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                           std::int32_t n, std::uint8_t* dest, std::int32_t length);
  std::int32_t copiedByLastRead() const { return copiedByLastRead_; }
  std::int32_t readTrackIds(std::int32_t track, std::uint8_t* dest, std::int32_t capacity);
  bool startRecordWalk(std::int32_t track, D88RecordWalk* walk) const;
  bool nextRecord(D88RecordWalk* walk, D88Record* record);
  std::int32_t readImageBytes(std::uint32_t offset, std::uint8_t* dest, std::int32_t capacity);
  std::uint32_t trackTableEntry(std::int32_t track) const {
    return diskSize_ == 0 || track < 0 || track >= d88::kTrackCount ? 0 : trackTable_[track];
  }
  std::uint64_t recordsWalked() const { return recordsWalked_; }

 private:
  // A walk ends at the latest at record index count - 1, and counts are 16-bit.
  static constexpr std::int32_t kWalkCapacity = 65535;
  // Records indexed per image, all tracks together: far more than any disk
  // holds (164 tracks of 65,535 records need 170 MB of headers); the records
  // past them are not read.
  static constexpr std::int32_t kIndexCapacity = 1 << 17;

  void closeFile(std::FILE* keep);
  void indexImages();
  void indexTracks(std::int64_t imageEnd);
  std::int32_t indexTrack(std::int32_t k);
  void detectContainer();
  static std::size_t readFile(void* reader, std::int64_t offset, void* dest, std::size_t size);
  bool selectLaidOut();
  // Where a record's bytes are: at an offset of the file, or a fill of one
  // byte (a record the file does not hold).
  struct Place {
    std::uint32_t offset;
    std::uint16_t length;
    bool fill;
    std::uint8_t fillByte;
  };
  // The records of the current image as one store serves them: the D88 key
  // index over the file's own headers, or the laid-out tracks of another
  // container. The face's calls go to the current image's store.
  struct Store {
    bool (*present)(const SectorFace& face, std::int32_t track);
    bool (*find)(SectorFace& face, std::int32_t track, std::int32_t c, std::int32_t h,
                 std::int32_t r, std::int32_t n, Place* place);
    std::int32_t (*trackIds)(SectorFace& face, std::int32_t track, std::uint8_t* dest,
                             std::int32_t capacity);
    bool (*startWalk)(const SectorFace& face, std::int32_t track, D88RecordWalk* walk);
    bool (*next)(SectorFace& face, D88RecordWalk* walk, D88Record* record);
  };
  static const Store kD88Store;
  static const Store kLaidOutStore;
  static const Store kWrittenStore;
  static bool d88Present(const SectorFace& face, std::int32_t track);
  static bool d88Find(SectorFace& face, std::int32_t track, std::int32_t c, std::int32_t h,
                      std::int32_t r, std::int32_t n, Place* place);
  static std::int32_t d88TrackIds(SectorFace& face, std::int32_t track, std::uint8_t* dest,
                                  std::int32_t capacity);
  static bool d88StartWalk(const SectorFace& face, std::int32_t track, D88RecordWalk* walk);
  static bool d88Next(SectorFace& face, D88RecordWalk* walk, D88Record* record);
  static bool laidPresent(const SectorFace& face, std::int32_t track);
  static bool laidFind(SectorFace& face, std::int32_t track, std::int32_t c, std::int32_t h,
                       std::int32_t r, std::int32_t n, Place* place);
  static std::int32_t laidTrackIds(SectorFace& face, std::int32_t track, std::uint8_t* dest,
                                   std::int32_t capacity);
  static bool laidStartWalk(const SectorFace& face, std::int32_t track, D88RecordWalk* walk);
  static bool laidNext(SectorFace& face, D88RecordWalk* walk, D88Record* record);
  static bool writtenPresent(const SectorFace& face, std::int32_t track);
  static bool writtenFind(SectorFace& face, std::int32_t track, std::int32_t c, std::int32_t h,
                          std::int32_t r, std::int32_t n, Place* place);
  static std::int32_t writtenTrackIds(SectorFace& face, std::int32_t track, std::uint8_t* dest,
                                      std::int32_t capacity);
  static bool writtenStartWalk(const SectorFace& face, std::int32_t track, D88RecordWalk* walk);
  static bool writtenNext(SectorFace& face, D88RecordWalk* walk, D88Record* record);
  bool selectWritten();
  bool findInIndex(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                   std::int32_t n, Place* place);
  std::int32_t indexTrackIds(std::int32_t track, std::uint8_t* dest, std::int32_t capacity);
  bool nextIndexRecord(D88RecordWalk* walk, D88Record* record);
  std::int32_t copyPlace(const Place& place, std::uint8_t* dest, std::int32_t capacity);
  void clearCurrentImage();
  bool trackStart(std::int32_t track, std::int64_t* start) const;
  std::int64_t headerBound(std::int64_t header) const;
  std::size_t readAt(std::int64_t offset, void* dest, std::size_t size);
  const std::uint8_t* cachedFrom(std::int64_t offset, std::int32_t* available);
  bool loadChunk(std::int32_t chunk);
  void forgetCache();

  std::FILE* file_;
  const std::uint8_t* bytes_;  // the image read from memory, in place of file_; null for none
  std::int32_t imageCount_;
  std::int32_t firstSector_;
  std::int32_t lastSector_;
  std::int32_t imageOffsets_[d88::kMaxImages];
  std::uint32_t diskSize_;
  std::int32_t baseOffset_;
  std::uint32_t trackTable_[d88::kTrackCount];
  std::int32_t mediaType_;
  char diskName_[d88::kDiskNameSize + 1];
  // The reader's cache of the file, from which every read is served: chunk k
  // of the file (its bytes from k × chunk size on) lives in slot k % slots,
  // so a whole disk's image stays cached while it is read, in any order.
  // Nothing is allocated, two readers never share a buffer and the stream
  // itself needs none.
  std::uint8_t cache_[d88::kCacheChunks * d88::kCacheChunkSize];
  std::int32_t cachedChunk_[d88::kCacheChunks];   // the chunk a slot holds; -1 for none
  std::int32_t cachedLength_[d88::kCacheChunks];  // its bytes that the file had
  std::int32_t streamChunk_;  // the chunk at the stream's position; -1 when unknown
  std::int32_t readAhead_;    // chunks the last read of the file asked for
  bool writeProtected_;
  std::int32_t copiedByLastRead_;
  // The current image's tracks, laid out when it is selected. Each track's
  // headers lie between its start and the next track's start (its bound), so
  // no header belongs to two tracks; of entries naming one start, only the
  // last in the table is a track. `starts_` holds the tracks' starts in file
  // order with their bounds, for the record walks.
  bool usable_[d88::kTrackCount];
  std::int32_t firstKey_[d88::kTrackCount];  // the track's keys in keys_
  std::int32_t keyCount_[d88::kTrackCount];
  std::int32_t startCount_;
  std::int64_t starts_[d88::kTrackCount];
  std::int64_t bounds_[d88::kTrackCount];  // no header of the track starts here or after
  std::int32_t keysUsed_;
  std::uint64_t recordsWalked_;
  // Each track's records, found by ID: (ID << 32 | header's file offset),
  // sorted within the track, so a lookup is a binary search whatever IDs the
  // image holds, and the first of equal IDs is the first in the track.
  std::uint64_t keys_[kIndexCapacity];
  // The container, told by content at open, and the disk of one that is not
  // D88, laid out from its header when selected.
  Container container_;
  ContainerProblem problem_;
  std::int32_t unreadMedia_;
  bool geometryGiven_;
  DiskGeometry geometry_;
  Container forced_;  // the container the next file is taken for; none: by content
  Archive archive_;
  bool dimAnySize_;             // the open file was forced to DIM: its size is not checked
  laid::Geometry rawGeometry_;  // a headerless file's, settled at open
  std::uint64_t fileSize_;
  // The current image's store: the laid-out tracks when it is layout_'s (the
  // D88 index and walk are then unused); the D88 index otherwise.
  const Store* store_;
  laid::Layout layout_;
  // A write store read in place (adoptStore), in place of a file.
  const store::SectorStore* written_;
  std::uint8_t head_[laid::kHeadBytes];  // the file's first bytes, as far as an NFD table goes
};
