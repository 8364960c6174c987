// Bytes of an open file read at any offset, as a plain function and its
// context: the detection rules read the file through it without knowing the
// reader that serves them.
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteSource {
  /// Copies up to `size` bytes of the file from `offset` into `dest`;
  /// returns the bytes copied, fewer where the file ends.
  std::size_t (*read)(void* context, std::int64_t offset, void* dest, std::size_t size);
  void* context;
};
