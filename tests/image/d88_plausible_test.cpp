// Which files are D88 files: those whose first image is one by structure.
// Real images, whole or cut after their first track, are; archives,
// documents, executables, random bytes and headerless disks whose boot
// sector happens to parse as a header are not.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container_files.h"
#include "d88_image.h"
#include "fbasic_disk.h"
#include "foreign_files.h"
#include "formatted_disk.h"
#include "hu_disk.h"
#include "n88_disk.h"
#include "raw_disk.h"
#include "reader_file.h"
#include "sample.h"

namespace {

using fixture::Bytes;
using fixture::ReaderFile;

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k)
    bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}

std::uint32_t get32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                    bytes[at + 3] << 24);
}

// The sizes a headerless file is taken for, with the sector size of each one's boot sector.
const struct {
  std::size_t bytes;
  std::size_t sectorSize;
} kHeaderlessSizes[] = {{163840, 256},  {327680, 256},  {368640, 512},   {655360, 256},
                        {737280, 512},  {1228800, 512}, {1261568, 1024}, {1474560, 512},
                        {1021696, 128}, {1025024, 256}};

// Real D88 files of each fixture: one disk or several, of every layout.
std::vector<std::pair<std::string, Bytes>> realFiles() {
  fixture::FormattedDisk flat(80);
  flat.addFile("README", "TXT", fixture::pattern(3000, 1));
  fixture::FormattedDisk second(40);
  second.addFile("GAME", "BAS", fixture::pattern(20000, 2));
  fixture::N88Disk n88(fixture::kN88_2HD);
  fixture::HuDisk hu(fixture::kHu2D);
  fixture::FBasicDisk fbasic;
  fixture::Image fm;
  for (int r = 1; r <= 16; ++r)
    fm.tracks[0].records.push_back(
        fixture::record(0, 0, static_cast<std::uint8_t>(r), 0, fixture::pattern(128, 3)));
  fm.mediaType = 0x30;
  fm.writeProtect = 0x10;
  const Bytes twoHd =
      fixture::rawOf(fixture::imageFromRaw(fixture::pattern(77 * 2 * 8 * 1024, 4), {77, 2, 8, 3}));
  return {{"a flat disk", fixture::build({flat.image("FLAT")})},
          {"two disks", fixture::build({flat.image(), second.image()})},
          {"N88-BASIC 2HD", fixture::build({n88.image()})},
          {"Hu-BASIC 2D", fixture::build({hu.image()})},
          {"F-BASIC", fixture::build({fbasic.image()})},
          {"one track of FM sectors, one side, write-protected", fixture::build({fm})},
          {"2HD of 8 x 1024", fixture::build({fixture::imageFromRaw(twoHd, {77, 2, 8, 3})})},
          {"the sample", fixture::sampleImage()}};
}

TEST(D88Detection, RealFilesWholeAndCutAfterTheirFirstTrackAreD88) {
  for (const auto& [what, whole] : realFiles()) {
    SCOPED_TRACE(what);
    // The first track's start, and the next track's (or the image's end).
    std::uint32_t first = 0, second = get32(whole, 0x1C);
    for (std::size_t t = 0; t < 164; ++t) {
      const std::uint32_t entry = get32(whole, 0x20 + 4 * t);
      if (first == 0) first = entry;
      if (entry > first && entry < second) second = entry;
    }
    ASSERT_GT(first, 0u);
    const struct {
      const char* where;
      std::size_t size;
      Container container;
    } cuts[] = {
        {"whole", whole.size(), Container::d88},
        {"half way", whole.size() / 2, Container::d88},
        {"after the first track", second, Container::d88},
        {"inside the first record of the first track", first + 20, Container::d88},
        {"after the first record's header", first + 16, Container::d88},
        // Nothing of a track is left: neither a D88 file nor one of a headerless size.
        {"after the header", first, Container::none},
    };
    for (const auto& cut : cuts) {
      SCOPED_TRACE(cut.where);
      ReaderFile file(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut.size)));
      EXPECT_EQ(file.reader.container(), cut.container);
      EXPECT_EQ(file.reader.archive(), Archive::none);
      if (cut.container == Container::d88) {
        ASSERT_TRUE(file.reader.selectImage(0));
        EXPECT_EQ(file.reader.diskSize(), get32(whole, 0x1C));
      }
    }
  }
}

