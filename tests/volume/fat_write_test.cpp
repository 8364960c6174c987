// The FAT writer on a sector store: the short entry and long-name slots each
// name gets, names refused, code page 932 characters, and a model of the
// files checked after random sequences of adds, replaces and deletes.
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fat_writing.h"

namespace {

using fixture::Bytes;
using fixture::FatWriting;
using fixture::Written;

TEST(FatWrite, ShortEntriesAndLongNames) {
  struct Case {
    const char* name;
    const char* shortName;  // the 11 bytes
    int caseBits;
    int slots;  // long-name slots before it
  };
  const Case cases[] = {
      {"README.TXT", "README  TXT", 0x00, 0},
      {"readme.txt", "README  TXT", 0x18, 0},
      {"Readme.txt", "README  TXT", 0x00, 1},
      {"a.b.c", "AB~1    C  ", 0x00, 1},
      {"x+y.txt", "X_Y~1   TXT", 0x00, 1},
      {".profile", "PROFIL~1   ", 0x00, 1},
      {"long file name.text", "LONGFI~1TEX", 0x00, 2},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\x93\xFA\x96\x7B    TXT", 0x10, 0},  // 日本
      {"\xEF\xBD\xB6\xEF\xBE\x85", "\xB6\xC5         ", 0x00, 0},            // ｶﾅ
      // Six characters of two bytes: cut whole before the tail, never mid-character.
      {"\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97",
       "\x8A\xBF\x8E\x9A\x8A\xBF~1   ", 0x00, 1},
      {"\xC3\xBC.txt", "_~1     TXT", 0x00, 1},  // ü: no such character in code page 932
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FatWriting disk;
    ASSERT_EQ(disk.add(c.name, Bytes(10, 1)), Written::done);
    const Bytes root = disk.root();
    const std::uint8_t* entry = root.data() + 32 * c.slots;
    EXPECT_EQ(std::string(entry, entry + 11), std::string(c.shortName).substr(0, 11));
    EXPECT_EQ(entry[12], c.caseBits);
    for (int k = 0; k < c.slots; ++k) EXPECT_EQ(root[32 * k + 11], 0x0F);
    EXPECT_NE(root[32 * c.slots + 11], 0x0F);
  }
}

TEST(FatWrite, NamesRefused) {
  struct Case {
    std::string name;
    Written status;
  };
  const Case cases[] = {
      {"A*B", Written::badCharacter},
      {"A?B", Written::badCharacter},
      {"A:B", Written::badCharacter},
      {"A\\B", Written::badCharacter},
      {"A\x01", Written::badCharacter},
      {"NAME.", Written::badCharacter},
      {"NAME ", Written::badCharacter},
      {"\xFF\xFE", Written::badCharacter},
      {"\xC0\xAF", Written::badCharacter},  // an overlong '/'
      {std::string(256, 'a'), Written::nameDoesNotFit},
      {std::string(255, 'a'), Written::done},
      {"DIR/SUB/FILE.TXT", Written::done},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixture::encodeFatPath(c.name), c.status) << c.name;
  }
}

TEST(FatWrite, CodePage932Characters) {
  struct Case {
    std::uint32_t code;
    Bytes bytes;
  };
  const Case cases[] = {
      {'A', {'A'}},           {0xFF61, {0xA1}},       {0xFF9F, {0xDF}}, {0x3042, {0x82, 0xA0}},
      {0x65E5, {0x93, 0xFA}}, {0x2460, {0x87, 0x40}}, {0x00FC, {}},     {0x1F600, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixture::cp932Of(c.code), c.bytes) << std::hex << c.code;
  }
}

// Points entry `entry` of `sector` at the first cluster of entry `fromEntry` of `from`.
void pointAt(Bytes* sector, int entry, const Bytes& from, int fromEntry) {
  (*sector)[entry * 32 + 26] = from[fromEntry * 32 + 26];
  (*sector)[entry * 32 + 27] = from[fromEntry * 32 + 27];
}

