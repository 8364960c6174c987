#include "listing.h"

#include <cstdio>

#include "json.h"
#include "extract.h"
#include "shift_jis.h"

namespace {

constexpr int kNameColumns = 12;

// The media-type byte as the header's makers name it; any other as 0xNN.
const char* mediaName(std::int32_t media, char (&hex)[8]) {
  switch (media) {
    case 0x00: return "2D";
    case 0x10: return "2DD";
    case 0x20: return "2HD";
    case 0x30: return "1D";
    case 0x40: return "1DD";
    default:
      std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(media & 0xFF));
      return hex;
  }
}

// Room for a quoted disk name (16 bytes) or entry path, decoded with -u.
char quotedName[jsonSize(kMaxEntryPathSize)];

}  // namespace

void printEntryLine(const ListedEntry& entry) {
  // Padded by display columns, which for the bytes as stored is %-12s.
  const int pad = entry.columns < kNameColumns ? kNameColumns - entry.columns : 0;
  std::printf("%s%*s  TRACK:%02x SECTOR:%02x SIZE:%04x\n", entry.name, pad, "",
              static_cast<unsigned>(entry.track), static_cast<unsigned>(entry.sector),
              static_cast<unsigned>(entry.size));
}

void printDiskLine(const ListedDisk& disk) {
  char hex[8];
  std::printf("DISK:%02d OFFSET:%08x SIZE:%08x MEDIA:%s PROTECTED:%s LAYOUT:%s NAME:%s\n",
              disk.disk, static_cast<unsigned>(disk.offset), static_cast<unsigned>(disk.size),
              mediaName(disk.media, hex), disk.writeProtected ? "yes" : "no", disk.layout,
              disk.name);
}

void printDiskJson(const ListedDisk& disk, bool utf8) {
  char hex[8];
  quoteJson(disk.name, utf8, quotedName);
  std::printf(
      "{\"disk\": %d, \"offset\": %ld, \"name\": %s, \"media\": \"%s\", \"mediaByte\": %d, "
      "\"writeProtected\": %s, \"size\": %lu, \"layout\": \"%s\"}\n",
      disk.disk, static_cast<long>(disk.offset), quotedName, mediaName(disk.media, hex),
      static_cast<int>(disk.media), disk.writeProtected ? "true" : "false",
      static_cast<unsigned long>(disk.size), disk.layout);
}

void printEntryJson(const ListedEntry& entry, Extraction result, bool utf8) {
  constexpr char kHex[] = "0123456789abcdef";
  char bytes[2 * 11 + 1];
  for (int k = 0; k < 11; ++k) {
    bytes[2 * k] = kHex[entry.nameBytes[k] >> 4];
    bytes[2 * k + 1] = kHex[entry.nameBytes[k] & 0xF];
  }
  bytes[22] = '\0';
  quoteJson(entry.name, utf8, quotedName);
  std::printf(
      "{\"disk\": %d, \"entry\": %d, \"name\": %s, \"nameBytes\": \"%s\", \"attributes\": %d, "
      "\"track\": %d, \"sector\": %d, \"size\": %lu, \"type\": \"%s\", \"damaged\": %s, "
      "\"result\": \"%s\"}\n",
      entry.disk, entry.entry, quotedName, bytes, entry.attributes, static_cast<int>(entry.track),
      static_cast<int>(entry.sector), static_cast<unsigned long>(entry.size),
      entry.folder ? "folder" : "file", entry.damaged ? "true" : "false", resultName(result));
}

const char* resultName(Extraction result) {
  switch (result) {
    case Extraction::written: return "written";
    case Extraction::notRead: return "notRead";
    case Extraction::notInFolder: return "unsafeName";
    case Extraction::kept: return "kept";
    case Extraction::writeFailed: return "writeFailed";
    case Extraction::listed: return "listed";
  }
  return "unknown";
}
