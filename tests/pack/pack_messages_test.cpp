// d88pack's messages in the user's language: in the C locale, in one that is
// not UTF-8 and in an English UTF-8 one the English bytes as always; in
// ja_JP.UTF-8 the Japanese texts of the same catalog as d88unpack's, the
// names as given. --help stays English, as d88unpack's does.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d88_builder.h"
#include "locales.h"
#include "run_tool.h"
#include "scratch.h"

namespace {

using fixture::Bytes;
using fixture::Locales;
using fixture::RunResult;
namespace fs = std::filesystem;

// Naming both the program and the locale for each run lets one command be repeated unchanged under
// several languages.
RunResult packIn(const char* locale, const std::vector<std::string>& args, const fs::path& cwd) {
  fixture::RunSetup setup;
  setup.program = fixture::packPath();
  setup.locale = locale;
  return fixture::runToolWith(setup, args, cwd);
}

// The input files are built once and shared by every case and locale. That works because each case
// is a refusal: if one run wrote something, the next would start from different files and could
// give another message.
TEST(PackMessages, InTheUsersLanguage) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "the interface language decides there";
  fixture::ScratchDir dir;
  fixture::writeFile(dir / "OK.BIN", fixture::pattern(10, 1));
  fixture::writeFile(dir / "BIG.BIN", fixture::pattern(200000, 2));
  // The second line's number, 5, is below the first's, 10, which is what the expected "bad.txt:2"
  // points at.
  const std::string listing = "10 PRINT 1\n5 END\n";
  fixture::writeFile(dir / "bad.txt", Bytes(listing.begin(), listing.end()));
  ASSERT_EQ(packIn("C", {"-c", "-F", "fat", "--media=160", "small.img"}, dir.path()).status, 0);
  // A FAT copy outside the set: a volume d88unpack calls damaged.
  ASSERT_EQ(
      packIn("C", {"-c", "-F", "fat", "--media=720", "damaged.img", "OK.BIN"}, dir.path()).status,
      0);
  Bytes damaged = fixture::readFile(dir / "damaged.img");
  // Skips the 512-byte boot sector and the first FAT's three sectors to reach byte 5 of the second
  // FAT, offset 2053. XOR with 0xFF changes the byte whatever it held, so the two copies are sure
  // to differ.
  damaged[512 + 3 * 512 + 5] ^= 0xFF;
  fixture::writeFile(dir / "damaged.img", damaged);
  Bytes nfd(0x120, 0);
  std::memcpy(nfd.data(), "T98FDDIMAGE.R0", 15);
  // The 15 bytes are the 14 characters of the signature and its closing zero; the rest of the
  // header stays zero.
  fixture::writeFile(dir / "disk.nfd", nfd);
  // One character over the 255 that the expected message gives as the limit.
  const std::string longName(256, 'x');
  const Bytes before = fixture::readFile(dir / "small.img");