// A volume where two entries hold the same cluster is not to be changed:
// freeing one's chain would free the other's.
TEST(FatWrite, EntriesSharingAClusterAreFound) {
  // The root's entries, one sector: A.BIN, B.BIN, DIR; DIR's: ".", "..", C.BIN.
  constexpr int kRoot = 19;
  const auto folderSector = [](const Bytes& root) { return 33 + (root[64 + 26] - 2); };
  struct Case {
    const char* what;
    void (*spoil)(FatWriting& disk, int dirSector);
  };
  const Case cases[] = {
      {"two files of the root at the same first cluster",
       [](FatWriting& disk, int) {
         Bytes root = disk.sector(kRoot);
         pointAt(&root, 1, root, 0);
         disk.setSector(kRoot, root);
       }},
      {"a file at a folder's cluster",
       [](FatWriting& disk, int) {
         Bytes root = disk.sector(kRoot);
         pointAt(&root, 1, root, 2);
         disk.setSector(kRoot, root);
       }},
      {"a file of a folder at a file of the root",
       [](FatWriting& disk, int dirSector) {
         Bytes dir = disk.sector(dirSector);
         pointAt(&dir, 2, disk.sector(kRoot), 0);
         disk.setSector(dirSector, dir);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FatWriting disk;
    ASSERT_EQ(disk.add("A.BIN", fixture::pattern(3000, 1)), Written::done);
    ASSERT_EQ(disk.add("B.BIN", fixture::pattern(1000, 2)), Written::done);
    ASSERT_EQ(disk.add("DIR/C.BIN", fixture::pattern(2000, 3)), Written::done);
    EXPECT_TRUE(disk.clustersHeldOnce());
    c.spoil(disk, folderSector(disk.sector(kRoot)));
    EXPECT_FALSE(disk.clustersHeldOnce());
  }
}

// Random adds, replaces and deletes in a folder or two, checked against a
// model of the files: every file's bytes, read back by its chain.
TEST(FatWrite, SequencesAgainstAModel) {
  std::mt19937 random(20270103);
  for (int round = 0; round < 20; ++round) {
    FatWriting disk;
    std::map<std::string, Bytes> model;
    for (int step = 0; step < 60; ++step) {
      const std::string name = std::string(random() % 2 ? "DIR/" : "") + "File " +
                               std::to_string(random() % 12) + ".bin";
      if (random() % 4 == 0) {
        EXPECT_EQ(disk.remove(name), model.count(name) ? Written::done : Written::notFound);
        model.erase(name);
        continue;
      }
      Bytes bytes(random() % 40000);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      const Written added = disk.add(name, bytes);
      if (added == Written::noRoom) continue;
      ASSERT_EQ(added, Written::done);
      model[name] = bytes;
    }
    // Read every file back by walking the FAT chains of the root and DIR.
    const Bytes fat = [&] {
      Bytes all;
      for (int k = 1; k < 10; ++k) {
        const Bytes one = disk.sector(k);
        all.insert(all.end(), one.begin(), one.end());
      }
      return all;
    }();
    const auto next = [&](unsigned cluster) {
      const unsigned pair = fat[cluster * 3 / 2] | fat[cluster * 3 / 2 + 1] << 8;
      return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
    };
    const auto chainBytes = [&](unsigned cluster, std::uint32_t size) {
      Bytes bytes;
      for (; cluster >= 2 && cluster < 0xFF8 && bytes.size() < size + 512;
           cluster = next(cluster)) {
        const Bytes one = disk.sector(33 + static_cast<int>(cluster) - 2);
        bytes.insert(bytes.end(), one.begin(), one.end());
      }
      bytes.resize(size);
      return bytes;
    };
    const auto walk = [&](const Bytes& folder, const std::string& prefix,
                          std::map<std::string, Bytes>* found, unsigned* dirCluster) {
      std::u16string units;
      for (std::size_t at = 0; at + 32 <= folder.size() && folder[at] != 0; at += 32) {
        const std::uint8_t* e = folder.data() + at;
        if (e[0] == 0xE5 || e[0] == '.') continue;
        if (e[11] == 0x0F) {
          std::u16string part;
          for (int o : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30}) {
            const char16_t u = static_cast<char16_t>(e[o] | e[o + 1] << 8);
            if (u == 0 || u == 0xFFFF) break;
            part += u;
          }
          units = (e[0] & 0x40) != 0 ? part : part + units;  // slot N comes first
          continue;
        }
        std::string name(units.begin(), units.end());  // ASCII names only
        units.clear();
        const unsigned cluster = e[26] | e[27] << 8;
        if (e[11] & 0x10) {
          *dirCluster = cluster;
          continue;
        }
        const std::uint32_t size = e[28] | e[29] << 8 | e[30] << 16 | std::uint32_t{e[31]} << 24;
        (*found)[prefix + name] = chainBytes(cluster, size);
      }
    };
    std::map<std::string, Bytes> found;
    unsigned dirCluster = 0;
    walk(disk.root(), "", &found, &dirCluster);
    if (dirCluster != 0) {
      Bytes folder;
      for (unsigned c = dirCluster; c >= 2 && c < 0xFF8; c = next(c)) {
        const Bytes one = disk.sector(33 + static_cast<int>(c) - 2);
        folder.insert(folder.end(), one.begin(), one.end());
      }
      unsigned none = 0;
      walk(folder, "DIR/", &found, &none);
    }
    EXPECT_EQ(found, model) << "round " << round;
  }
}

}  // namespace
