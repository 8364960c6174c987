/*
 * Builds the -L listing in two layers: formatting functions write a line into a buffer and return
 * its length, and printing functions send that line to the sink's bounded output, with disk and
 * entry lines masked first for a terminal. A LongListing carries the state between calls: line
 * buffers, whether a disk line came before, and running totals. printLongDiskLine has to come
 * first for each disk because it zeroes the totals that printLongEntryLine adds to and
 * printLongTotal reads.
 */
#include "long_listing.h"

#include <cstdio>

#include "bounded_output.h"
#include "terminal_name.h"

namespace {

// The date and time of an entry's stamp.
void formatStamp(const EntryStamp& fields, char* text, std::size_t capacity) {
  std::snprintf(text, capacity, "%04d-%02d-%02d %02d:%02d", fields.year, fields.month, fields.day,
                fields.hour, fields.minute);
}

// A line of `length` bytes ending in its newline, its names masked where the
// listing goes to a terminal (a path at its end, of `utf8Components` and
// `lastComponent` as maskControls takes them: nothing before it has a slash);
// its new length.
int maskedLine(const ListingSink& sink, char* line, int length, std::uint64_t utf8Components = 0,
               int lastComponent = 63) {
  Masking masking = Masking::c0;
  if (length <= 1 || !listsForTerminal(sink, &masking)) return length;
  // The final newline is itself a control character, so it is left out of the masked range and put
  // back after whatever length remains.
  const int shown = maskControls(line, length - 1, masking, utf8Components, lastComponent);
  line[shown] = '\n';
  return shown + 1;
}

}  // namespace

int formatLongDiskLine(const LongDisk& disk, char* line, int capacity) {
  const std::size_t room = static_cast<std::size_t>(capacity);
  char hex[8];
  char geometry[96] = "no tracks";
  const DiskShape& shape = disk.shape;
  if (shape.tracks > 0) {
    int length = formatGeometry(shape, geometry, sizeof geometry);
    if (track0Differs(shape)) {
      length += std::snprintf(geometry + length, sizeof geometry - static_cast<std::size_t>(length),
                              " (track 0 ");
      length += formatTrackShape(shape.track0, geometry + length,
                                 static_cast<int>(sizeof geometry) - length);
      std::snprintf(geometry + length, sizeof geometry - static_cast<std::size_t>(length), ")");
    }
  }
  int length = std::snprintf(line, room, "Disk %d \"%s\": %s, %s, %s, %s", disk.disk, disk.name,
                             disk.container, mediaName(disk.media, hex), geometry, disk.layout);
  // The label is appended only while the first part fitted; otherwise line + length would lie
  // outside the buffer and the unsigned room left would wrap to a huge value.
  if (disk.label != nullptr && length >= 0 && length < capacity) {
    length += std::snprintf(line + length, room - static_cast<std::size_t>(length),
                            ", label \"%s\"", disk.label);
  }
  if (length < 0) return 0;
  // snprintf returns the length the whole text needed, even when cut. With a capacity of 384, a
  // longer result becomes 382, leaving index 382 for the newline and 383 for the NUL.
  if (length + 1 >= capacity) length = capacity - 2;  // cannot happen: the name and label are short
  line[length++] = '\n';
  line[length] = '\0';
  return length;
}

const char* entryKind(FileSystem system, const ListedEntry& entry, char* text) {
  return entry.source != nullptr ? fileSystemRow(system).kind(*entry.source, text) : "-";
}

int formatLongEntryLine(const ListedEntry& entry, const char* kind, char* line) {
  char date[24] = "-";
  if (entry.source != nullptr && entry.source->stampValid)
    formatStamp(entry.source->stamp, date, sizeof date);
  if (entry.digests != nullptr && entry.digests->list.count > 0) {
    const Digests& digests = *entry.digests;
    // Two hex digits a byte: a 16-byte digest gives a 32-column field, and "-" is padded to the
    // same width so that the paths stay aligned.
    const int width = 2 * digestSize(digests.list.algorithms[0]);
    return std::snprintf(line, kLongLineSize, "%9lu  %-16s  %-5s  %-*s  %s\n",
                         static_cast<unsigned long>(entry.size), date, kind, width,
                         digests.ready ? digests.hex[0] : "-", entry.name);
  }
  return std::snprintf(line, kLongLineSize, "%9lu  %-16s  %-5s  %s\n",
                       static_cast<unsigned long>(entry.size), date, kind, entry.name);
}

int formatLongTotal(std::int32_t files, std::uint64_t bytes, char* line) {
  // At their widest, a 10-digit file count and a 20-digit byte count make 45 characters, within
  // the 64 bytes of room.
  return std::snprintf(line, 64, "%ld file%s, %llu byte%s\n", static_cast<long>(files),
                       files == 1 ? "" : "s", static_cast<unsigned long long>(bytes),
                       bytes == 1 ? "" : "s");
}

void printLongDiskLine(LongListing& listing, const ListingSink& sink, const LongDisk& disk) {
  char* line = listing.diskLine;
  if (listing.diskPrinted) putsBounded(*sink.output, "\n", sink.output->out);
  listing.diskPrinted = true;
  listing.totalFiles = 0;
  listing.totalBytes = 0;
  const int length =
      maskedLine(sink, line, formatLongDiskLine(disk, line, sizeof listing.diskLine));
  if (length > 0)
    writeBounded(*sink.output, sink.output->out, line, static_cast<std::size_t>(length));
}

void printLongEntryLine(LongListing& listing, const ListingSink& sink, FileSystem system,
                        const ListedEntry& entry) {
  char* line = listing.entryLine;
  char kind[8];
  int length = formatLongEntryLine(entry, entryKind(system, entry, kind), line);
  // A cut line holds kLongLineSize - 1 characters before its NUL, so the length is lowered to what
  // the buffer really contains before it is masked and written.
  if (length >= kLongLineSize) length = kLongLineSize - 1;
  // Masking never lengthens the line.
  length = maskedLine(sink, line, length, entry.utf8Components, entry.depth);
  if (length > 0)
    writeBounded(*sink.output, sink.output->out, line, static_cast<std::size_t>(length));
  // Folders get a line but stay out of both totals.
  if (!entry.folder) {
    ++listing.totalFiles;
    listing.totalBytes += entry.size;
  }
}

void printLongTotal(const LongListing& listing, const ListingSink& sink) {
  char line[64];
  // The total needs no masking, since it holds only numbers and fixed words.
  writeBounded(
      *sink.output, sink.output->out, line,
      static_cast<std::size_t>(formatLongTotal(listing.totalFiles, listing.totalBytes, line)));
}
