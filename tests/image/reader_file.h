// A D88Image opened on builder bytes written to a scratch file.
#pragma once

#include <memory>

#include "d88_builder.h"
#include "d88_image.h"
#include "scratch.h"

namespace fixture {

/// Keeps the scratch file alive as long as the reader that has it open. The
/// reader lives on the heap: its fixed buffers would overflow a test's stack
/// under AddressSanitizer, which keeps every scope's frame apart.
struct ReaderFile {
  explicit ReaderFile(const Bytes& bytes) {
    writeFile(path, bytes);
    opened = reader.open(path.c_str());
  }
  ScratchDir dir;
  std::filesystem::path path = dir / "image.d88";
  std::unique_ptr<D88Image> owned = std::make_unique<D88Image>();
  D88Image& reader = *owned;
  bool opened = false;
};

}  // namespace fixture
