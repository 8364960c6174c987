// D88Image: reads the disk images of a D88 container file by sector ID, and
// the single disk of an FDI, NFD r0, DIM or headerless file the same way.
#pragma once

#include <cstdint>
#include <cstdio>

#include "container.h"
#include "d88_format.h"
#include "laid_tracks.h"

/// One sector record's header, as the image stores it.
struct D88Record {
  std::uint8_t c, h, r, n;   ///< its ID
  std::uint16_t count;       ///< its record count field: the records of its track
  std::uint8_t density;      ///< 0x00 double density (MFM), 0x40 single (FM)
  std::uint8_t deleted;      ///< 0x10: the data carries a deleted-data mark
  std::uint8_t status;       ///< the controller's status when the disk was read; 0: no error
  std::uint16_t dataLength;  ///< bytes of data after the header
  std::uint32_t dataOffset;  ///< where that data starts, from the image's start (readImageBytes)
};

/// Where a walk through one track's records stands.
struct D88RecordWalk {
  std::int64_t next;   ///< file offset of the next header (in other containers, the
                       ///< next record's place); -1 when the walk has ended
  std::int32_t index;  ///< records met so far
  bool cut;            ///< the walk ended because the file did before the track's last record
};

/// Owns one open image file, indexes the images it holds (at most 64) and keeps
/// the header and track table of one current image. Which container the file
/// is, is decided by its content when it is opened (see container()): NFD r0
/// by its signature, FDI by a header whose numbers agree, DIM by its
/// signature, D88 by a first image that is one by structure, else (unless
/// an archive's signature names the file) a headerless file by its size;
/// or as the caller forces it (setContainer, setGeometry). Every container
/// but D88 holds one disk, image 0, whose records the reader lays out when
/// it is selected and then serves through the same
/// calls, found by their place instead of by walking the file. Every read checks the
/// file's offsets and lengths before it uses them: any file, however damaged,
/// gives a result of 0 or a short count, never a read outside the caller's
/// buffer. Nothing is allocated and nothing is printed. The reader's cache of
/// the file (2 MiB) lives inside the object: give a reader static storage or
/// room on a large stack.
class D88Image {
 public:
  D88Image();
  ~D88Image();
  D88Image(const D88Image&) = delete;
  D88Image& operator=(const D88Image&) = delete;

  /// Opens `path` for binary reading and indexes its images, closing any file
  /// open before. Returns false, with no file open, when the path cannot be
  /// opened or is not a seekable file (a folder, a pipe). True otherwise, also
  /// for a file that holds no image. A null `path` closes the reader and
  /// returns true.
  bool open(const char* path);

  /// Takes over `stream`, an open binary stream on which nothing has been read
  /// or written through stdio yet (such as a temporary file filled through its
  /// descriptor), and indexes its images, closing any file open before. The
  /// reader closes the stream. Returns false, with no file open and the stream
  /// closed, when it cannot be positioned; true otherwise.
  bool adopt(std::FILE* stream);

  /// Takes the next file opened as headerless with `geometry` (null: by
  /// content again), whatever its size and content: a shorter file lacks its
  /// last sectors, a longer one is read as far as the geometry goes.
  void setGeometry(const DiskGeometry* geometry);

  /// Takes the next file opened as `container` whatever its content
  /// (Container::none: by content again): D88 as D88 images, NFD without its
  /// signature, DIM and FDI whatever the file's size (a header whose
  /// geometry is unknown or out of range is still none of them), raw by the
  /// size table. A geometry given (setGeometry) takes it as raw.
  void setContainer(Container container);

  /// The archive or compressed file whose signature the open file carries,
  /// when its container is none (or it is too short for a D88 header);
  /// Archive::none otherwise.
  Archive archive() const { return archive_; }

  /// The container of the open file; Container::none when it is none the
  /// reader recognizes (its bytes are then indexed as D88 images all the same).
  Container container() const { return container_; }

  /// What is wrong with the open file's container as a whole.
  ContainerProblem containerProblem() const { return problem_; }

  /// The media type of a DIM file whose geometry is unknown (problem
  /// unknownMedia); -1 otherwise.
  std::int32_t unreadMediaType() const { return unreadMedia_; }

  /// True when the current image's bytes are D88 records, so that a copy of
  /// them is a D88 image; false in the other containers and with none current.
  bool storesD88() const { return baseOffset_ >= 0 && !laidOut_; }

  /// True when the current image lacks sectors that its container holds (the
  /// file ends before them, or an NFD table cannot place them). Always false
  /// for D88, whose records tell their own damage.
  bool imageDamaged() const {
    return laidOut_ && baseOffset_ >= 0 && layout_.problem != ContainerProblem::none;
  }

  /// True when the current image has track `track`: a D88 track-table entry
  /// that is not 0, or a track the container holds.
  bool trackPresent(std::int32_t track) const;

  /// Number of images found by the last `open`, 0 to 64.
  std::int32_t imageCount() const { return imageCount_; }

  /// Makes image `index` current, loading its header and track table, and
  /// indexes its tracks' records, parsing each header once. A track's records
  /// end where a header would run into the start of the next track in the
  /// file, so no header belongs to two tracks, and in an image that another
  /// follows, where one would run into that image, so no header belongs to
  /// two images; of the entries that name one start only the last in the
  /// table is a track, the others are absent. The work of all images together
  /// is then linear in the file's size whatever the tables say. Returns
  /// false, with no image current, when no file is open or `index` is out of range.
  bool selectImage(std::int32_t index);

