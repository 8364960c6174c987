#include "sector_face.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "container_registry.h"
#include "little_endian.h"
#include "sector_store.h"

using d88::read16le;
using d88::read32le;

namespace {

// Offsets are signed 32-bit throughout: an image file of 2 GiB or more lies
// outside the data model, and positions past this bound are never sought.
constexpr std::int64_t kMaxOffset = INT32_MAX;

// A miss reads the chunks from there on that are not cached yet: 128 KiB of
// them within the current image, whose other sectors are mostly read soon (a
// FAT volume's files lie all over the disk), else one chunk, and each read
// that goes on from the last twice as many, up to 128 KiB. So a run through
// the tracks reads in large steps, reading the headers and directories reads
// little, and no chunk of a disk is read twice while the disk is read.
constexpr std::int32_t kChunkSize = d88::kCacheChunkSize;
constexpr std::int32_t kCacheChunks = d88::kCacheChunks;
constexpr std::int32_t kMaxReadAhead = 8;
// readImageBytes reads runs of this many bytes or more past the cache.
constexpr std::size_t kDirectRead = 64 * 1024;

// True when `file` can be read and positioned: a folder fails the probe read,
// a pipe or terminal fails the seeks.
bool isSeekableFile(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  if (std::fgetc(file) == EOF && std::ferror(file)) return false;
  return std::fseek(file, 0, SEEK_SET) == 0;
}

}  // namespace

const SectorFace::Store SectorFace::kD88Store = {d88Present, d88Find, d88TrackIds, d88StartWalk,
                                                 d88Next};
const SectorFace::Store SectorFace::kLaidOutStore = {laidPresent, laidFind, laidTrackIds,
                                                     laidStartWalk, laidNext};
const SectorFace::Store SectorFace::kWrittenStore = {writtenPresent, writtenFind, writtenTrackIds,
                                                     writtenStartWalk, writtenNext};

SectorFace::SectorFace()
    : file_(nullptr),
      bytes_(nullptr),
      imageCount_(0),
      firstSector_(1),
      lastSector_(16),
      imageOffsets_{},
      diskSize_(0),
      baseOffset_(-1),
      trackTable_{},
      mediaType_(-1),
      diskName_{},
      // cache_ is left as it is: no byte of it is read before the file filled it.
      cachedChunk_{},
      cachedLength_{},
      streamChunk_(-1),
      readAhead_(1),
      writeProtected_(false),
      copiedByLastRead_(0),
      usable_{},
      firstKey_{},
      keyCount_{},
      startCount_(0),
      starts_{},
      bounds_{},
      keysUsed_(0),
      recordsWalked_(0),
      container_(Container::none),
      problem_(ContainerProblem::none),
      unreadMedia_(-1),
      geometryGiven_(false),
      geometry_{},
      forced_(Container::none),
      archive_(Archive::none),
      dimAnySize_(false),
      rawGeometry_{},
      fileSize_(0),
      store_(&kD88Store),
      written_(nullptr) {
  // keys_ is left as it is: no key of it is read before a track's walk wrote it.
  // layout_ and head_ are filled before they are read.
  forgetCache();
}

SectorFace::~SectorFace() {
  if (file_ != nullptr) std::fclose(file_);
}

void SectorFace::closeFile(std::FILE* keep) {
  if (file_ != nullptr && file_ != keep) std::fclose(file_);
  file_ = nullptr;
  bytes_ = nullptr;
  written_ = nullptr;
  imageCount_ = 0;
  container_ = Container::none;
  problem_ = ContainerProblem::none;
  archive_ = Archive::none;
  clearCurrentImage();
  forgetCache();
}

bool SectorFace::open(const char* path) {
  // Whatever was open before is closed first: a second open never leaks a file,
  // and nothing cached or walked outlives it.
  closeFile(nullptr);
  if (path == nullptr) return true;

  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  return adopt(file);
}

std::FILE* SectorFace::release() {
  std::FILE* file = file_;
  closeFile(file);
  return file;
}

