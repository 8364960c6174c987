// Disks that the writers changed, read back as d88unpack reads them: a
// sector store composed to a D88 image, then mounted through the volume
// registry and walked, every file's bytes read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "composed_store.h"
#include "d88_builder.h"
#include "sector_store.h"
#include "volume.h"

namespace fixture {

/// A sector store on the heap: it is megabytes.
struct HeldStore {
  std::unique_ptr<store::SectorStore> owned = std::make_unique<store::SectorStore>();
  store::SectorStore& sectors = *owned;
};

/// Loads the first disk of `image` into `sectors`; false when it cannot.
bool loadImage(store::SectorStore* sectors, const Bytes& image);

/// One file as the walk gave it.
struct ReadFile {
  std::string name;
  Bytes bytes;
  int attributes = 0;
  bool damaged = false;
  VolumeEntry entry{};
};

struct ReadVolume {
  bool mounted = false;
  FileSystem system = FileSystem::automatic;  ///< the one mounted
  std::vector<ReadFile> files;
  /// The file named `name`; null for none.
  const ReadFile* find(const std::string& name) const;
};

/// Mounts `system` on the first disk of `image` (automatic: as -F auto
/// does, the registry's order, each proving itself) and reads every file.
ReadVolume readVolume(const Bytes& image, FileSystem system);

/// The bytes of the record of track `track` with ID `id`; empty for none.
Bytes storedSector(const store::SectorStore& sectors, int track, store::RecordId id);

/// The records whose bytes or ID differ between two stores of the same
/// tracks: their count, -1 when the records themselves differ in number.
int changedRecords(const store::SectorStore& before, const store::SectorStore& after);

}  // namespace fixture
