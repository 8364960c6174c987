/*
 * Turns listed disks, entries, sector records and tracks into text or JSON lines. Text lines for
 * entries, sectors and tracks are laid out by formatters that fill a buffer and return a length,
 * while the printing functions build in the sink's own buffers and send the result through the
 * bounded output. The sink also carries the terminal masking choice and the rendered file members,
 * which every later JSON line repeats. Masking therefore has to be chosen before the file is
 * named, since those members are escaped once, at that moment.
 */
#include "listing.h"

#include <cstdio>
#include <cstring>

#include "bounded_output.h"
#include "d88_format.h"
#include "json.h"
#include "json_line.h"
#include "shift_jis.h"
#include "terminal_name.h"
#include "text_append.h"
#include "utf8_columns.h"
#include "utf8_decode.h"

namespace {

// The display columns a name is padded to; a longer name is kept whole and pushes the rest of its
// line right.
constexpr int kNameColumns = 12;

// The lines are built by hand, not by printf: a run prints one line per file
// (per sector record with --sectors), and printf's parsing of the format
// costs ten times as much as the line itself.

}  // namespace

// Gives a literal for the known values and otherwise `hex` itself, so the caller's buffer must
// live as long as the result is used.
const char* mediaName(std::int32_t media, char (&hex)[8]) {
  switch (media) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    case 0x30:
      return "1D";
    case 0x40:
      return "1DD";
    default:
      // The mask keeps the number to two digits, so the text and its NUL take 5 of the 8 bytes; a
      // media of -1 would read 0xff.
      std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(media & 0xFF));
      return hex;
  }
}

// The name goes first and unmasked: printEntryLine relies on finding it at the start of the line
// to mask it in place.
int formatEntryLine(const ListedEntry& entry, char* line) {
  // Padded by display columns, which for the bytes as stored is %-12s.
  char* at = appendText(line, entry.name);
  // Counts screen columns, not bytes: a name of 8 columns gets 4 spaces, however many bytes it
  // takes, and one of 12 or more gets none.
  for (int column = entry.columns; column < kNameColumns; ++column) *at++ = ' ';
  at = appendHex(appendText(at, "  TRACK:"), static_cast<std::uint32_t>(entry.track), 2);
  at = appendHex(appendText(at, " SECTOR:"), static_cast<std::uint32_t>(entry.sector), 2);
  at = appendHex(appendText(at, " SIZE:"), entry.size, 4);
  *at++ = '\n';
  return static_cast<int>(at - line);
}

// The disk number is cut to its last two digits, so 105 shows as 05. Bit k of the oddities picks
// mark k: a value of 5 appends " !id" and " !deleted".
int formatSectorLine(const MappedRecord& mapped, int disk, char* line) {
  static const char* const kMarks[] = {" !id", " !length", " !deleted", " !status"};
  const D88Record& record = mapped.record;
  char* at = appendText(line, "DISK:");
  *at++ = static_cast<char>('0' + disk / 10 % 10);
  *at++ = static_cast<char>('0' + disk % 10);
  at = appendHex(appendText(at, " TRACK:"), static_cast<std::uint32_t>(mapped.track), 2);
  at = appendHex(appendText(at, " C:"), record.c, 2);
  at = appendHex(appendText(at, " H:"), record.h, 2);
  at = appendHex(appendText(at, " R:"), record.r, 2);
  at = appendHex(appendText(at, " N:"), record.n, 2);
  at = appendHex(appendText(at, " LENGTH:"), record.dataLength, 4);
  // Both choices are four characters wide, and those of the next field eight, so that the columns
  // after them line up from record to record.
  at = appendText(at, (record.density & d88::kSingleDensity) != 0 ? " FM " : " MFM");
  at = appendText(at, record.deleted != 0 ? " deleted" : " normal ");
  at = appendHex(appendText(at, " STATUS:"), record.status, 2);
  for (int bit = 0; bit < 4; ++bit) {
    if ((mapped.oddities >> bit & 1) != 0) at = appendText(at, kMarks[bit]);
  }
  *at++ = '\n';
  return static_cast<int>(at - line);
}