bool SectorFace::adopt(std::FILE* file) {
  closeFile(file);
  if (file == nullptr) return false;
  // Unbuffered: the reader's cache is the only buffer, and every fread is one read.
  std::setvbuf(file, nullptr, _IONBF, 0);
  if (!isSeekableFile(file)) {
    std::fclose(file);
    return false;
  }
  file_ = file;
  detectContainer();
  return true;
}

bool SectorFace::adoptBytes(const std::uint8_t* bytes, std::size_t size) {
  closeFile(nullptr);
  bytes_ = bytes;
  fileSize_ = size;
  detectContainer();
  return true;
}

bool SectorFace::adoptStore(const store::SectorStore& written) {
  closeFile(nullptr);
  // The store's data room is the "file" its records' places point into.
  bytes_ = written.data;
  fileSize_ = store::kDataBytes;
  written_ = &written;
  container_ = Container::d88;
  imageCount_ = 1;
  return true;
}

void SectorFace::indexImages() {
  std::uint8_t header[d88::kImageHeaderSize];
  std::int64_t offset = 0;
  imageCount_ = 0;
  while (imageCount_ < d88::kMaxImages) {
    imageOffsets_[imageCount_] = static_cast<std::int32_t>(offset);
    if (readAt(offset, header, sizeof header) != sizeof header) return;
    offset += read32le(header + d88::kDiskSizeOffset);
    ++imageCount_;
    if (offset > kMaxOffset) return;  // the next header lies beyond 32-bit offsets
  }
}

void SectorFace::clearCurrentImage() {
  for (bool& usable : usable_) usable = false;
  startCount_ = 0;
  keysUsed_ = 0;
  store_ = &kD88Store;
  baseOffset_ = -1;
  mediaType_ = -1;
  writeProtected_ = false;
  diskSize_ = 0;
  diskName_[0] = '\0';
}

bool SectorFace::selectImage(std::int32_t index) {
  if (file_ == nullptr && bytes_ == nullptr) return false;
  clearCurrentImage();
  if (index < 0 || index >= imageCount_) return false;
  if (written_ != nullptr) return selectWritten();
  if (container_ != Container::d88 && container_ != Container::none) return selectLaidOut();

  std::uint8_t header[d88::kImageHeaderSize];
  if (readAt(imageOffsets_[index], header, sizeof header) != sizeof header) {
    return false;  // the file shrank since it was indexed
  }
  baseOffset_ = imageOffsets_[index];
  for (int k = 0; k < d88::kTrackCount; ++k) {
    trackTable_[k] = read32le(header + d88::kTrackTableOffset + k * d88::kTrackEntrySize);
  }
  mediaType_ = header[d88::kMediaTypeOffset];
  writeProtected_ = header[d88::kWriteProtectOffset] == d88::kWriteProtected;
  diskSize_ = read32le(header + d88::kDiskSizeOffset);
  int length = 0;
  while (length < d88::kDiskNameSize && header[d88::kDiskNameOffset + length] != 0) {
    diskName_[length] = static_cast<char>(header[d88::kDiskNameOffset + length]);
    ++length;
  }
  for (; length < d88::kDiskNameSize; ++length) diskName_[length] = '\0';
  // Images lie end to end: one that another follows ends where that begins.
  indexTracks(index + 1 < imageCount_ ? std::int64_t{imageOffsets_[index + 1]} : INT64_MAX);
  return true;
}