// Each field the rule reads, changed alone in an image that is D88.
TEST(D88Detection, EachFieldOfTheHeaderAndFirstTrackDecides) {
  fixture::Image image;
  for (int t = 0; t < 4; ++t) {
    for (int r = 1; r <= 3; ++r) {
      image.tracks[t].records.push_back(fixture::record(
          static_cast<std::uint8_t>(t / 2), static_cast<std::uint8_t>(t % 2),
          static_cast<std::uint8_t>(r), 1, fixture::pattern(256, static_cast<std::uint32_t>(r))));
    }
  }
  const Bytes d88 = fixture::build({image});
  const auto edit = [&d88](auto change) {
    Bytes bytes = d88;
    change(bytes);
    return bytes;
  };
  const std::uint32_t size = get32(d88, 0x1C);
  const std::uint32_t track0 = get32(d88, 0x20), track1 = get32(d88, 0x24);
  // The same disk under a header of 160 entries: every offset 16 bytes less.
  Bytes shortHeader = d88;
  shortHeader.erase(shortHeader.begin() + 0x2A0, shortHeader.begin() + 0x2B0);
  put32(shortHeader, 0x1C, size - 16);
  for (int t = 0; t < 4; ++t)
    put32(shortHeader, 0x20 + 4 * static_cast<std::size_t>(t),
          get32(d88, 0x20 + 4 * static_cast<std::size_t>(t)) - 16);
  const struct {
    const char* what;
    Bytes bytes;
    Container container;
  } cases[] = {
      {"as built", d88, Container::d88},
      {"a header of 160 track entries", shortHeader, Container::d88},
      {"write-protected", edit([](Bytes& b) { b[0x1A] = 0x10; }), Container::d88},
      {"a write-protect byte of 0x01", edit([](Bytes& b) { b[0x1A] = 0x01; }), Container::none},
      {"a write-protect byte of 0xFF", edit([](Bytes& b) { b[0x1A] = 0xFF; }), Container::none},
      {"media 0x10", edit([](Bytes& b) { b[0x1B] = 0x10; }), Container::d88},
      {"media 0x20", edit([](Bytes& b) { b[0x1B] = 0x20; }), Container::d88},
      {"media 0x40", edit([](Bytes& b) { b[0x1B] = 0x40; }), Container::d88},
      {"media 0x50", edit([](Bytes& b) { b[0x1B] = 0x50; }), Container::none},
      {"media 0x01", edit([](Bytes& b) { b[0x1B] = 0x01; }), Container::none},
      {"a disk size below a header's", edit([](Bytes& b) { put32(b, 0x1C, 671); }),
       Container::none},
      {"a disk size past the file's end", edit([&](Bytes& b) { put32(b, 0x1C, size + 100000); }),
       Container::d88},
      {"an entry inside the header", edit([](Bytes& b) { put32(b, 0x30, 0x100); }),
       Container::none},
      {"an entry past the disk size", edit([&](Bytes& b) { put32(b, 0x30, size + 1); }),
       Container::none},
      {"an entry at the disk size: an empty last track",
       edit([&](Bytes& b) { put32(b, 0x30, size); }), Container::d88},
      {"two tracks out of order",
       edit([&](Bytes& b) { put32(b, 0x20, track1), put32(b, 0x24, track0); }), Container::none},
      {"two entries naming one start", edit([&](Bytes& b) { put32(b, 0x24, track0); }),
       Container::d88},
      {"the first track absent", edit([](Bytes& b) { put32(b, 0x20, 0); }), Container::d88},
      {"the first record's count 0", edit([&](Bytes& b) { b[track0 + 4] = 0, b[track0 + 5] = 0; }),
       Container::none},
      {"the second record's count differs", edit([&](Bytes& b) { b[track0 + 16 + 256 + 4] = 2; }),
       Container::none},
      {"a record of another track's count differs",
       edit([&](Bytes& b) { b[track1 + 16 + 256 + 4] = 2; }), Container::d88},
      {"the first record's size code 9 and side 5 on every track", edit([&](Bytes& b) {
         for (int t = 0; t < 4; ++t) b[get32(d88, 0x20 + 4 * static_cast<std::size_t>(t)) + 1] = 5;
       }),
       Container::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderFile file(c.bytes);
    EXPECT_EQ(file.reader.container(), c.container);
  }
}

// Archives and compressed files are named by their signature; documents,
// executables and random bytes are no container at all. At a headerless
// disk's size, only an archive keeps its name: the rest is that disk.
TEST(D88Detection, NoForeignFileIsTakenForD88) {
  using fixture::Foreign;
  const struct {
    Foreign kind;
    Archive archive;
  } kinds[] = {{Foreign::zip, Archive::zip},           {Foreign::lzh, Archive::lzh},
               {Foreign::sevenZip, Archive::sevenZip}, {Foreign::rar, Archive::rar},
               {Foreign::cab, Archive::cab},           {Foreign::gzip, Archive::gzip},
               {Foreign::bzip2, Archive::bzip2},       {Foreign::xz, Archive::xz},
               {Foreign::zstd, Archive::zstd},         {Foreign::tar, Archive::tar},
               {Foreign::pdf, Archive::none},          {Foreign::png, Archive::none},
               {Foreign::elf, Archive::none},          {Foreign::pe, Archive::none}};
  for (const auto& k : kinds) {
    for (const std::size_t size : {std::size_t{3000}, std::size_t{100000}, std::size_t{737280}}) {
      SCOPED_TRACE(std::string(fixture::foreignName(k.kind)) + " of " + std::to_string(size) +
                   " bytes");
      ReaderFile file(fixture::foreignFile(k.kind, size, static_cast<std::uint32_t>(size)));
      EXPECT_EQ(file.reader.archive(), k.archive);
      EXPECT_EQ(file.reader.container(),
                size == 737280 && k.archive == Archive::none ? Container::raw : Container::none);
    }
  }
  // Shorter than a header: an archive is named all the same, anything else
  // is an empty container.
  {
    ReaderFile file(fixture::foreignFile(Foreign::emptyZip, 22));
    EXPECT_EQ(file.reader.archive(), Archive::zip);
    EXPECT_EQ(file.reader.container(), Container::none);
    EXPECT_EQ(file.reader.imageCount(), 0);
  }
  for (const Bytes& bytes : {Bytes(), Bytes(687, 0x41), fixture::foreignFile(Foreign::pdf, 600)}) {
    ReaderFile file(bytes);
    EXPECT_EQ(file.reader.archive(), Archive::none);
    EXPECT_EQ(file.reader.container(), Container::d88);
    EXPECT_EQ(file.reader.imageCount(), 0);
  }
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE(seed);
    const std::size_t size = 688 + seed * 997;
    ReaderFile file(fixture::pattern(size, seed));
    EXPECT_EQ(file.reader.container(), Container::none);
  }
}

