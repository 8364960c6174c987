#include "d88_image.h"

#include <climits>
#include <cstring>

#include "little_endian.h"

using d88::read16le;
using d88::read32le;

namespace {

// Offsets are signed 32-bit throughout: an image file of 2 GiB or more lies
// outside the data model, and positions past this bound are never sought.
constexpr std::int64_t kMaxOffset = INT32_MAX;

// The reader's own window on the file: a read after a jump reads a little,
// each read that goes on from there twice as much, up to the whole window, so
// that both a run through the tracks and the jumps between a FAT volume's
// files read hardly more than they use.
constexpr std::int64_t kWindowSize = d88::kStreamBufferSize;
constexpr std::int64_t kJumpRead = 16 * 1024;

// True when `file` can be read and positioned: a folder fails the probe read,
// a pipe or terminal fails the seeks.
bool isSeekableFile(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  if (std::fgetc(file) == EOF && std::ferror(file)) return false;
  return std::fseek(file, 0, SEEK_SET) == 0;
}

}  // namespace

D88Image::D88Image()
    : file_(nullptr),
      imageCount_(0),
      firstSector_(1),
      lastSector_(16),
      imageOffsets_{},
      diskSize_(0),
      baseOffset_(0),
      trackTable_{},
      mediaType_(-1),
      diskName_{},
      window_{},
      windowStart_(0),
      windowLength_(0),
      streamAtWindowEnd_(false),
      readAhead_(kJumpRead),
      writeProtected_(false),
      copiedByLastRead_(0),
      walkTrack_(-1),
      walkCount_(0),
      walkNext_(0),
      walked_{} {}

D88Image::~D88Image() {
  if (file_ != nullptr) std::fclose(file_);
}

bool D88Image::open(const char* path) {
  // Whatever was open before is closed first: a second open never leaks a file,
  // and the new stream can take over the buffer.
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  imageCount_ = 0;
  mediaType_ = -1;
  if (path == nullptr) return true;

  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  return adopt(file);
}

bool D88Image::adopt(std::FILE* file) {
  if (file_ != nullptr && file_ != file) std::fclose(file_);
  file_ = nullptr;
  imageCount_ = 0;
  mediaType_ = -1;
  if (file == nullptr) return false;
  // Unbuffered: the reader's window is the only buffer, and every fread is one read.
  std::setvbuf(file, nullptr, _IONBF, 0);
  if (!isSeekableFile(file)) {
    std::fclose(file);
    return false;
  }
  file_ = file;
  windowStart_ = 0;
  windowLength_ = 0;
  streamAtWindowEnd_ = false;
  readAhead_ = kJumpRead;
  forgetWalk();
  indexImages();
  return true;
}

void D88Image::indexImages() {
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

void D88Image::clearCurrentImage() {
  forgetWalk();
  baseOffset_ = -1;
  mediaType_ = -1;
  writeProtected_ = false;
  diskSize_ = 0;
  diskName_[0] = '\0';
}

bool D88Image::selectImage(std::int32_t index) {
  if (file_ == nullptr) return false;
  clearCurrentImage();
  if (index < 0 || index >= imageCount_) return false;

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
  return true;
}

void D88Image::setSectorRange(std::int32_t first, std::int32_t last) {
  firstSector_ = first;
  lastSector_ = last;
}

std::size_t D88Image::readAt(std::int64_t offset, void* dest, std::size_t size) {
  if (offset < 0 || offset > kMaxOffset) return 0;
  const auto length = static_cast<std::int64_t>(size);
  const std::int64_t windowEnd = windowStart_ + windowLength_;
  if (offset < windowStart_ || offset + length > windowEnd) {
    // A miss. A jump elsewhere reads only a little, since what follows a jump
    // is seldom read far; each read on from within the window reads twice as
    // much as the last, up to the whole window.
    const bool onward = offset >= windowStart_ && offset <= windowEnd;
    readAhead_ = onward ? (2 * readAhead_ < kWindowSize ? 2 * readAhead_ : kWindowSize) : kJumpRead;
    std::int64_t wanted = readAhead_;
    if (wanted < length) wanted = length;
    if (wanted > kWindowSize) return readDirect(offset, dest, size);
    // Going on from where the stream is, the bytes from `offset` on are kept
    // and the file is read on after them, with no seek.
    std::int64_t kept = 0;
    if (onward && streamAtWindowEnd_) {
      kept = windowEnd - offset;
      std::memmove(window_, window_ + (offset - windowStart_), static_cast<std::size_t>(kept));
    } else if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
      windowLength_ = 0;
      streamAtWindowEnd_ = false;
      return 0;
    }
    windowStart_ = offset;
    const std::size_t got =
        std::fread(window_ + kept, 1, static_cast<std::size_t>(wanted - kept), file_);
    windowLength_ = kept + static_cast<std::int64_t>(got);
    streamAtWindowEnd_ = windowLength_ == wanted;
  }
  return copyFromWindow(offset, dest, size);
}