void SectorFace::indexTracks(std::int64_t imageEnd) {
  // The usable entries by start, in file order; of entries naming one start,
  // the last in the table first: it alone is a track (an unformatted track
  // written as an empty one names the start of the track after it).
  std::int32_t order[d88::kTrackCount];
  std::int32_t count = 0;
  for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
    const std::uint32_t entry = trackTable_[track];
    if (entry != 0 && entry <= diskSize_) order[count++] = track;
  }
  const auto startOf = [this](std::int32_t track) {
    return std::int64_t{baseOffset_} + trackTable_[track];
  };
  std::sort(order, order + count, [&startOf](std::int32_t a, std::int32_t b) {
    return startOf(a) != startOf(b) ? startOf(a) < startOf(b) : a > b;
  });
  std::int32_t trackAt[d88::kTrackCount];  // the track that starts at starts_[k]
  startCount_ = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int64_t start = startOf(order[k]);
    if (startCount_ > 0 && starts_[startCount_ - 1] == start) continue;
    usable_[order[k]] = true;
    trackAt[startCount_] = order[k];
    starts_[startCount_++] = start;
  }
  // A header belongs to a track when it ends by the next track's start, and
  // the last track's by the image's end.
  for (std::int32_t k = 0; k < startCount_; ++k) {
    const std::int64_t end = k + 1 < startCount_ ? starts_[k + 1] : imageEnd;
    bounds_[k] = end == INT64_MAX ? INT64_MAX : end - (d88::kSectorHeaderSize - 1);
  }
  // Walked in table order, so that an image whose records overflow the index
  // always loses the same ones: those of the last tracks.
  std::int32_t place[d88::kTrackCount];
  for (std::int32_t k = 0; k < startCount_; ++k) place[trackAt[k]] = k;
  keysUsed_ = 0;
  for (std::int32_t track = 0; track < d88::kTrackCount; ++track) {
    firstKey_[track] = keysUsed_;
    keyCount_[track] = 0;
    if (usable_[track]) keyCount_[track] = indexTrack(place[track]);
  }
}

// Walks the headers of the track at starts_[k] once, keying each record by
// its ID; returns the records keyed. Where the index is full, the track ends
// and its bound says so to the record walks.
std::int32_t SectorFace::indexTrack(std::int32_t k) {
  std::uint64_t* first = keys_ + keysUsed_;
  std::int64_t next = starts_[k];
  for (std::int32_t met = 0;;) {
    if (next >= bounds_[k] || next > kMaxOffset) break;
    if (keysUsed_ == kIndexCapacity) {
      bounds_[k] = next;
      break;
    }
    // Parsed where it is cached, or from a copy where it spans two chunks.
    std::uint8_t copy[d88::kSectorHeaderSize];
    std::int32_t available = 0;
    const std::uint8_t* header = cachedFrom(next, &available);
    if (available < d88::kSectorHeaderSize) {
      if (readAt(next, copy, sizeof copy) != sizeof copy) break;
      header = copy;
    }
    ++recordsWalked_;
    ++met;
    // A record of count 0 ends the walk and is found by none; the walk also
    // ends at its count's last record.
    const std::uint16_t count = read16le(header + d88::kRecordCountOffset);
    if (count == 0) break;
    const std::uint32_t id = std::uint32_t{header[d88::kSectorCOffset]} << 24 |
                             std::uint32_t{header[d88::kSectorHOffset]} << 16 |
                             std::uint32_t{header[d88::kSectorROffset]} << 8 |
                             header[d88::kSectorNOffset];
    keys_[keysUsed_++] = std::uint64_t{id} << 32 | static_cast<std::uint32_t>(next);
    if (met == count || met == kWalkCapacity) break;
    next += d88::kSectorHeaderSize + read16le(header + d88::kDataLengthOffset);
  }
  std::sort(first, keys_ + keysUsed_);
  return static_cast<std::int32_t>(keys_ + keysUsed_ - first);
}

// The bound of the track whose headers include the one at `header`.
std::int64_t SectorFace::headerBound(std::int64_t header) const {
  const std::int64_t* after = std::upper_bound(starts_, starts_ + startCount_, header);
  return after == starts_ ? -1 : bounds_[after - starts_ - 1];
}

void SectorFace::setSectorRange(std::int32_t first, std::int32_t last) {
  firstSector_ = first;
  lastSector_ = last;
}

