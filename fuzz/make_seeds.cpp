// Writes the seed corpus of the fuzz targets into the folder given as the only
// argument: valid disks, several images and damaged tracks, all from the builder.
#include <cstdio>
#include <string>

#include "formatted_disk.h"
#include "mtools_volume.h"
#include "sample.h"

using fixture::Bytes;

namespace {

Bytes truncated(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  auto seed = [&](const std::string& name, const Bytes& bytes) {
    fixture::writeFile(folder + "/" + name, bytes);
  };

  const Bytes sample = fixture::sampleImage();
  seed("sample", sample);
  seed("sample-truncated", truncated(sample, sample.size() / 2));

  fixture::FormattedDisk names(2);
  for (const char* base : {".", "..", "A/B", "C:", "..\\X", " X", "\xE5OLD", "image"}) {
    names.addFile(base, base[0] == 'i' ? "d88" : "TXT", fixture::pattern(700, 3));
  }
  seed("hostile-names", fixture::build({names.image()}));

  fixture::FormattedDisk gaps(3);
  gaps.addFile("GAP", "BIN", fixture::pattern(3000, 4));
  gaps.removeSector(fixture::kFirstDataSector + 2);
  gaps.removeSector(fixture::kDirectoryStart + 1);
  fixture::Image damaged = gaps.image("DAMAGED");
  damaged.tracks[1].records[0].recordCount = 0;
  damaged.tracks[2].records[1].dataLength = 0xFFFF;
  damaged.tableOverrides[3] = 0xFFFFFFF0u;
  seed("damaged-tracks", fixture::build({damaged, damaged}));

  fixture::FormattedDisk shortSector(2);
  shortSector.addFile("BEFORE", "BIN", fixture::pattern(4096, 8));
  const int start = shortSector.addFile("SHORT", "BIN", fixture::pattern(1536, 9));
  shortSector.sector(start + 1).resize(100);
  seed("short-sector", fixture::build({shortSector.image()}));

  fixture::Image zeroSize = fixture::FormattedDisk(1).image("ZERO");
  zeroSize.diskSize = 0;
  seed("disk-size-zero", fixture::build({zeroSize}));

  // Small real FAT volumes, made by mtools where it is installed: folders, a
  // fragmented file, and each kind of side and sector size.
  if (fixture::haveMtools()) {
    const struct {
      const char* name;
      fixture::Geometry geometry;
    } volumes[] = {{"fat-two-sides", {4, 2, 8, 2}},
                   {"fat-one-side-at-2c", {6, 1, 9, 2, false}},
                   {"fat-one-side-at-c", {6, 1, 9, 2, true}},
                   {"fat-1024", {2, 2, 8, 3}}};
    for (const auto& v : volumes) {
      fixture::MtoolsVolume volume(folder + "/" + v.name + ".raw", v.geometry);
      volume.makeFolder("GAMES");
      volume.makeFolder("GAMES/SAVE");
      volume.write("GAMES/START.BAT", fixture::pattern(700, 11));
      volume.write("A.BIN", fixture::pattern(1500, 12));
      volume.write("B.BIN", fixture::pattern(2500, 13));
      volume.remove("A.BIN");
      volume.write("GAMES/SAVE/FRAG.DAT", fixture::pattern(3000, 14));
      volume.write("EMPTY", {});
      if (volume.ok()) seed(v.name, fixture::build({volume.image("FAT")}));
      std::remove((folder + "/" + v.name + ".raw").c_str());
    }
  } else {
    std::fprintf(stderr, "make_seeds: mtools not found, no FAT volumes among the seeds\n");
  }

  fixture::Image odd;
  odd.tracks[0].records = {fixture::record(0, 0, 8, 2, fixture::pattern(512, 5)),
                           fixture::record(0, 0, 8, 2, fixture::pattern(128, 6)),
                           fixture::record(0, 0, 9, 24, fixture::pattern(64, 7))};
  seed("odd-records", fixture::build({odd}));
  return 0;
}
