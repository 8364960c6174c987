// The bytes a file is stored as on a Disk BASIC's volume: its own bytes,
// with a head before them (an N88-BASIC binary's addresses, an F-BASIC
// machine-language frame), a tail after them (the frame's end, an ASCII
// file's end mark), and a text's line ends as CR LF. Given a byte at a time,
// so that nothing is copied whole.
#pragma once

#include <cstdint>

namespace writing {

constexpr int kMaxStoredHead = 5;
constexpr int kMaxStoredTail = 5;

/// The stored form of one file.
struct StoredFile {
  std::uint8_t head[kMaxStoredHead];
  std::int32_t headLength;
  const std::uint8_t* body;
  std::uint32_t bodySize;
  bool lineEnds;  ///< a LF not after a CR is stored as CR LF
  std::uint8_t tail[kMaxStoredTail];
  std::int32_t tailLength;
};

/// The stored form of `size` bytes at `bytes` as they are.
StoredFile storedAsIs(const std::uint8_t* bytes, std::uint32_t size);

/// The stored form of the text `bytes` as an ASCII file: each LF not after
/// a CR as CR LF, then, with `endMark`, 0x1A unless the text ends with one.
/// The inverse of what --text makes of an ASCII file, which ends it at its
/// first 0x1A and reads CR LF as LF.
StoredFile storedAsText(const std::uint8_t* bytes, std::uint32_t size, bool endMark);

/// The bytes of the stored form: head, body with its line ends, tail.
std::uint64_t storedSize(const StoredFile& file);

/// Where a reading of a stored form stands.
struct StoredCursor {
  std::int32_t headAt;
  std::uint32_t bodyAt;
  bool returnGiven;  ///< the CR before the body's LF at bodyAt is given
  std::int32_t tailAt;
};

/// Copies the next `count` bytes of `file` into `dest`, zeros past its end.
void copyStored(const StoredFile& file, StoredCursor* cursor, std::uint8_t* dest,
                std::uint32_t count);

/// The next `count` bytes of `file`, as copyStored gives them: where all of
/// them are the body's own bytes as they are (none of the head or tail, no
/// line end made among them), where they lie, so that a whole sector is
/// stored from the file's bytes in place; otherwise copied into `room`, and
/// `room`.
const std::uint8_t* nextStored(const StoredFile& file, StoredCursor* cursor, std::uint8_t* room,
                               std::uint32_t count);

}  // namespace writing