// The cached bytes of the file from `offset` to the end of its chunk, the
// chunk loaded when needed; null, with *available 0, where the file has none.
const std::uint8_t* SectorFace::cachedFrom(std::int64_t offset, std::int32_t* available) {
  *available = 0;
  if (offset < 0 || offset > kMaxOffset) return nullptr;  // chunk offsets stay within 32 bits
  if (bytes_ != nullptr) {
    // Bytes in memory are read where they are.
    if (static_cast<std::uint64_t>(offset) >= fileSize_) return nullptr;
    const std::uint64_t left = fileSize_ - static_cast<std::uint64_t>(offset);
    *available = left < kChunkSize ? static_cast<std::int32_t>(left) : kChunkSize;
    return bytes_ + offset;
  }
  const auto chunk = static_cast<std::int32_t>(offset / kChunkSize);
  const std::int32_t slot = chunk % kCacheChunks;
  if (cachedChunk_[slot] != chunk && !loadChunk(chunk)) return nullptr;
  const auto within = static_cast<std::int32_t>(offset % kChunkSize);
  if (cachedLength_[slot] <= within) return nullptr;  // the file ends before `offset`
  *available = cachedLength_[slot] - within;
  return cache_ + std::int64_t{slot} * kChunkSize + within;
}

std::size_t SectorFace::readAt(std::int64_t offset, void* dest, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(dest);
  std::size_t copied = 0;
  while (copied < size) {
    std::int32_t available = 0;
    const std::uint8_t* cached = cachedFrom(offset + static_cast<std::int64_t>(copied), &available);
    if (cached == nullptr) break;
    const std::size_t left = size - copied;
    const std::size_t take =
        left < static_cast<std::size_t>(available) ? left : static_cast<std::size_t>(available);
    std::memcpy(out + copied, cached, take);
    copied += take;
  }
  return copied;
}

bool SectorFace::loadChunk(std::int32_t chunk) {
  const bool onward = chunk == streamChunk_;
  const std::int64_t start = std::int64_t{chunk} * kChunkSize;
  const bool inImage = diskSize_ > 0 && start + kChunkSize > baseOffset_ &&
                       start < std::int64_t{baseOffset_} + diskSize_;
  readAhead_ = inImage  ? kMaxReadAhead
               : onward ? (2 * readAhead_ < kMaxReadAhead ? 2 * readAhead_ : kMaxReadAhead)
                        : 1;
  // The chunks after it that are not cached yet, as far as the slots go on.
  const std::int32_t slot = chunk % kCacheChunks;
  std::int32_t count = 1;
  while (count < readAhead_ && slot + count < kCacheChunks &&
         cachedChunk_[slot + count] != chunk + count) {
    ++count;
  }
  if (!onward && std::fseek(file_, static_cast<long>(start), SEEK_SET) != 0) {
    streamChunk_ = -1;
    return false;
  }
  const std::size_t wanted = static_cast<std::size_t>(count) * kChunkSize;
  const std::size_t got = std::fread(cache_ + std::int64_t{slot} * kChunkSize, 1, wanted, file_);
  // Chunks past the file's end are cached too, empty: they are not read again.
  for (std::int32_t k = 0; k < count; ++k) {
    const std::size_t before = static_cast<std::size_t>(k) * kChunkSize;
    const std::size_t length = got <= before               ? 0
                               : got - before < kChunkSize ? got - before
                                                           : kChunkSize;
    cachedChunk_[slot + k] = chunk + k;
    cachedLength_[slot + k] = static_cast<std::int32_t>(length);
  }
  streamChunk_ = got == wanted ? chunk + count : -1;
  return true;
}

void SectorFace::forgetCache() {
  for (std::int32_t& cached : cachedChunk_) cached = -1;
  streamChunk_ = -1;
  readAhead_ = 1;
}

bool SectorFace::trackStart(std::int32_t track, std::int64_t* start) const {
  if ((file_ == nullptr && bytes_ == nullptr) || track < 0 || track >= d88::kTrackCount)
    return false;
  if (!usable_[track]) return false;
  *start = std::int64_t{baseOffset_} + trackTable_[track];
  return true;
}

std::int32_t SectorFace::readSector(std::int32_t track, std::int32_t c, std::int32_t h,
                                    std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                    std::int32_t capacity) {
  Place place{0, 0, false, 0};
  copiedByLastRead_ = capacity > 0 && store_->find(*this, track, c, h, r, n, &place)
                          ? copyPlace(place, dest, capacity)
                          : 0;
  return copiedByLastRead_;
}

