// Hostile entry names end to end: nothing is ever written outside the current
// folder, and every file written carries exactly the listed name.
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formatted_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::FormattedDisk;

struct Name {
  std::string base, ext;
};

// The name rules, restated independently of the tool.
std::string listedName(const Name& name) {
  auto part = [](const std::string& field, std::size_t size) {
    std::string out;
    for (std::size_t k = 0; k < size && k < field.size() && field[k] != ' ' && field[k] != '\0';
         ++k) {
      out += field[k];
    }
    return out;
  };
  std::string out = part(name.base, 8);
  const bool baseCut = name.base.find('\0') < std::min<std::size_t>(8, name.base.find(' '));
  if (!baseCut && !name.ext.empty() && name.ext[0] != ' ') out += "." + part(name.ext, 3);
  return out;
}

// Whether the tool writes a file of this name: everywhere, names that leave the
// folder are refused; on Windows also those it would alter or take as devices.
bool writable(const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("/\\:")) != std::string::npos) {
    return false;
  }
  if (fixture::toolIsWindows()) {
    if (name.back() == '.' || name.back() == ' ') return false;
    for (char byte : name) {
      if (static_cast<unsigned char>(byte) < 0x20 ||
          std::string("<>\"|?*").find(byte) != std::string::npos) {
        return false;
      }
    }
  }
  return true;
}

std::vector<Name> hostileNames() {
  std::vector<Name> names = {
      {".", ""},
      {"..", ""},
      {"..", "."},
      {".", "."},
      {"/", ""},
      {"A/B", "TXT"},
      {"AB", "/"},
      {"AB", "C/D"},
      {"\\", ""},
      {"A\\B", "TXT"},
      {"AB", "\\X"},
      {"C:", ""},
      {"A:B", "TXT"},
      {"AB", ":"},
      {"AB", "X:"},
      {"...", ""},
      {".HIDDEN", ""},
      {"TRAIL.", ""},
      {"TRAIL", "."},
      {"TRAIL", "X."},
      {" LEAD", "TXT"},
      {"TRAIL ", "T"},
      {"A", " B"},
      {"A", "B "},
      {"..", "TXT"},
      {std::string("A\0/", 3), "TXT"},
      {std::string("\0", 1) + "X", ""},
      {"A", std::string("\0/", 2)},
      {"A", std::string("B\0:", 3)},
  };
  for (int first = 0x01; first <= 0xFF; ++first) {
    names.push_back({std::string(1, static_cast<char>(first)) + "NAME", "T"});
  }
  return names;
}

TEST(HostileNames, NothingOutsideTheFolderAndExactlyTheListedNames) {
  // A first byte of 0 ends a directory, so such an entry goes last on its disk.
  std::vector<std::vector<Name>> disks(1);
  for (const Name& name : hostileNames()) {
    if (disks.back().size() == 111) disks.emplace_back();
    if (name.base[0] == '\0') continue;
    disks.back().push_back(name);
  }
  disks.back().push_back({std::string("\0", 1) + "X", ""});

  std::vector<fixture::Image> images;
  std::string expectedListing;
  std::string expectedErr;  // each refused name, reported
  std::set<std::string> expectedFiles;
  for (const auto& names : disks) {
    FormattedDisk disk(80);
    for (const Name& name : names) {
      const int start = disk.addFile(name.base, name.ext, Bytes(10, 0x5A));
      if (name.base[0] == '\0') break;
      const std::string listed = listedName(name);
      expectedListing += fixture::listingLine(listed, start / 9, start % 9 + 1, 10);
      if (writable(listed)) {
        expectedFiles.insert(listed);
      } else {
        expectedErr += listed + ": not written: unsafe name\n";
      }
    }
    images.push_back(disk.image());
  }

  fixture::UnpackRun run(fixture::build(images));
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.err, expectedErr);
  EXPECT_EQ(run.result.out, expectedListing);
  EXPECT_TRUE(run.nothingOutside());
  EXPECT_EQ(fixture::readFile(run.imagePath), run.imageBytes);
  // A Windows build takes names with bytes of 0x80 and above in its code page,
  // so on this side only their number can be checked; and its file names are
  // case-blind, so names that differ only in case share one file (the last
  // entry's data under the first entry's name).
  const bool windows = fixture::toolIsWindows();
  auto key = [&](std::string name) {
    if (windows) {
      for (char& byte : name)
        byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    }
    return name;
  };
  std::set<std::string> expectedKeys;
  std::size_t expectedHigh = 0;
  for (const std::string& name : expectedFiles) {
    if (windows && fixture::hasHighBytes(name)) {
      ++expectedHigh;
    } else {
      expectedKeys.insert(key(name));
    }
  }
  std::set<std::string> written;
  std::size_t writtenHigh = 0;
  for (const auto& item : std::filesystem::directory_iterator(run.out)) {
    EXPECT_TRUE(item.is_regular_file()) << item.path();
    const std::string name = item.path().filename().string();
    if (windows && fixture::hasHighBytes(name)) {
      ++writtenHigh;
    } else {
      written.insert(key(name));
    }
  }
  EXPECT_EQ(written, expectedKeys);
  EXPECT_LE(writtenHigh, expectedHigh);
  if (expectedHigh > 0) {
    EXPECT_GT(writtenHigh, 0u);
  }
  EXPECT_GT(written.size() + writtenHigh, 100u);  // the table really exercises writes
}

}  // namespace
