// Helpers shared by the fuzz targets: the input as a real image file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

/// Writes `size` bytes of `data` to `path`, replacing it; aborts when it cannot,
/// since a harness that silently tests nothing is worse than one that stops.
inline void writeInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

/// Byte `index` counted from the end of the input, or 0 when the input is shorter.
inline std::uint8_t tailByte(const std::uint8_t* data, std::size_t size, std::size_t index) {
  return index < size ? data[size - 1 - index] : 0;
}

}  // namespace fuzz
