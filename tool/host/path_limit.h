// The longest path and name that the system takes: an entry whose path in
// the destination passes them is neither listed nor written.
#pragma once

#include <climits>
#include <cstddef>

#ifdef _WIN32
/// Windows: the wide functions' 32767 units a path and 255 a name. A unit is
/// at least a byte and a FAT long name at most 255 units, so the bytes of a
/// path the walk makes (at most the destination's 3072 and 33 names of 766)
/// never reach them, in whatever encoding.
constexpr std::size_t kPathLimit = 32767;
constexpr std::size_t kNameLimit = 3 * 255;
#else
/// POSIX: PATH_MAX bytes a path with its NUL, NAME_MAX a name.
#ifdef PATH_MAX
constexpr std::size_t kPathLimit = PATH_MAX - 1;
#else
constexpr std::size_t kPathLimit = 4095;
#endif
#ifdef NAME_MAX
constexpr std::size_t kNameLimit = NAME_MAX;
#else
constexpr std::size_t kNameLimit = 255;
#endif
#endif

/// True when a path of `pathLength` bytes, its last name `nameLength` of
/// them, is longer than the system takes.
inline bool passesPathLimit(std::size_t pathLength, std::size_t nameLength) {
  return pathLength > kPathLimit || nameLength > kNameLimit;
}
