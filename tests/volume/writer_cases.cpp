/*
 * Runs a writer through whole disk lives and compares the result with the figures in
 * WriterUnderTest. A case formats a store or loads an image, adds or deletes files through the
 * calls of writer_calls, then either composes the store to an image and reads it back as a volume,
 * or compares it with a copy taken earlier. The expected sizes come from the functions in
 * WriterUnderTest, so the same cases serve layouts with different clusters and limits.
 */
#include "writer_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "basic_text.h"

namespace fixture {

// A name the writer refuses fails the test but does not stop it; the caller then goes on with an
// empty string.
std::string storedName(const WriterUnderTest& w, const char* utf8) {
  std::string out;
  EXPECT_EQ(encodeName(w.system, utf8, &out), Written::done) << utf8;
  return out;
}

void formatBlank(const WriterUnderTest& w, const MediaShape& m, HeldStore* held) {
  store::clearStore(&held->sectors, "BLANK", 0xFF, false);
  // A failed ASSERT leaves this function only, so the calling case still runs on with the store as
  // it is.
  ASSERT_TRUE(formatDisk(w.system, &held->sectors, m)) << m.name;
  EXPECT_STREQ(held->sectors.name, "BLANK");
  EXPECT_EQ(held->sectors.mediaType, m.mediaType);
}

void expectBlankDisksMount(const WriterUnderTest& w) {
  for (const MediaShape& m : mediaOf(w.system)) {
    SCOPED_TRACE(m.name);
    HeldStore held;
    formatBlank(w, m, &held);
    // One record for each sector of the disk: 40 cylinders, 2 heads and 16 sectors would give
    // 1280.
    EXPECT_EQ(held.sectors.recordCount, m.cylinders * m.heads * m.sectors);
    const Bytes image = composeStore(held.sectors);
    // Byte 0x1B of a D88 header holds the media type.
    EXPECT_EQ(image[0x1B], m.mediaType);
    const ReadVolume own = readVolume(image, w.system);
    EXPECT_TRUE(own.mounted);
    EXPECT_TRUE(own.files.empty());
    const ReadVolume guessed = readVolume(image, FileSystem::automatic);
    // Checked both ways: where autoFindsBlank is false, the automatic order must not settle on
    // this system. Another system may still mount, which is why the system is compared as well as
    // the mount.
    EXPECT_EQ(guessed.mounted && guessed.system == w.system, w.autoFindsBlank);
    // A geometry that is none of the writer's media is not formatted.
    MediaShape wrong = m;
    wrong.sectors += 1;
    EXPECT_FALSE(formatDisk(w.system, &held.sectors, wrong));
  }
}

void expectFilesOfEverySize(const WriterUnderTest& w) {
  for (const MediaShape& m : mediaOf(w.system)) {
    SCOPED_TRACE(m.name);
    HeldStore held;
    formatBlank(w, m, &held);
    const std::uint32_t cluster = w.clusterBytes(m);
    // An empty file, one sector, one cluster, and a size that ends partway into a cluster: with
    // clusters of 1024 bytes the last is 3172, which needs a fourth cluster.
    const std::uint32_t sizes[] = {0, static_cast<std::uint32_t>(m.sectorBytes), cluster,
                                   3 * cluster + 100};
    std::vector<FileToWrite> files;
    std::uint64_t used = 0;
    for (std::uint32_t size : sizes) {
      FileToWrite file{storedName(w, ("F" + std::to_string(files.size())).c_str()),
                       pattern(size, size + 7)};
      ASSERT_EQ(addFile(w.system, &held.sectors, file, false).status, Written::done) << size;
      files.push_back(file);
      // Adds what the file takes on the disk, not its length, so that `left` below is the exact
      // room remaining.
      used += w.takes(m, size);
    }
    // The rest of the disk, in one file where one file can hold it.
    const std::uint64_t left = w.blankFree(m) - used;
    // One byte more than the room left, so the refusal has to come from an exact count.
    const FileToWrite huge{storedName(w, "HUGE"), Bytes(left + 1, 0x5A)};
    const WriteOutcome refused = addFile(w.system, &held.sectors, huge, false);
    EXPECT_EQ(refused.status, Written::noRoom);
    EXPECT_EQ(refused.needed, w.takes(m, left + 1));
    // The free figure is capped at what one file can hold. With a largestFile of 65535, 100000
    // bytes left give 65535, while 40000 left give 40000. Zero means no cap, hence the first test.
    const std::uint64_t rest = w.largestFile != 0 && left > w.largestFile ? w.largestFile : left;
    EXPECT_EQ(refused.free, rest);
    // The refused name is used again without replace, so this add also shows that the refusal left
    // no entry behind.
    files.push_back({huge.name, pattern(rest, 99)});
    ASSERT_EQ(addFile(w.system, &held.sectors, files.back(), false).status, Written::done);
    // Only a file that took all the room leaves the disk full. When largestFile cut it short there
    // is still space, and the one byte file would fit.
    if (rest == left) {
      const WriteOutcome full =
          addFile(w.system, &held.sectors, {storedName(w, "ONE"), Bytes(1, 1)}, false);
      EXPECT_EQ(full.status, Written::noRoom);
      EXPECT_EQ(full.needed, w.takes(m, 1));
      EXPECT_EQ(full.free, 0u);
    }
    const ReadVolume read = readVolume(composeStore(held.sectors), w.system);
    ASSERT_TRUE(read.mounted);
    // Stops before the loop indexes read.files. The loop also expects the walk to give the files
    // in the order they were added.
    ASSERT_EQ(read.files.size(), files.size());
    for (std::size_t f = 0; f < files.size(); ++f) {
      SCOPED_TRACE(files[f].name);
      EXPECT_EQ(read.files[f].name, files[f].name);
      EXPECT_FALSE(read.files[f].damaged);
      EXPECT_EQ(read.files[f].bytes, w.readsBack(files[f].bytes));
    }
  }
}

void expectReplaceAndDelete(const WriterUnderTest& w) {
  for (const MediaShape& m : mediaOf(w.system)) {
    SCOPED_TRACE(m.name);
    HeldStore held;
    formatBlank(w, m, &held);
    const FileToWrite a{storedName(w, "A"), pattern(3000, 1)};
    const FileToWrite b{storedName(w, "B"), pattern(5000, 2)};
    const FileToWrite c{storedName(w, "C"), pattern(700, 3)};
    // Longer than the 5000 bytes it replaces, with C stored after it, so the new contents must
    // find more room without touching C.
    const FileToWrite again{b.name, pattern(9000, 4)};
    for (const FileToWrite* file : {&a, &b, &c})
      ASSERT_EQ(addFile(w.system, &held.sectors, *file, false).status, Written::done);
    EXPECT_EQ(addFile(w.system, &held.sectors, again, false).status, Written::exists);
    ASSERT_EQ(addFile(w.system, &held.sectors, again, true).status, Written::done);
    ReadVolume read = readVolume(composeStore(held.sectors), w.system);
    ASSERT_EQ(read.files.size(), 3u);
    EXPECT_EQ(read.files[0].bytes, w.readsBack(a.bytes));
    EXPECT_EQ(read.files[1].name, b.name);  // in the slot of the file it replaced
    EXPECT_EQ(read.files[1].bytes, w.readsBack(again.bytes));
    EXPECT_EQ(read.files[2].bytes, w.readsBack(c.bytes));
    ASSERT_EQ(deleteFile(w.system, &held.sectors, a.name).status, Written::done);
    // A second delete of the same name must find nothing, which shows the first one removed the
    // entry.
    EXPECT_EQ(deleteFile(w.system, &held.sectors, a.name).status, Written::notFound);
    read = readVolume(composeStore(held.sectors), w.system);
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_EQ(read.find(a.name), nullptr);
    ASSERT_NE(read.find(b.name), nullptr);
    EXPECT_EQ(read.find(b.name)->bytes, w.readsBack(again.bytes));
    ASSERT_NE(read.find(c.name), nullptr);
    EXPECT_EQ(read.find(c.name)->bytes, w.readsBack(c.bytes));
    // The room of the deleted and the replaced files is free again.
    if (w.largestFile == 0) {
      // A's name is free again, so the answer cannot be exists. The size is all a blank disk
      // offers, which cannot fit beside B and C.
      const FileToWrite big{a.name, Bytes(w.blankFree(m), 1)};
      const WriteOutcome full = addFile(w.system, &held.sectors, big, false);
      EXPECT_EQ(full.status, Written::noRoom);
      // Only the 9000 byte B and C still count. If files took whole 1024 byte clusters, they would
      // use 9216 and 1024, and a blank disk of 300000 bytes would report 289760. Room not given
      // back by A or the old B would make the figure smaller.
      EXPECT_EQ(full.free,
                w.blankFree(m) - w.takes(m, again.bytes.size()) - w.takes(m, c.bytes.size()));
    }
  }
}

void expectRefusalsChangeNothing(const WriterUnderTest& w) {
  // Needs a writer with at least one media, since front() of an empty vector is undefined.
  const MediaShape m = mediaOf(w.system).front();
  HeldStore held, before;
  formatBlank(w, m, &held);
  const FileToWrite kept{storedName(w, "KEEP"), pattern(1000, 5)};
  ASSERT_EQ(addFile(w.system, &held.sectors, kept, false).status, Written::done);
  // Taken once KEEP is stored, so the refusals are measured against a disk that holds a file.
  before.sectors = held.sectors;
  EXPECT_EQ(addFile(w.system, &held.sectors, {kept.name, pattern(10, 6)}, false).status,
            Written::exists);
  // These 19 characters go to the writer without passing through encodeName, so adding must check
  // the name itself.
  EXPECT_EQ(addFile(w.system, &held.sectors, {"TOOLONGFORANYLAYOUT", pattern(10, 6)}, false).status,
            Written::nameDoesNotFit);
  EXPECT_EQ(
      addFile(w.system, &held.sectors, {storedName(w, "HUGE"), Bytes(w.blankFree(m) + 1, 0)}, false)
          .status,
      Written::noRoom);
  EXPECT_EQ(deleteFile(w.system, &held.sectors, storedName(w, "NONE")).status, Written::notFound);
  // A replacement without room leaves the file it would replace.
  EXPECT_EQ(
      addFile(w.system, &held.sectors, {kept.name, Bytes(w.blankFree(m) + 1, 0)}, true).status,
      Written::noRoom);
  EXPECT_EQ(changedRecords(before.sectors, held.sectors), 0);
  // Comparing the composed images also covers what composing writes besides the records, such as
  // the disk header.
  EXPECT_EQ(composeStore(before.sectors), composeStore(held.sectors));
}

void expectTextComesBack(const WriterUnderTest& w) {
  HeldStore held;
  formatBlank(w, mediaOf(w.system).front(), &held);
  // Covers an empty text, a last line without an end, a lone carriage return inside a line, an
  // empty last line and one line of 3000 characters.
  const std::string texts[] = {"", "10 PRINT \"HI\"\n20 END\n", "no end of line", "a\rb\n\n",
                               std::string(3000, 'x') + "\n"};
  for (std::size_t k = 0; k < std::size(texts); ++k) {
    const FileToWrite file{storedName(w, ("T" + std::to_string(k)).c_str()),
                           Bytes(texts[k].begin(), texts[k].end()), Kind::ascii};
    ASSERT_EQ(addFile(w.system, &held.sectors, file, false).status, Written::done);
  }
  const ReadVolume read = readVolume(composeStore(held.sectors), w.system);
  ASSERT_EQ(read.files.size(), std::size(texts));
  for (std::size_t k = 0; k < std::size(texts); ++k) {
    SCOPED_TRACE(k);
    const Bytes& bytes = read.files[k].bytes;
    // The listing below is started as plain text, so any other kind stops the case here.
    ASSERT_EQ(textKindOf(w.system, read.files[k].entry), TextKind::plainText);
    auto text = std::make_unique<BasicText>();
    std::vector<char> out(kTextRoom);
    std::string listed;
    startText(text.get(), TextKind::plainText, false);
    // The text state carries over from piece to piece, while `out` is written afresh by each call
    // and must be appended before the next. With pieces of 512 bytes, 1200 bytes would go as 512,
    // 512 and 176.
    for (std::size_t at = 0; at < bytes.size(); at += kTextPieceSize) {
      const int size = static_cast<int>(std::min<std::size_t>(kTextPieceSize, bytes.size() - at));
      listed.append(out.data(), static_cast<std::size_t>(
                                    listText(text.get(), bytes.data() + at, size, out.data())));
    }
    // Must follow the last piece, as it adds whatever the listing still has to give at the end of
    // the text.
    listed.append(out.data(), static_cast<std::size_t>(endText(text.get(), out.data())));
    EXPECT_EQ(listed, texts[k]);
  }
}

void expectDamagedNotWritten(const WriterUnderTest& w, const Bytes& image,
                             const std::string& existing) {
  HeldStore held, before;
  ASSERT_TRUE(loadImage(&held.sectors, image));
  before.sectors = held.sectors;
  EXPECT_EQ(addFile(w.system, &held.sectors, {"NEW", Bytes(10, 1)}, false).status,
            Written::damaged);
  // `existing` should name a file on the image, so that damaged is told apart from notFound.
  EXPECT_EQ(deleteFile(w.system, &held.sectors, existing).status, Written::damaged);
  EXPECT_EQ(changedRecords(before.sectors, held.sectors), 0);
}

}  // namespace fixture
