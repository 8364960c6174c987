// Hostile entry names end to end: nothing is ever written outside the current
// folder, and every file written carries exactly the listed name.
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
    for (std::size_t k = 0; k < size && k < field.size() && field[k] != ' ' && field[k] != '\0'; ++k) {
      out += field[k];
    }
    return out;
  };
  std::string out = part(name.base, 8);
  const bool baseCut = name.base.find('\0') < std::min<std::size_t>(8, name.base.find(' '));
  if (!baseCut && !name.ext.empty() && name.ext[0] != ' ') out += "." + part(name.ext, 3);
  return out;
}

bool writable(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\:")) == std::string::npos;
}

std::vector<Name> hostileNames() {
  std::vector<Name> names = {
      {".", ""},       {"..", ""},      {"..", "."},      {".", "."},      {"/", ""},
      {"A/B", "TXT"},  {"AB", "/"},     {"AB", "C/D"},    {"\\", ""},      {"A\\B", "TXT"},
      {"AB", "\\X"},   {"C:", ""},      {"A:B", "TXT"},   {"AB", ":"},     {"AB", "X:"},
      {"...", ""},     {".HIDDEN", ""}, {"TRAIL.", ""},   {"TRAIL", "."},  {"TRAIL", "X."},
      {" LEAD", "TXT"}, {"TRAIL ", "T"}, {"A", " B"},      {"A", "B "},     {"..", "TXT"},
      {std::string("A\0/", 3), "TXT"}, {std::string("\0", 1) + "X", ""}, {"A", std::string("\0/", 2)},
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
  std::set<std::string> expectedFiles;
  for (const auto& names : disks) {
    FormattedDisk disk(80);
    for (const Name& name : names) {
      const int start = disk.addFile(name.base, name.ext, Bytes(10, 0x5A));
      if (name.base[0] == '\0') break;
      const std::string listed = listedName(name);
      char line[80];
      std::snprintf(line, sizeof line, "%-12s  TRACK:%02x SECTOR:%02x SIZE:%04x\n", listed.c_str(),
                    start / 9, start % 9 + 1, 10);
      expectedListing += line;
      if (writable(listed)) expectedFiles.insert(listed);
    }
    images.push_back(disk.image());
  }

  fixture::UnpackRun run(fixture::build(images));
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.out, expectedListing);
  EXPECT_TRUE(run.nothingOutside());
  EXPECT_EQ(fixture::readFile(run.imagePath), run.imageBytes);
  std::set<std::string> written;
  for (const auto& item : std::filesystem::directory_iterator(run.out)) {
    EXPECT_TRUE(item.is_regular_file()) << item.path();
    written.insert(item.path().filename().string());
  }
  EXPECT_EQ(written, expectedFiles);
  EXPECT_GT(expectedFiles.size(), 250u);  // the table really exercises writes
}

}  // namespace
