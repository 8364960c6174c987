#include "file_folders.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/host.h"

namespace {

// The folders one run gives its files, in the order given.
std::vector<std::string> foldersOf(const std::vector<std::string>& paths) {
  FileFolders folders;
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(folderFor(&folders, path.c_str()));
  return names;
}

TEST(FileFolders, NamesEachFileApartInTheOrderGiven) {
  const struct {
    std::vector<std::string> paths, folders;
  } cases[] = {
      {{"games/alpha.d88"}, {"alpha"}},
      {{"alpha.d88", "beta.fdi", "noext"}, {"alpha", "beta", "noext"}},
      // Stems collide: the whole name, then the stem and a number.
      {{"a/alpha.d88", "b/alpha.d88", "c/alpha.d88", "d/alpha.d88"},
       {"alpha", "alpha.d88", "alpha-2", "alpha-3"}},
      {{"a/alpha.d88", "b/alpha.fdi", "c/alpha"}, {"alpha", "alpha.fdi", "alpha-2"}},
      // A number of the scheme's own taken first by a file is passed over.
      {{"alpha-2.d88", "a/alpha.d88", "b/alpha.d88", "c/alpha.d88"},
       {"alpha-2", "alpha", "alpha.d88", "alpha-3"}},
      // Only the last dot starts the extension; a leading one none.
      {{"game.tar.d88", ".d88", "x/.d88"}, {"game.tar", ".d88", ".d88-2"}},
      // Names that are no folder here: ".", "..", empty.
      {{"..d88", "dir/"}, {"..d88", "-2"}},
      // Bytes no file name may hold become '_'.
      {{"a:b.d88", "back\\slash.d88"}, {"a_b", kBackslashSeparates ? "slash" : "back_slash"}},
  };
  for (const auto& c : cases) EXPECT_EQ(foldersOf(c.paths), c.folders) << c.paths[0];
}

TEST(FileFolders, IgnoresCaseWhereTheSystemDoes) {
  const std::vector<std::string> names = foldersOf({"a/Alpha.d88", "b/ALPHA.d88"});
  EXPECT_EQ(names[1], kNamesIgnoreCase ? "ALPHA.d88" : "ALPHA");
}

TEST(FileFolders, PassesOverWindowsDeviceNamesThere) {
  const std::vector<std::string> names = foldersOf({"CON.d88", "nul"});
  if (kRefusesWindowsNames) {
    EXPECT_EQ(names, (std::vector<std::string>{"CON-2", "nul-2"}));
  } else {
    EXPECT_EQ(names, (std::vector<std::string>{"CON", "nul"}));
  }
}

}  // namespace
