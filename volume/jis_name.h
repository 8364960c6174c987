// Names for the volumes whose directories keep JIS X 0201 bytes: the Disk
// BASICs and the flat layout. A name given in UTF-8 becomes the bytes its
// directory stores, or the reason it cannot.
#pragma once

#include <cstdint>

#include "volume_write.h"

/// The most bytes encodeJisName writes: Hu-BASIC's 13, a dot and 3.
constexpr int kMaxJisNameBytes = 17;

/// Encodes the UTF-8 name `utf8` (NUL-terminated) as JIS X 0201 into `out`
/// (kMaxJisNameBytes of room), its length into `length`: printable ASCII but
/// the space (0x21 to 0x7E) as itself, U+FF61 to U+FF9F as 0xA1 to 0xDF. Case
/// is kept as given: the directories store either case and list it as stored.
/// With `extensionLimit` at 0 or more, the first dot parts the base from the
/// extension and stays in `out` ("NAME.EXT"; a dot at the end is dropped);
/// with -1 the volume has no extension and a dot is a character of the name.
/// badCharacter for any other character, a second dot, or bytes that are no
/// UTF-8; nameDoesNotFit for an empty base or a part longer than its limit.
writing::Status encodeJisName(const char* utf8, int baseLimit, int extensionLimit,
                              std::uint8_t* out, int* length);

/// Lays the stored name `name` ("NAME.EXT", `length` bytes) into a
/// directory's fields: the base into `base` (`baseSize` bytes), the
/// extension into `extension` (`extensionSize` bytes, none when 0), both
/// padded with spaces. False when a part is empty where it must not be, or
/// longer than its field.
bool layJisName(const std::uint8_t* name, int length, std::uint8_t* base, int baseSize,
                std::uint8_t* extension, int extensionSize);