  /// Sets the record numbers of the first and last sector of a track, which
  /// `readSectors` uses to step from one track to the next.
  void setSectorRange(std::int32_t first, std::int32_t last);

  /// Name of the current image, at most 16 characters, always NUL-terminated;
  /// empty when no image is current.
  const char* diskName() const { return diskName_; }

  /// Media-type byte of the current image (0 to 255); -1 when none is current.
  std::int32_t mediaType() const { return mediaType_; }

  /// True when the current image's header marks the disk write-protected
  /// (byte 0x1A is 0x10); false when it does not or none is current.
  bool writeProtected() const { return writeProtected_; }

  /// Byte offset of the current image in the file; -1 when none is current.
  std::int32_t imageOffset() const { return baseOffset_; }

  /// Disk size of the current image as its header states it; 0 when none is current.
  std::uint32_t diskSize() const { return diskSize_; }

  /// Copies the data of the first sector with ID (c, h, r, n) in track index
  /// `track` into `dest`, at most `capacity` bytes: a binary search of the
  /// track's index, whatever IDs it holds. Returns the number of bytes
  /// copied: 0 when the track is unusable or the sector is absent, fewer than
  /// the sector's data length when `capacity` or the end of the file cuts it.
  std::int32_t readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                          std::int32_t n, std::uint8_t* dest, std::int32_t capacity);

  /// Reads `length` bytes into `dest` from consecutive sectors of size code `n`,
  /// starting at sector (c, h, r, n) of track `track` and stepping through the
  /// sector range, then to the other side, then to the next cylinder. Returns
  /// the bytes read in complete steps of one sector; below `length` when the
  /// run broke off.
  std::int32_t readSectors(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                           std::int32_t n, std::uint8_t* dest, std::int32_t length);

  /// Bytes that the last readSector call copied into its destination; after
  /// readSectors, those of its last step (0 when it made none): a run that
  /// breaks off in a short sector leaves that many of its bytes after the
  /// counted total.
  std::int32_t copiedByLastRead() const { return copiedByLastRead_; }

  /// Writes the ID (C, H, R, N) of each sector record of track `track`, in
  /// track order, to `dest`, 4 bytes each, as many as fit in `capacity`, up
  /// to the start of the next track.
  /// Returns the number of bytes written; 0 for an unusable track.
  std::int32_t readTrackIds(std::int32_t track, std::uint8_t* dest, std::int32_t capacity);

  /// Starts `walk` at the first record of track `track` of the current image;
  /// false, with nothing to walk, where readTrackIds finds no track.
  bool startRecordWalk(std::int32_t track, D88RecordWalk* walk) const;

  /// The next record of `walk`, in the order the image holds them, into
  /// `record`; false when the walk has ended: after the record that its own
  /// count makes the last (a count of 0 makes itself the last), after 65,535
  /// records, where the next header would run into another track's start,
  /// or where the file ends (then `walk->cut` is set). Reads headers only.
  bool nextRecord(D88RecordWalk* walk, D88Record* record);

  /// Copies the current image's bytes from `offset` (from the image's start)
  /// into `dest`, at most `capacity` bytes and as far as the file goes: the
  /// disk size does not stop it. Returns the bytes copied.
  std::int32_t readImageBytes(std::uint32_t offset, std::uint8_t* dest, std::int32_t capacity);

  /// The current image's track-table entry for `track` as stored (0 to 163);
  /// 0 when none is current or `track` is out of range.
  std::uint32_t trackTableEntry(std::int32_t track) const {
    return diskSize_ == 0 || track < 0 || track >= d88::kTrackCount ? 0 : trackTable_[track];
  }

  /// Sector headers parsed to index the tracks since the reader was made.
  /// Selecting an image parses each header of its tracks once: the tracks
  /// share no header (see selectImage), so this grows by at most a sixteenth
  /// of the file's size per selection, and no lookup parses any.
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
  std::int32_t readLaidOut(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                           std::int32_t n, std::uint8_t* dest, std::int32_t capacity);
  bool nextLaidOutRecord(D88RecordWalk* walk, D88Record* record) const;
  bool startLaidOutWalk(std::int32_t track, D88RecordWalk* walk) const;
  std::int32_t findAndRead(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                           std::int32_t n, std::uint8_t* dest, std::int32_t capacity);
  void clearCurrentImage();
  bool trackStart(std::int32_t track, std::int64_t* start) const;
  std::int64_t headerBound(std::int64_t header) const;
  std::size_t readAt(std::int64_t offset, void* dest, std::size_t size);
  const std::uint8_t* cachedFrom(std::int64_t offset, std::int32_t* available);
  bool loadChunk(std::int32_t chunk);
  void forgetCache();

  std::FILE* file_;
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
  bool dimAnySize_;  // the open file was forced to DIM: its size is not checked
  laid::Geometry rawGeometry_;  // a headerless file's, settled at open
  std::uint64_t fileSize_;
  bool laidOut_;  // the current image is layout_'s: D88's records and walk are unused
  laid::Layout layout_;
  std::uint8_t head_[laid::kHeadBytes];  // the file's first bytes, as far as an NFD table goes
};