// Only bytes that really came from the file are counted; a fill gives its
// byte for the record's whole length.
std::int32_t SectorFace::copyPlace(const Place& place, std::uint8_t* dest, std::int32_t capacity) {
  const std::size_t wanted =
      capacity < place.length ? static_cast<std::size_t>(capacity) : place.length;
  if (place.fill) {
    std::memset(dest, place.fillByte, wanted);
    return static_cast<std::int32_t>(wanted);
  }
  return static_cast<std::int32_t>(readAt(place.offset, dest, wanted));
}

bool SectorFace::d88Find(SectorFace& face, std::int32_t track, std::int32_t c, std::int32_t h,
                         std::int32_t r, std::int32_t n, Place* place) {
  return face.findInIndex(track, c, h, r, n, place);
}

bool SectorFace::findInIndex(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                             std::int32_t n, Place* place) {
  std::int64_t start = 0;
  if (!trackStart(track, &start)) return false;
  // No record holds an ID outside 0 to 255.
  if ((c | h | r | n) & ~0xFF) return false;
  const std::uint64_t id = static_cast<std::uint64_t>(c) << 24 |
                           static_cast<std::uint64_t>(h) << 16 |
                           static_cast<std::uint64_t>(r) << 8 | static_cast<std::uint64_t>(n);
  const std::uint64_t* begin = keys_ + firstKey_[track];
  const std::uint64_t* end = begin + keyCount_[track];
  const std::uint64_t* found = std::lower_bound(begin, end, id << 32);
  if (found == end || *found >> 32 != id) return false;
  // The header is read again for its data length: the index keeps IDs and
  // places only.
  const std::int64_t at = static_cast<std::int64_t>(*found & 0xFFFFFFFFu);
  std::uint8_t header[d88::kSectorHeaderSize];
  if (readAt(at, header, sizeof header) != sizeof header) return false;
  *place = Place{static_cast<std::uint32_t>(at + d88::kSectorHeaderSize),
                 read16le(header + d88::kDataLengthOffset), false, 0};
  return true;
}

std::int32_t SectorFace::readSectors(std::int32_t track, std::int32_t c, std::int32_t h,
                                     std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                     std::int32_t length) {
  // No record carries a size code outside 0 to 255, so no such run can start;
  // above 23 the nominal length exceeds any 32-bit length and one step takes all.
  copiedByLastRead_ = 0;  // from here on it tells of this run
  if (n < 0 || n > 255) return 0;
  const std::int64_t nominal = n <= 23 ? std::int64_t{128} << n : std::int64_t{INT32_MAX} + 1;
  std::int32_t total = 0;
  while (total < length) {
    const std::int64_t left = std::int64_t{length} - total;
    const std::int32_t step = static_cast<std::int32_t>(nominal < left ? nominal : left);
    if (readSector(track, c, h, r, n, dest + total, step) < step) return total;
    total += step;
    // A sector was found, so c, h and r were 0 to 255 and track below 164:
    // none of these increments can overflow.
    if (r == lastSector_) {
      ++track;
      if (h == 0) {
        h = 1;
      } else {
        h = 0;
        ++c;
      }
      r = firstSector_;
    } else {
      ++r;
    }
  }
  return total;
}

std::int32_t SectorFace::readTrackIds(std::int32_t track, std::uint8_t* dest,
                                      std::int32_t capacity) {
  return store_->trackIds(*this, track, dest, capacity);
}

std::int32_t SectorFace::d88TrackIds(SectorFace& face, std::int32_t track, std::uint8_t* dest,
                                     std::int32_t capacity) {
  return face.indexTrackIds(track, dest, capacity);
}

std::int32_t SectorFace::indexTrackIds(std::int32_t track, std::uint8_t* dest,
                                       std::int32_t capacity) {
  std::int64_t next = 0;
  if (!trackStart(track, &next)) return 0;
  const std::int64_t bound = headerBound(next);
  std::uint8_t header[d88::kSectorHeaderSize];
  std::int32_t total = 0;
  // Only whole IDs are written, so a capacity that is no multiple of 4 still
  // bounds every write.
  for (std::int32_t i = 0; capacity - total >= d88::kSectorIdSize && next < bound; ++i) {
    if (readAt(next, header, sizeof header) != sizeof header) break;
    for (int k = 0; k < d88::kSectorIdSize; ++k) dest[total + k] = header[k];
    total += d88::kSectorIdSize;
    next += d88::kSectorHeaderSize + read16le(header + d88::kDataLengthOffset);
    if (i == read16le(header + d88::kRecordCountOffset) - 1) break;
  }
  return total;
}

