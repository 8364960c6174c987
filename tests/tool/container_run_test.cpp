// Every container, end to end: volumes of every file system wrapped in FDI,
// NFD r0, DIM and headerless files read as from D88; --split as the
// converter and its round trips; --fdi; damaged and hostile headers.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container_files.h"
#include "fbasic_disk.h"
#include "formatted_disk.h"
#include "hu_disk.h"
#include "mtools_volume.h"
#include "n88_disk.h"
#include "raw_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
namespace fs = std::filesystem;

// One run of the tool on `bytes`, written as `name` in a scratch folder, in
// an empty folder of its own.
struct ContainerRun {
  // The disk file lies beside `out`, not in it, so outputs() sees what the tool wrote and not its
  // input. Its name has no extension, so a container has to be recognised by its bytes. Nothing is
  // checked here: each test judges the status, the streams and the files itself.
  ContainerRun(const Bytes& bytes, const std::vector<std::string>& args) {
    fs::create_directory(out);
    fixture::writeFile(path, bytes);
    std::vector<std::string> all = args;
    all.push_back(path.string());
    result = fixture::runTool(all, out);
  }
  std::map<std::string, Bytes> outputs() const { return fixture::filesIn(out); }
  // Has to stay the first member: the initialisers of `path` and `out` use it, and members are
  // initialised in the order of their declaration.
  fixture::ScratchDir dir;
  fs::path path = dir / "disk";
  fs::path out = dir / "out";
  RunResult result;
};

// A volume of some file system as a D88 image, and the geometry it has as a
// headerless image.
struct Volume {
  std::string what;
  fixture::Image image;
  // Sectors a track and bytes a sector as --geometry and the FDI header state them, for the tracks
  // after track 0 where that one differs.
  int cylinders, heads, sectors, sectorSize;
  // When false, wrappings() has to add --geometry to the options of the headerless file.
  bool rawBySize;      // its size is a known disk's
  int dimMedia;        // -1: no DIM media type has its geometry
  bool uniform;        // track 0 like the others: an FDI file can hold it
  bool dated = false;  // its files and folders take their entries' times
};

// When the entries of the FAT volumes were written: apart from any run.
constexpr std::time_t kVolumeClock = 900000000;

// The modification time of every file and folder below `folder`, by path.
std::map<std::string, std::time_t> timesIn(const fs::path& folder) {
  // Keys are relative with forward slashes, as "GAMES/PLAY.BIN", so they compare with literals and
  // with the keys of another run's folder.
  std::map<std::string, std::time_t> times;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    // stat gives a time_t, which compares directly with kVolumeClock. An entry that can't be read
    // gets -1, which differs from that clock, so it shows up as a mismatch with the expected times
    // and not as a missing key.
    times[fs::relative(item.path(), folder).generic_string()] =
        stat(item.path().c_str(), &info) == 0 ? info.st_mtime : -1;
  }
  return times;
}

// The FAT volumes come first and are built as files in `scratch`; the BASIC disks and the flat
// layout are built by their fixtures. The flags given with each one decide which containers
// wrappings() makes of it, so a wrong flag either drops a container from the test or builds one
// that cannot hold the disk.
std::vector<Volume> volumes(const fs::path& scratch) {
  std::vector<Volume> all;
  // Without mtools the FAT volumes are left out and the other file systems are still tested, so
  // the tests that call this need no skip of their own.
  if (fixture::haveMtools()) {
    const struct {
      const char* what;
      fixture::Geometry geometry;
      int dimMedia;
    } fat[] = {
        {"FAT, 720 KiB", {80, 2, 9, 2}, -1},
        {"FAT, 2D 8 x 512 (a size the X1's 16 x 256 shares)", {40, 2, 8, 2}, -1},
        {"FAT, 1.44 MiB", {80, 2, 18, 2}, 0x09},
        {"FAT, 1.2 MiB", {80, 2, 15, 2}, 0x02},
        {"FAT, PC-98 2HD 8 x 1024", {77, 2, 8, 3}, 0x00},
    };
    // Numbers the scratch files, fat0, fat1 and so on, so that no volume is built over another's
    // file.
    int k = 0;
    for (const auto& f : fat) {
      fixture::MtoolsVolume volume(scratch / ("fat" + std::to_string(k++)), f.geometry);
      // Comes before the folder and the files are made, so that their entries are written with
      // this time; the test expects exactly it on what the tool extracts.
      volume.setClock(kVolumeClock);
      volume.makeFolder("GAMES");
      volume.write("README.TXT", fixture::pattern(3000, 1));
      volume.write("GAMES/PLAY.BIN", fixture::pattern(20000, 2));
      // An EXPECT, so a volume that mtools could not build is reported by its geometry and the
      // others are still made.
      EXPECT_TRUE(volume.ok()) << f.what;
      const fixture::Geometry& g = f.geometry;
      // The size code counts doublings of 128 bytes: 2 gives 512, 3 gives 1024. All FAT volumes
      // are marked as known by size, even 40 x 2 x 8 x 512, whose 327680 bytes are also those of
      // 40 x 2 x 16 x 256; there the boot record has to settle it.
      all.push_back({f.what, volume.image(), g.cylinders, g.heads, g.sectors, 128 << g.sizeCode,
                     true, f.dimMedia, true, true});
    }
  }
  const struct {
    const fixture::N88Kind* kind;
    bool bySize;
  } n88[] = {{&fixture::kN88_2D, true}, {&fixture::kN88_1D, true}, {&fixture::kN88_2HD, true}};
  for (const auto& n : n88) {
    fixture::N88Disk disk(*n.kind);
    disk.addFile("PLAIN", "BAS", {10, 11}, 3, 5);
    disk.addFile("DATA", "", {12}, 8, 6);
    const fixture::N88Kind& k = *n.kind;
    // The sector count doubles as the test for uniformity: the kind with 26 sectors a track has a
    // track 0 of 26 x 128, which one FDI geometry cannot state, so it gets no FDI wrapping.
    // `dated` is left out and stays false, as for every volume below.
    all.push_back({std::string("N88-BASIC ") + k.what, disk.image(), k.cylinders, k.sides,
                   k.sectorsPerTrack, 256, n.bySize, -1, k.sectorsPerTrack != 26});
  }
  for (const fixture::HuKind* kind : {&fixture::kHu2D, &fixture::kHu2HD}) {
    fixture::HuDisk disk(*kind);
    fixture::HuFile file;
    file.name = "GAME";
    file.ext = "BIN";
    file.clusters = {10, 11};
    file.lastUsed = 4;
    file.size = 4000;
    disk.addFile(file, 9);
    // The kind with 16 sectors a track is read by its size alone; the other is marked as not known
    // by size, which makes its headerless file go through --geometry.
    all.push_back({std::string("Hu-BASIC ") + kind->what, disk.image(), kind->cylinders, 2,
                   kind->sectorsPerTrack, 256, kind->sectorsPerTrack == 16, -1, true});
  }
  fixture::FBasicDisk fm7;
  fixture::FBasicFile program;
  program.name = "PROG";
  program.clusters = {3, 4};
  program.lastUsed = 5;
  fm7.addFile(program, 7);
  all.push_back({"F-BASIC 2D", fm7.image(), 40, 2, 16, 256, true, -1, true});
  fixture::FormattedDisk flat(80);
  flat.addFile("README", "TXT", fixture::pattern(3000, 8));
  flat.addFile("GAME", "BIN", fixture::pattern(20000, 9));
  // 80 x 2 x 9 x 512 is the geometry of the 720 KiB FAT volume too, 737280 bytes, so these two
  // headerless files can be told apart by their content only.
  all.push_back({"the flat layout", flat.image(), 80, 2, 9, 512, true, -1, true});
  return all;
}

