// Fuzzes the reader: the input is an image file. Every image is selected, every
// track's IDs listed and every listed sector read, forwards and backwards, and
// runs are read whose start, length and sector range come from the input's last
// bytes; every track's records are walked and the image's bytes read from an
// offset the input gives. Each result, and every byte of each buffer, must
// equal the plain model's.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "container_model.h"
#include "d88_image.h"
#include "fat.h"
#include "fuzz_input.h"
#include "reference_reader.h"
#include "volume.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "reader fuzzer: %s differs from the model\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("d88-reader-fuzz-" + std::to_string(getpid()) + ".d88"))
                                      .string();
  static const struct Cleanup {
    ~Cleanup() { std::remove(path.c_str()); }
  } cleanup;
  fuzz::writeInput(path, data, size);

  D88Image reader;
  check(reader.open(path.c_str()), "open");
  // A disk of another container is read as the D88 image of its records.
  const std::vector<std::uint8_t> input(data, data + size);
  const fuzz::ModelDisk disk = fuzz::modelDisk(input);
  const bool laid = reader.container() != Container::d88 && reader.container() != Container::none;
  check(laid == disk.laid, "container");
  fuzz::ReferenceReader model(disk.d88);
  check(reader.imageCount() == model.imageCount(), "imageCount");

  auto tail = [&](std::size_t index) { return fuzz::tailByte(data, size, index); };
  const std::int32_t first = tail(0) % 12, last = tail(1) % 12;
  reader.setSectorRange(first, last);
  model.setSectorRange(first, last);
  const std::int32_t runTrack = tail(2) % 166 - 1;
  const std::int32_t runLength = (tail(3) | tail(4) << 8) * 4 - 4096;
  const std::int32_t runN = tail(5) % 10 == 9 ? 200 : tail(5) % 10;

  // Exact-size heap buffers, so that the sanitizer sees a write one byte too far.
  constexpr std::int32_t kIds = 4 * 40, kSector = 1500;
  std::vector<std::uint8_t> ids(kIds), modelIds(kIds);
  std::vector<std::uint8_t> sector(kSector), modelSector(kSector);
  const std::size_t runSize = runLength > 0 ? static_cast<std::size_t>(runLength) : 1;
  std::vector<std::uint8_t> run(runSize), modelRun(runSize);

  for (std::int32_t index = 0; index <= reader.imageCount(); ++index) {
    check(reader.selectImage(index) == model.selectImage(index), "selectImage");
    for (std::int32_t track = -1; track <= 164; ++track) {
      // The walk of its records gives every header the model's walk meets.
      bool cut = false;
      const std::vector<std::uint8_t> headers = model.recordHeaders(track, &cut);
      D88RecordWalk walk;
      std::size_t met = 0;
      if (reader.startRecordWalk(track, &walk)) {
        std::uint32_t dataOffset = reader.trackTableEntry(track) + 16;
        for (D88Record record; reader.nextRecord(&walk, &record); met += 16) {
          // A laid-out record's data lies where its container keeps it.
          check(laid || record.dataOffset == dataOffset, "record data offset");
          dataOffset += 16 + record.dataLength;
          check(met + 16 <= headers.size(), "record walk length");
          const std::uint8_t* h = headers.data() + met;
          check(record.c == h[0] && record.h == h[1] && record.r == h[2] && record.n == h[3] &&
                    record.count == (h[4] | h[5] << 8) && record.density == h[6] &&
                    record.deleted == h[7] && record.status == h[8] &&
                    record.dataLength == (h[14] | h[15] << 8),
                "record header");
        }
      }
      const bool cutHere =
          laid ? index < reader.imageCount() && track >= 0 && track < 164 && disk.cut[track] : cut;
      check(met == headers.size() && walk.cut == cutHere, "record walk end");
      const std::int32_t listed = reader.readTrackIds(track, ids.data(), kIds);
      check(listed == model.readTrackIds(track, modelIds.data(), kIds), "readTrackIds");
      check(std::equal(ids.begin(), ids.begin() + listed, modelIds.begin()), "track IDs");
      // Forwards, then backwards: the order must not change any result.
      for (std::int32_t pass = 0; pass < 2; ++pass) {
        for (std::int32_t j = 0; j < listed; j += 4) {
          const std::int32_t k = pass == 0 ? j : listed - 4 - j;
          const std::int32_t capacity = (ids[k + 2] * 37 + j) % kSector;
          const std::int32_t got = reader.readSector(track, ids[k], ids[k + 1], ids[k + 2],
                                                     ids[k + 3], sector.data(), capacity);
          const std::int32_t expected = model.readSector(track, ids[k], ids[k + 1], ids[k + 2],
                                                         ids[k + 3], modelSector.data(), capacity);
          check(got == expected, "readSector");
          check(reader.copiedByLastRead() == model.copiedByLastRead(), "copiedByLastRead");
          check(sector == modelSector, "sector data");
        }
      }
    }
    // The image's own bytes, from where the input's tail says.
    const std::uint32_t from = static_cast<std::uint32_t>(tail(9) | tail(10) << 8) * 3;
    // A laid-out disk's bytes are the file's own.
    const auto expectedBytes = [&](std::uint32_t offset, std::uint8_t* dest,
                                   std::int32_t capacity) {
      if (!laid) return model.readImageBytes(offset, dest, capacity);
      if (index >= reader.imageCount() || offset >= size) return 0;
      const std::size_t n =
          std::min<std::size_t>(static_cast<std::size_t>(capacity), size - offset);
      std::memcpy(dest, data + offset, n);
      return static_cast<std::int32_t>(n);
    };
    const std::int32_t copied = reader.readImageBytes(from, sector.data(), kSector);
    check(copied == expectedBytes(from, modelSector.data(), kSector), "readImageBytes");
    check(std::equal(sector.begin(), sector.begin() + copied, modelSector.begin()), "image bytes");
    static std::vector<std::uint8_t> longRun(70000), modelLongRun(70000);  // read past the cache
    const std::int32_t longCopied = reader.readImageBytes(from, longRun.data(), 70000);
    check(longCopied == expectedBytes(from, modelLongRun.data(), 70000), "long readImageBytes");
    check(std::equal(longRun.begin(), longRun.begin() + longCopied, modelLongRun.begin()),
          "long image bytes");
    const std::int32_t got =
        reader.readSectors(runTrack, tail(6), tail(7) % 2, tail(8), runN, run.data(), runLength);
    check(got == model.readSectors(runTrack, tail(6), tail(7) % 2, tail(8), runN, modelRun.data(),
                                   runLength),
          "readSectors");
    check(reader.copiedByLastRead() == model.copiedByLastRead(), "copiedByLastRead of a run");
    // The whole buffer: a run that breaks off in a short sector still leaves
    // that sector's bytes after the counted total, and callers keep them.
    check(run == modelRun, "run data");

    // A FAT volume on the image reads each logical sector at the ID its
    // geometry gives, as the model finds it there.
    static FatVolume volume;
    if (index < reader.imageCount() && mountFatVolume(reader, false, &volume)) {
      std::uint8_t got[kMaxSectorSize], expected[kMaxSectorSize];
      const std::int32_t sectors = volume.totalSectors < 4096 ? volume.totalSectors : 4096;
      for (std::int32_t s = 0; s < sectors; ++s) {
        std::int32_t track = 0, record = 0;
        locateSector(volume, s, &track, &record);
        const std::int32_t logicalTrack = s / volume.sectorsPerTrack;
        const std::int32_t n = readVolumeSector(reader, volume, s, got);
        check(n == model.readSector(track, logicalTrack / volume.heads, logicalTrack % volume.heads,
                                    record, volume.sizeCode, expected, volume.bytesPerSector),
              "FAT sector");
        check(std::equal(got, got + n, expected), "FAT sector data");
      }
      for (std::uint32_t cluster = 2; isDataCluster(volume, cluster); ++cluster) {
        check(fatEntry(volume, cluster) <= 0xFFF, "FAT entry");
      }
    }

    // Every image mounted as each file system, every entry walked and read
    // whole: each delivers its bytes in pieces that fit, and the bytes its
    // structure holds unless it is damaged.
    static Volume mounted;
    static std::uint8_t piece[kPieceSize];
    for (const FileSystem system :
         {FileSystem::fat, FileSystem::n88basic, FileSystem::hubasic, FileSystem::fbasic}) {
      if (index >= reader.imageCount() || !mountVolume(reader, system, false, &mounted)) continue;
      VolumeEntry entry;
      int entries = 0;
      for (WalkStep step;
           (step = nextEntry(reader, mounted, &entry)) != WalkStep::end && entries < 5000;
           ++entries) {
        if (step != WalkStep::entry) continue;
        check(entry.depth >= 0 && entry.depth <= kMaxFolderDepth, "entry depth");
        check(std::strlen(entry.name) < sizeof entry.name, "entry name");
        check(entry.length <= entry.size, "entry length");
        if (entry.folder) {
          if (entry.walkable) enterFolder(reader, mounted, entry);
          continue;
        }
        EntryCursor cursor;
        startReading(mounted, entry, &cursor);
        std::uint64_t total = 0;
        for (std::int32_t got; (got = readEntry(reader, mounted, &cursor, piece)) > 0;) {
          check(got <= kPieceSize, "piece size");
          total += static_cast<std::uint64_t>(got);
        }
        // All of them, unless the chain broke off.
        check(total <= entry.length && (total == entry.length || cursor.damaged), "entry bytes");
      }
    }
  }
  return 0;
}