bool SectorFace::startRecordWalk(std::int32_t track, D88RecordWalk* walk) const {
  return store_->startWalk(*this, track, walk);
}

bool SectorFace::d88StartWalk(const SectorFace& face, std::int32_t track, D88RecordWalk* walk) {
  *walk = D88RecordWalk{-1, 0, false};
  return face.trackStart(track, &walk->next);
}

bool SectorFace::nextRecord(D88RecordWalk* walk, D88Record* record) {
  return store_->next(*this, walk, record);
}

bool SectorFace::d88Next(SectorFace& face, D88RecordWalk* walk, D88Record* record) {
  return face.nextIndexRecord(walk, record);
}

bool SectorFace::nextIndexRecord(D88RecordWalk* walk, D88Record* record) {
  if (walk->next < 0) return false;
  const std::int64_t bound = headerBound(walk->next);
  if (walk->next >= bound) {  // the next track starts within the header: none is the track's
    walk->next = -1;
    return false;
  }
  std::uint8_t header[d88::kSectorHeaderSize];
  if (walk->next > kMaxOffset || readAt(walk->next, header, sizeof header) != sizeof header) {
    walk->next = -1;
    walk->cut = true;
    return false;
  }
  record->c = header[d88::kSectorCOffset];
  record->h = header[d88::kSectorHOffset];
  record->r = header[d88::kSectorROffset];
  record->n = header[d88::kSectorNOffset];
  record->count = read16le(header + d88::kRecordCountOffset);
  record->density = header[d88::kDensityOffset];
  record->deleted = header[d88::kDeletedOffset];
  record->status = header[d88::kStatusOffset];
  record->dataLength = read16le(header + d88::kDataLengthOffset);
  record->dataOffset =
      static_cast<std::uint32_t>(walk->next + d88::kSectorHeaderSize - baseOffset_);
  ++walk->index;
  // As the sector lookups walk a track: the record whose count equals its
  // place ends it, and so does a count of 0; no track holds more records
  // than a count can say; and the walk ends where a header would run into
  // the next track's start, or where the index of the image ended the track.
  const std::int64_t after = walk->next + d88::kSectorHeaderSize + record->dataLength;
  const bool last = record->count == 0 || record->count == walk->index ||
                    walk->index == kWalkCapacity || after >= bound;
  walk->next = last ? -1 : after;
  return true;
}

std::int32_t SectorFace::readImageBytes(std::uint32_t offset, std::uint8_t* dest,
                                        std::int32_t capacity) {
  if (baseOffset_ < 0 || capacity <= 0) return 0;
  const std::int64_t from = std::int64_t{baseOffset_} + offset;
  if (from > kMaxOffset) return 0;
  const std::int64_t room = kMaxOffset + 1 - from;
  const auto wanted = static_cast<std::size_t>(capacity < room ? capacity : room);
  if (wanted < kDirectRead) return static_cast<std::int32_t>(readAt(from, dest, wanted));
  // A long run goes from the file straight into `dest`, copied once: a whole
  // disk read this way is read once and needs no cache.
  streamChunk_ = -1;
  if (bytes_ != nullptr) return static_cast<std::int32_t>(readAt(from, dest, wanted));
  if (std::fseek(file_, static_cast<long>(from), SEEK_SET) != 0) return 0;
  return static_cast<std::int32_t>(std::fread(dest, 1, wanted, file_));
}

void SectorFace::setGeometry(const DiskGeometry* geometry) {
  geometryGiven_ = geometry != nullptr;
  if (geometry != nullptr) geometry_ = *geometry;
}

void SectorFace::setContainer(Container container) { forced_ = container; }

bool SectorFace::trackPresent(std::int32_t track) const {
  if (baseOffset_ < 0 || track < 0 || track >= d88::kTrackCount) return false;
  return store_->present(*this, track);
}

