/*
 * Puts five file systems behind one set of calls by dispatching through a constant table of
 * function pointers. Small adapters give each module's functions the table's signatures and hand
 * them their own member of Volume. mountVolume records the chosen system in the Volume, and the
 * later calls pick their row from that field, so a successful mount must come first. From there
 * nextEntry yields entries, startReading sets a cursor for one of them, and readEntry advances
 * that cursor until it returns 0.
 */
#include "volume.h"

#include "ascii_name.h"

namespace {

// Each file system's functions in the row's terms: its state is its room in
// the Volume.

bool mountFlatRow(D88Image& reader, bool guessing, Volume* volume) {
  // Every image is a flat volume; a guess takes only one whose directory is there.
  return mountFlat(reader, &volume->flat) && (!guessing || holdsFlatDirectory(volume->flat));
}
// The walk gets no reader, so it has only the state in volume.flat to work from; the N88-BASIC and
// Hu-BASIC walks are alike in this, while FAT and F-BASIC pass the reader on.
WalkStep nextFlatRow(D88Image&, Volume& volume, VolumeEntry* entry) {
  return nextFlatEntry(volume.flat, entry);
}
void startFlatRow(Volume&, const VolumeEntry& entry, EntryCursor* cursor) {
  startFlatRead(entry, cursor);
}
std::int32_t readFlatRow(D88Image& reader, Volume&, EntryCursor* cursor, std::uint8_t* dest) {
  return readFlat(reader, cursor, dest);
}
// Zero tells the caller that there is no data area size to hold the files against.
std::uint64_t flatBytes(const Volume&) { return 0; }
const char* flatKind(const VolumeEntry&, char*) { return "-"; }

bool mountFatRow(D88Image& reader, bool guessing, Volume* volume) {
  return mountFatVolume(reader, guessing, &volume->fat);
}
WalkStep nextFatRow(D88Image& reader, Volume& volume, VolumeEntry* entry) {
  return nextFatEntry(reader, volume.fat, entry);
}
// Of all the rows only FAT's has folders to enter; the others hold null in this place, which
// enterFolder tests for.
bool enterFatRow(D88Image& reader, Volume& volume, const VolumeEntry& entry) {
  return enterFatFolder(reader, volume.fat, entry);
}
void startFatRow(Volume& volume, const VolumeEntry& entry, EntryCursor* cursor) {
  startFatRead(volume.fat, entry, cursor);
}
std::int32_t readFatRow(D88Image& reader, Volume& volume, EntryCursor* cursor, std::uint8_t* dest) {
  return readFat(reader, volume.fat, cursor, dest);
}
bool fatLabel(D88Image& reader, const Volume& volume, char* label) {
  return readFatVolumeLabel(reader, volume.fat, label);
}
// The first factor is widened before the multiplication, so the product is formed in 64 bits. For
// instance, 2880 sectors of 512 bytes give 1474560.
std::uint64_t fatBytes(const Volume& volume) {
  return std::uint64_t{static_cast<std::uint32_t>(volume.fat.totalSectors)} *
         static_cast<std::uint32_t>(volume.fat.bytesPerSector);
}

// The guessing flag is dropped here and in mountHuRow: these two mounts make the same checks
// whether the file system was asked for or is being guessed.
bool mountN88Row(D88Image& reader, bool, Volume* volume) {
  return mountN88Basic(reader, &volume->n88basic);
}
WalkStep nextN88Row(D88Image&, Volume& volume, VolumeEntry* entry) {
  return nextN88BasicEntry(volume.n88basic, entry);
}
void startN88Row(Volume&, const VolumeEntry& entry, EntryCursor* cursor) {
  startN88BasicRead(entry, cursor);
}
std::int32_t readN88Row(D88Image& reader, Volume& volume, EntryCursor* cursor, std::uint8_t* dest) {
  return readN88Basic(reader, volume.n88basic, cursor, dest);
}
std::uint64_t n88Bytes(const Volume& volume) { return n88BasicBytes(volume.n88basic); }

bool mountHuRow(D88Image& reader, bool, Volume* volume) {
  return mountHuBasic(reader, &volume->hubasic);
}
WalkStep nextHuRow(D88Image&, Volume& volume, VolumeEntry* entry) {
  return nextHuBasicEntry(volume.hubasic, entry);
}
void startHuRow(Volume&, const VolumeEntry& entry, EntryCursor* cursor) {
  startHuBasicRead(entry, cursor);
}
std::int32_t readHuRow(D88Image& reader, Volume& volume, EntryCursor* cursor, std::uint8_t* dest) {
  return readHuBasic(reader, volume.hubasic, cursor, dest);
}
std::uint64_t huBytes(const Volume& volume) { return huBasicBytes(volume.hubasic); }

bool mountFBasicRow(D88Image& reader, bool guessing, Volume* volume) {
  return mountFBasic(reader, guessing, &volume->fbasic);
}
WalkStep nextFBasicRow(D88Image& reader, Volume& volume, VolumeEntry* entry) {
  return nextFBasicEntry(reader, volume.fbasic, entry);
}
void startFBasicRow(Volume&, const VolumeEntry& entry, EntryCursor* cursor) {
  startFBasicRead(entry, cursor);
}
std::int32_t readFBasicRow(D88Image& reader, Volume& volume, EntryCursor* cursor,
                           std::uint8_t* dest) {
  return readFBasic(reader, volume.fbasic, cursor, dest);
}
// The size comes from fBasicBytes without looking at the volume, so it is the same for every
// mounted F-BASIC disk.
std::uint64_t fBasicRowBytes(const Volume&) { return fBasicBytes(); }

// The registry, by FileSystem.
constexpr FileSystemRow kFileSystems[] = {
    {FileSystem::flat, "flat", "flat", "the default", "where its directory is", 5,
     NameCharset::shiftJis, mountFlatRow, nextFlatRow, nullptr, startFlatRow, readFlatRow,
     flatBytes, flatKind, nullptr, nullptr, nullptr},
    {FileSystem::fat, "fat", "FAT", "FAT12 volumes: MS-DOS, MSX-DOS, PC-98, long names too",
     nullptr, 1, NameCharset::shiftJis, mountFatRow, nextFatRow, enterFatRow, startFatRow,
     readFatRow, fatBytes, fatKind, nullptr, nullptr, fatLabel},
    {FileSystem::n88basic, "n88basic", "N88-BASIC", "N88-BASIC: PC-8801, PC-9801", nullptr, 2,
     NameCharset::jisX0201, mountN88Row, nextN88Row, nullptr, startN88Row, readN88Row, n88Bytes,
     n88BasicKind, nullptr, n88BasicTextKind, nullptr},
    {FileSystem::hubasic, "hubasic", "Hu-BASIC", "Hu-BASIC: X1", nullptr, 3, NameCharset::jisX0201,
     mountHuRow, nextHuRow, nullptr, startHuRow, readHuRow, huBytes, huBasicKind, huBasicJsonFields,
     huBasicTextKind, nullptr},
    {FileSystem::fbasic, "fbasic", "F-BASIC", "F-BASIC: FM-7, 2D disks", "with its ID sector", 4,
     NameCharset::jisX0201, mountFBasicRow, nextFBasicRow, nullptr, startFBasicRow, readFBasicRow,
     fBasicRowBytes, fBasicKind, fBasicJsonFields, fBasicTextKind, nullptr},
};
// This checks the number of rows, not their order. Rows must also stand in the order of the
// FileSystem values, since fileSystemRow uses the value as an index: hubasic is 3 and must be the
// fourth row.
static_assert(sizeof kFileSystems / sizeof kFileSystems[0] == kFileSystemCount,
              "a row for every file system");

}  // namespace

