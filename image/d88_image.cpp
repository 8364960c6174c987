#include "d88_image.h"

#include <climits>

#include "little_endian.h"

using d88::read16le;
using d88::read32le;

namespace {

// Offsets are signed 32-bit throughout: an image file of 2 GiB or more lies
// outside the data model, and positions past this bound are never sought.
constexpr std::int64_t kMaxOffset = INT32_MAX;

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
      streamBuffer_{} {}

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
  std::setvbuf(file, streamBuffer_, _IOFBF, sizeof streamBuffer_);  // before any read
  if (!isSeekableFile(file)) {
    std::fclose(file);
    return false;
  }
  file_ = file;
  indexImages();
  return true;
}

void D88Image::indexImages() {
  std::uint8_t header[d88::kImageHeaderSize];
  std::int64_t offset = 0;
  imageCount_ = 0;
  while (imageCount_ < d88::kMaxImages) {
    imageOffsets_[imageCount_] = static_cast<std::int32_t>(offset);
    if (!seekTo(offset) || !readExact(header, sizeof header)) return;
    offset += read32le(header + d88::kDiskSizeOffset);
    ++imageCount_;
    if (offset > kMaxOffset) return;  // the next header lies beyond 32-bit offsets
  }
}

void D88Image::clearCurrentImage() {
  baseOffset_ = -1;
  mediaType_ = -1;
  diskSize_ = 0;
  diskName_[0] = '\0';
}

bool D88Image::selectImage(std::int32_t index) {
  if (file_ == nullptr) return false;
  clearCurrentImage();
  if (index < 0 || index >= imageCount_) return false;

  std::uint8_t header[d88::kImageHeaderSize];
  if (!seekTo(imageOffsets_[index]) || !readExact(header, sizeof header)) {
    return false;  // the file shrank since it was indexed
  }
  baseOffset_ = imageOffsets_[index];
  for (int k = 0; k < d88::kTrackCount; ++k) {
    trackTable_[k] = read32le(header + d88::kTrackTableOffset + k * d88::kTrackEntrySize);
  }
  mediaType_ = header[d88::kMediaTypeOffset];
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

bool D88Image::seekTo(std::int64_t offset) {
  return offset >= 0 && offset <= kMaxOffset &&
         std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

bool D88Image::readExact(void* dest, std::size_t size) {
  return std::fread(dest, 1, size, file_) == size;
}

bool D88Image::seekToTrack(std::int32_t track) {
  if (file_ == nullptr || track < 0 || track >= d88::kTrackCount) return false;
  const std::uint32_t entry = trackTable_[track];
  if (entry == 0 || entry > diskSize_) return false;
  return seekTo(std::int64_t{baseOffset_} + entry);
}

std::int32_t D88Image::readSector(std::int32_t track, std::int32_t c, std::int32_t h,
                                  std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                  std::int32_t capacity) {
  if (!seekToTrack(track)) return 0;
  std::uint8_t header[d88::kSectorHeaderSize];
  for (std::int32_t i = 0;; ++i) {
    if (!readExact(header, sizeof header)) return 0;
    const std::int32_t recordCount = read16le(header + d88::kRecordCountOffset);
    const std::uint16_t dataLength = read16le(header + d88::kDataLengthOffset);
    if (recordCount == 0) return 0;
    if (header[d88::kSectorCOffset] == c && header[d88::kSectorHOffset] == h &&
        header[d88::kSectorROffset] == r && header[d88::kSectorNOffset] == n) {
      const std::size_t wanted = capacity <= 0 ? 0 : capacity < dataLength
                                                         ? static_cast<std::size_t>(capacity)
                                                         : dataLength;
      // Only bytes that really came from the file are counted.
      return static_cast<std::int32_t>(std::fread(dest, 1, wanted, file_));
    }
    if (std::fseek(file_, dataLength, SEEK_CUR) != 0) return 0;
    if (i == recordCount - 1) return 0;
  }
}

std::int32_t D88Image::readSectors(std::int32_t track, std::int32_t c, std::int32_t h,
                                   std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                   std::int32_t length) {
  // No record carries a size code outside 0 to 255, so no such run can start;
  // above 23 the nominal length exceeds any 32-bit length and one step takes all.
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
  if (!seekToTrack(track)) return 0;
  std::uint8_t header[d88::kSectorHeaderSize];
  std::int32_t total = 0;
  // Only whole IDs are written, so a capacity that is no multiple of 4 still
  // bounds every write.
  for (std::int32_t i = 0; capacity - total >= d88::kSectorIdSize; ++i) {
    if (!readExact(header, sizeof header)) break;
    for (int k = 0; k < d88::kSectorIdSize; ++k) dest[total + k] = header[k];
    total += d88::kSectorIdSize;
    if (std::fseek(file_, read16le(header + d88::kDataLengthOffset), SEEK_CUR) != 0) break;
    if (i == read16le(header + d88::kRecordCountOffset) - 1) break;
  }
  return total;
}
