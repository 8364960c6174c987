// Failures that are reported, never passed off as success: input that is no
// D88 file, more images than the tool reads, a FIFO given as the image (read,
// not refused), a closed listing pipe, and names refused with a hint.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_messages.h"
#include "formatted_disk.h"
#include "mtools_volume.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
namespace fs = std::filesystem;

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k)
    bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}

TEST(Failures, InputThatIsNoD88File) {
  fixture::FormattedDisk sample(2);
  sample.addFile("A", "TXT", Bytes(10, 1));
  Bytes tooSmall = fixture::build({sample.image()});
  put32(tooSmall, 0x1C, 671);
  fixture::Image noRecord;  // every track starts with a side of 5 or a size code of 9
  for (int t = 0; t < 4; ++t) {
    noRecord.tracks[t].records = {
        fixture::record(0, t % 2 == 0 ? 5 : 0, 1, t % 2 == 0 ? 2 : 9, Bytes(512, 0))};
  }
  Bytes zip = {'P', 'K', 3, 4};
  const Bytes junk = fixture::pattern(4000, 77);
  zip.insert(zip.end(), junk.begin(), junk.end());
  fixture::Image blankImage;
  const struct {
    const char* what;
    Bytes bytes;
    bool d88;
    const char* refusal = "not a disk image";
  } cases[] = {
      {"a disk size below any header's", tooSmall, false},
      {"a track table that leads to no sector record", fixture::build({noRecord}), false},
      {"a ZIP file", zip, false,
       fixture::toolIsWindows() ? "archives are not read by this build"
                                : "damaged archive; not read further (Truncated ZIP file header)"},
      {"random bytes", fixture::pattern(100000, 5), false},
      {"a blank disk: a table of zeros", fixture::build({blankImage}), true},
      {"shorter than one header: an empty container", Bytes(687, 0xAA), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::UnpackRun run(c.bytes);
    EXPECT_EQ(run.result.status, c.d88 ? 0 : 1);
    EXPECT_EQ(run.result.out, "");
    EXPECT_EQ(run.result.err, c.d88 ? "" : run.imagePath.string() + ": " + c.refusal + "\n");
    EXPECT_TRUE(run.outputs().empty());
  }
  if (fixture::haveMtools()) {  // a headerless FAT volume one byte longer than any known disk
    fixture::ScratchDir dir;
    fixture::MtoolsVolume volume(dir / "v.raw", {80, 2, 9, 2});
    volume.write("A.TXT", Bytes(10, 1));
    Bytes longer = volume.bytes();
    longer.push_back(0);
    fixture::UnpackRun run(longer, false);
    const RunResult result = fixture::runTool({"-F", "auto", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, run.imagePath.string() + ": not a disk image\n");
  }
}

TEST(Failures, ImagesPastThe64th) {
  std::vector<fixture::Image> images;
  for (int k = 0; k < 65; ++k) {
    fixture::FormattedDisk disk(2);
    // Each disk holds one file named after its index, so the number of lines in the listing equals
    // the number of images read.
    disk.addFile("F" + std::to_string(k), "", Bytes(1, static_cast<std::uint8_t>(k)));
    images.push_back(disk.image());
  }
  fixture::UnpackRun run(fixture::build(images), false);
  const RunResult result = fixture::runTool({"-l", run.imagePath.string()}, run.out);
  EXPECT_EQ(result.status, 1);
  // 64 lines for 65 images: those within the limit are still listed, although the run fails.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 64);
  EXPECT_EQ(result.err, run.imagePath.string() + ": images after the 64th are not read\n");
}

// A FILE that cannot be positioned is no failure: it is read as FILE - reads
// standard input, named as given, and a FIFO is waited on until its writer comes.
TEST(Failures, AFileThatCannotSeekIsReadAsStandardInputIs) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX FIFOs, devices and terminals";
  fixture::FormattedDisk disk(2);
  disk.addFile("A", "TXT", Bytes(10, 1));
  disk.addFile("B", "TXT", Bytes(20, 2));
  const Bytes image = fixture::build({disk.image()});
  const std::string listing =
      fixture::listingLine("A.TXT", 1, 6, 10) + fixture::listingLine("B.TXT", 1, 7, 20);
  fixture::ScratchDir dir;
  // Writes `bytes` into the FIFO `path` once the tool has had time to open it
  // and wait; gives up after ten seconds without a reader.
  const auto feed = [](fs::path path, Bytes bytes) {
    return std::thread([path, bytes]() {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      int fd = -1;
      for (int tries = 0; fd < 0 && tries < 1000; ++tries) {
        fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (fd < 0) return;
      fcntl(fd, F_SETFL, 0);
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t wrote = write(fd, bytes.data() + at, bytes.size() - at);
        if (wrote <= 0) break;
        at += static_cast<std::size_t>(wrote);
      }
      close(fd);
    });
  };
  {  // a FIFO, read once its writer has written
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::thread writer = feed(dir / "fifo", image);
    const RunResult result = fixture::runTool({"-l", "fifo"}, dir.path());
    writer.join();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, listing);
    EXPECT_EQ(result.err, "");
  }
  {  // a FIFO under an entry's name is the image: never written over
    fs::create_directory(dir / "out");
    ASSERT_EQ(mkfifo((dir / "out" / "A.TXT").c_str(), 0644), 0);
    std::thread writer = feed(dir / "out" / "A.TXT", image);
    const RunResult result = fixture::runTool({"A.TXT"}, dir / "out");
    writer.join();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, listing);
    EXPECT_EQ(result.err, "A.TXT: " + fixture::kWriteFailure);
    EXPECT_TRUE(fs::is_fifo(dir / "out" / "A.TXT"));
    EXPECT_EQ(fixture::readFile(dir / "out" / "B.TXT"), Bytes(20, 2));
  }
  // A pipe by its path reads as - does, whatever it holds; a device too.
  const std::string zeros(4096, '\0');
  for (const std::string& input : {std::string(image.begin(), image.end()), zeros, std::string()}) {
    const RunResult dash = fixture::runTool({"-l", "-"}, dir.path(), input);
    const RunResult path = fixture::runTool({"-l", "/dev/stdin"}, dir.path(), input);
    EXPECT_EQ(path.status, dash.status);
    EXPECT_EQ(path.out, dash.out);
    std::string err = dash.err;
    if (err.rfind("standard input", 0) == 0) err.replace(0, 14, "/dev/stdin");
    EXPECT_EQ(path.err, err);
  }
  const RunResult null = fixture::runTool({"-l", "/dev/null"}, dir.path());
  EXPECT_EQ(null.status, 0);
  EXPECT_EQ(null.out + null.err, "");
  {  // a terminal is refused at once, as for standard input
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    const RunResult result = fixture::runTool({"-l", terminal}, dir.path());
    close(master);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, terminal + ": is a terminal\n");
  }
}