// `automatic` equals kFileSystemCount, one past the last row, so it must be resolved to a real
// file system before it gets here.
const FileSystemRow& fileSystemRow(FileSystem system) {
  return kFileSystems[static_cast<int>(system)];
}

// Searches by autoOrder, which is separate from the row's position: flat is row 0 but place 5, so
// place 1 gives FAT. A place that no row has falls back to the flat row.
const FileSystemRow& fileSystemInAutoOrder(int place) {
  for (const FileSystemRow& row : kFileSystems) {
    if (row.autoOrder == place) return row;
  }
  return kFileSystems[0];
}

bool fileSystemNamed(const char* name, FileSystem* system) {
  for (const FileSystemRow& row : kFileSystems) {
    if (sameAsciiName(name, row.name)) {
      *system = row.system;
      return true;
    }
  }
  // "auto" has no row, so it is compared apart from the table. On false `*system` is left as it
  // was.
  if (!sameAsciiName(name, "auto")) return false;
  *system = FileSystem::automatic;
  return true;
}

bool mountVolume(D88Image& reader, FileSystem system, bool guessing, Volume* volume) {
  // Set before the mount is tried, so after a failure it still names the system that was tried;
  // the result, not this field, tells whether the volume can be used.
  volume->system = system;
  return fileSystemRow(system).mount(reader, guessing, volume);
}

WalkStep nextEntry(D88Image& reader, Volume& volume, VolumeEntry* entry) {
  return fileSystemRow(volume.system).next(reader, volume, entry);
}

bool enterFolder(D88Image& reader, Volume& volume, const VolumeEntry& entry) {
  const FileSystemRow& row = fileSystemRow(volume.system);
  // The null test must come first: a file system without folders then answers false instead of
  // calling through a null pointer.
  return row.enterFolder != nullptr && row.enterFolder(reader, volume, entry);
}

void startReading(Volume& volume, const VolumeEntry& entry, EntryCursor* cursor) {
  fileSystemRow(volume.system).startReading(volume, entry, cursor);
}

std::int32_t readEntry(D88Image& reader, Volume& volume, EntryCursor* cursor, std::uint8_t* dest) {
  return fileSystemRow(volume.system).read(reader, volume, cursor, dest);
}

std::uint64_t volumeBytes(const Volume& volume) {
  return fileSystemRow(volume.system).bytes(volume);
}

const char* fileSystemName(FileSystem system) {
  // `automatic` is caught before the lookup because it has no row to index; it shows as "none".
  return system == FileSystem::automatic ? "none" : fileSystemRow(system).name;
}

// Unlike fileSystemName this has no case for `automatic`, so `system` must be one that has a row.
NameCharset nameCharset(FileSystem system) { return fileSystemRow(system).charset; }