// The containers a volume can be wrapped in, with the options that read it.
struct Wrapped {
  // Also the word that -v prints after CONTAINER:, which the test compares, so it cannot be
  // changed to a freer description.
  std::string container;
  Bytes bytes;
  // Empty where the tool has to recognise the container by itself.
  std::vector<std::string> options;
};

// Every volume gets a headerless file and an NFD file, which lists its sectors one by one and so
// can hold any track. FDI needs one geometry for the whole disk, and DIM a media type that stands
// for the geometry, so those two depend on the volume's flags.
std::vector<Wrapped> wrappings(const Volume& v) {
  std::vector<Wrapped> all;
  const Bytes raw = fixture::rawOf(v.image);
  // Cylinders, heads, sectors and bytes in the order the option takes them, as
  // --geometry=40x2x16x256.
  const std::string geometry = "--geometry=" + std::to_string(v.cylinders) + "x" +
                               std::to_string(v.heads) + "x" + std::to_string(v.sectors) + "x" +
                               std::to_string(v.sectorSize);
  all.push_back(
      {"raw", raw, v.rawBySize ? std::vector<std::string>{} : std::vector<std::string>{geometry}});
  if (v.uniform) {
    all.push_back({"fdi", fixture::fdiOf(raw, v.cylinders, v.heads, v.sectors, v.sectorSize), {}});
  }
  all.push_back({"nfd", fixture::nfdOf(v.image), {}});
  if (v.dimMedia >= 0) {
    // The last argument is the size of one track in bytes: 18 x 512 = 9216 for media type 0x09.
    all.push_back({"dim",
                   fixture::dimOf(raw, static_cast<std::uint8_t>(v.dimMedia),
                                  static_cast<std::size_t>(v.sectors * v.sectorSize)),
                   {}});
  }
  return all;
}