// A headerless disk of each size of the table whose first sector is a boot
// loader, over random bytes or over an empty disk (zeros, or a formatter's
// E5), is that disk: its boot sector is no D88 header.
TEST(D88Detection, BootSectorsOfHeaderlessDisksAreNoHeader) {
  using fixture::BootCode;
  for (const auto& size : kHeaderlessSizes) {
    for (const BootCode code : {BootCode::x86Short, BootCode::x86Near, BootCode::z80,
                                BootCode::m6809, BootCode::pc98Ipl}) {
      for (const int fill : {-1, 0x00, 0xE5}) {
        SCOPED_TRACE(std::string(fixture::bootName(code)) + " on " + std::to_string(size.bytes) +
                     " bytes of " +
                     (fill < 0    ? "random bytes"
                      : fill == 0 ? "zeros"
                                  : "E5"));
        Bytes disk = fill < 0 ? fixture::pattern(size.bytes, static_cast<std::uint32_t>(size.bytes))
                              : Bytes(size.bytes, static_cast<std::uint8_t>(fill));
        const Bytes boot = fixture::bootSector(code, size.sectorSize);
        std::copy(boot.begin(), boot.end(), disk.begin());
        ReaderFile file(disk);
        EXPECT_EQ(file.reader.container(), Container::raw);
        ASSERT_TRUE(file.reader.selectImage(0));
        EXPECT_EQ(file.reader.diskSize(), size.bytes);
      }
    }
  }
}

// A D88 header that claims more than twice a file of a headerless size is
// that disk's first sector; cut D88 files of other sizes stay D88 files.
TEST(D88Detection, AClaimFarPastTheFileLeavesAHeaderlessSizeHeaderless) {
  fixture::FormattedDisk disk(80);
  disk.addFile("README", "TXT", fixture::pattern(3000, 1));
  Bytes d88 = fixture::build({disk.image()});
  const struct {
    std::size_t size;
    std::uint32_t diskSize;
    Container container;
  } cases[] = {
      {737280, 0x90000000u, Container::raw},
      {737280, 2 * 737280 + 1, Container::raw},
      {737280, 2 * 737280, Container::d88},
      {737280, static_cast<std::uint32_t>(d88.size()),
       Container::d88},  // a D88 file cut to that size
      {737281, 0x90000000u, Container::d88},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes claiming " + std::to_string(c.diskSize));
    Bytes bytes(d88.begin(), d88.begin() + static_cast<std::ptrdiff_t>(c.size));
    put32(bytes, 0x1C, c.diskSize);
    ReaderFile file(bytes);
    EXPECT_EQ(file.reader.container(), c.container);
  }
}

}  // namespace
