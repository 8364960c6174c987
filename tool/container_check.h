// Whether a D88 file holds more than the reader reads of it.
#pragma once

#include <cstdint>

class D88Image;

/// True when the file (`fileSize` bytes) holds a further image header after
/// the last image the reader indexed, its 64th. Leaves no image current.
bool holdsImagesPastTheLast(D88Image& reader, std::uint64_t fileSize);
