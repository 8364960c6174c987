/*
 * Routes each operation to the module of the file system named by the volume's tag. A successful
 * mountVolume has to come first, since it sets the tag and fills the one member that later calls
 * use. The walk then repeats nextEntry until it gives end, and startReading sets up the cursor
 * that readEntry moves on until it returns 0.
 */
#include "volume.h"

bool mountVolume(D88Image& reader, FileSystem system, bool guessing, Volume* volume) {
  // The tag is set before the mount is tried, so it changes even on failure; only the return value
  // tells whether the volume can be used.
  volume->system = system;
  switch (system) {
    case FileSystem::flat: return mountFlat(reader, &volume->flat);
    case FileSystem::fat: return mountFatVolume(reader, guessing, &volume->fat);
    case FileSystem::n88basic: return mountN88Basic(reader, &volume->n88basic);
    case FileSystem::hubasic: return mountHuBasic(reader, &volume->hubasic);
    case FileSystem::fbasic: return mountFBasic(reader, guessing, &volume->fbasic);
  }
  return false;
}

WalkStep nextEntry(D88Image& reader, Volume& volume, VolumeEntry* entry) {
  switch (volume.system) {
    case FileSystem::flat: return nextFlatEntry(volume.flat, entry);
    case FileSystem::fat: return nextFatEntry(reader, volume.fat, entry);
    case FileSystem::n88basic: return nextN88BasicEntry(volume.n88basic, entry);
    case FileSystem::hubasic: return nextHuBasicEntry(volume.hubasic, entry);
    case FileSystem::fbasic: return nextFBasicEntry(reader, volume.fbasic, entry);
  }
  return WalkStep::end;
}

bool enterFolder(D88Image& reader, Volume& volume, const VolumeEntry& entry) {
  // The tag is tested first, so volume.fat is not touched when another file system is mounted; for
  // those the answer is false.
  return volume.system == FileSystem::fat && enterFatFolder(reader, volume.fat, entry);
}

void startReading(Volume& volume, const VolumeEntry& entry, EntryCursor* cursor) {
  switch (volume.system) {
    case FileSystem::flat: startFlatRead(entry, cursor); return;
    case FileSystem::fat: startFatRead(volume.fat, entry, cursor); return;
    case FileSystem::n88basic: startN88BasicRead(entry, cursor); return;
    case FileSystem::hubasic: startHuBasicRead(entry, cursor); return;
    case FileSystem::fbasic: startFBasicRead(entry, cursor); return;
  }
}

std::int32_t readEntry(D88Image& reader, Volume& volume, EntryCursor* cursor, std::uint8_t* dest) {
  switch (volume.system) {
    case FileSystem::flat: return readFlat(reader, cursor, dest);
    case FileSystem::fat: return readFat(reader, volume.fat, cursor, dest);
    case FileSystem::n88basic: return readN88Basic(reader, volume.n88basic, cursor, dest);
    case FileSystem::hubasic: return readHuBasic(reader, volume.hubasic, cursor, dest);
    case FileSystem::fbasic: return readFBasic(reader, volume.fbasic, cursor, dest);
  }
  return 0;
}

std::uint64_t volumeBytes(const Volume& volume) {
  switch (volume.system) {
    case FileSystem::flat: return 0;
    case FileSystem::fat:
      // The first factor is widened before the multiplication, so the product is formed in 64
      // bits: 8,388,608 sectors of 512 bytes give 4,294,967,296, which would wrap to 0 in 32.
      return std::uint64_t{static_cast<std::uint32_t>(volume.fat.totalSectors)} *
             static_cast<std::uint32_t>(volume.fat.bytesPerSector);
    case FileSystem::n88basic: return n88BasicBytes(volume.n88basic);
    case FileSystem::hubasic: return huBasicBytes(volume.hubasic);
    case FileSystem::fbasic: return fBasicBytes();
  }
  return 0;
}

const char* fileSystemName(FileSystem system) {
  switch (system) {
    case FileSystem::flat: return "flat";
    case FileSystem::fat: return "fat";
    case FileSystem::n88basic: return "n88basic";
    case FileSystem::hubasic: return "hubasic";
    case FileSystem::fbasic: return "fbasic";
  }
  return "none";
}

NameCharset nameCharset(FileSystem system) {
  // Unlike the switches above, this test has a fallback: a FileSystem value added later gets
  // shiftJis unless it is listed here.
  return system == FileSystem::n88basic || system == FileSystem::hubasic ||
                 system == FileSystem::fbasic
             ? NameCharset::jisX0201
             : NameCharset::shiftJis;
}
