// A sector record as the reader reports it, and a walk through a track's records.
#pragma once

#include <cstdint>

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
