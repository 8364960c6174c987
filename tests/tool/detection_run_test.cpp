// What the tool takes a file for, end to end: archives made by the fixture
// builder are read and hold no disk image, other files are no disk image,
// cut D88 files and headerless disks read as what they are, and
// --container and --geometry force the reading.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container_files.h"
#include "foreign_files.h"
#include "formatted_disk.h"
#include "mtools_volume.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
namespace fs = std::filesystem;

// The tool run on `path` with `args` first, in an empty folder of its own.
struct ToolRun {
  ToolRun(const fs::path& path, const std::vector<std::string>& args) {
    fs::create_directory(out);
    std::vector<std::string> all = args;
    all.push_back(path.string());
    result = fixture::runTool(all, out);
  }
  fixture::ScratchDir dir;
  fs::path out = dir / "out";
  RunResult result;
  bool nothingWritten() const { return fs::is_empty(out); }
};

// A disk of the default layout with two files, as a D88 file.
Bytes flatDisk() {
  fixture::FormattedDisk disk(80);
  disk.addFile("README", "TXT", fixture::pattern(3000, 1));
  disk.addFile("GAME", "BIN", fixture::pattern(20000, 2));
  return fixture::build({disk.image("FLAT")});
}

TEST(DetectionRun, ArchivesAreNamedAndNothingIsWritten) {
  fixture::ScratchDir dir;
  struct Made {
    std::string name;
    std::string refusal;  // what follows "FILE: "
  };
  std::vector<Made> made;
  // Archives as the fixture builder makes them, their members junk: read
  // (archive_run_test.cpp reads those the tools make) and found to hold no
  // disk image; in a build that reads no archives, named.
  const bool read = !fixture::toolIsWindows();
  const std::string damaged = "damaged archive; not read further";
  using fixture::Foreign;
  const struct {
    Foreign kind;
    std::string refusal;
  } built[] = {{Foreign::zip, "no disk image in the archive"},
               {Foreign::lzh, damaged + " (LHa header sum error)"},
               {Foreign::sevenZip, damaged + " (Unexpected Property ID = 7e)"},
               {Foreign::rar, damaged + " (Header CRC error)"},
               {Foreign::cab, damaged + " (Invalid CAB header)"},
               {Foreign::tar, "no disk image in the archive"},
               {Foreign::gzip, "not a disk image"},
               {Foreign::bzip2, damaged + " (bzip decompression failed)"},
               {Foreign::xz, damaged + " (Lzma library error: Corrupted input data)"},
               {Foreign::zstd, damaged + " (Zstd decompression failed: Data corruption detected)"},
               {Foreign::emptyZip, "no disk image in the archive"},
               {Foreign::pdf, ""},
               {Foreign::png, ""},
               {Foreign::elf, ""},
               {Foreign::pe, ""}};
  for (const auto& b : built) {
    const std::string name = std::string("built ") + fixture::foreignName(b.kind);
    fixture::writeFile(dir / name,
                       fixture::foreignFile(b.kind, b.kind == Foreign::emptyZip ? 22 : 50000));
    made.push_back({name, b.refusal.empty() ? "not a disk image"
                          : read            ? b.refusal
                                            : "archives are not read by this build"});
  }
  fixture::writeFile(dir / "random", fixture::pattern(50000, 9));
  made.push_back({"random", "not a disk image"});
  for (const Made& m : made) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"-F", "auto", "-l"}, {"--raw"}}) {
      SCOPED_TRACE(m.name + " with " + std::to_string(options.size()) + " options");
      const ToolRun run(dir / m.name, options);
      EXPECT_EQ(run.result.status, 1);
      EXPECT_EQ(run.result.out, "");
      EXPECT_EQ(run.result.err, (dir / m.name).string() + ": " + m.refusal + "\n");
      EXPECT_TRUE(run.nothingWritten());
    }
  }
}

