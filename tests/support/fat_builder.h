// FAT12 volumes built entry by entry, without mtools: folders of any size
// and depth, long names of any units, files that name any cluster. Fast
// enough for volumes of tens of thousands of entries.
#pragma once

#include <string>
#include <vector>

#include "d88_builder.h"
#include "raw_disk.h"

namespace fixture {

/// A FAT12 volume of 512-byte sectors, one a cluster, on a disk of
/// `geometry` (size code 2): a boot record, two FATs, the root directory,
/// then each folder in whole clusters, one after another, in the order they
/// were added, each chained to its next.
class FatBuilder {
 public:
  explicit FatBuilder(const Geometry& geometry, int rootEntries = 112);

  /// Adds below folder `parent` (0: the root) a folder stored as `shortName`
  /// (up to 11 bytes, padded with spaces), named `longName` (UTF-16 units;
  /// none when empty). Returns its number, for the entries below it.
  int addFolder(int parent, const std::string& shortName, const std::u16string& longName = {});

  /// Adds below `parent` a file of `size` bytes from cluster `start` (0: a
  /// chain broken at once, for a file of a size), its data what is there.
  void addFile(int parent, const std::string& shortName, std::uint32_t size,
               std::uint16_t start = 0, const std::u16string& longName = {});

  /// The raw image; empty when the folders do not fit on the disk.
  Bytes raw() const;

  /// The D88 image of raw().
  Image image(const std::string& name = "") const;

 private:
  struct Folder {
    int parent;
    std::vector<Bytes> entries;  // 32 bytes each; "." and ".." first below the root
    std::vector<std::pair<std::size_t, int>> children;  // entry index, folder number
  };
  void addEntry(int parent, const std::string& shortName, std::uint8_t attributes,
                std::uint32_t size, std::uint16_t start, const std::u16string& longName);

  Geometry geometry_;
  int rootEntries_;
  std::vector<Folder> folders_;  // [0] the root
};

/// The deep tree: a FAT volume on `geometry` of `depth` nested folders, each
/// named by a long name of `units` units `unit` (U+0001: six bytes each in
/// JSON), the deepest holding `files` files of one byte whose chain is
/// broken at once (damaged when read): a tree whose every entry's path,
/// listed and reported, is long.
Image deepTree(const Geometry& geometry, int depth, int units, int files, char16_t unit = u'\x01');

}  // namespace fixture
