// The floor of making one disk image on this machine: reads every source
// file (the files of the folders named too) whole, as a packer must, then
// writes the finished image's bytes, taken from a reference file, with one
// open, one write and one close.
//
// Usage: bench_pack_floor REFERENCE OUTPUT SOURCE...
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

// Reads the file `path` whole into `bytes` (its room kept from file to file).
bool readWhole(const char* path, std::vector<char>* bytes, std::size_t* size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t used = 0;
  ssize_t got;
  while ((got = read(fd, bytes->data() + used, bytes->size() - used)) > 0) {
    used += static_cast<std::size_t>(got);
    if (used == bytes->size()) bytes->resize(2 * bytes->size());
  }
  *size = used;
  close(fd);
  return got == 0;  // a failed read fails the floor, as it fails d88pack
}

bool readSource(const std::filesystem::path& path, std::vector<char>* bytes) {
  std::error_code error;
  std::size_t size = 0;
  if (!std::filesystem::is_directory(path, error)) return readWhole(path.c_str(), bytes, &size);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error)) {
    if (!entry.is_directory() && !readWhole(entry.path().c_str(), bytes, &size)) return false;
  }
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::vector<char> bytes(2 << 20);
  for (int k = 3; k < argc; ++k) {
    if (!readSource(argv[k], &bytes)) return 1;
  }
  std::size_t size = 0;
  if (!readWhole(argv[1], &bytes, &size)) return 1;
  const int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  const bool whole = write(fd, bytes.data(), size) == static_cast<ssize_t>(size);
  return close(fd) == 0 && whole ? 0 : 1;
}