std::size_t D88Image::copyFromWindow(std::int64_t offset, void* dest, std::size_t size) const {
  const std::int64_t available = windowStart_ + windowLength_ - offset;
  if (offset < windowStart_ || available <= 0) return 0;
  const std::size_t got =
      static_cast<std::int64_t>(size) < available ? size : static_cast<std::size_t>(available);
  std::memcpy(dest, window_ + (offset - windowStart_), got);
  return got;
}

std::size_t D88Image::readDirect(std::int64_t offset, void* dest, std::size_t size) {
  streamAtWindowEnd_ = false;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return 0;
  return std::fread(dest, 1, size, file_);
}

bool D88Image::trackStart(std::int32_t track, std::int64_t* start) const {
  if (file_ == nullptr || track < 0 || track >= d88::kTrackCount) return false;
  const std::uint32_t entry = trackTable_[track];
  if (entry == 0 || entry > diskSize_) return false;
  *start = std::int64_t{baseOffset_} + entry;
  return true;
}

void D88Image::forgetWalk() {
  walkTrack_ = -1;
  walkCount_ = 0;
}

std::int32_t D88Image::readSector(std::int32_t track, std::int32_t c, std::int32_t h,
                                  std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                  std::int32_t capacity) {
  copiedByLastRead_ = findAndRead(track, c, h, r, n, dest, capacity);
  return copiedByLastRead_;
}

std::int32_t D88Image::findAndRead(std::int32_t track, std::int32_t c, std::int32_t h,
                                   std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                   std::int32_t capacity) {
  std::int64_t start = 0;
  if (!trackStart(track, &start)) return 0;
  if (walkTrack_ != track) {
    walkTrack_ = track;
    walkCount_ = 0;
    walkNext_ = start;
  }
  const auto matches = [&](const WalkedRecord& record) {
    return record.c == c && record.h == h && record.r == r && record.n == n;
  };
  const auto readData = [&](const WalkedRecord& record) -> std::int32_t {
    const std::size_t wanted = capacity <= 0              ? 0
                               : capacity < record.length ? static_cast<std::size_t>(capacity)
                                                          : record.length;
    // Only bytes that really came from the file are counted.
    return static_cast<std::int32_t>(readAt(record.dataOffset, dest, wanted));
  };

  // The walk from the track's first record, over the records already seen in
  // this track first, then on through the file. Its outcome is that of walking
  // the headers from the start each time; only the repeated reads are saved.
  std::int64_t next = walkNext_;
  for (std::int32_t i = 0;; ++i) {
    WalkedRecord record;
    if (i < walkCount_) {
      record = walked_[i];
    } else {
      std::uint8_t header[d88::kSectorHeaderSize];
      if (readAt(next, header, sizeof header) != sizeof header) return 0;
      record.c = header[d88::kSectorCOffset];
      record.h = header[d88::kSectorHOffset];
      record.r = header[d88::kSectorROffset];
      record.n = header[d88::kSectorNOffset];
      record.count = read16le(header + d88::kRecordCountOffset);
      record.length = read16le(header + d88::kDataLengthOffset);
      record.dataOffset = next + d88::kSectorHeaderSize;
      next = record.dataOffset + record.length;
      if (i == walkCount_ && walkCount_ < kWalkCapacity) {
        walked_[walkCount_++] = record;
        walkNext_ = next;
      }
    }
    if (record.count == 0) return 0;
    if (matches(record)) return readData(record);
    if (i == record.count - 1) return 0;
  }
}

std::int32_t D88Image::readSectors(std::int32_t track, std::int32_t c, std::int32_t h,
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

std::int32_t D88Image::readTrackIds(std::int32_t track, std::uint8_t* dest,
                                    std::int32_t capacity) {
  std::int64_t next = 0;
  if (!trackStart(track, &next)) return 0;
  std::uint8_t header[d88::kSectorHeaderSize];
  std::int32_t total = 0;
  // Only whole IDs are written, so a capacity that is no multiple of 4 still
  // bounds every write.
  for (std::int32_t i = 0; capacity - total >= d88::kSectorIdSize; ++i) {
    if (readAt(next, header, sizeof header) != sizeof header) break;
    for (int k = 0; k < d88::kSectorIdSize; ++k) dest[total + k] = header[k];
    total += d88::kSectorIdSize;
    next += d88::kSectorHeaderSize + read16le(header + d88::kDataLengthOffset);
    if (i == read16le(header + d88::kRecordCountOffset) - 1) break;
  }
  return total;
}