// Takes the options by value, so a Wrapped's own list stays as it is for the runs that follow.
std::vector<std::string> with(std::vector<std::string> options,
                              const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// Every volume in every container gives, with -F auto, the listing and files
// that the same volume gives from D88, a FAT volume's folders and files with
// their entries' times; its --split read back gives them too, and the same
// --raw and --sectors; --split of that D88 file is itself.
TEST(ContainerRun, EveryFileSystemInEveryContainer) {
  fixture::ScratchDir scratch;
  for (const Volume& v : volumes(scratch.path())) {
    const Bytes d88 = fixture::build({v.image});
    // The D88 run is the yardstick for all containers of this volume. Its status and its files are
    // asserted first, because two runs that both fail or write nothing would otherwise agree and
    // prove nothing.
    const ContainerRun reference(d88, {"-F", "auto"});
    ASSERT_EQ(reference.result.status, 0) << v.what << reference.result.err;
    ASSERT_FALSE(reference.outputs().empty()) << v.what;
    if (v.dated) {
      // The whole map is compared, so a file or folder too many fails here as well as a wrong
      // time. GAMES is in it because a folder's time has to be set after the files in it are
      // written, or writing them would change it again.
      EXPECT_EQ(timesIn(reference.out),
                (std::map<std::string, std::time_t>{{"GAMES", kVolumeClock},
                                                    {"GAMES/PLAY.BIN", kVolumeClock},
                                                    {"README.TXT", kVolumeClock}}))
          << v.what;
    }
    // With -l, yet compared further down with the output of a --raw run without it: the line that
    // describes the image has to be the same whether or not the image is written.
    const ContainerRun referenceRaw(d88, {"--raw", "-l"});
    for (const Wrapped& w : wrappings(v)) {
      SCOPED_TRACE(v.what + " in " + w.container);
      const ContainerRun run(w.bytes, with(w.options, {"-F", "auto"}));
      EXPECT_EQ(run.result.status, 0) << run.result.err;
      EXPECT_EQ(run.result.err, "");
      EXPECT_EQ(run.result.out, reference.result.out);
      EXPECT_EQ(run.outputs(), reference.outputs());
      if (v.dated) {
        EXPECT_EQ(timesIn(run.out), timesIn(reference.out));
      }

      const ContainerRun verbose(w.bytes, with(w.options, {"-F", "auto", "-v", "-l"}));
      // The space before and the NAME: after it pin the whole word, so a longer container name
      // that begins alike would not pass.
      EXPECT_NE(verbose.result.out.find(" CONTAINER:" + w.container + " NAME:"), std::string::npos)
          << verbose.result.out;

      // The converter, and the D88 file it writes read back.
      const ContainerRun split(w.bytes, with(w.options, {"--split"}));
      EXPECT_EQ(split.result.status, 0) << split.result.err;
      // The single disk of the file becomes 01.d88. An empty result ends the test, since all the
      // runs below take these bytes as their input.
      const Bytes converted = fixture::readFile(split.out / "01.d88");
      ASSERT_FALSE(converted.empty());
      const ContainerRun back(converted, {"-F", "auto"});
      EXPECT_EQ(back.result.out, reference.result.out);
      EXPECT_EQ(back.outputs(), reference.outputs());
      if (v.dated) {
        EXPECT_EQ(timesIn(back.out), timesIn(reference.out));
      }
      // Splitting the converted file has to give the same bytes again, so the converter's output
      // is already in the form that it writes.
      const ContainerRun again(converted, {"--split"});
      EXPECT_EQ(fixture::readFile(again.out / "01.d88"), converted);
      // Raw images are compared between the container and its converted D88 file, file names
      // included, since both runs number their disk 01. The printed line is compared with the
      // original D88 file's, which closes the circle.
      const ContainerRun rawOfContainer(w.bytes, with(w.options, {"--raw"}));
      const ContainerRun rawOfConverted(converted, {"--raw"});
      EXPECT_EQ(rawOfContainer.result.status, 0) << rawOfContainer.result.err;
      EXPECT_EQ(rawOfContainer.outputs(), rawOfConverted.outputs());
      EXPECT_EQ(rawOfContainer.result.out, referenceRaw.result.out);
      // The sector listing shows IDs and lengths that a raw image cannot, so a conversion that
      // kept the data but changed a sector's ID would fail here.
      const ContainerRun sectorsOfContainer(w.bytes, with(w.options, {"--sectors"}));
      const ContainerRun sectorsOfConverted(converted, {"--sectors"});
      EXPECT_EQ(sectorsOfContainer.result.out, sectorsOfConverted.result.out);
      EXPECT_EQ(sectorsOfContainer.result.status, 0);
    }
  }
}

// Every option reads a container as it reads the same disk in D88: -O,
// -s, -d, -n, -u, NAMEs and standard input.
TEST(ContainerRun, EveryOptionOnEveryContainer) {
  // 80 x 2 x 9 x 512 is a size the tool knows, so the headerless file needs no --geometry and all
  // three containers can take exactly the same options.
  fixture::FormattedDisk disk(80);
  disk.addFile("README", "TXT", fixture::pattern(3000, 1));
  disk.addFile("GAME", "BIN", fixture::pattern(20000, 2));
  // Every byte of this name is above 0x7F, so the runs also have to agree on names outside ASCII.
  disk.addFile("\xB9\xDE\xB0\xD1", "", fixture::pattern(700, 3));
  const fixture::Image image = disk.image("FLAT");
  const Bytes d88 = fixture::build({image});
  const Bytes raw = fixture::rawOf(image);
  const struct {
    const char* container;
    Bytes bytes;
  } containers[] = {
      {"raw", raw},
      {"fdi", fixture::fdiOf(raw, 80, 2, 9, 512)},
      {"nfd", fixture::nfdOf(image)},
  };
  // The empty set is a plain extraction. Adding a set here is enough to test it on all containers,
  // as long as its output doesn't name the container or its size, which differ from the D88
  // file's.
  const std::vector<std::vector<std::string>> optionSets = {
      {},
      {"-O"},
      {"-s", "-C", "dest"},
      {"-d", "1", "-l"},
      {"-d", "2"},
      {"-u"},
      {"GAME.BIN", "*.TXT"},
      {"-F", "auto", "-n"},
      {"--raw", "-s"},
      {"--tracks"},
  };
  for (const auto& c : containers) {
    for (const auto& options : optionSets) {
      std::string what = c.container;
      for (const std::string& option : options) what += " " + option;
      SCOPED_TRACE(what);
      const ContainerRun reference(d88, options);
      const ContainerRun run(c.bytes, options);
      // Compared with the D88 run's status and not with 0: a set such as -d 2, on a file that
      // holds one disk, need not succeed, it has to end the same way.
      EXPECT_EQ(run.result.status, reference.result.status) << run.result.err;
      EXPECT_EQ(run.result.out, reference.result.out);
      EXPECT_EQ(run.outputs(), reference.outputs());
    }
    SCOPED_TRACE(std::string(c.container) + " from standard input");
    fixture::ScratchDir dir;
    // The string is built from the range of bytes, which keeps the zeros in it. No input file is
    // written into this folder, so all that is found there afterwards came from the tool.
    const RunResult fromStdin =
        fixture::runTool({"-"}, dir.path(), std::string(c.bytes.begin(), c.bytes.end()));
    const ContainerRun reference(d88, {});
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, reference.result.out);
    EXPECT_EQ(fixture::filesIn(dir.path()), reference.outputs());
  }
}

// NFD records keep their IDs, density, deleted marks and error status
// through --sectors and --split.
TEST(ContainerRun, NfdRecordsKeepTheirMarks) {
  fixture::Image image;
  // Track 0 mixes sectors of 256, 1024 and 128 bytes, and the second has C 5, H 1 and R 0xF7, an
  // ID that disagrees with its place. A reader that worked out IDs or lengths from the position
  // would lose both.
  image.tracks[0].records = {fixture::record(0, 0, 1, 1, fixture::pattern(256, 1)),
                             fixture::record(5, 1, 0xF7, 3, fixture::pattern(1024, 2)),
                             fixture::record(0, 0, 3, 0, fixture::pattern(128, 3))};
  image.tracks[0].records[1].deleted = 0x10;
  image.tracks[0].records[2].density = 0x40;
  image.tracks[0].records[2].status = 0xB0;
  // Track 3 is cylinder 1, head 1. Tracks 1 and 2 stay empty between the two, so the converter
  // also has to keep the gap.
  image.tracks[3].records = {fixture::record(1, 1, 1, 1, fixture::pattern(256, 4))};
  image.name = "NFD DISK";
  image.writeProtect = 0x10;
  const Bytes nfd = fixture::nfdOf(image, "NFD DISK", true);
  const ContainerRun sectors(nfd, {"--sectors"});
  const ContainerRun reference(fixture::build({image}), {"--sectors"});
  EXPECT_EQ(sectors.result.status, 0) << sectors.result.err;
  EXPECT_EQ(sectors.result.out, reference.result.out);
  const ContainerRun split(nfd, {"--split"});
  const Bytes converted = fixture::readFile(split.out / "01.d88");
  // Equal byte for byte, so this covers the disk's name, its write protection and the empty tracks
  // along with the marks set on the records.
  EXPECT_EQ(converted, fixture::build({image}));
  const ContainerRun json(nfd, {"--json", "-l"});
  // The size is that of the NFD file itself, not of the D88 file it converts to. Of the geometry
  // 2x2x3x256, the first figure fits track 3 lying on cylinder 1 and the third fits the three
  // records of track 0.
  EXPECT_EQ(
      json.result.out,
      "{\"disk\": 1, \"offset\": 0, \"name\": \"NFD DISK\", \"media\": \"2D\", \"mediaByte\": 0, "
      "\"writeProtected\": true, \"size\": " +
          std::to_string(nfd.size()) +
          ", \"layout\": \"flat\", \"container\": \"nfd\", \"geometry\": \"2x2x3x256\"}\n");
}

