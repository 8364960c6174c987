// Whole disks out, end to end: raw sector images of every geometry, damaged
// and irregular disks, the round trip through mtools, single-disk D88 files
// and their round trip through cat, and the sector map.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mtools_volume.h"
#include "raw_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::Geometry;
using fixture::RunResult;
namespace fs = std::filesystem;

// Restates the listing line of one raw image. `track0` is joined straight to the size, so a caller
// passes it with its leading space, as in " TRACK0:26x128".
std::string rawLine(int disk, int cylinders, int heads, int sectors, int bytes, std::uint64_t size,
                    const std::string& track0 = "") {
  char line[160];
  std::snprintf(line, sizeof line,
                "%02d.img        CYLINDERS:%d HEADS:%d SECTORS:%d BYTES:%d SIZE:%llu%s\n", disk,
                cylinders, heads, sectors, bytes, static_cast<unsigned long long>(size),
                track0.c_str());
  return line;
}

// `a` is a copy, so the caller's bytes stay as they were unless the result is assigned back, as
// the cat round trip does to grow its file.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each geometry's raw image comes back byte for byte, whatever order the
// records of a track stand in.
TEST(WholeDiskRun, RawImagesOfEveryGeometry) {
  const struct {
    const char* what;
    Geometry geometry;
    bool reversed;     // each track's records in descending R
    bool track0Of128;  // track 0 holds 26 sectors of 128 bytes in FM
    std::string track0;
  } cases[] = {
      {"2D, 16 x 256", {40, 2, 16, 1}, true, false, ""},
      {"2DD, 16 x 256", {80, 2, 16, 1}, false, false, ""},
      {"2HD, 8 x 1024", {77, 2, 8, 3}, false, false, ""},
      {"1.44 MB, 18 x 512", {80, 2, 18, 2}, false, false, ""},
      {"one side at track index 2 x C", {40, 1, 16, 1, false}, false, false, ""},
      {"one side at track index C", {40, 1, 16, 1, true}, false, false, ""},
      {"2HD, track 0 of 26 x 128", {77, 2, 26, 1}, false, true, " TRACK0:26x128"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Geometry& g = c.geometry;
    // A size code n stands for 128 << n bytes, hence the shift by 7 + n: 16 sectors of code 1 make
    // 16 << 8, or 4096 bytes a track.
    const std::size_t trackBytes = static_cast<std::size_t>(g.sectors) << (7 + g.sizeCode);
    Bytes raw = fixture::pattern(trackBytes * static_cast<std::size_t>(g.cylinders * g.heads), 7);
    fixture::Image image = fixture::imageFromRaw(raw, g, "RAW");
    // Track 0 is replaced in the image and in the expected bytes alike. Its 26 sectors of 128
    // bytes take 3328 bytes where the pattern had 26 x 256 = 6656, so the expected file is shorter
    // and the later tracks move up.
    if (c.track0Of128) {
      const Bytes small = fixture::pattern(26 * 128, 9);
      fixture::Track& track0 = image.tracks[0];
      track0.records.clear();
      for (int r = 1; r <= 26; ++r) {
        fixture::Record record =
            fixture::record(0, 0, static_cast<std::uint8_t>(r), 0,
                            Bytes(small.begin() + (r - 1) * 128, small.begin() + r * 128));
        // 0x40 is the density that the sector map, tested below, prints as FM.
        record.density = 0x40;
        track0.records.push_back(record);
      }
      raw = concat(small, Bytes(raw.begin() + static_cast<std::ptrdiff_t>(trackBytes), raw.end()));
    }
    // Only the order of the records in the image changes, while `raw` stays as it is: the tool has
    // to place sectors by R and not by where they stand.
    if (c.reversed) {
      for (auto& [index, track] : image.tracks)
        std::reverse(track.records.begin(), track.records.end());
    }
    fixture::UnpackRun run(fixture::build({image}), false);
    const RunResult result = fixture::runTool({"--raw", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              rawLine(1, g.cylinders, g.heads, g.sectors, 128 << g.sizeCode, raw.size(), c.track0));
    EXPECT_EQ(run.outputs(), (std::map<std::string, Bytes>{{"01.img", raw}}));
  }
}

// A sector the image lacks, or holds in part, is zeros past what it holds.
TEST(WholeDiskRun, MissingAndShortSectorsAreZerosAndDamage) {
  const Geometry g{40, 2, 16, 1};
  const Bytes raw = fixture::pattern(40 * 2 * 16 * 256, 3);
  fixture::Image image = fixture::imageFromRaw(raw, g);
  Bytes expected = raw;
  // Track 3 lacks R 5; R 6 of track 4 holds 100 bytes.
  auto& track3 = image.tracks[3].records;
  // Sectors count from 1, so index 4 is R 5. The record is removed whole, header and data.
  track3.erase(track3.begin() + 4);
  // Three tracks of 16 sectors and four sectors of track 3 come before the gap, so it starts at
  // sector 52, byte 13312. The sectors after it keep their places.
  std::fill_n(expected.begin() + (3 * 16 + 4) * 256, 256, 0);
  auto& short6 = image.tracks[4].records[5];
  short6.data.resize(100);
  // The 100 bytes held stay, and the other 156 of the 256 become zeros.
  std::fill_n(expected.begin() + (4 * 16 + 5) * 256 + 100, 156, 0);
  fixture::UnpackRun run(fixture::build({image}), false);
  const RunResult result = fixture::runTool({"--raw", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "disk 1: damaged\n");
  EXPECT_EQ(fixture::readFile(run.out / "01.img"), expected);

  // The file ends inside the last track, 1000 bytes early: three records and
  // 184 bytes of the data before them are gone.
  const Bytes whole = fixture::build({fixture::imageFromRaw(raw, g)});
  // Each record is stored as a 16-byte header and 256 bytes of data, 272 in all. Three records
  // take 816 of the 1000 bytes, and the remaining 184 come off the data of the record before them.
  const Bytes cut(whole.begin(), whole.end() - 1000);
  Bytes expectedCut = raw;
  // Headers are not part of the raw image, so 1000 bytes lost from the file are only 3 x 256 + 184
  // = 952 zeros here. The fourth sector from the end keeps its first 72 bytes.
  std::fill(expectedCut.end() - (3 * 256 + 184), expectedCut.end(), 0);
  fixture::UnpackRun truncated(cut, false);
  const RunResult cutResult =
      fixture::runTool({"--raw", truncated.imagePath.string()}, truncated.out);
  EXPECT_EQ(cutResult.status, 1);
  EXPECT_EQ(cutResult.err, "disk 1: damaged\n");
  EXPECT_EQ(fixture::readFile(truncated.out / "01.img"), expectedCut);
}

// Each case breaks one property that a raw image relies on to place its sectors by arithmetic. The
// disk is refused with a hint at --sectors and the exit status is 1, but the run goes on to the
// next disk. The last part is different: its geometry is uniform and only the data is lacking, so
// it is reported as damaged.
TEST(WholeDiskRun, IrregularDisksAreRefused) {
  const Geometry g{10, 2, 9, 2};
  const Bytes raw = fixture::pattern(10 * 2 * 9 * 512, 5);
  // Builds a new image at each call, so one case's change does not reach another case or the sound
  // disk that follows it.
  const auto base = [&] { return fixture::imageFromRaw(raw, g); };
  struct Case {
    const char* what;
    fixture::Image image;
  };
  std::vector<Case> cases;
  {
    fixture::Image image = base();
    // Code and data shrink together, to 1 and 256 bytes, so the track is consistent in itself and
    // differs only from the other tracks.
    for (auto& record : image.tracks[5].records) record.n = 1, record.data.resize(256);
    cases.push_back({"a track of another size", image});
  }
  {
    fixture::Image image = base();
    // Track 6 is cylinder 3, head 0, so the tenth sector's ID fits its place and only the count of
    // sectors is out of line.
    image.tracks[6].records.push_back(fixture::record(3, 0, 10, 2, Bytes(512, 1)));
    cases.push_back({"a track with a sector more", image});
  }
  {
    fixture::Image image = base();
    // Index 3 was R 4. The track still has nine records, so a check of the count alone would pass
    // it, though R 2 is there twice and R 4 not at all.
    image.tracks[7].records[3].r = 2;
    cases.push_back({"a sector twice", image});
  }
  {
    fixture::Image image = base();
    // Tracks 10 to 19 stay, so this is a hole inside the disk and not just a shorter disk.
    image.tracks.erase(9);
    cases.push_back({"a gap in the tracks", image});
  }
  {
    fixture::Image image = base();
    // Only the code in the header changes, to 1024 bytes, while the data stays at 512 and the
    // other eight records keep code 2.
    image.tracks[8].records[0].n = 3;
    cases.push_back({"sizes mixed in a track", image});
  }
  {
    fixture::Image image;
    cases.push_back({"no track at all", image});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sound disk after it is still written.
    fixture::UnpackRun run(fixture::build({c.image, base()}), false);
    const RunResult result = fixture::runTool({"--raw", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "disk 1: no uniform geometry; see --sectors\n");
    // Only the second disk is listed, and it keeps its own number: the refused disk does not turn
    // 02.img into 01.img.
    EXPECT_EQ(result.out, rawLine(2, 10, 2, 9, 512, raw.size()));
    EXPECT_EQ(run.outputs(), (std::map<std::string, Bytes>{{"02.img", raw}}));
  }
  // Sectors that claim far more than the image holds are damage, and are not written.
  fixture::Image hollow;
  // Code 7 claims 16384 bytes a sector, so 80 tracks of 16 sectors claim 20971520 bytes, while
  // each record holds none. The IDs follow the tracks, two heads to a cylinder, so the geometry
  // itself is uniform.
  for (int t = 0; t < 80; ++t) {
    for (int r = 1; r <= 16; ++r) {
      fixture::Record record =
          fixture::record(static_cast<std::uint8_t>(t / 2), static_cast<std::uint8_t>(t % 2),
                          static_cast<std::uint8_t>(r), 7, Bytes());
      hollow.tracks[t].records.push_back(record);
    }
  }
  fixture::UnpackRun run(fixture::build({hollow}), false);
  const RunResult result = fixture::runTool({"--raw", "--json", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "disk 1: damaged\n");
  EXPECT_NE(result.out.find(
                "{\"disk\": 1, \"raw\": null, \"damaged\": true, \"result\": \"notWritten\"}\n"),
            std::string::npos);
  EXPECT_TRUE(run.outputs().empty());
}

// A FAT volume made by mtools, wrapped in D88 and exported, is the volume
// mtools made, and mtools reads it.
TEST(WholeDiskRun, RawFatVolumeRoundTripsThroughMtools) {
  // A machine without mtools fails this test instead of skipping it, so the round trip cannot go
  // unchecked unnoticed.
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  fixture::ScratchDir dir;
  fixture::MtoolsVolume fat(dir / "v.raw", {80, 2, 18, 2});
  fat.makeFolder("GAMES");
  fat.write("GAMES/START.BAT", fixture::pattern(5000, 1));
  fat.write("README.TXT", fixture::pattern(70000, 2));
  // Stops here if mtools could not build the volume, since the comparisons below would then prove
  // nothing.
  ASSERT_TRUE(fat.ok());
  fixture::UnpackRun run(fixture::build({fat.image()}), false);
  const RunResult result = fixture::runTool({"--raw", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fixture::readFile(run.out / "01.img"), fat.bytes());
  if (!fixture::toolIsWindows()) {
    EXPECT_EQ(fixture::mtoolsTree(run.out / "01.img"), fat.tree());
  }
}

// Sixty-four disks, each its own D88 file, and back again through cat.
TEST(WholeDiskRun, SplitDisksRoundTripThroughCat) {
  std::vector<fixture::Image> images;
  // The pattern's seed, the name and the media type vary with the number, so a disk swapped with
  // its neighbour or written twice would show in the joined bytes.
  for (int disk = 1; disk <= 64; ++disk) {
    fixture::Image image =
        fixture::imageFromRaw(fixture::pattern(2 * 2 * 9 * 512, static_cast<std::uint32_t>(disk)),
                              {2, 2, 9, 2}, "DISK " + std::to_string(disk));
    image.mediaType = static_cast<std::uint8_t>(disk % 2 == 0 ? 0x10 : 0x00);
    images.push_back(image);
  }
  const Bytes file = fixture::build(images);
  fixture::UnpackRun run(file, false);
  const RunResult result =
      fixture::runTool({"--split", "-C", "d", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  Bytes joined;
  for (int disk = 1; disk <= 64; ++disk) {
    char name[16];
    std::snprintf(name, sizeof name, "d/%02d.d88", disk);
    // Files are joined by number and not by directory order, since the result has to equal the
    // disks in their order in the image.
    joined = concat(joined, fixture::readFile(run.out / name));
  }
  EXPECT_EQ(joined, file);
  // Each file reads as its disk did in the whole file.
  const RunResult whole =
      fixture::runTool({"-l", "-v", "-F", "auto", "-d", "37", run.imagePath.string()}, run.out);
  const RunResult alone =
      fixture::runTool({"-l", "-v", "-F", "auto", (run.out / "d" / "37.d88").string()}, run.out);
  // Only the text from the first " SIZE:" on is compared, so what comes before it may differ. If
  // the mark were missing, substr would throw at npos and fail the test, not compare two empty
  // strings.
  EXPECT_EQ(alone.out.substr(alone.out.find(" SIZE:")), whole.out.substr(whole.out.find(" SIZE:")));
  // -O gives the same bytes on standard output.
  EXPECT_EQ(fixture::runTool({"--split", "-O", run.imagePath.string()}, run.out).out,
            std::string(file.begin(), file.end()));
}

// The file holds the same disk twice and loses its last 5000 bytes, all of them from the second.
// That disk has to be written at the length it really has, with its header stating that length,
// and its expected bytes are then a prefix of the first disk.
TEST(WholeDiskRun, SplitOfAnImageCutShortCorrectsItsSize) {
  const fixture::Image image =
      fixture::imageFromRaw(fixture::pattern(4 * 2 * 9 * 512, 4), {4, 2, 9, 2});
  const Bytes first = fixture::build({image});
  const Bytes both = fixture::build({image, image});
  const Bytes cut(both.begin(), both.end() - 5000);
  fixture::UnpackRun run(cut, false);
  const RunResult result = fixture::runTool({"--split", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "disk 2: damaged\n");
  const std::size_t secondSize = cut.size() - first.size();
  EXPECT_EQ(result.out, "01.d88        SIZE:" + std::to_string(first.size()) + "\n" +
                            "02.d88        SIZE:" + std::to_string(secondSize) + "\n");
  Bytes second = fixture::readFile(run.out / "02.d88");
  ASSERT_EQ(second.size(), secondSize);
  // The size is stored low byte first from 0x1C. Three bytes reach far beyond this disk's size,
  // and the fourth is covered by the full comparison below.
  EXPECT_EQ(second[0x1C] | second[0x1D] << 8 | second[0x1E] << 16, static_cast<int>(secondSize));
  // Puts back the size of the whole disk, the one field allowed to differ, so that all other bytes
  // can be compared with the sound disk.
  second[0x1C] = first[0x1C], second[0x1D] = first[0x1D], second[0x1E] = first[0x1E];
  EXPECT_EQ(second, Bytes(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(secondSize)));
  EXPECT_EQ(fixture::readFile(run.out / "01.d88"), first);
}

// Every record of the map, and what sets a record apart, easy to find.
TEST(WholeDiskRun, SectorMapMarksWhatCopyProtectionUses) {
  fixture::Image image;
  auto& track0 = image.tracks[0].records;
  track0.push_back(fixture::record(0, 0, 1, 1, Bytes(256, 1)));
  fixture::Record fm = fixture::record(0, 0, 2, 0, Bytes(128, 2));
  fm.density = 0x40;
  track0.push_back(fm);
  fixture::Record deleted = fixture::record(0, 0, 3, 1, Bytes(256, 3));
  deleted.deleted = 0x10;
  track0.push_back(deleted);
  fixture::Record error = fixture::record(0, 0, 4, 1, Bytes(256, 4));
  error.status = 0xB0;
  track0.push_back(error);
  // Track 1 is cylinder 0, head 1, but the ID says C 0x28, H 0. Code 6 claims 8192 bytes where 100
  // are held, so the record earns both !id and !length.
  image.tracks[1].records.push_back(
      fixture::record(0x28, 0, 0xF5, 6, Bytes(100, 5)));                      // foreign ID, short
  fixture::Record everything = fixture::record(0x50, 1, 1, 2, Bytes(10, 6));  // the longest line
  everything.deleted = 0x10;
  everything.status = 0x40;
  image.tracks[2].records.push_back(everything);
  fixture::UnpackRun run(fixture::build({image}), false);
  const RunResult result = fixture::runTool({"--sectors", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  // The FM record carries no mark: its 128 bytes agree with code 0, and density alone does not
  // count as unusual. A record with several marks has them in the fixed order id, length, deleted,
  // status.
  EXPECT_EQ(result.out,
            "DISK:01 TRACK:00 C:00 H:00 R:01 N:01 LENGTH:0100 MFM normal  STATUS:00\n"
            "DISK:01 TRACK:00 C:00 H:00 R:02 N:00 LENGTH:0080 FM  normal  STATUS:00\n"
            "DISK:01 TRACK:00 C:00 H:00 R:03 N:01 LENGTH:0100 MFM deleted STATUS:00 !deleted\n"
            "DISK:01 TRACK:00 C:00 H:00 R:04 N:01 LENGTH:0100 MFM normal  STATUS:b0 !status\n"
            "DISK:01 TRACK:01 C:28 H:00 R:f5 N:06 LENGTH:0064 MFM normal  STATUS:00 !id !length\n"
            "DISK:01 TRACK:02 C:50 H:01 R:01 N:02 LENGTH:000a MFM deleted STATUS:40 !id !length "
            "!deleted !status\n");
  EXPECT_TRUE(run.outputs().empty());
  const RunResult json =
      fixture::runTool({"--sectors", "--json", "-d", "1", run.imagePath.string()}, run.out);
  // JSON gives the same ID in decimal: 0x28 is 40 and 0xF5 is 245. "record" counts through the
  // whole disk, four on track 0 before this one, while "index" starts again at 1 on each track.
  EXPECT_NE(json.out.find(
                "{\"disk\": 1, \"record\": 5, \"track\": 1, \"index\": 1, \"c\": 40, \"h\": 0, "
                "\"r\": 245, \"n\": 6, \"count\": 1, \"dataLength\": 100, \"density\": \"MFM\", "
                "\"deleted\": false, \"status\": 0, \"unusual\": [\"id\", \"length\"]}\n"),
            std::string::npos)
      << json.out;
  // A track cut off by the file's end: the map lacks its rest.
  const Bytes whole = fixture::build({image});
  // The 26 bytes are the last record's 16-byte header and its 10 bytes of data, so the file ends
  // exactly between two records and the loss shows only because track 2 has nothing left.
  fixture::UnpackRun cut(Bytes(whole.begin(), whole.end() - 26), false);  // the last header gone
  const RunResult cutResult = fixture::runTool({"--sectors", cut.imagePath.string()}, cut.out);
  EXPECT_EQ(cutResult.status, 1);
  EXPECT_EQ(cutResult.err, "disk 1: damaged\n");
}

// The options combine with whole disks as with files.
TEST(WholeDiskRun, Options) {
  const Geometry g{2, 2, 9, 2};
  const Bytes raw1 = fixture::pattern(2 * 2 * 9 * 512, 1);
  const Bytes raw2 = fixture::pattern(2 * 2 * 9 * 512, 2);
  fixture::UnpackRun run(
      fixture::build({fixture::imageFromRaw(raw1, g), fixture::imageFromRaw(raw2, g)}), false);
  const std::string image = run.imagePath.string();
  // The runs share one output folder. It is emptied where files of an earlier run would change
  // what the next one does or what is compared.
  const auto fresh = [&] {
    fs::remove_all(run.out);
    fs::create_directory(run.out);
  };
  // -l lists and writes nothing; -s and -C place the files; -d selects.
  RunResult result = fixture::runTool({"-l", "--raw", image}, run.out);
  EXPECT_EQ(result.out,
            rawLine(1, 2, 2, 9, 512, raw1.size()) + rawLine(2, 2, 2, 9, 512, raw2.size()));
  EXPECT_TRUE(run.outputs().empty());
  // The listing run left the folder empty, so the one file expected here is the whole content.
  // With -s the disk gets a folder of its own, named by its number in the file.
  result = fixture::runTool({"--raw", "-s", "-C", "x", "-d", "2", image}, run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(run.outputs(),
            (std::map<std::string, Bytes>{{(fs::path("x") / "02" / "02.img").string(), raw2}}));
  // -O: the raw bytes one disk after another, and nothing else.
  result = fixture::runTool({"--raw", "-O", image}, run.out);
  EXPECT_EQ(result.out,
            std::string(raw1.begin(), raw1.end()) + std::string(raw2.begin(), raw2.end()));
  // -n keeps what exists.
  fresh();
  // Three bytes cannot be taken for the 18432 of the real image, so a file that was overwritten
  // would be noticed. Keeping it is no failure: the status stays 0 and disk 2 is still written.
  fixture::writeFile(run.out / "01.img", Bytes{1, 2, 3});
  result = fixture::runTool({"--raw", "-n", "--json", image}, run.out);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fixture::readFile(run.out / "01.img"), (Bytes{1, 2, 3}));
  EXPECT_EQ(fixture::readFile(run.out / "02.img"), raw2);
  EXPECT_NE(
      result.out.find(
          "{\"disk\": 1, \"raw\": {\"name\": \"01.img\", \"cylinders\": 2, \"heads\": 2, "
          "\"sectors\": 9, \"sectorSize\": 512, \"firstSector\": 1, \"track0Sectors\": 9, "
          "\"track0SectorSize\": 512, \"size\": 18432}, \"damaged\": false, \"result\": \"kept\"}"),
      std::string::npos)
      << result.out;
  // The image itself is never written, whatever the name.
  fresh();
  // The copy has the very name that --split gives disk 1 and lies in the folder the tool writes
  // to, so input and output are the same file.
  fs::copy_file(run.imagePath, run.out / "01.d88");
  const Bytes before = fixture::readFile(run.out / "01.d88");
  result = fixture::runTool({"--split", "01.d88"}, run.out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(fixture::readFile(run.out / "01.d88"), before);
  // --sectors writes nothing and makes no folder.
  fresh();
  result = fixture::runTool({"--sectors", "-C", "made", "-s", image}, run.out);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::is_empty(run.out));
  // Wrong command lines.
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } wrong[] = {
      {{"--raw", "--split", image}, "--raw and --split cannot be used together"},
      {{"--sectors", "-O", image}, "--sectors and -O cannot be used together"},
      {{"--raw", image, "A.TXT"}, "NAME operands cannot be used with --raw"},
  };
  // Each wrong command line has to end with status 1 and exactly two lines on the error output,
  // the problem and the hint at --help.
  for (const auto& w : wrong) {
    result = fixture::runTool(w.args, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "d88unpack: " + w.problem + "\nTry 'd88unpack --help'.\n");
  }
}

}  // namespace