// An empty file, or one shorter than a D88 header, holds no image: nothing
// is printed, unless an archive's signature names it.
TEST(DetectionRun, FilesShorterThanAHeader) {
  fixture::ScratchDir dir;
  const struct {
    const char* what;
    Bytes bytes;
    int status;
    std::string err;
  } cases[] = {
      {"empty", Bytes(), 0, ""},
      {"100 bytes", Bytes(100, 0x41), 0, ""},
      {"687 bytes of a PDF file", fixture::foreignFile(fixture::Foreign::pdf, 687), 0, ""},
      {"an empty ZIP archive", fixture::foreignFile(fixture::Foreign::emptyZip, 22), 1,
       fixture::toolIsWindows() ? "archives are not read by this build\n"
                                : "no disk image in the archive\n"},
      {"the first 100 bytes of a gzip file", fixture::foreignFile(fixture::Foreign::gzip, 100), 1,
       fixture::toolIsWindows() ? "archives are not read by this build\n" : "not a disk image\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::writeFile(dir / "file", c.bytes);
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-l", "-v"}}) {
      const ToolRun run(dir / "file", options);
      EXPECT_EQ(run.result.status, c.status);
      EXPECT_EQ(run.result.out, "");
      EXPECT_EQ(run.result.err, c.err.empty() ? "" : (dir / "file").string() + ": " + c.err);
      EXPECT_TRUE(run.nothingWritten());
    }
  }
}

// A D88 file cut short reads as D88 where the file holds any of its first
// track, and the files whose sectors it holds are read whole.
TEST(DetectionRun, CutD88FilesReadAsD88) {
  const Bytes whole = flatDisk();
  const std::uint32_t track0 = whole[0x20] | whole[0x21] << 8,
                      track1 = whole[0x24] | whole[0x25] << 8;
  fixture::UnpackRun reference(whole, false);
  const RunResult all = fixture::runTool({"-l", reference.imagePath.string()}, reference.out);
  ASSERT_EQ(all.status, 0);
  ASSERT_EQ(all.out, fixture::listingLine("README.TXT", 1, 6, 3000) +
                         fixture::listingLine("GAME.BIN", 2, 3, 20000));
  const struct {
    const char* where;
    std::size_t size;
    bool d88;
    bool listed;  // the whole file's listing, and its files written whole
  } cuts[] = {
      {"after the header", track0, false, false},
      {"inside the first track", track0 + 600, true, false},
      {"after the first track", track1, true, false},
      {"half way", whole.size() / 2, true, true},
      {"one byte short", whole.size() - 1, true, true},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.where);
    fixture::UnpackRun run(
        Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut.size)), false);
    const RunResult json = fixture::runTool({"--json", "-l", run.imagePath.string()}, run.out);
    EXPECT_EQ(json.out.find("\"container\": \"d88\"") != std::string::npos, cut.d88) << json.out;
    if (!cut.d88) {
      EXPECT_EQ(json.err, run.imagePath.string() + ": not a disk image\n");
      continue;
    }
    EXPECT_EQ(json.err.find("not a disk image"), std::string::npos);
    if (!cut.listed) continue;
    const RunResult files = fixture::runTool({run.imagePath.string()}, run.out);
    EXPECT_EQ(files.out, all.out);
    EXPECT_EQ(run.outputs().at("README.TXT"), fixture::pattern(3000, 1));
    EXPECT_EQ(run.outputs().at("GAME.BIN"), fixture::pattern(20000, 2));
  }
}

// A PC-98 2HD headerless disk whose boot sector parses as a D88 header that
// claims 2.4 GB is that disk: over an empty disk, and as a FAT volume whose
// files -F auto reads.
TEST(DetectionRun, ABootSectorClaimingGigabytesLeavesTheDiskHeaderless) {
  Bytes empty(1261568, 0);
  const Bytes boot = fixture::bootSector(fixture::BootCode::pc98Ipl, 1024);
  std::copy(boot.begin(), boot.end(), empty.begin());
  fixture::UnpackRun run(empty, false);
  const RunResult json = fixture::runTool({"--json", "-l", run.imagePath.string()}, run.out);
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"container\": \"raw\""), std::string::npos) << json.out;
  if (!fixture::haveMtools()) GTEST_SKIP() << "mtools is not installed";
  fixture::ScratchDir scratch;
  fixture::MtoolsVolume volume(scratch / "v.raw", {77, 2, 8, 3});
  volume.write("FIRST.TXT", fixture::pattern(5000, 3));
  ASSERT_TRUE(volume.ok());
  Bytes fat = volume.bytes();
  // Hidden sectors 0x90000000, at the D88 header's disk size.
  fat[0x1C] = 0x00, fat[0x1D] = 0x00, fat[0x1E] = 0x00, fat[0x1F] = 0x90;
  fixture::UnpackRun fatRun(fat, false);
  const RunResult read = fixture::runTool({"-F", "auto", fatRun.imagePath.string()}, fatRun.out);
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(fatRun.outputs().at("FIRST.TXT"), fixture::pattern(5000, 3));
}