bool SectorFace::d88Present(const SectorFace& face, std::int32_t track) {
  return face.trackTableEntry(track) != 0;
}

bool SectorFace::laidPresent(const SectorFace& face, std::int32_t track) {
  return face.layout_.tracks[track].present;
}

// Tells the container through the registry, then indexes the file's D88
// images or lays out the one disk of another container.
void SectorFace::detectContainer() {
  imageCount_ = 0;
  if (bytes_ == nullptr) fileSize_ = 0;
  if (bytes_ == nullptr && std::fseek(file_, 0, SEEK_END) == 0) {
    const long end = std::ftell(file_);
    fileSize_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }
  streamChunk_ = -1;  // the stream has moved
  std::memset(head_, 0, sizeof head_);
  const auto got = static_cast<std::int32_t>(readAt(0, head_, sizeof head_));
  // A geometry given makes any file headerless; a container forced is taken
  // whatever the content says.
  const Container forced = geometryGiven_ ? Container::raw : forced_;
  dimAnySize_ = forced == Container::dim;
  registry::Probe probe{head_,
                        got,
                        fileSize_,
                        ByteSource{readFile, this},
                        forced != Container::none,
                        dimAnySize_,
                        false,
                        laid::Geometry{},
                        geometryGiven_};
  probe.rawKnown = registry::headerlessGeometry(head_, fileSize_,
                                                geometryGiven_ ? &geometry_ : nullptr, &probe.raw);
  const registry::Detection found = registry::detect(probe, forced);
  container_ = found.container;
  problem_ = found.problem;
  archive_ = found.archive;
  unreadMedia_ = found.unreadMedia;
  const registry::ContainerRow* row = registry::rowOf(container_);
  if (row == nullptr || row->layOut == nullptr) {
    indexImages();  // D88, or none: its bytes are indexed as D88 images all the same
    return;
  }
  if (found.noImage) return;
  rawGeometry_ = probe.raw;
  imageCount_ = 1;
  // The disk's layout, to tell its problems now; selecting it lays it out again.
  if (selectImage(0)) {
    if (problem_ == ContainerProblem::none) problem_ = layout_.problem;
    selectImage(-1);
  }
}

std::size_t SectorFace::readFile(void* reader, std::int64_t offset, void* dest, std::size_t size) {
  return static_cast<SectorFace*>(reader)->readAt(offset, dest, size);
}

bool SectorFace::selectLaidOut() {
  const registry::ContainerRow* row = registry::rowOf(container_);
  if (row == nullptr || row->layOut == nullptr) return false;
  laid::clear(&layout_);
  row->layOut(registry::LayOutInput{head_, fileSize_, dimAnySize_, rawGeometry_}, &layout_);
  store_ = &kLaidOutStore;
  baseOffset_ = 0;
  diskSize_ = layout_.bytes;
  mediaType_ = layout_.mediaType;
  writeProtected_ = layout_.writeProtected;
  std::memcpy(diskName_, layout_.name, sizeof diskName_);
  for (std::uint32_t& entry : trackTable_) entry = 0;
  recordsWalked_ += static_cast<std::uint64_t>(layout_.recordCount);
  return true;
}

bool SectorFace::laidFind(SectorFace& face, std::int32_t track, std::int32_t c, std::int32_t h,
                          std::int32_t r, std::int32_t n, Place* place) {
  const laid::Record* record = laid::findRecord(face.layout_, track, c, h, r, n);
  if (record == nullptr) return false;
  *place = Place{record->dataOffset, record->length, false, 0};
  return true;
}

std::int32_t SectorFace::laidTrackIds(SectorFace& face, std::int32_t track, std::uint8_t* dest,
                                      std::int32_t capacity) {
  return laid::trackIds(face.layout_, track, dest, capacity);
}

