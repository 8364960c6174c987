// Writes the seed corpus of the fuzz targets into the folder given as the only
// argument: valid disks, several images and damaged tracks, all from the builder.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "container_files.h"
#include "fbasic_disk.h"
#include "foreign_files.h"
#include "formatted_disk.h"
#include "hu_disk.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "sample.h"

using fixture::Bytes;

namespace {

Bytes truncated(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// `image` with only the tracks in [first, last] and `keep`, so that a seed of
// a whole disk's layout stays small.
fixture::Image onlyTracks(fixture::Image image, int first, int last, int keep) {
  for (auto it = image.tracks.begin(); it != image.tracks.end();) {
    const bool wanted = (it->first >= first && it->first <= last) || it->first == keep;
    it = wanted ? std::next(it) : image.tracks.erase(it);
  }
  return image;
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
  // A listing for the tokenizer's target: constants, strings, DATA, remarks.
  const std::string listing =
      "10 PRINT \"HI\":GOTO 10\r\n20 A=1.5+.1#+&HFF+&B101+1E+07+40000:DATA 1,\"A:B\"\n"
      "30 IF A1 THEN 10 ELSE 20' X\n40 B={single:810000000F}:LIST 10-20:REM \\xFF\n";
  seed("listing", Bytes(listing.begin(), listing.end()));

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
    // Long names: of one, two and three slots, non-ASCII, on a folder too.
    fixture::MtoolsVolume volume(folder + "/fat-long-names.raw", {4, 2, 9, 2});
    volume.makeFolder("Long Folder Name");
    volume.write("Long Folder Name/Caf\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu.txt",
                 fixture::pattern(700, 15));
    volume.write("Twelve chars", fixture::pattern(300, 16));
    volume.write("Twenty-six characters long", fixture::pattern(1300, 17));
    volume.write("lower.txt", fixture::pattern(30, 18));
    if (volume.ok()) seed("fat-long-names", fixture::build({volume.image("FAT")}));
    std::remove((folder + "/fat-long-names.raw").c_str());
  } else {
    std::fprintf(stderr, "make_seeds: mtools not found, no FAT volumes among the seeds\n");
  }

  // N88-BASIC and Hu-BASIC volumes: chains contiguous, fragmented, looping
  // and shared, deleted and never-used slots, only the tracks they use.
  {
    fixture::N88Disk n88(fixture::kN88_2D);
    n88.addFile("PLAIN", "BAS", {2, 3}, 8, 1);
    n88.addFile("FRAG", "", {6, 4, 9}, 3, 2);
    n88.setSlot(2, Bytes(16, 0xFF));
    n88.addFile("\xB9\xDE\xB0\xD1", "BAS", {5}, 1, 3, 3);
    n88.addFile("LOOP", "", {7, 8}, 2, 4);
    n88.setFat(8, 7);
    n88.addFile("..", "", {1}, 1, 5);
    seed("n88-2d", fixture::build({onlyTracks(n88.image("N88"), 0, 5, 37)}));
    fixture::N88Disk one(fixture::kN88_1D, true);
    one.addFile("ONE", "BIN", {1, 2}, 4, 6);
    seed("n88-1d-at-c", fixture::build({onlyTracks(one.image("N88 1D"), 0, 2, 18)}));
  }
  {
    fixture::HuDisk hu(fixture::kHu2D);
    hu.addFile({"GAME", "BIN", 0x01, {2, 3}, 16, 5000, 0x8000, 0x8000}, 1);
    hu.addFile({"FRAG", "BAS", 0x02, {5, 4}, 2, 4400}, 2);
    hu.setSlot(2, Bytes(32, 0xFF));
    hu.addFile({"DIR", "", 0x80, {1}, 1, 0}, 3, 3);
    hu.addFile({"SHORT", "", 0x01, {5}, 1, 9000}, 4);
    seed("hu-2d", fixture::build({onlyTracks(hu.image("HU"), 0, 5, -1)}));
    fixture::HuDisk wide(fixture::kHu2HD);
    wide.addFile({"WIDE", "BIN", 0x01, {3, 4}, 3, 4200}, 5);
    seed("hu-2hd", fixture::build({onlyTracks(wide.image("HU 2HD"), 0, 2, -1)}));
  }
  // F-BASIC volumes with side 1 at R 1-16 and at R 17-32: a machine-language
  // frame, a fragmented chain across both sides, a loop, a lower-case name,
  // deleted and never-used slots, only the cylinders they use.
  for (const bool high : {false, true}) {
    fixture::FBasicDisk fm(high);
    fm.setId(high ? "SYS" : "S  ");
    Bytes frame(26, 0x11);  // 16 bytes loaded at 0x6000, run from 0x6000
    const int bytes[][2] = {{0, 0x00},  {1, 0x00},  {2, 16},    {3, 0x60},  {4, 0x00},
                            {21, 0xFF}, {22, 0x00}, {23, 0x00}, {24, 0x60}, {25, 0x00}};
    for (const auto& b : bytes)
      frame[static_cast<std::size_t>(b[0])] = static_cast<std::uint8_t>(b[1]);
    fm.addFile({"GAME", 2, false, 0, {0, 1}, 8, frame}, 1);
    fm.addFile({"frag", 1, true, 0x01, {6, 3, 2}, 3, {}}, 2);
    fm.setSlot(2, Bytes(32, 0xFF));
    fm.addFile({"\xCC\xDF\xDB", 0, false, 0, {5}, 1, {}}, 3, 3);
    fm.addFile({"LOOP", 0, false, 0, {7, 4}, 2, {}}, 4);
    fm.setFat(4, 7);
    fm.setSlot(5, Bytes{0x00, 'O', 'L', 'D'});
    seed(high ? "fbasic-2d-high" : "fbasic-2d",
         fixture::build({onlyTracks(fm.image("FM7"), 0, 7, -1)}));
  }

  fixture::Image odd;
  odd.tracks[0].records = {fixture::record(0, 0, 8, 2, fixture::pattern(512, 5)),
                           fixture::record(0, 0, 8, 2, fixture::pattern(128, 6)),
                           fixture::record(0, 0, 9, 24, fixture::pattern(64, 7))};
  seed("odd-records", fixture::build({odd}));

  // Programs as --text lists them: an N88-BASIC one (a string, DATA, a
  // remark, ELSE, every constant) and a Hu-BASIC one, and an ASCII file.
  static const char n88Program[] =
      "\x20\x80\x0A\x00\x91\"\xB1\":\x84 A,\"B:C\":\x8F\xE9 R\x00"
      "\x40\x80\x14\x00\x8B\x11\xDD\x0E\x0A\x00:\x9F\x0F\x20\x1C\x00\x80"
      "\x0C\xFF\xB8\x0B\x08\x00\x1D\x00\x00\x00\x80\x1F\xCD\xCC\xCC\xCC"
      "\xCC\xCC\x4C\x7D\xFF\x85\x00\x00\x00";
  static const char huProgram[] =
      "\x0C\x00\x0A\x00\x8F\"\xB1\":'R\x00"
      "\x14\x00\x14\x00\x94 A:\x15\x81\x00\x00\x00\x0F\xFE\x81\x12\x00\x80\x00"
      "\x00\x00";
  static const char ascii[] = "10 PRINT\r\n20 END\r\n\x1A";
  seed("text-n88", Bytes(n88Program, n88Program + sizeof n88Program - 1));
  seed("text-hu", Bytes(huProgram, huProgram + sizeof huProgram - 1));
  seed("text-ascii", Bytes(ascii, ascii + sizeof ascii - 1));
  // The same on volumes, for the job's --text pass: a program, an ASCII
  // file and a program cut off by its file's end on each.
  {
    const Bytes program(n88Program, n88Program + sizeof n88Program - 1);
    const Bytes text(ascii, ascii + sizeof ascii - 1);
    fixture::N88Disk n88(fixture::kN88_2D);
    n88.addFile("START", "", {2}, 1, 1, 0, 0x80);
    n88.addFile("NOTE", "TXT", {3}, 1, 2, 1, 0x00);
    n88.addFile("CUT", "", {4}, 1, 3, 2, 0x80);
    // The cut one: bytes of 0x01 (a line that never ends), then the
    // program's first line and part of its second up to the file's end.
    const auto put = [&n88](int cluster, const Bytes& bytes, std::uint8_t fill, std::size_t at) {
      Bytes& sector = n88.sector(n88.clusterTrack(cluster), n88.clusterRecord(cluster));
      std::fill(sector.begin(), sector.end(), fill);
      std::copy(bytes.begin(), bytes.end(), sector.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(2, program, 0x00, 0);
    put(3, text, 0x00, 0);
    put(4, Bytes(program.begin(), program.begin() + 40), 0x01, 256 - 40);
    seed("n88-2d-programs", fixture::build({onlyTracks(n88.image("N88"), 0, 5, 37)}));
    const Bytes huBytes(huProgram, huProgram + sizeof huProgram - 1);
    fixture::HuDisk hu(fixture::kHu2D);
    hu.addFile({"GAME", "BAS", 0x02, {2}, 1, static_cast<std::uint16_t>(huBytes.size())}, 1);
    hu.addFile({"README", "", 0x04, {3}, 1, static_cast<std::uint16_t>(text.size())}, 2);
    hu.addFile({"CUT", "BAS", 0x02, {4}, 1, 20}, 3);
    for (const auto& [cluster, bytes] :
         {std::make_pair(2, huBytes), std::make_pair(3, text), std::make_pair(4, huBytes)}) {
      std::copy(bytes.begin(), bytes.end(), hu.sector(16 * cluster).begin());
    }
    seed("hu-2d-programs", fixture::build({onlyTracks(hu.image("HU"), 0, 5, -1)}));
  }

  // The other containers, each within the targets' largest input: an FDI
  // file whole and one of the flat layout cut short, an NFD file whose table
  // the input's end cuts and one whose data starts inside its table, and a
  // DIM file of a few tracks.
  {
    seed("fdi-small", fixture::fdiOf(fixture::pattern(4 * 2 * 8 * 256, 21), 4, 2, 8, 256, 32));
    fixture::FormattedDisk flat(40);
    flat.addFile("README", "TXT", fixture::pattern(1500, 22));
    const Bytes raw = fixture::rawOf(flat.image());
    seed("fdi-flat-cut", truncated(fixture::fdiOf(raw, 40, 2, 9, 512, 32), 60000));
    fixture::Image records;
    records.tracks[0].records = {fixture::record(0, 0, 1, 1, fixture::pattern(256, 23)),
                                 fixture::record(0, 0, 2, 3, fixture::pattern(1024, 24))};
    records.tracks[0].records[1].deleted = 0x10;
    records.tracks[1].records = {fixture::record(0, 1, 1, 0, fixture::pattern(128, 25))};
    records.tracks[1].records[0].density = 0x40;
    records.tracks[1].records[0].status = 0xB0;
    const Bytes nfd = fixture::nfdOf(records, "NFD SEED");
    seed("nfd-table-cut", truncated(nfd, 65536));
    Bytes inside(nfd.begin(), nfd.begin() + 0x120 + 2 * 26 * 16);
    inside[0x110] = static_cast<std::uint8_t>(inside.size());
    inside[0x111] = static_cast<std::uint8_t>(inside.size() >> 8);
    inside[0x112] = inside[0x113] = 0;
    inside.insert(inside.end(), nfd.begin() + 0x10A00, nfd.end());
    seed("nfd-data-in-table", inside);
    Bytes present(160, 0);
    for (int t : {0, 1, 2, 5, 9, 10}) present[static_cast<std::size_t>(t)] = 1;
    seed("dim-2hq", fixture::dimOf(fixture::pattern(6 * 18 * 512, 26), 0x09, 18 * 512, present));
    // A headerless 160 KB disk whose first sector reads as a blank D88 image
    // past the file's end.
    Bytes blank = fixture::pattern(163840, 27);
    std::fill(blank.begin() + 0x20, blank.begin() + 0x2B0, std::uint8_t{0});
    blank[0x1C] = blank[0x1D] = 0, blank[0x1E] = 0x21, blank[0x1F] = 0;
    seed("raw-blank-header", blank);
    // A headerless 720 KB disk whose PC-98 boot sector reads as a D88 header
    // claiming 2.4 GB, and files that an archive's signature names.
    Bytes ipl(737280, 0);
    const Bytes boot = fixture::bootSector(fixture::BootCode::pc98Ipl, 512);
    std::copy(boot.begin(), boot.end(), ipl.begin());
    seed("raw-ipl-claiming-gigabytes", ipl);
    seed("zip", fixture::foreignFile(fixture::Foreign::zip, 4000));
    seed("zip-empty", fixture::foreignFile(fixture::Foreign::emptyZip, 22));
    seed("tar", fixture::foreignFile(fixture::Foreign::tar, 4000));
  }

  // Hostile tracks: a flood of records before a flat disk's own, and a
  // staircase of entries 16 bytes apart into one run, so that the targets
  // start from tracks of thousands of records.
  fixture::FormattedDisk floodDisk(2);
  floodDisk.addFile("FLOOD", "BIN", fixture::pattern(2000, 15));
  fixture::Image flooded = floodDisk.image("FLOOD");
  std::vector<fixture::Record> floodRecords;
  for (int k = 0; k < 6000; ++k) {
    floodRecords.push_back(fixture::record(static_cast<std::uint8_t>(k),
                                           static_cast<std::uint8_t>(k >> 8), 0xF0, 0, {}));
  }
  flooded.tracks[0].records.insert(flooded.tracks[0].records.begin(), floodRecords.begin(),
                                   floodRecords.end());
  seed("flooded-track", fixture::build({flooded}));
  fixture::Image stairs;
  stairs.tracks[0].records = floodRecords;
  Bytes staircase = fixture::build({stairs});
  const std::uint32_t first = 0x2B0;
  for (std::uint32_t t = 1; t < 164; ++t) {
    for (int b = 0; b < 4; ++b) {
      staircase[0x20 + 4 * t + static_cast<std::uint32_t>(b)] =
          static_cast<std::uint8_t>((first + 16 * t) >> (8 * b));
    }
  }
  seed("staircase", staircase);
  return 0;
}