// Sums up a track as groups of like records, then the count of each oddity: 8 records with n 3,
// not single density, read " 8x1024 MFM".
int formatTrackLine(const TrackSummary& summary, int disk, char* line) {
  static const char* const kMarks[] = {" !id ", " !length ", " !deleted ", " !status "};
  char* at = appendText(line, "DISK:");
  *at++ = static_cast<char>('0' + disk / 10 % 10);
  *at++ = static_cast<char>('0' + disk % 10);
  at = appendHex(appendText(at, " TRACK:"), static_cast<std::uint32_t>(summary.track), 2);
  at = appendDecimal(appendText(at, " RECORDS:"), static_cast<std::uint32_t>(summary.records));
  for (int k = 0; k < summary.groupCount; ++k) {
    const TrackGroup& group = summary.groups[k];
    at = appendDecimal(appendText(at, k == 0 ? " " : ", "),
                       static_cast<std::uint32_t>(group.records));
    *at++ = 'x';
    // 128 shifted by n is the size in bytes, from 128 for 0 to 16384 for 7. A greater n is shown
    // as the raw value after "N:" instead, which also keeps the shift in range.
    if (group.n <= 7) {
      at = appendDecimal(at, std::uint32_t{128} << group.n);
    } else {
      at = appendHex(appendText(at, "N:"), group.n, 2);
    }
    at = appendText(at, group.singleDensity ? " FM" : " MFM");
  }
  for (int bit = 0; bit < 4; ++bit) {
    // A mark that no record has is left out, so a track without oddities ends after its groups.
    if (summary.marks[bit] == 0) continue;
    at = appendDecimal(appendText(at, kMarks[bit]), static_cast<std::uint32_t>(summary.marks[bit]));
  }
  *at++ = '\n';
  return static_cast<int>(at - line);
}

// Affects only what is rendered afterwards; file members already stored in the sink keep the
// escaping they were given.
void listForTerminal(ListingSink& sink, Masking shownAs) {
  sink.maskNames = true;
  sink.masking = shownAs;
}

// `shownAs` is filled in even when the result is false, when the printing functions here do not
// use it.
bool listsForTerminal(const ListingSink& sink, Masking* shownAs) {
  *shownAs = sink.masking;
  return sink.maskNames;
}

// Formats the whole line first, then masks the name within it, so that padding is worked out from
// the entry's own column count.
void printEntryLine(ListingSink& sink, const ListedEntry& entry) {
  char* line = sink.line;
  const Masking masking = sink.masking;
  int length = formatEntryLine(entry, line);
  if (sink.maskNames) {  // the name leads the line; a '?' fills one column as a control did
    const int named = static_cast<int>(std::strlen(entry.name));
    const int shown = maskControls(line, named, masking, entry.utf8Components, entry.depth);
    // Masking may shorten the name, so the rest of the line is moved to meet it: 10 bytes masked
    // to 8 move the tail, newline included, 2 bytes left. The two ranges can overlap, hence
    // memmove.
    std::memmove(line + shown, line + named, static_cast<std::size_t>(length - named));
    length -= named - shown;
  }
  writeBounded(*sink.output, sink.output->out, line, static_cast<std::size_t>(length));
}

namespace {

// True when `text` is well-formed UTF-8 throughout: no surrogate, overlong
// form or code point past U+10FFFF, which a JSON reader would refuse.
bool wellFormedUtf8(const char* text) {
  const char* const end = text + std::strlen(text);
  std::uint32_t code = 0;
  for (const char* p = text; p < end;) {
    // nextUtf8 moves `p` past what it decoded, so the loop has no step of its own; an empty text
    // passes.
    if (!nextUtf8(&p, end, &code)) return false;
  }
  return true;
}

}  // namespace

// Renders the members once for all the JSON lines of a file, ending in ", " so that a line's own
// first member can follow directly.
void nameListedFile(ListingSink& sink, const char* file, const char* member, bool utf8) {
  char* at = sink.fileMembers;
  *at = '\0';
  // With no file, or a path too long for the buffer, the members stay empty and lines go out
  // without them. A member that is too long is dropped alone, and the file is still named.
  if (file == nullptr || std::strlen(file) > kMaxListedFilePath) return;
  // A path of other bytes (a Shift-JIS name) keeps the JSON valid: its bytes
  // of 0x80 and above as \u00XX, as names without -u are.
  at = appendText(at, "\"file\": ");
  at += quoteJson(file, utf8 && wellFormedUtf8(file), sink.maskNames, at);
  if (member != nullptr && std::strlen(member) <= kMaxListedFilePath) {
    at = appendText(at, ", \"member\": ");
    at += quoteJson(member, utf8 && wellFormedUtf8(member), sink.maskNames, at);
  }
  *appendText(at, ", ") = '\0';
}

