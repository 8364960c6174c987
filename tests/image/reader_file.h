// A D88Image opened on builder bytes written to a scratch file.
#pragma once

#include "d88_builder.h"
#include "d88_image.h"
#include "scratch.h"

namespace fixture {

/// Keeps the scratch file alive as long as the reader that has it open.
struct ReaderFile {
  explicit ReaderFile(const Bytes& bytes) {
    writeFile(path, bytes);
    opened = reader.open(path.c_str());
  }
  ScratchDir dir;
  std::filesystem::path path = dir / "image.d88";
  D88Image reader;
  bool opened = false;
};

}  // namespace fixture
