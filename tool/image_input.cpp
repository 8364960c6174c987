#include "image_input.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "d88_image.h"
#include "host/host.h"

namespace {

// The most of a file that is read, and of standard input that is copied:
// the reader reads no further.
constexpr std::uint64_t kMaxRead = 0x80000000u;

// Notes a file of `size` bytes in `input`: the bytes read, and whether there were more.
void noteSize(ImageInput* input, std::uint64_t size) {
  input->cut = size > kMaxRead;
  input->size = input->cut ? kMaxRead : size;
}

}  // namespace

bool isStandardInput(const char* path) { return std::strcmp(path, "-") == 0; }

ImageInput openImageInput(D88Image& reader, const char* path) {
  ImageInput input{false, {false, 0, 0}, 0, false, 0, false};
  std::FILE* from = stdin;  // what is copied: standard input, or a FILE that cannot be positioned
  if (!isStandardInput(path)) {
    FoundImage found{};
    std::FILE* file = openImageFile(path, &found);
    input.error = found.error;
    input.terminal = found.terminal;
    if (file == nullptr) return input;
    input.identity = found.identity;
    if (found.inPlace) {
      noteSize(&input, found.size);
      input.opened = reader.adopt(file);
      if (!input.opened && found.refusalHasReason) input.error = errno;
      return input;
    }
    // A stream that cannot be positioned: copied below as standard input is.
    from = file;
  }
  if (from == stdin && !isOpenDescriptor(0)) {
    input.error = EBADF;
    return input;
  }
  if (from == stdin)
    input.identity = identityOf(0);  // redirected from a file: that file is the image
  std::FILE* temporary = openTemporaryFile();
  if (temporary == nullptr) {
    input.error = errno;
    return input;
  }
  // Filled below its stdio stream, so that the reader can still give the
  // stream its buffer.
  const int fd = fileno(temporary);
  std::uint8_t copyBuffer[64 * 1024];
  for (std::size_t got;
       input.size < kMaxRead && (got = std::fread(copyBuffer, 1, sizeof copyBuffer, from)) > 0;) {
    const std::size_t keep =
        got < kMaxRead - input.size ? got : static_cast<std::size_t>(kMaxRead - input.size);
    if (!writeAll(fd, copyBuffer, keep)) {
      input.error = errno;
      std::fclose(temporary);
      return input;
    }
    input.size += keep;
    input.cut = keep < got;
  }
  // Copied to the last byte read, with more to come: one byte more tells.
  if (input.size == kMaxRead && !input.cut) input.cut = std::fgetc(from) != EOF;
  if (std::ferror(from)) {
    input.error = errno;
    std::fclose(temporary);
    return input;
  }
  input.opened = reader.adopt(temporary);
  return input;
}