// Splices the file members in behind the opening brace, which `line` must begin with: {"disk": 1}
// goes out as {"file": "a", "disk": 1}.
void writeJsonLine(const ListingSink& sink, const char* line, std::size_t length) {
  OutputSink& output = *sink.output;
  // An empty line must stop here too, as `length - 1` below would wrap around.
  if (sink.fileMembers[0] == '\0' || length == 0) {
    writeBounded(output, output.out, line, length);
    return;
  }
  // Each part is written only if the one before it succeeded, so a refused write is not followed
  // by the rest of the line.
  if (writeBounded(output, output.out, "{", 1) &&
      putsBounded(output, sink.fileMembers, output.out)) {
    writeBounded(output, output.out, line + 1, length - 1);
  }
}

void printDiskLine(const ListingSink& sink, const ListedDisk& disk) {
  char hex[8];
  char name[decodedSize(16)];
  // Masking rewrites the name in place, so it works on a copy and leaves the caller's disk as it
  // was.
  std::snprintf(name, sizeof name, "%s", disk.name);
  if (sink.maskNames) {
    // maskControls returns the new length, and the terminator has to be set again there.
    name[maskControls(name, static_cast<int>(std::strlen(name)), sink.masking)] = '\0';
  }
  // The container is named only when it is not "d88"; otherwise its three arguments are empty and
  // the line has no such field.
  const bool d88 = std::strcmp(disk.container, "d88") == 0;
  printBounded(*sink.output, sink.output->out,
               "DISK:%02d OFFSET:%08x SIZE:%08x MEDIA:%s PROTECTED:%s LAYOUT:%s %s%s%sNAME:%s\n",
               disk.disk, static_cast<unsigned>(disk.offset), static_cast<unsigned>(disk.size),
               mediaName(disk.media, hex), disk.writeProtected ? "yes" : "no", disk.layout,
               d88 ? "" : "CONTAINER:", d88 ? "" : disk.container, d88 ? "" : " ", name);
}

// `more` begins as the value of "geometry" and may run on into further members, which jsonRaw then
// copies unchanged. It must therefore always start with a complete JSON value.
void printDiskJson(ListingSink& sink, const ListedDisk& disk, bool utf8) {
  char hex[8];
  // What -L names besides: the geometry, track 0's own, the FAT label.
  char more[jsonSize(decodedSize(11)) + 128] = "null";  // a label decoded with -u
  char* at = more;
  if (disk.shape.tracks > 0) {
    *at++ = '"';
    at += formatGeometry(disk.shape, at, 48);
    *at++ = '"';
    if (track0Differs(disk.shape)) {
      at = appendText(at, ", \"track0Geometry\": \"");
      at += formatTrackShape(disk.shape.track0, at, 24);
      *at++ = '"';
    }
  } else {
    // Steps over the "null" the buffer was initialised with, so that a label is appended after it
    // rather than over it.
    at += 4;  // null
  }
  // A disk that is not labelled gets no "label" member at all, while a labelled one without a
  // label text gets null.
  if (disk.labelled) {
    at = appendText(at, ", \"label\": ");
    if (disk.label != nullptr) {
      at += quoteJson(disk.label, utf8, sink.maskNames, at);
    } else {
      at = appendText(at, "null");
    }
  }
  *at = '\0';
  JsonLine out = beginJsonLine(sink.json);
  jsonNumber(&out, "disk", disk.disk);
  jsonNumber(&out, "offset", disk.offset);
  jsonKey(&out, "name");
  // The string is escaped straight into the line behind its key, so `at` has to be advanced by the
  // length returned.
  out.at += quoteJson(disk.name, utf8, sink.maskNames, out.at);
  jsonPlain(&out, "media", mediaName(disk.media, hex));
  jsonNumber(&out, "mediaByte", disk.media);
  jsonBool(&out, "writeProtected", disk.writeProtected);
  jsonUnsigned(&out, "size", disk.size);
  jsonPlain(&out, "layout", disk.layout);
  jsonPlain(&out, "container", disk.container);
  jsonRaw(&out, "geometry", more);
  jsonDigests(&out, disk.digests);
  writeJsonLine(sink, sink.json, static_cast<std::size_t>(endJsonLine(&out)));
}

