/*
 * Turns a file's bytes into the stream a Disk BASIC volume stores, without building that stream
 * whole. A StoredFile only points at the caller's bytes, so they must outlive it. storedSize gives
 * the stream's length; copyStored and nextStored deliver it piece by piece through one
 * StoredCursor, which starts zeroed.
 */
#include "stored_file.h"

namespace writing {

namespace {

constexpr std::uint8_t kEndOfFile = 0x1A;

bool needsReturn(const StoredFile& file, std::uint32_t at) {
  return file.lineEnds && file.body[at] == '\n' && (at == 0 || file.body[at - 1] != '\r');
}

}  // namespace

StoredFile storedAsIs(const std::uint8_t* bytes, std::uint32_t size) {
  StoredFile file{};
  file.body = bytes;
  file.bodySize = size;
  return file;
}

StoredFile storedAsText(const std::uint8_t* bytes, std::uint32_t size, bool endMark) {
  StoredFile file = storedAsIs(bytes, size);
  file.lineEnds = true;
  if (endMark && (size == 0 || bytes[size - 1] != kEndOfFile))
    file.tail[file.tailLength++] = kEndOfFile;
  return file;
}

std::uint64_t storedSize(const StoredFile& file) {
  // Summed in 64 bits, since added CRs can take the total past 32. The body "a", LF, "b" with an
  // end mark gives 3 + 1 + 1 = 5.
  std::uint64_t size = std::uint64_t{static_cast<std::uint32_t>(file.headLength)} + file.bodySize +
                       static_cast<std::uint32_t>(file.tailLength);
  if (file.lineEnds) {
    for (std::uint32_t k = 0; k < file.bodySize; ++k) size += needsReturn(file, k) ? 1 : 0;
  }
  return size;
}

void copyStored(const StoredFile& file, StoredCursor* cursor, std::uint8_t* dest,
                std::uint32_t count) {
  for (std::uint32_t k = 0; k < count; ++k) {
    std::uint8_t byte = 0;
    if (cursor->headAt < file.headLength) {
      byte = file.head[cursor->headAt++];
    } else if (cursor->bodyAt < file.bodySize) {
      // The flag lives in the cursor because a CR may end one sector and its LF begin the next;
      // without it the CR would be given again and again.
      if (!cursor->returnGiven && needsReturn(file, cursor->bodyAt)) {
        cursor->returnGiven = true;
        byte = '\r';
      } else {
        cursor->returnGiven = false;
        byte = file.body[cursor->bodyAt++];
      }
    } else if (cursor->tailAt < file.tailLength) {
      byte = file.tail[cursor->tailAt++];
    }
    dest[k] = byte;
  }
}

const std::uint8_t* nextStored(const StoredFile& file, StoredCursor* cursor, std::uint8_t* room,
                               std::uint32_t count) {
  // The bodyAt test guards the unsigned subtraction from wrapping. A remainder shorter than
  // `count` goes to copyStored, which adds the tail and zeros.
  if (cursor->headAt >= file.headLength && !file.lineEnds && cursor->bodyAt <= file.bodySize &&
      file.bodySize - cursor->bodyAt >= count) {
    const std::uint8_t* at = file.body + cursor->bodyAt;
    cursor->bodyAt += count;
    return at;
  }
  copyStored(file, cursor, room, count);
  return room;
}

}  // namespace writing
