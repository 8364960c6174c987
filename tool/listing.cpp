#include "listing.h"

#include <cstdio>
#include <cstring>

#include "bounded_output.h"
#include "d88_format.h"
#include "json.h"
#include "shift_jis.h"
#include "terminal_name.h"

namespace {

constexpr int kNameColumns = 12;

// Names shown as a terminal should, and how.
bool maskNames = false;
Masking masking = Masking::c0;

// Room for a quoted disk name (16 bytes) or entry path, decoded with -u.
char quotedName[jsonSize(kMaxEntryPathSize)];
// Room for the quoted name of a file written as text, with its ".txt".
char quotedTextName[jsonSize(kMaxEntryPathSize + 4)];

// The lines are built by hand, not by printf: a run prints one line per file
// (per sector record with --sectors), and printf's parsing of the format
// costs ten times as much as the line itself.

// `value` in lower-case hexadecimal, at least `digits` of them, as %0*x.
char* appendHex(char* at, std::uint32_t value, int digits) {
  char reversed[8];
  int count = 0;
  do {
    reversed[count++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (count < digits) reversed[count++] = '0';
  while (count > 0) *at++ = reversed[--count];
  return at;
}

char* append(char* at, const char* text) {
  while (*text != '\0') *at++ = *text++;
  return at;
}

}  // namespace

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

int formatEntryLine(const ListedEntry& entry, char* line) {
  // Padded by display columns, which for the bytes as stored is %-12s.
  char* at = append(line, entry.name);
  for (int column = entry.columns; column < kNameColumns; ++column) *at++ = ' ';
  at = appendHex(append(at, "  TRACK:"), static_cast<std::uint32_t>(entry.track), 2);
  at = appendHex(append(at, " SECTOR:"), static_cast<std::uint32_t>(entry.sector), 2);
  at = appendHex(append(at, " SIZE:"), entry.size, 4);
  *at++ = '\n';
  return static_cast<int>(at - line);
}

int formatSectorLine(const MappedRecord& mapped, int disk, char* line) {
  static const char* const kMarks[] = {" !id", " !length", " !deleted", " !status"};
  const D88Record& record = mapped.record;
  char* at = append(line, "DISK:");
  *at++ = static_cast<char>('0' + disk / 10 % 10);
  *at++ = static_cast<char>('0' + disk % 10);
  at = appendHex(append(at, " TRACK:"), static_cast<std::uint32_t>(mapped.track), 2);
  at = appendHex(append(at, " C:"), record.c, 2);
  at = appendHex(append(at, " H:"), record.h, 2);
  at = appendHex(append(at, " R:"), record.r, 2);
  at = appendHex(append(at, " N:"), record.n, 2);
  at = appendHex(append(at, " LENGTH:"), record.dataLength, 4);
  at = append(at, (record.density & d88::kSingleDensity) != 0 ? " FM " : " MFM");
  at = append(at, record.deleted != 0 ? " deleted" : " normal ");
  at = appendHex(append(at, " STATUS:"), record.status, 2);
  for (int bit = 0; bit < 4; ++bit) {
    if ((mapped.oddities >> bit & 1) != 0) at = append(at, kMarks[bit]);
  }
  *at++ = '\n';
  return static_cast<int>(at - line);
}

// `value` in decimal.
char* appendDecimal(char* at, std::uint32_t value) {
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *at++ = reversed[--count];
  return at;
}

int formatTrackLine(const TrackSummary& summary, int disk, char* line) {
  static const char* const kMarks[] = {" !id ", " !length ", " !deleted ", " !status "};
  char* at = append(line, "DISK:");
  *at++ = static_cast<char>('0' + disk / 10 % 10);
  *at++ = static_cast<char>('0' + disk % 10);
  at = appendHex(append(at, " TRACK:"), static_cast<std::uint32_t>(summary.track), 2);
  at = appendDecimal(append(at, " RECORDS:"), static_cast<std::uint32_t>(summary.records));
  for (int k = 0; k < summary.groupCount; ++k) {
    const TrackGroup& group = summary.groups[k];
    at = appendDecimal(append(at, k == 0 ? " " : ", "), static_cast<std::uint32_t>(group.records));
    *at++ = 'x';
    if (group.n <= 7) {
      at = appendDecimal(at, std::uint32_t{128} << group.n);
    } else {
      at = appendHex(append(at, "N:"), group.n, 2);
    }
    at = append(at, group.singleDensity ? " FM" : " MFM");
  }
  for (int bit = 0; bit < 4; ++bit) {
    if (summary.marks[bit] == 0) continue;
    at = appendDecimal(append(at, kMarks[bit]), static_cast<std::uint32_t>(summary.marks[bit]));
  }
  *at++ = '\n';
  return static_cast<int>(at - line);
}

void listForTerminal(Masking shownAs) {
  maskNames = true;
  masking = shownAs;
  escapeJsonForTerminal(true);
}

bool listsForTerminal(Masking* shownAs) {
  *shownAs = masking;
  return maskNames;
}

void printEntryLine(const ListedEntry& entry) {
  static char line[kEntryLineSize];
  int length = formatEntryLine(entry, line);
  if (maskNames) {  // the name leads the line; a '?' fills one column as a control did
    const int named = static_cast<int>(std::strlen(entry.name));
    const int shown = maskControls(line, named, masking, entry.utf8Components, entry.depth);
    std::memmove(line + shown, line + named, static_cast<std::size_t>(length - named));
    length -= named - shown;
  }
  writeBounded(stdout, line, static_cast<std::size_t>(length));
}

void printDiskLine(const ListedDisk& disk) {
  char hex[8];
  char name[decodedSize(16)];
  std::snprintf(name, sizeof name, "%s", disk.name);
  if (maskNames) name[maskControls(name, static_cast<int>(std::strlen(name)), masking)] = '\0';
  const bool d88 = std::strcmp(disk.container, "d88") == 0;
  printBounded(stdout, "DISK:%02d OFFSET:%08x SIZE:%08x MEDIA:%s PROTECTED:%s LAYOUT:%s %s%s%sNAME:%s\n",
              disk.disk, static_cast<unsigned>(disk.offset), static_cast<unsigned>(disk.size),
              mediaName(disk.media, hex), disk.writeProtected ? "yes" : "no", disk.layout,
              d88 ? "" : "CONTAINER:", d88 ? "" : disk.container, d88 ? "" : " ", name);
}

void printDiskJson(const ListedDisk& disk, bool utf8) {
  char hex[8];
  quoteJson(disk.name, utf8, quotedName);
  // What -L names besides: the geometry, track 0's own, the FAT label.
  char more[jsonSize(decodedSize(11)) + 128] = "null";  // a label decoded with -u
  char* at = more;
  if (disk.shape.tracks > 0) {
    *at++ = '"';
    at += formatGeometry(disk.shape, at, 48);
    *at++ = '"';
    if (track0Differs(disk.shape)) {
      at = append(at, ", \"track0Geometry\": \"");
      at += formatTrackShape(disk.shape.track0, at, 24);
      *at++ = '"';
    }
  } else {
    at += 4;  // null
  }
  if (disk.labelled) {
    at = append(at, ", \"label\": ");
    if (disk.label != nullptr) {
      at += quoteJson(disk.label, utf8, at);
    } else {
      at = append(at, "null");
    }
  }
  *at = '\0';
  printBounded(stdout,
      "{\"disk\": %d, \"offset\": %ld, \"name\": %s, \"media\": \"%s\", \"mediaByte\": %d, "
      "\"writeProtected\": %s, \"size\": %lu, \"layout\": \"%s\", \"container\": \"%s\", "
      "\"geometry\": %s}\n",
      disk.disk, static_cast<long>(disk.offset), quotedName, mediaName(disk.media, hex),
      static_cast<int>(disk.media), disk.writeProtected ? "true" : "false",
      static_cast<unsigned long>(disk.size), disk.layout, disk.container, more);
}

void printEntryJson(const ListedEntry& entry, Extraction result, bool utf8) {
  constexpr char kHex[] = "0123456789abcdef";
  char bytes[2 * kMaxNameBytes + 1];
  int count = 0;
  for (int k = 0; k < entry.nameByteCount && k < kMaxNameBytes; ++k) {
    bytes[count++] = kHex[entry.nameBytes[k] >> 4];
    bytes[count++] = kHex[entry.nameBytes[k] & 0xF];
  }
  bytes[count] = '\0';
  // The file system's own members, as it renders them.
  char addresses[kMaxJsonFieldsSize] = "";
  const auto jsonFields = fileSystemRow(entry.system).jsonFields;
  if (entry.source != nullptr && jsonFields != nullptr) jsonFields(*entry.source, addresses);
  quoteJsonPath(entry.name, utf8, entry.utf8Components, entry.depth, quotedName);
  static char shortName[jsonSize(3 * kMaxComponentSize) + 16];  // decoded with -u
  shortName[0] = '\0';
  if (entry.shortName != nullptr) {
    char* at = append(shortName, "\"shortName\": ");
    at += quoteJson(entry.shortName, utf8, at);
    append(at, ", ")[0] = '\0';
  }
  const bool text = entry.textName != nullptr;
  if (text) quoteJson(entry.textName, utf8, quotedTextName);
  char modified[48] = "";
  if (entry.source != nullptr && entry.source->stamped) {
    const EntryStamp& fields = entry.source->stamp;
    if (entry.source->stampValid) {
      std::snprintf(modified, sizeof modified,
                    ", \"modified\": \"%04d-%02d-%02dT%02d:%02d:%02d\"", fields.year,
                    fields.month, fields.day, fields.hour, fields.minute, fields.second);
    } else {
      append(modified, ", \"modified\": null")[0] = '\0';
    }
  }
  printBounded(stdout,
      "{\"disk\": %d, \"entry\": %d, \"name\": %s, %s\"nameBytes\": \"%s\", \"attributes\": %d, "
      "\"track\": %d, \"sector\": %d, \"size\": %lu, %s\"type\": \"%s\", \"damaged\": %s, "
      "%s%s%s\"result\": \"%s\"%s}\n",
      entry.disk, entry.entry, quotedName, shortName, bytes, entry.attributes, static_cast<int>(entry.track),
      static_cast<int>(entry.sector), static_cast<unsigned long>(entry.size), addresses,
      entry.folder ? "folder" : "file", entry.damaged ? "true" : "false",
      text ? "\"text\": true, \"textName\": " : "", text ? quotedTextName : "", text ? ", " : "",
      resultName(result), modified);
}

const char* resultName(Extraction result) {
  switch (result) {
    case Extraction::written: return "written";
    case Extraction::notRead: return "notRead";
    case Extraction::notInFolder: return "unsafeName";
    case Extraction::kept: return "kept";
    case Extraction::writeFailed: return "writeFailed";
    case Extraction::listed: return "listed";
    case Extraction::skipped: return "notWritten";
  }
  return "unknown";
}