// Optional facts are left out when absent: the short name, the text name and the time stamp each
// add members only where the entry has them.
void printEntryJson(ListingSink& sink, const ListedEntry& entry, Extraction result, bool utf8) {
  constexpr char kHex[] = "0123456789abcdef";
  JsonLine out = beginJsonLine(sink.json);
  jsonNumber(&out, "disk", entry.disk);
  jsonNumber(&out, "entry", entry.entry);
  jsonKey(&out, "name");
  out.at +=
      quoteJsonPath(entry.name, utf8, sink.maskNames, entry.utf8Components, entry.depth, out.at);
  if (entry.shortName != nullptr) {
    jsonKey(&out, "shortName");
    out.at += quoteJson(entry.shortName, utf8, sink.maskNames, out.at);
  }
  jsonKey(&out, "nameBytes");
  *out.at++ = '"';
  // Two hex digits a byte, so 41 83 becomes "4183", which keeps the stored name exact whatever the
  // decoding did. The second bound holds the output to kMaxNameBytes even if the count is larger.
  for (int k = 0; k < entry.nameByteCount && k < kMaxNameBytes; ++k) {
    *out.at++ = kHex[entry.nameBytes[k] >> 4];
    *out.at++ = kHex[entry.nameBytes[k] & 0xF];
  }
  *out.at++ = '"';
  jsonNumber(&out, "attributes", entry.attributes);
  jsonNumber(&out, "track", entry.track);
  jsonNumber(&out, "sector", entry.sector);
  jsonUnsigned(&out, "size", entry.size);
  // The file system's own members, as it renders them.
  char addresses[kMaxJsonFieldsSize] = "";
  const auto jsonFields = fileSystemRow(entry.system).jsonFields;
  // Without a source or a renderer for this file system, `addresses` stays empty and jsonMembers
  // adds nothing.
  if (entry.source != nullptr && jsonFields != nullptr) jsonFields(*entry.source, addresses);
  jsonMembers(&out, addresses);
  jsonPlain(&out, "type", entry.folder ? "folder" : "file");
  jsonBool(&out, "damaged", entry.damaged);
  if (entry.textName != nullptr) {
    jsonBool(&out, "text", true);
    jsonKey(&out, "textName");
    out.at += quoteJson(entry.textName, utf8, sink.maskNames, out.at);
  }
  jsonPlain(&out, "result", resultName(result));
  if (entry.source != nullptr && entry.source->stamped) {
    const EntryStamp& fields = entry.source->stamp;
    // A stamp that is present but not valid is written as null, which a reader can tell from an
    // entry that has no stamp and so no "modified" member.
    if (entry.source->stampValid) {
      char modified[48];
      std::snprintf(modified, sizeof modified, "\"%04d-%02d-%02dT%02d:%02d:%02d\"", fields.year,
                    fields.month, fields.day, fields.hour, fields.minute, fields.second);
      jsonRaw(&out, "modified", modified);
    } else {
      jsonRaw(&out, "modified", "null");
    }
  }
  jsonDigests(&out, entry.digests);
  writeJsonLine(sink, sink.json, static_cast<std::size_t>(endJsonLine(&out)));
}

// Adds one member for each algorithm chosen, in list order, and none where there are no digests.
void jsonDigests(JsonLine* line, const Digests* digests) {
  if (digests == nullptr) return;
  for (int place = 0; place < digests->list.count; ++place) {
    jsonKey(line, digestName(digests->list.algorithms[place]));
    // Digests not ready still get their keys, with null as the value, so the lines of one run
    // share the same members.
    if (!digests->ready) {
      line->at = appendText(line->at, "null");
      continue;
    }
    *line->at++ = '"';
    line->at = appendText(line->at, digests->hex[place]);
    *line->at++ = '"';
  }
}

// These strings are output that readers of the JSON match on, so they stay fixed even where they
// differ from the enumerator: notInFolder gives "unsafeName" and skipped gives "notWritten".
const char* resultName(Extraction result) {
  switch (result) {
    case Extraction::written:
      return "written";
    case Extraction::notRead:
      return "notRead";
    case Extraction::notInFolder:
      return "unsafeName";
    case Extraction::kept:
      return "kept";
    case Extraction::writeFailed:
      return "writeFailed";
    case Extraction::listed:
      return "listed";
    case Extraction::skipped:
      return "notWritten";
    case Extraction::tested:
      return "tested";
  }
  // Reached only for a value outside the cases above; the switch has no default, so a compiler can
  // warn when an enumerator is not handled.
  return "unknown";
}