// --container takes the file for the container named whatever its content
// says; --geometry takes any file as headerless.
TEST(DetectionRun, ContainerAndGeometryForceTheReading) {
  fixture::FormattedDisk disk(80);
  disk.addFile("README", "TXT", fixture::pattern(3000, 1));
  const fixture::Image image = disk.image();
  const std::string listing = fixture::listingLine("README.TXT", 1, 6, 3000);
  Bytes odd = fixture::build({image});
  odd[0x1B] = 0x55;  // no media byte of D88: by content no D88 file
  const Bytes raw = fixture::rawOf(image);
  Bytes fdiLonger = fixture::fdiOf(raw, 80, 2, 9, 512);
  fdiLonger.push_back(0);
  Bytes nfd = fixture::nfdOf(image);
  nfd[0] = 'X';  // no signature
  const Bytes d88 = fixture::build({image});
  const struct {
    const char* what;
    Bytes bytes;
    std::vector<std::string> options;
    int status;
    std::string out;  // "" for none, "?" for any
    std::string err;  // after the file's name and ": "; "" for none
  } cases[] = {
      {"an odd media byte", odd, {"-l"}, 1, "", "not a disk image\n"},
      {"an odd media byte as D88", odd, {"-l", "--container=d88"}, 0, listing, ""},
      {"an FDI file longer than header and data", fdiLonger, {"-l"}, 1, "", "not a disk image\n"},
      {"the same as FDI", fdiLonger, {"-l", "--container=fdi"}, 0, listing, ""},
      {"an NFD file without its signature", nfd, {"-l"}, 1, "", "not a disk image\n"},
      {"the same as NFD", nfd, {"-l", "--container=NFD"}, 0, listing, ""},
      {"a D88 file as headerless by its size: none",
       d88,
       {"-l", "--container=raw"},
       1,
       "",
       "not a disk image\n"},
      {"a headerless disk as headerless", raw, {"-l", "--container=raw"}, 0, listing, ""},
      {"a headerless disk as FDI: no FDI header",
       raw,
       {"-l", "--container=fdi"},
       1,
       "",
       "not a disk image\n"},
      {"a D88 file of --geometry: its bytes as sectors",
       d88,
       {"-l", "--geometry=80x2x9x512"},
       1,
       "?",
       "longer than its geometry\n"},
      {"--geometry with --container=raw",
       raw,
       {"-l", "--geometry=80x2x9x512", "--container=raw"},
       0,
       listing,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::UnpackRun run(c.bytes, false);
    std::vector<std::string> args = c.options;
    args.push_back(run.imagePath.string());
    const RunResult result = fixture::runTool(args, run.out);
    EXPECT_EQ(result.status, c.status);
    if (c.out != "?") {
      EXPECT_EQ(result.out, c.out);
    }
    EXPECT_EQ(result.err, c.err.empty() ? "" : run.imagePath.string() + ": " + c.err);
  }
  // A forced DIM file is read whatever its size says.
  Bytes dim = fixture::dimOf(fixture::pattern(80 * 2 * 18 * 512, 2), 0x09, 18 * 512);
  dim.resize(dim.size() - 5000);
  fixture::UnpackRun dimRun(dim, false);
  EXPECT_EQ(fixture::runTool({"-l", dimRun.imagePath.string()}, dimRun.out).err,
            dimRun.imagePath.string() + ": not a disk image\n");
  const RunResult forced =
      fixture::runTool({"--json", "-l", "--container=dim", dimRun.imagePath.string()}, dimRun.out);
  EXPECT_NE(forced.out.find("\"container\": \"dim\""), std::string::npos) << forced.out;
  EXPECT_EQ(forced.err,
            dimRun.imagePath.string() + ": shorter than its header says\ndisk 1: damaged\n");
  // Wrong command lines.
  fixture::UnpackRun any(d88, false);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } wrong[] = {
      {{"--container=img"}, "unknown container (d88, fdi, nfd, dim or raw): img"},
      {{"--container="}, "unknown container (d88, fdi, nfd, dim or raw): "},
      {{"--geometry=80x2x9x512", "--container=fdi"},
       "--geometry and --container=fdi cannot be used together"},
      {{"--container=d88", "--geometry=80x2x9x512"},
       "--geometry and --container=d88 cannot be used together"},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.message);
    std::vector<std::string> args = w.args;
    args.push_back(any.imagePath.string());
    const RunResult result = fixture::runTool(args, any.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "d88unpack: " + w.message + "\nTry 'd88unpack --help'.\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_TRUE(fs::is_empty(any.out));
}

}  // namespace