TEST(Failures, AClosedListingPipe) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "POSIX pipes";
  fixture::FormattedDisk disk(20);
  for (int k = 0; k < 100; ++k) disk.addFile("F" + std::to_string(k), "", Bytes(600, 7));
  fixture::UnpackRun run(fixture::build({disk.image(), disk.image()}), false);
  fixture::RunSetup closed;
  closed.closedStdout = true;
  {  // while files are written: every file, and the failed listing reported
    const RunResult result = fixture::runToolWith(closed, {"-s", run.imagePath.string()}, run.out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "standard output: " + fixture::kWriteFailure);
    EXPECT_EQ(run.outputs().size(), 200u);
  }
  for (const char* product : {"-l", "-O"}) {  // where standard output is the product: quietly
    SCOPED_TRACE(product);
    const RunResult result =
        fixture::runToolWith(closed, {product, run.imagePath.string()}, run.out);
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.err, "");
  }
}

TEST(Failures, RefusedNamesSayWhetherUtf8ReadsThem) {
  fixture::FormattedDisk disk(2);
  // In Shift-JIS the two bytes are one character, but taken singly the second is a backslash,
  // which the name rule refuses.
  disk.addFile("\x95\\", "TXT", Bytes(10, 1));  // 表.TXT: its trail byte is 0x5C
  disk.addFile("A\\B", "", Bytes(10, 2));
  disk.addFile("OK", "", Bytes(10, 3));
  fixture::UnpackRun run(fixture::build({disk.image()}));
  EXPECT_EQ(run.result.status, 1);
  // The hint goes to the first name alone. In the other the backslash is a character of its own,
  // so decoding would not help.
  EXPECT_EQ(run.result.err,
            "\x95\\.TXT: not written: unsafe name; -u reads it as a safe name\n"
            "A\\B: not written: unsafe name\n");
  // With -u the first name is decoded before it is judged, so its message disappears and the file
  // is written under the UTF-8 name.
  const RunResult decoded = fixture::runTool({"-u", run.imagePath.string()}, run.out);
  EXPECT_EQ(decoded.err, "A\\B: not written: unsafe name\n");
  EXPECT_EQ(fixture::readFile(run.out / "表.TXT"), Bytes(10, 1));
}

}  // namespace
