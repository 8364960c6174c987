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

// Reads up to `size` bytes of the stream `source` into `buffer`: the bytes
// read, 0 at its end, -1 on an error (the stream tells which).
long readStream(void* source, void* buffer, std::size_t size) {
  std::FILE* from = static_cast<std::FILE*>(source);
  const std::size_t got = std::fread(buffer, 1, size, from);
  return got == 0 && std::ferror(from) ? -1 : static_cast<long>(got);
}

// Copies at most `limit` bytes that `read` gives from `source` into a new
// anonymous temporary file, which `reader` then takes over; notes in `input`
// the bytes copied, whether there were more, and why it failed.
void copyIntoReader(D88Image& reader, ReadChunk read, void* source, std::uint64_t limit,
                    ImageInput* input) {
  std::FILE* temporary = openTemporaryFile();
  if (temporary == nullptr) {
    input->error = errno;
    return;
  }
  // Filled below its stdio stream, so that the reader can still give the
  // stream its buffer.
  const int fd = fileno(temporary);
  std::uint8_t copyBuffer[64 * 1024];
  long got = 0;
  while (input->size < limit && (got = read(source, copyBuffer, sizeof copyBuffer)) > 0) {
    const std::size_t all = static_cast<std::size_t>(got);
    const std::size_t keep =
        all < limit - input->size ? all : static_cast<std::size_t>(limit - input->size);
    if (!writeAll(fd, copyBuffer, keep)) {
      input->error = errno;
      std::fclose(temporary);
      return;
    }
    input->size += keep;
    input->cut = keep < all;
  }
  // Copied to the last byte read, with more to come: one byte more tells.
  if (got >= 0 && input->size == limit && !input->cut) {
    std::uint8_t more;
    got = read(source, &more, 1);
    input->cut = got > 0;
  }
  if (got < 0) {
    input->error = errno;  // 0 where the source gives no reason
    std::fclose(temporary);
    return;
  }
  input->opened = reader.adopt(temporary);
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
  copyIntoReader(reader, readStream, from, kMaxRead, &input);
  return input;
}

ImageInput openCopiedInput(D88Image& reader, ReadChunk read, void* source, std::uint64_t limit) {
  ImageInput input{false, {false, 0, 0}, 0, false, 0, false};
  copyIntoReader(reader, read, source, limit, &input);
  return input;
}
