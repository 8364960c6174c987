// The same disk in the other containers the tool reads: FDI, NFD r0, DIM and
// headerless bytes, made from a D88 fixture image or from raw sectors, for
// tests, fuzz seeds and the benchmark.
#pragma once

#include <cstdint>

#include "d88_builder.h"

namespace fixture {

/// The sectors of `image`, track index by track index (0 to 163), each
/// track's records in ascending R, their data as stored: the headerless image
/// of a uniform disk.
Bytes rawOf(const Image& image);

/// An FDI file: a header of `headerSize` bytes (at least 32) stating this
/// geometry and `fddType`, then `raw`.
Bytes fdiOf(const Bytes& raw, int cylinders, int heads, int sectors, int sectorSize,
            std::uint32_t headerSize = 4096, std::uint32_t fddType = 0);

/// An NFD r0 file of `image`: track index t's records (at most 26) in its
/// slots, with their IDs, density, deleted mark and status (non-zero: 1),
/// their data padded or cut to 128 << N; `name` as its comment.
Bytes nfdOf(const Image& image, const std::string& comment = "", bool writeProtected = false);

/// A DIM file of `raw`, a disk of `media`'s geometry: the track indices whose
/// `present` byte is non-zero (every one of the raw bytes' tracks when
/// empty), in order.
Bytes dimOf(const Bytes& raw, std::uint8_t media, std::size_t trackBytes,
            const Bytes& present = Bytes());

}  // namespace fixture