  // In the "no room" row, 200000 bytes round up to 391 sectors of 512, or 200192. The 159744 free
  // are 312 sectors, what remains once OK.BIN, named earlier in the same command, has taken one.
  // The image must still come out unchanged, so a file that fits is not kept when a later one
  // fails.
  const struct {
    const char* what;
    std::vector<std::string> args;
    // Compared with the whole of standard error, not searched for within it, so an additional line
    // or a changed line end fails the case.
    std::string english;  // the C locale's bytes, and every English locale's
    std::string japanese;
  } cases[] = {
      {"IMAGE exists",
       {"-c", "-F", "fat", "small.img"},
       "d88pack: small.img: exists\n",
       "d88pack: small.img: 既にあります\n"},
      {"no room",
       {"small.img", "OK.BIN", "BIG.BIN"},
       "d88pack: small.img: disk 1: no room for BIG.BIN (needs 200192 bytes, 159744 free)\n",
       "d88pack: small.img: ディスク 1: BIG.BIN を書き込む空きがありません (必要 200192 "
       "バイト、空き "
       "159744 バイト)\n"},
      {"a name that does not fit",
       {"-c", "-F", "n88basic", "new.d88", "OK.BIN=SEVENCH"},
       "d88pack: SEVENCH: does not fit N88-BASIC names (6.3)\n",
       "d88pack: SEVENCH: N88-BASIC の名前に収まりません (6.3)\n"},
      {"a long name that does not fit",
       {"small.img", "OK.BIN=" + longName},
       "d88pack: " + longName + ": does not fit FAT names (255 characters)\n",
       "d88pack: " + longName + ": FAT の名前に収まりません (255 文字)\n"},
      {"a character no name holds",
       {"small.img", "OK.BIN=A*B"},
       "d88pack: A*B: a character FAT names cannot store\n",
       "d88pack: A*B: FAT の名前に使えない文字があります\n"},
      {"damaged; not written",
       {"-F", "fat", "damaged.img", "OK.BIN=B.BIN"},
       "d88pack: damaged.img: disk 1: damaged; not written\n",
       "d88pack: damaged.img: ディスク 1: 壊れているため書き込みません\n"},
      {"a container not written",
       {"disk.nfd", "OK.BIN"},
       "d88pack: disk.nfd: NFD files are not written\n",
       "d88pack: disk.nfd: NFD ファイルには書き込みません\n"},
      {"a line that does not tokenize",
       {"-c", "-F", "n88basic", "--text", "prog.d88", "bad.txt"},
       "d88pack: bad.txt:2: line number out of order\n",
       "d88pack: bad.txt:2: 行番号の順序が正しくありません\n"},
      {"an option's value refused",
       {"-F", "nonesuch", "x.d88"},
       "d88pack: unknown layout: nonesuch\n",
       "d88pack: 不明なレイアウトです: nonesuch\n"},
      {"no IMAGE",
       {},
       "Usage: d88pack [OPTION]... IMAGE [FILE]...\nTry 'd88pack --help'.\n",
       "使い方: d88pack [OPTION]... IMAGE [FILE]...\n'd88pack --help' を参照してください。\n"},
  };
  Locales locales;
  const bool japanese = locales.have("ja_JP.UTF-8");
  // English where the language is, and in ja_JP.EUC-JP, Japanese but not
  // UTF-8, the bytes as always.
  std::vector<const char*> english = {"C", "POSIX", "C.UTF-8"};
  // These two may not be installed, so they join the list only when present, and the loop below
  // covers three to five locales.
  for (const char* other : {"en_US.UTF-8", "ja_JP.EUC-JP"}) {
    if (locales.have(other)) english.push_back(other);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Repeating a -c case relies on the previous run having made no file; otherwise the next
    // locale would report that the image exists.
    for (const char* locale : english) {
      SCOPED_TRACE(locale);
      const RunResult result = packIn(locale, c.args, dir.path());
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, c.english);
    }
    if (japanese) {
      const RunResult result = packIn("ja_JP.UTF-8", c.args, dir.path());
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, c.japanese);
    }
  }
  // Checked once after all the runs, so a write by any case in any locale shows up here, though
  // not which one made it.
  EXPECT_EQ(fixture::readFile(dir / "small.img"), before);
  EXPECT_EQ(fixture::readFile(dir / "damaged.img"), damaged);
  for (const char* made : {"new.d88", "prog.d88", "x.d88"}) EXPECT_FALSE(fs::exists(dir / made));
  if (japanese) {
    // Help is a success on standard output, unlike the refusals above, and must match the C
    // locale's text byte for byte.
    const RunResult help = packIn("ja_JP.UTF-8", {"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, packIn("C", {"--help"}, dir.path()).out);
  }
  // Comes last so that the locales that are present have already been tested. The skip only makes
  // the gap visible, and a failure recorded earlier still fails the test.
  if (!locales.missing().empty()) GTEST_SKIP() << "no locale" << locales.missing();
}

}  // namespace
