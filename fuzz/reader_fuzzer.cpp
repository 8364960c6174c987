// Fuzzes the reader: the input is an image file. Every image is selected, every
// track's IDs listed, every listed sector read, and one run read whose start,
// length and sector range come from the input's last bytes.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "d88_image.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("d88-reader-fuzz-" + std::to_string(getpid()) + ".d88"))
                                      .string();
  static const struct Cleanup {
    ~Cleanup() { std::remove(path.c_str()); }
  } cleanup;
  fuzz::writeInput(path, data, size);

  D88Image reader;
  if (!reader.open(path.c_str())) std::abort();  // a regular file always opens
  auto tail = [&](std::size_t index) { return fuzz::tailByte(data, size, index); };
  reader.setSectorRange(tail(0) % 12, tail(1) % 12);
  const std::int32_t runTrack = tail(2) % 166 - 1;
  const std::int32_t runLength = (tail(3) | tail(4) << 8) * 4 - 4096;
  const std::int32_t runN = tail(5) % 10 == 9 ? 200 : tail(5) % 10;

  // Exact-size heap buffers, so that the sanitizer sees a write one byte too far.
  std::vector<std::uint8_t> ids(4 * 40);
  std::vector<std::uint8_t> sector(1500);
  std::vector<std::uint8_t> run(runLength > 0 ? static_cast<std::size_t>(runLength) : 1);
  for (std::int32_t index = 0; index <= reader.imageCount(); ++index) {
    reader.selectImage(index);
    for (std::int32_t track = -1; track <= 164; ++track) {
      const std::int32_t listed = reader.readTrackIds(track, ids.data(), 4 * 40);
      if (listed < 0 || listed > 4 * 40 || listed % 4 != 0) std::abort();
      for (std::int32_t k = 0; k < listed; k += 4) {
        const std::int32_t got = reader.readSector(track, ids[k], ids[k + 1], ids[k + 2],
                                                   ids[k + 3], sector.data(), 1500);
        if (got < 0 || got > 1500) std::abort();
      }
    }
    const std::int32_t got = reader.readSectors(runTrack, tail(6), tail(7) % 2, tail(8), runN,
                                                run.data(), runLength);
    if (got < 0 || got > (runLength > 0 ? runLength : 0)) std::abort();
  }
  return 0;
}
