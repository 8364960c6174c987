// The FAT writer (volume/fat_write.h) on a formatted 1.44 MB sector store,
// through the plain calls the tests make: names and paths as strings, bytes
// as vectors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "d88_builder.h"

namespace fixture {

/// What a change did, as writing::Status says it.
enum class Written {
  done,
  noRoom,
  nameDoesNotFit,
  badCharacter,
  exists,
  notFound,
  damaged,
  notAllowed
};

/// A blank 1.44 MB FAT disk in a sector store, changed by the FAT writer.
class FatWriting {
 public:
  FatWriting();
  ~FatWriting();
  FatWriting(const FatWriting&) = delete;
  FatWriting& operator=(const FatWriting&) = delete;

  /// Puts `bytes` on the disk under the UTF-8 path `name`, replacing a file of that name.
  Written add(const std::string& name, const Bytes& bytes);
  /// Removes the file `name`.
  Written remove(const std::string& name);
  /// Logical sector `sector` (18 sectors a track, two sides), 512 bytes; empty for none.
  Bytes sector(int sector) const;
  /// The 14 sectors of the root directory.
  Bytes root() const;
  /// Stores `bytes` (512 of them) as logical sector `sector`: a volume spoilt on purpose.
  void setSector(int sector, const Bytes& bytes);
  /// What the writer says of changing the disk: true when no two of its
  /// files and folders share a cluster.
  bool clustersHeldOnce();

 private:
  struct Store;
  std::unique_ptr<Store> store_;
};

/// What the FAT writer's encoder says of the UTF-8 path `name`.
Written encodeFatPath(const std::string& name);

/// The code page 932 bytes of `code`; empty where it has none.
Bytes cp932Of(std::uint32_t code);

}  // namespace fixture