// --fdi writes the header of the disk's geometry and its raw sectors, which
// mdir reads through --raw of that FDI file.
TEST(ContainerRun, FdiOutIsTheHeaderAndTheRawSectors) {
  const struct {
    const char* what;
    fixture::Geometry geometry;
    // The type field expected in the header. It goes with the geometry: both disks of 16 x 256
    // expect 0 here.
    std::uint32_t fddType;
  } cases[] = {
      {"2HD 8 x 1024", {77, 2, 8, 3}, 0x90}, {"1.2 MiB", {80, 2, 15, 2}, 0x90},
      {"1.44 MiB", {80, 2, 18, 2}, 0x30},    {"720 KiB", {80, 2, 9, 2}, 0x10},
      {"2D 8 x 512", {40, 2, 8, 2}, 0x10},   {"X1 2D 16 x 256", {40, 2, 16, 1}, 0},
      {"one side", {40, 1, 16, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fixture::Geometry& g = c.geometry;
    // Shifting by 7 plus the size code multiplies by the sector size: 80 x 2 x 9 = 1440 sectors,
    // shifted by 9, are 737280 bytes.
    const std::size_t size = static_cast<std::size_t>(g.cylinders * g.heads * g.sectors)
                             << (7 + g.sizeCode);
    const Bytes raw = fixture::pattern(size, 11);
    const ContainerRun run(fixture::build({fixture::imageFromRaw(raw, g)}), {"--fdi"});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // Built from the same raw bytes that went into the D88 file, so the comparison covers the
    // header and the order of the sectors.
    const Bytes expected =
        fixture::fdiOf(raw, g.cylinders, g.heads, g.sectors, 128 << g.sizeCode, 4096, c.fddType);
    EXPECT_EQ(fixture::readFile(run.out / "01.fdi"), expected);
    char line[160];
    // SIZE is that of the whole FDI file with its header, unlike the line of a raw image, where it
    // counts the sectors alone.
    std::snprintf(line, sizeof line,
                  "01.fdi        CYLINDERS:%d HEADS:%d SECTORS:%d BYTES:%d SIZE:%zu\n", g.cylinders,
                  g.heads, g.sectors, 128 << g.sizeCode, expected.size());
    EXPECT_EQ(run.result.out, line);
  }
  if (fixture::haveMtools()) {
    fixture::ScratchDir scratch;
    fixture::MtoolsVolume volume(scratch / "v.raw", {80, 2, 9, 2});
    volume.makeFolder("DOCS");
    volume.write("DOCS/A.TXT", fixture::pattern(5000, 3));
    // The round trip on a real volume: D88 to FDI, then that FDI file to a raw image, which has to
    // be the volume's own bytes and show mtools the same tree.
    const ContainerRun fdi(fixture::build({volume.image()}), {"--fdi"});
    const ContainerRun raw(fixture::readFile(fdi.out / "01.fdi"), {"--raw"});
    EXPECT_EQ(raw.result.status, 0) << raw.result.err;
    EXPECT_EQ(fixture::readFile(raw.out / "01.img"), volume.bytes());
    EXPECT_EQ(fixture::mtoolsTree(raw.out / "01.img"), volume.tree());
  }
  // Only a uniform geometry is an FDI file: track 0 of 26 x 128 is not.
  fixture::N88Disk n88(fixture::kN88_2HD);
  const ContainerRun refused(fixture::build({n88.image()}), {"--fdi"});
  EXPECT_EQ(refused.result.status, 1);
  EXPECT_EQ(refused.result.err, "disk 1: no uniform geometry; see --sectors\n");
  // A refusal leaves no file behind, not even a header.
  EXPECT_TRUE(refused.outputs().empty());
}

// The disk's line of -v, --json and -L names the container, and the media
// byte follows from the geometry, in the line and in the header --split
// writes; a D88 file's -v line and -L header name none, its JSON names d88.
TEST(ContainerRun, DiskLinesNameTheContainerAndTheMediaOfItsGeometry) {
  // Builds an NFD file with every sector of a regular disk, zero filled and numbered from R 1. The
  // track index is 2 * c + h even for one head, so a one-sided disk fills the even tracks and
  // leaves the odd ones empty.
  const auto nfdOfGeometry = [](int cylinders, int heads, int sectors, int sizeCode) {
    fixture::Image image;
    const std::size_t size = std::size_t{128} << sizeCode;
    for (int c = 0; c < cylinders; ++c) {
      for (int h = 0; h < heads; ++h) {
        for (int r = 1; r <= sectors; ++r) {
          image.tracks[2 * c + h].records.push_back(fixture::record(
              static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
              static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(sizeCode), Bytes(size, 0)));
        }
      }
    }
    Bytes nfd = fixture::nfdOf(image);
    // Byte 0x115 of the header is the number of heads; it is set here so that a one-sided disk
    // says 1.
    nfd[0x115] = static_cast<std::uint8_t>(heads);
    return nfd;
  };
  // The sizes are products of the geometry, as 77 x 2 x 8 x 1024 = 1261568. The N88-BASIC one is
  // 77 x 2 x 26 x 256 = 1025024 less 26 x 128 = 3328, since the sectors of track 0 are half as
  // long. The DIM files hold just their first tracks: two give one cylinder, four give two.
  const struct {
    const char* what;
    Bytes bytes;
    const char* container;  // as -v and --json name it
    const char* title;      // as -L names it
    // One value checked in two places: --json prints it in decimal, so 0x20 reads 32, and --split
    // stores it in the D88 header.
    int media;
    const char* mediaName;
    const char* geometry;  // as -L names it
    const char* json;      // as --json gives it
  } cases[] = {
      {"160 KB headerless", Bytes(163840, 0), "raw", "headerless", 0x30, "1D", "40x1x16x256",
       "\"geometry\": \"40x1x16x256\""},
      {"X1 .2d", Bytes(327680, 0), "raw", "headerless", 0x00, "2D", "40x2x16x256",
       "\"geometry\": \"40x2x16x256\""},
      {"640 KB headerless", Bytes(655360, 0), "raw", "headerless", 0x10, "2DD", "80x2x16x256",
       "\"geometry\": \"80x2x16x256\""},
      {"720 KB headerless", Bytes(737280, 0), "raw", "headerless", 0x10, "2DD", "80x2x9x512",
       "\"geometry\": \"80x2x9x512\""},
      {"HDM", Bytes(1261568, 0), "raw", "headerless", 0x20, "2HD", "77x2x8x1024",
       "\"geometry\": \"77x2x8x1024\""},
      {"N88-BASIC 2HD headerless", Bytes(1021696, 0), "raw", "headerless", 0x20, "2HD",
       "77x2x26x256 (track 0 26x128)",
       "\"geometry\": \"77x2x26x256\", \"track0Geometry\": \"26x128\""},
      {"2HD of 26 x 256 headerless", Bytes(1025024, 0), "raw", "headerless", 0x20, "2HD",
       "77x2x26x256", "\"geometry\": \"77x2x26x256\""},
      {"FDI of 1.44 MB", fixture::fdiOf(Bytes(80 * 2 * 18 * 512, 0), 80, 2, 18, 512), "fdi", "FDI",
       0x20, "2HD", "80x2x18x512", "\"geometry\": \"80x2x18x512\""},
      {"FDI of one side", fixture::fdiOf(Bytes(40 * 16 * 256, 0), 40, 1, 16, 256), "fdi", "FDI",
       0x30, "1D", "40x1x16x256", "\"geometry\": \"40x1x16x256\""},
      {"FDI of 2D 8 x 512", fixture::fdiOf(Bytes(40 * 2 * 8 * 512, 0), 40, 2, 8, 512), "fdi", "FDI",
       0x00, "2D", "40x2x8x512", "\"geometry\": \"40x2x8x512\""},
      {"DIM 0x00, two tracks", fixture::dimOf(Bytes(2 * 8 * 1024, 0), 0x00, 8 * 1024), "dim", "DIM",
       0x20, "2HD", "1x2x8x1024", "\"geometry\": \"1x2x8x1024\""},
      {"DIM 0x02", fixture::dimOf(Bytes(4 * 15 * 512, 0), 0x02, 15 * 512), "dim", "DIM", 0x20,
       "2HD", "2x2x15x512", "\"geometry\": \"2x2x15x512\""},
      {"NFD 2D", nfdOfGeometry(40, 2, 16, 1), "nfd", "NFD", 0x00, "2D", "40x2x16x256",
       "\"geometry\": \"40x2x16x256\""},
      {"NFD of one side", nfdOfGeometry(40, 1, 16, 1), "nfd", "NFD", 0x30, "1D", "40x1x16x256",
       "\"geometry\": \"40x1x16x256\""},
      {"NFD 2DD", nfdOfGeometry(80, 2, 16, 1), "nfd", "NFD", 0x10, "2DD", "80x2x16x256",
       "\"geometry\": \"80x2x16x256\""},
      {"NFD 2HD", nfdOfGeometry(77, 2, 26, 1), "nfd", "NFD", 0x20, "2HD", "77x2x26x256",
       "\"geometry\": \"77x2x26x256\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContainerRun verbose(c.bytes, {"-v", "-l"});
    EXPECT_EQ(verbose.result.status, 0) << verbose.result.err;
    char line[160];
    // SIZE is the container file's own size in hexadecimal, header included: 327680 bytes read
    // 00050000.
    std::snprintf(
        line, sizeof line,
        "DISK:01 OFFSET:00000000 SIZE:%08zx MEDIA:%s PROTECTED:no LAYOUT:flat CONTAINER:%s NAME:\n",
        c.bytes.size(), c.mediaName, c.container);
    // Takes the first line with its newline. With no newline at all, npos + 1 is 0 and the piece
    // is empty, so the comparison fails as it should.
    EXPECT_EQ(verbose.result.out.substr(0, verbose.result.out.find('\n') + 1), line);
    const ContainerRun json(c.bytes, {"--json", "-l"});
    // The closing comma is part of the text, so a media byte of 3 would not pass for 32 or the
    // other way round.
    std::snprintf(line, sizeof line, "\"media\": \"%s\", \"mediaByte\": %d,", c.mediaName, c.media);
    EXPECT_NE(json.result.out.find(line), std::string::npos) << json.result.out;
    // The geometry follows, as -L gives it.
    EXPECT_NE(json.result.out.find(std::string("\"layout\": \"flat\", \"container\": \"") +
                                   c.container + "\", " + c.json + "}\n"),
              std::string::npos)
        << json.result.out;
    const ContainerRun longListing(c.bytes, {"-L", "-l"});
    std::snprintf(line, sizeof line, "Disk 1 \"\": %s, %s, %s, flat\n", c.title, c.mediaName,
                  c.geometry);
    // rfind from position 0 can match only at the start, so the line has to be the very first of
    // the output.
    EXPECT_EQ(longListing.result.out.rfind(line, 0), 0u) << longListing.result.out;
    const ContainerRun split(c.bytes, {"--split"});
    const Bytes converted = fixture::readFile(split.out / "01.d88");
    // Asserted before the byte is read, because a --split that failed would leave nothing to
    // index. Offset 0x1B is the media byte of the D88 header.
    ASSERT_GT(converted.size(), 0x1Bu);
    EXPECT_EQ(converted[0x1B], c.media);
  }
  fixture::Image image = fixture::imageFromRaw(Bytes(80 * 2 * 18 * 512, 0), {80, 2, 18, 2});
  // For a D88 file the media is stated in its header, so it is set by hand to agree with the 2HD
  // expected below.
  image.mediaType = 0x20;
  const Bytes d88 = fixture::build({image});
  const ContainerRun verbose(d88, {"-v", "-l"});
  // The whole output is compared: NAME: follows LAYOUT: directly, with no CONTAINER: between them.
  EXPECT_EQ(
      verbose.result.out, "DISK:01 OFFSET:00000000 SIZE:" + [&] {
        char size[16];
        std::snprintf(size, sizeof size, "%08zx", d88.size());
        return std::string(size);
      }() + " MEDIA:2HD PROTECTED:no LAYOUT:flat NAME:\n");
  const ContainerRun json(d88, {"--json", "-l"});
  EXPECT_NE(json.result.out.find("\"layout\": \"flat\", \"container\": \"d88\", "
                                 "\"geometry\": \"80x2x18x512\"}\n"),
            std::string::npos)
      << json.result.out;
}

// --text and -L read a container as they read the same disk in D88: a BASIC
// program's listing, the same entries' lines and totals.
TEST(ContainerRun, TextAndLongListingOnEveryContainer) {
  // 10 PRINT "A":GOTO 10 / 20 END, then the end link.
  const std::string program = std::string("\x10\x80\x0A\x00\x91 \"A\":\x89 \x0E\x0A\x00\x00", 16) +
                              std::string("\x18\x80\x14\x00\x81\x00\x00\x00", 8);
  // The two pieces of the program are given with their lengths, 16 and 8, because they contain
  // zero bytes, at which a string made from the literal alone would end.
  fixture::N88Disk disk(fixture::kN88_2D);
  disk.addFile("START", "", {10}, 1, 1, 0, 0x80);
  disk.addFile("CODE", "BIN", {11}, 1, 2, 1, 0x01);
  // A reference into the disk, so the program is written straight into the first sector of cluster
  // 10, the one START uses. This has to happen before disk.image() is called, or the image would
  // not hold it.
  Bytes& sector = disk.sector(disk.clusterTrack(10), disk.clusterRecord(10));
  // Clears what the fixture put there, so that zeros and not filler follow the program's end.
  std::fill(sector.begin(), sector.end(), 0);
  std::copy(program.begin(), program.end(), sector.begin());
  const fixture::Image image = disk.image("");
  const Bytes d88 = fixture::build({image});
  const Bytes raw = fixture::rawOf(image);
  const struct {
    const char* container;
    const char* title;
    Bytes bytes;
  } containers[] = {
      {"raw", "headerless", raw},
      {"fdi", "FDI", fixture::fdiOf(raw, 40, 2, 16, 256)},
      {"nfd", "NFD", fixture::nfdOf(image)},
  };
  const ContainerRun text(d88, {"-F", "auto", "--text"});
  ASSERT_EQ(text.result.status, 0) << text.result.err;
  // The text is checked once against a literal, lines ending in a bare newline. The containers are
  // then compared with this run, so a fault common to all of them cannot hide.
  EXPECT_EQ(text.outputs().at("START.txt"),
            Bytes({'1', '0', ' ', 'P', 'R', 'I', 'N',  'T', ' ', '"', 'A', '"', ':', 'G',
                   'O', 'T', 'O', ' ', '1', '0', '\n', '2', '0', ' ', 'E', 'N', 'D', '\n'}));
  const ContainerRun longListing(d88, {"-F", "auto", "-L", "-l"});
  // Starts at the first newline and so leaves out the header line, which names the container and
  // differs between the runs. The entries and totals after it have to be the same; the reference
  // keeps the temporary string alive.
  const std::string& entries = longListing.result.out.substr(longListing.result.out.find('\n'));
  for (const auto& c : containers) {
    SCOPED_TRACE(c.container);
    const ContainerRun run(c.bytes, {"-F", "auto", "--text"});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.out, text.result.out);
    EXPECT_EQ(run.outputs(), text.outputs());
    const ContainerRun listed(c.bytes, {"-F", "auto", "-L", "-l"});
    EXPECT_EQ(listed.result.out.rfind(
                  std::string("Disk 1 \"\": ") + c.title + ", 2D, 40x2x16x256, n88basic", 0),
              0u)
        << listed.result.out;
    EXPECT_EQ(listed.result.out.substr(listed.result.out.find('\n')), entries);
  }
}

// --fdi refuses a disk that no FDI header can state, as --raw refuses an
// irregular one: sectors that do not start at R 1, sectors above 1024 bytes,
// tracks of two shapes.
TEST(ContainerRun, FdiOutRefusesWhatNoFdiHeaderStates) {
  // Four tracks, two cylinders of two heads, all alike. `firstR` shifts the record numbers without
  // changing their count.
  const auto disk = [](int sectors, int sizeCode, int firstR) {
    fixture::Image image;
    for (int t = 0; t < 4; ++t) {
      for (int r = firstR; r < firstR + sectors; ++r) {
        image.tracks[t].records.push_back(
            fixture::record(static_cast<std::uint8_t>(t / 2), static_cast<std::uint8_t>(t % 2),
                            static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(sizeCode),
                            fixture::pattern(std::size_t{128} << sizeCode, 3)));
      }
    }
    return image;
  };
  // Cylinder 0 keeps its 8 x 512 and cylinder 1 becomes 8 x 256. The size code and the data are
  // changed together, so that each record is still sound in itself and the shape is the one thing
  // wrong.
  fixture::Image twoShapes = disk(8, 2, 1);
  for (int t = 2; t < 4; ++t) {
    for (fixture::Record& record : twoShapes.tracks[t].records) {
      record.n = 1;
      record.data.resize(256);
    }
  }
  const struct {
    const char* what;
    fixture::Image image;
    // Tells apart the two kinds of refusal: a raw image has no field for the first R or the sector
    // size, so it can hold the first two disks, while the third has no single geometry for either
    // format.
    bool rawWrites;  // --raw writes it all the same
  } cases[] = {
      {"R from 0", disk(9, 2, 0), true},
      {"sectors of 2048 bytes", disk(5, 4, 1), true},
      {"tracks of two shapes", twoShapes, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes d88 = fixture::build({c.image});
    const ContainerRun raw(d88, {"--raw"});
    EXPECT_EQ(raw.result.status, c.rawWrites ? 0 : 1) << raw.result.err;
    const ContainerRun fdi(d88, {"--fdi"});
    EXPECT_EQ(fdi.result.status, 1);
    EXPECT_EQ(fdi.result.err, "disk 1: no uniform geometry; see --sectors\n");
    EXPECT_TRUE(fdi.outputs().empty());
    const ContainerRun json(d88, {"--fdi", "--json"});
    // The object is there even though nothing was written, with null for the file, and a refusal
    // is not counted as damage. The newline in front means that another line comes before it.
    EXPECT_NE(
        json.result.out.find(
            "\n{\"disk\": 1, \"fdi\": null, \"damaged\": false, \"result\": \"notWritten\"}\n"),
        std::string::npos)
        << json.result.out;
  }
}

// A headerless file of a size two disks share: a FAT boot record naming the
// other geometry decides, else the table's holds.
TEST(ContainerRun, SharedSizesAreDecidedByTheBootRecord) {
  // 327680 bytes are both 40 x 2 x 16 x 256 and 40 x 2 x 8 x 512. Sector size and sectors a track
  // stand in the boot record at 0x0B, low byte first, and at 0x18; the rest of the file stays
  // zero, so these fields alone decide.
  Bytes raw(327680, 0);
  raw[0x0B] = 0x00, raw[0x0C] = 0x02, raw[0x18] = 8;  // 512 bytes, 8 sectors a track
  const ContainerRun fat(raw, {"--raw", "-l"});
  EXPECT_EQ(fat.result.out, "01.img        CYLINDERS:40 HEADS:2 SECTORS:8 BYTES:512 SIZE:327680\n");
  // Nine sectors of 512 bytes would make 40 x 2 x 9 x 512 = 368640 bytes, which is not the file's
  // size, so the record is passed over and the table's 16 x 256 holds.
  raw[0x18] = 9;
  const ContainerRun other(raw, {"--raw", "-l"});
  EXPECT_EQ(other.result.out,
            "01.img        CYLINDERS:40 HEADS:2 SECTORS:16 BYTES:256 SIZE:327680\n");
}

// --geometry takes any file as headerless whatever its size and content, and
// malformed values are command-line errors.
TEST(ContainerRun, GeometryGivenOnTheCommandLine) {
  // 10 x 2 x 5 x 512 = 51200 bytes, the size that the cases below exceed or fall short of.
  const Bytes raw = fixture::pattern(10 * 2 * 5 * 512, 4);
  {
    const ContainerRun run(raw, {"--geometry=10x2x5x512", "--raw"});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.out,
              "01.img        CYLINDERS:10 HEADS:2 SECTORS:5 BYTES:512 SIZE:51200\n");
    EXPECT_EQ(fixture::readFile(run.out / "01.img"), raw);
  }
  {
    Bytes longer = raw;
    // The 100 bytes too many are left out of the image, which is still written whole; the status
    // alone tells of them, with no line that calls the disk damaged.
    longer.resize(raw.size() + 100, 7);
    const ContainerRun run(longer, {"--geometry=10x2x5x512", "--raw"});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, run.path.string() + ": longer than its geometry\n");
    EXPECT_EQ(fixture::readFile(run.out / "01.img"), raw);
  }
  {
    // 700 bytes are one sector of 512 and 188 bytes of the one before. So the last sector, R 5 of
    // track 0x13 (cylinder 9, head 1), is gone, and R 4 keeps 512 - 188 = 324 bytes, which is the
    // 0144 looked for below.
    const Bytes shorter(raw.begin(), raw.end() - 700);
    const ContainerRun run(shorter, {"--geometry=10x2x5x512", "--raw"});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, run.path.string() + ": shorter than its geometry\ndisk 1: damaged\n");
    // Its geometry needs more bytes than the file holds, not twice as many:
    // --raw writes the sectors it has and zeros for the rest, and tells.
    Bytes expected = shorter;
    expected.resize(raw.size(), 0);
    EXPECT_EQ(fixture::readFile(run.out / "01.img"), expected);
    const ContainerRun sectors(shorter, {"--geometry=10x2x5x512", "--sectors"});
    EXPECT_EQ(sectors.result.status, 1);
    EXPECT_NE(sectors.result.out.find("TRACK:13 C:09 H:01 R:04 N:02 LENGTH:0144"),
              std::string::npos);
    // Searched from track 13 on, since the tracks before it do have a whole R 5.
    EXPECT_EQ(sectors.result.out.find("R:05 N:02 LENGTH:0200", sectors.result.out.find("TRACK:13")),
              std::string::npos);
  }
  {
    // A file with a header of its own is headerless too: its header is its first sectors.
    const Bytes fdi = fixture::fdiOf(raw, 10, 2, 5, 512, 512);
    const ContainerRun run(fdi, {"--geometry=10x2x5x512", "--raw"});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, run.path.string() + ": longer than its geometry\n");
    EXPECT_EQ(fixture::readFile(run.out / "01.img"),
              Bytes(fdi.begin(), fdi.begin() + static_cast<std::ptrdiff_t>(raw.size())));
  }
  // Each value breaks one rule: a missing field, a sector size that is no power of two, zero
  // cylinders, three heads, too many cylinders or sectors, text after the end, a letter for a
  // number, and a sector size above the largest size code, 7, which is 16384 bytes.
  for (const char* bad : {"10x2x5", "10x2x5x500", "0x2x5x512", "10x3x5x512", "83x2x5x512",
                          "10x2x65x512", "10x2x5x512x", "ax2x5x512", "10x2x5x32768"}) {
    SCOPED_TRACE(bad);
    const ContainerRun run(raw, {std::string("--geometry=") + bad, "-l"});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err,
              std::string("d88unpack: malformed geometry (CxHxSxB, as 40x2x16x256): ") + bad +
                  "\nTry 'd88unpack --help'.\n");
  }
}