bool SectorFace::laidNext(SectorFace& face, D88RecordWalk* walk, D88Record* record) {
  // A laid-out walk's `next` is its track index × 65,536 and the place of its
  // next record in the track.
  if (walk->next < 0) return false;
  const auto track = static_cast<std::int32_t>(walk->next >> 16);
  const auto place = static_cast<std::int32_t>(walk->next & 0xFFFF);
  const laid::Track& t = face.layout_.tracks[track];
  if (place >= t.count) {
    walk->next = -1;
    walk->cut = t.cut;  // the file ended before the track's last records
    return false;
  }
  const laid::Record& laidRecord = face.layout_.records[t.first + place];
  ++walk->index;
  ++walk->next;
  *record = D88Record{laidRecord.c,
                      laidRecord.h,
                      laidRecord.r,
                      laidRecord.n,
                      static_cast<std::uint16_t>(t.count),
                      laidRecord.density,
                      laidRecord.deleted,
                      laidRecord.status,
                      laidRecord.length,
                      laidRecord.dataOffset};
  return true;
}

bool SectorFace::laidStartWalk(const SectorFace& face, std::int32_t track, D88RecordWalk* walk) {
  *walk = D88RecordWalk{-1, 0, false};
  if (!face.trackPresent(track)) return false;
  walk->next = std::int64_t{track} << 16;
  return true;
}

bool SectorFace::selectWritten() {
  const store::SectorStore& written = *written_;
  store_ = &kWrittenStore;
  baseOffset_ = 0;
  diskSize_ = static_cast<std::uint32_t>(store::composedSize(written));
  mediaType_ = written.mediaType;
  writeProtected_ = written.writeProtected;
  std::memcpy(diskName_, written.name, sizeof diskName_);
  diskName_[d88::kDiskNameSize] = '\0';
  for (std::uint32_t& entry : trackTable_) entry = 0;
  recordsWalked_ += static_cast<std::uint64_t>(written.recordCount);
  return true;
}

bool SectorFace::writtenPresent(const SectorFace& face, std::int32_t track) {
  return face.written_->trackStart[track + 1] > face.written_->trackStart[track];
}

bool SectorFace::writtenFind(SectorFace& face, std::int32_t track, std::int32_t c, std::int32_t h,
                             std::int32_t r, std::int32_t n, Place* place) {
  // A store's IDs are bytes: no wider value names one of its records.
  for (const std::int32_t part : {c, h, r, n}) {
    if (part < 0 || part > 0xFF) return false;
  }
  const store::RecordId id{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                           static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(n)};
  const store::StoredRecord* record = store::findStored(*face.written_, track, id);
  if (record == nullptr) return false;
  *place = Place{record->data, record->length, record->fill, record->fillByte};
  return true;
}

std::int32_t SectorFace::writtenTrackIds(SectorFace& face, std::int32_t track, std::uint8_t* dest,
                                         std::int32_t capacity) {
  if (track < 0 || track >= d88::kTrackCount) return 0;
  std::int32_t used = 0;
  for (std::int32_t k = face.written_->trackStart[track];
       k < face.written_->trackStart[track + 1] && used + 4 <= capacity; ++k) {
    const store::RecordId& id = face.written_->records[k].id;
    dest[used++] = id.c;
    dest[used++] = id.h;
    dest[used++] = id.r;
    dest[used++] = id.n;
  }
  return used;
}

bool SectorFace::writtenStartWalk(const SectorFace& face, std::int32_t track, D88RecordWalk* walk) {
  *walk = D88RecordWalk{-1, 0, false};
  if (!face.trackPresent(track)) return false;
  walk->next = face.written_->trackStart[track];  // the store's index of the next record
  return true;
}

bool SectorFace::writtenNext(SectorFace& face, D88RecordWalk* walk, D88Record* record) {
  if (walk->next < 0) return false;
  const auto k = static_cast<std::int32_t>(walk->next);
  const store::StoredRecord& stored = face.written_->records[k];
  const std::int32_t end = face.written_->trackStart[stored.track + 1];
  const std::int32_t count = end - face.written_->trackStart[stored.track];
  walk->next = k + 1 < end ? k + 1 : -1;
  ++walk->index;
  *record = D88Record{stored.id.c,
                      stored.id.h,
                      stored.id.r,
                      stored.id.n,
                      static_cast<std::uint16_t>(count),
                      stored.marks.density,
                      stored.marks.deleted,
                      stored.marks.status,
                      stored.length,
                      stored.data};
  return true;
}
