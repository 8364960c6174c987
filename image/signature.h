// The signatures of the archives and compressed files that are taken for no
// disk image: the file's first bytes name them.
#pragma once

#include <cstdint>

#include "container.h"

namespace signature {

/// Bytes of the file's start that archiveOf reads at most: as far as tar's magic.
constexpr std::int32_t kBytes = 263;

/// The archive whose signature the file's first `available` bytes `head`
/// start with (tar's lies at 257); Archive::none for any other.
Archive archiveOf(const std::uint8_t* head, std::int32_t available);

}  // namespace signature