// Damaged and hostile headers: a clear message naming the file, nothing
// outside the destination, missing sectors missing, the rest read.
TEST(ContainerRun, DamagedAndHostileHeaders) {
  const Bytes raw = fixture::pattern(80 * 2 * 9 * 512, 6);
  const Bytes fdi = fixture::fdiOf(raw, 80, 2, 9, 512);
  const Bytes dim = fixture::dimOf(fixture::pattern(80 * 2 * 18 * 512, 2), 0x09, 18 * 512);
  fixture::Image nfdImage;
  nfdImage.tracks[0].records = {fixture::record(0, 0, 1, 1, fixture::pattern(256, 1)),
                                fixture::record(0, 0, 2, 1, fixture::pattern(256, 2))};
  nfdImage.tracks[1].records = {fixture::record(0, 1, 1, 1, fixture::pattern(256, 3))};
  // The slots of the NFD table are 16 bytes long and start at 0x120, which the edits below count
  // on: 0x120 + 16 + 3 is the size code of track 0's second sector. The first one is therefore
  // still read, as that case expects.
  const Bytes nfd = fixture::nfdOf(nfdImage);
  // Works on a copy, so each case starts from the intact file and changes just the bytes it is
  // about.
  const auto edit = [](Bytes bytes, const std::function<void(Bytes&)>& change) {
    change(bytes);
    return bytes;
  };
  // Two outcomes are told apart. A header that agrees with itself but promises more than the file
  // holds is read as far as it goes, and the disk is reported damaged. A header whose fields
  // contradict each other or the file's size is no disk image at all. The file of 90 cylinders is
  // neither: 82 x 2 x 1 x 128 = 20992 bytes of it are written.
  const struct {
    const char* what;
    Bytes bytes;
    std::vector<std::string> options;
    int status;
    std::string err;  // after the file's name and ": "; "" for none
    std::string out;  // a part of standard output; "" for any
  } cases[] = {
      {"an FDI file cut short",
       Bytes(fdi.begin(), fdi.end() - 5000),
       {"--sectors"},
       1,
       "shorter than its header says\ndisk 1: damaged\n",
       "R:09 N:02 LENGTH:0200"},
      {"an FDI file cut inside its header",
       Bytes(fdi.begin(), fdi.begin() + 100),
       {"-l"},
       1,
       "shorter than its header says\ndisk 1: damaged\n",
       ""},
      {"an FDI header whose data size disagrees",
       edit(fdi, [](Bytes& b) { b[0x0C] ^= 1; }),
       {"-l"},
       1,
       "not a disk image\n",
       ""},
      {"an FDI file of 90 cylinders",
       fixture::fdiOf(fixture::pattern(90 * 2 * 128, 8), 90, 2, 1, 128),
       {"--raw", "-l"},
       1,
       "cylinders past the 82nd are not read\n",
       "01.img        CYLINDERS:82 HEADS:2 SECTORS:1 BYTES:128 SIZE:20992\n"},
      {"an FDI file longer than its header says",
       edit(fdi, [](Bytes& b) { b.push_back(0); }),
       {"-l"},
       1,
       "not a disk image\n",
       ""},
      {"an NFD slot of size code 8",
       edit(nfd, [](Bytes& b) { b[0x120 + 16 + 3] = 8; }),
       {"--sectors"},
       1,
       "NFD sector of size code above 7; it and those after it are not read\ndisk 1: damaged\n",
       "R:01 N:01"},
      {"an NFD header size past the file's end",
       edit(nfd,
            [](Bytes& b) { b[0x110] = 0xFF, b[0x111] = 0xFF, b[0x112] = 0xFF, b[0x113] = 0x7F; }),
       {"--sectors"},
       1,
       "shorter than its header says\ndisk 1: damaged\n",
       ""},
      {"an NFD table that points past the end",
       Bytes(nfd.begin(), nfd.end() - 300),
       {"--split"},
       1,
       "shorter than its header says\ndisk 1: damaged\n",
       ""},
      {"a DIM track map that disagrees with the size",
       edit(dim, [](Bytes& b) { b[5] = 0; }),
       {"-l"},
       1,
       "not a disk image\n",
       ""},
      {"a DIM file of an unknown media type",
       edit(dim, [](Bytes& b) { b[0] = 0x05; }),
       {"-l"},
       1,
       "DIM media type 0x05 not read\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContainerRun run(c.bytes, c.options);
    EXPECT_EQ(run.result.status, c.status);
    // The file's name stands in front of the first line alone; a second line, "disk 1: damaged",
    // names the disk instead and has no path.
    EXPECT_EQ(run.result.err, c.err.empty() ? ""
                                            : run.path.string() + ": " +
                                                  c.err.substr(0, c.err.find('\n') + 1) +
                                                  c.err.substr(c.err.find('\n') + 1));
    if (!c.out.empty()) {
      EXPECT_NE(run.result.out.find(c.out), std::string::npos) << run.result.out;
    }
    // The folder above the destination may hold the input and `out` and nothing else, so a file
    // written outside the destination would be found here.
    for (const auto& item : fs::directory_iterator(run.dir.path())) {
      EXPECT_TRUE(item.path() == run.path || item.path() == run.out) << item.path();
    }
  }
}

// The sectors a cut FDI file lacks are missing, and a file that needed them
// is damaged; the others are read whole.
TEST(ContainerRun, CutContainerLosesOnlyWhatIsMissing) {
  if (!fixture::haveMtools()) GTEST_SKIP() << "mtools is not installed";
  fixture::ScratchDir scratch;
  fixture::MtoolsVolume volume(scratch / "v.raw", {80, 2, 9, 2});
  // Written first, so that it lies ahead of BIG.BIN on the disk, well before the cut.
  volume.write("FIRST.TXT", fixture::pattern(2000, 1));
  volume.write("BIG.BIN", fixture::pattern(700000, 2));
  const Bytes fdi = fixture::fdiOf(volume.bytes(), 80, 2, 9, 512);
  // The volume has 737280 bytes, and 60000 fewer leave 677280, less than the 700000 of BIG.BIN
  // alone. So that file has to lose its end wherever it starts, while FIRST.TXT is whole.
  const ContainerRun run(Bytes(fdi.begin(), fdi.end() - 60000), {"-F", "fat"});
  EXPECT_EQ(run.result.status, 1);
  // The order is fixed too: the container's message, then the file's, then the disk's.
  EXPECT_EQ(
      run.result.err,
      run.path.string() + ": shorter than its header says\nBIG.BIN: damaged\ndisk 1: damaged\n");
  EXPECT_EQ(run.outputs().at("FIRST.TXT"), fixture::pattern(2000, 1));
}

// A disk found damaged twice over, its output past the run's budget and its
// container cut, is reported damaged once.
TEST(ContainerRun, DamageFoundTwiceIsReportedOnce) {
  if (!fixture::haveMtools()) GTEST_SKIP() << "mtools is not installed";
  fixture::ScratchDir scratch;
  fixture::MtoolsVolume volume(scratch / "v.raw", {80, 2, 9, 2});
  volume.write("FIRST.TXT", fixture::pattern(2000, 1));
  volume.write("BIG.BIN", fixture::pattern(700000, 2));
  const Bytes fdi = fixture::fdiOf(volume.bytes(), 80, 2, 9, 512);
  // 300000 bytes are less than half of what the header states, and BIG.BIN alone is more than
  // twice as long as the whole file. This is a much deeper cut than in the test above, where
  // enough is left for the tool to name the file.
  const ContainerRun run(Bytes(fdi.begin(), fdi.begin() + 300000), {"-F", "fat"});
  EXPECT_EQ(run.result.status, 1);
  // No line names BIG.BIN here, and the disk's line comes once although there are two reasons for
  // it.
  EXPECT_EQ(run.result.err,
            run.path.string() + ": shorter than its header says\ndisk 1: damaged\n");
  // A file whose sectors are all there is still extracted whole, whatever befalls the one after
  // it.
  EXPECT_EQ(run.outputs().at("FIRST.TXT"), fixture::pattern(2000, 1));
}

}  // namespace
