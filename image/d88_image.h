// D88Image: reads the disk images of a D88 container file by sector ID, and
// the single disk of an FDI, NFD r0, DIM or headerless file the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "container.h"
#include "d88_format.h"
#include "d88_record.h"

class SectorFace;
namespace store {
struct SectorStore;
}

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
/// the file (2 MiB) and its indexes live inside the object, in storage whose
/// layout the header does not show: give a reader static storage or room on
/// a large stack.
class D88Image {
 public:
  /// Bytes of the reader's storage.
  static constexpr std::size_t kStorageBytes = 3584 * 1024;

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

  /// Hands the open file over to the caller, who closes it, and closes the
  /// reader; null when no file is open. Where it is positioned is unknown.
  std::FILE* release();

  /// Reads the `size` bytes at `bytes` as the open file, in place (no file,
  /// no cache: they must stay as they are until the reader is closed), and
  /// indexes their images, closing any file open before. True.
  bool adoptBytes(const std::uint8_t* bytes, std::size_t size);
  /// Reads the write store `written` as the open file, in place: its one
  /// disk, image 0, is the disk composeImage would write of it, served from
  /// the store's own records and data without composing it (the store must
  /// stay as it is until the reader is closed). Closes any file open before.
  /// True. readImageBytes then reads the store's data room.
  bool adoptStore(const store::SectorStore& written);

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
  Archive archive() const;

  /// The container of the open file; Container::none when it is none the
  /// reader recognizes (its bytes are then indexed as D88 images all the same).
  Container container() const;

  /// What is wrong with the open file's container as a whole.
  ContainerProblem containerProblem() const;

  /// The media type of a DIM file whose geometry is unknown (problem
  /// unknownMedia); -1 otherwise.
  std::int32_t unreadMediaType() const;

  /// True when the current image's bytes are D88 records, so that a copy of
  /// them is a D88 image; false in the other containers and with none current.
  bool storesD88() const;

  /// True when the current image lacks sectors that its container holds (the
  /// file ends before them, or an NFD table cannot place them). Always false
  /// for D88, whose records tell their own damage.
  bool imageDamaged() const;

  /// True when the current image has track `track`: a D88 track-table entry
  /// that is not 0, or a track the container holds.
  bool trackPresent(std::int32_t track) const;

  /// Number of images found by the last `open`, 0 to 64.
  std::int32_t imageCount() const;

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
  const char* diskName() const;

  /// Media-type byte of the current image (0 to 255); -1 when none is current.
  std::int32_t mediaType() const;

  /// True when the current image's header marks the disk write-protected
  /// (byte 0x1A is 0x10); false when it does not or none is current.
  bool writeProtected() const;

  /// Byte offset of the current image in the file; -1 when none is current.
  std::int32_t imageOffset() const;

  /// Disk size of the current image as its header states it; 0 when none is current.
  std::uint32_t diskSize() const;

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
  std::int32_t copiedByLastRead() const;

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
  std::uint32_t trackTableEntry(std::int32_t track) const;

  /// Sector headers parsed to index the tracks since the reader was made.
  /// Selecting an image parses each header of its tracks once: the tracks
  /// share no header (see selectImage), so this grows by at most a sixteenth
  /// of the file's size per selection, and no lookup parses any.
  std::uint64_t recordsWalked() const;

 private:
  SectorFace& face();
  const SectorFace& face() const;

  // The reader's state (its cache of the file, the D88 key index and the
  // laid-out tracks) lives here, laid out by the library alone.
  alignas(8) unsigned char storage_[kStorageBytes];
};
