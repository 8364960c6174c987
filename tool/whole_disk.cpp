/*
 * Puts out the current image as one whole: a raw or FDI file, a D88 file of its own, a line for
 * each sector record or a line for each track. writeWholeDisk picks the branch. The file branches
 * first measure the image, since the listing and the budget check need the size before any sector
 * is sent, and then hand sendDisk a reader that it calls until nothing more comes. The branches
 * and digestRawImage share the job's buffers in run.room.whole, so one disk must be finished
 * before the next begins.
 */
#include "whole_disk.h"

#include <cstdio>

#include "bounded_output.h"
#include "d88_format.h"
#include "digest.h"
#include "disk_outcome.h"
#include "fdi.h"
#include "json_line.h"
#include "listing.h"
#include "messages.h"
#include "output_file.h"
#include "raw_image.h"
#include "sector_map.h"
#include "split_image.h"
#include "track_summary.h"
#include "volume_entry.h"

namespace {

// Sends the `bytes` that `read` delivers to the file `name` below `folder`,
// or to standard output; -l sends nothing, and neither does a disk that
// would take the run past its budget (skipped). Reports a file that could
// not be written; writeFailed is the only result that is a failure.
template <typename Read>
Extraction sendDisk(const Extractor& run, const OutputFolder& folder, const char* name,
                    std::uint64_t bytes, Read read) {
  // Tested before the budget, so that -l cannot come back as skipped, which the callers count as
  // damage.
  if (run.sink == Sink::nowhere) return Extraction::listed;
  if (!fitsBudget(*run.budget, bytes)) return Extraction::skipped;
  OutputFile out;
  const char* path = pathIn(folder, name, run.room.outputPath);
  Extraction result = beginOutput(run, folder.handle, name, path, &out);
  if (result == Extraction::written) {
    std::uint8_t* piece = run.room.whole->piece;
    // The reader returns how many bytes it put into the piece. Zero ends the disk, and a negative
    // count would too, so the cast to size_t below cannot turn one into a huge length.
    for (std::int32_t got; (got = read(piece)) > 0;) {
      writeOutput(&out, piece, static_cast<std::size_t>(got));
    }
    // The budget is charged with the count kept in `out`, not with the size that was measured
    // beforehand.
    run.budget->spent += out.written;
    result = endOutput(run, &out);
  }
  // In a folder that is not usable the file gets no report of its own here, but the caller still
  // receives writeFailed and returns false.
  if (result == Extraction::writeFailed && folder.usable)
    reportWriteFailure(*run.room.report, path, out.error);
  return result;
}

// True when an FDI header can state `geometry`: every track of one shape,
// R from 1, sizes and counts that an FDI file may have.
bool fitsFdi(const RawGeometry& geometry) {
  // A raw geometry may give track 0 a shape of its own, but writeFdiHeader takes one sector count
  // and one sector size for the disk, so both shapes must agree. Size code 3, the largest let
  // through, is 128 << 3 = 1024 bytes.
  const RawTrackShape& track = geometry.track;
  const RawTrackShape& first = geometry.track0;
  return first.sectors == track.sectors && first.sizeCode == track.sizeCode &&
         first.firstSector == track.firstSector && track.firstSector == 1 && track.sizeCode <= 3 &&
         track.sectors <= fdi::kMaxSectors && geometry.cylinders <= fdi::kMaxCylinders;
}

// --raw, or with `asFdi` --fdi: the raw sectors, after an FDI header.
bool writeRaw(const Extractor& run, const OutputFolder& folder, int disk, bool asFdi,
              std::uint64_t fileSize) {
  // When the file itself goes to standard output, no listing line may be mixed into its bytes.
  const bool listing = run.sink != Sink::standardOutput;
  const char* key = asFdi ? "fdi" : "raw";
  RawImage& raw = run.room.whole->raw;
  RawCheck check = measureRawImage(*run.room.image, fileSize, &raw);
  const RawGeometry& geometry = raw.geometry;
  // Only a uniform image is tested further, so an oversized one keeps its own verdict and is noted
  // as damaged below. A track 0 of 128-byte sectors before tracks of 256-byte ones turns irregular
  // here for --fdi, while --raw still takes it.
  if (asFdi && check == RawCheck::uniform && !fitsFdi(geometry)) check = RawCheck::irregular;
  if (check != RawCheck::uniform) {
    // The JSON listing gets a line with null even for a disk that yields no file; the plain
    // listing gets none.
    if (listing && run.json) {
      printBounded(*run.room.listing->output, run.room.listing->output->out,
                   "{%s\"disk\": %d, \"%s\": null, \"damaged\": %s, \"result\": \"notWritten\"}\n",
                   run.room.listing->fileMembers, disk, key,
                   check == RawCheck::oversized ? "true" : "false");
    }
    if (check == RawCheck::oversized) {
      noteDiskDamaged(run.room.outcome, *run.room.report);
    } else {
      reportNoUniformGeometry(*run.room.report, disk);
    }
    return false;
  }
  // Disk 3 gives "03.img", six characters and the terminator; a number of three digits just fills
  // the eight bytes.
  char name[8];
  std::snprintf(name, sizeof name, asFdi ? "%02d.fdi" : "%02d.img", disk);
  // The header is counted in, so that the size listed and checked against the budget matches what
  // the reader below delivers.
  const std::uint64_t fileBytes = geometry.bytes + (asFdi ? fdi::kWrittenHeaderSize : 0);
  const RawTrackShape& first = geometry.track0;
  const RawTrackShape& other = geometry.track;
  if (listing && !run.json) {
    printBounded(*run.room.listing->output, run.room.listing->output->out,
                 "%-12s  CYLINDERS:%d HEADS:%d SECTORS:%d BYTES:%d SIZE:%llu", name,
                 geometry.cylinders, geometry.heads, other.sectors, 128 << other.sizeCode,
                 static_cast<unsigned long long>(fileBytes));
    // The line is still open here: a track 0 that differs is appended, as " TRACK0:26x128" for 26
    // sectors of size code 0, before the newline ends it.
    if (first.sectors != other.sectors || first.sizeCode != other.sizeCode) {
      printBounded(*run.room.listing->output, run.room.listing->output->out, " TRACK0:%dx%d",
                   first.sectors, 128 << first.sizeCode);
    }
    putsBounded(*run.room.listing->output, "\n", run.room.listing->output->out);
  }
  // For --raw the flag starts true and the first call already reads sectors. For --fdi the first
  // call delivers the header alone and sets it. It lives outside the reader because it must last
  // from one call to the next.
  bool headerSent = !asFdi;
  const Extraction result =
      sendDisk(run, folder, name, fileBytes, [&headerSent, &run, &raw](std::uint8_t* into) {
        if (headerSent) return readRawImage(*run.room.image, &raw, into);
        headerSent = true;
        const RawTrackShape& shape = raw.geometry.track;
        fdi::writeFdiHeader(raw.geometry.cylinders, raw.geometry.heads, shape.sectors,
                            128 << shape.sizeCode, into);
        // The returns of a lambda must all have the same type, so the constant is made a
        // std::int32_t like the count of a read.
        return std::int32_t{fdi::kWrittenHeaderSize};
      });
  // Only sectors read tell of damage (-l reads none), and the container's own;
  // a disk past the budget is damaged.
  const bool damaged =
      raw.damaged || run.room.image->imageDamaged() || result == Extraction::skipped;
  // Printed after the sending, unlike the plain line, because `damaged` and the result are known
  // only now.
  if (listing && run.json) {
    printBounded(
        *run.room.listing->output, run.room.listing->output->out,
        "{%s\"disk\": %d, \"%s\": {\"name\": \"%s\", \"cylinders\": %d, \"heads\": %d, "
        "\"sectors\": %d, \"sectorSize\": %d, \"firstSector\": %d, \"track0Sectors\": %d, "
        "\"track0SectorSize\": %d, \"size\": %llu}, \"damaged\": %s, \"result\": \"%s\"}\n",
        run.room.listing->fileMembers, disk, key, name, geometry.cylinders, geometry.heads,
        other.sectors, 128 << other.sizeCode, other.firstSector, first.sectors,
        128 << first.sizeCode, static_cast<unsigned long long>(fileBytes),
        damaged ? "true" : "false", resultName(result));
  }
  if (damaged) noteDiskDamaged(run.room.outcome, *run.room.report);
  // A failed write makes the disk fail without marking it damaged; a disk that was only listed
  // passes.
  return !damaged && result != Extraction::writeFailed;
}

// Follows the steps of writeRaw, but asks for no uniform geometry, so there is no early way out:
// the measured plan gives the size, and every disk gets a line and a file.
bool writeSplit(const Extractor& run, const OutputFolder& folder, int disk,
                std::uint64_t fileSize) {
  const bool listing = run.sink != Sink::standardOutput;
  const SplitImage split = measureSplitImage(*run.room.image, fileSize);
  char name[8];
  std::snprintf(name, sizeof name, "%02d.d88", disk);
  if (listing && !run.json) {
    printBounded(*run.room.listing->output, run.room.listing->output->out, "%-12s  SIZE:%lu\n",
                 name, static_cast<unsigned long>(split.bytes));
  }
  // The plan stays unchanged while the file is read; the position is kept in this cursor from call
  // to call, starting from zero.
  SplitCursor cursor{};
  const Extraction result =
      sendDisk(run, folder, name, split.bytes, [&split, &cursor, &run](std::uint8_t* into) {
        return readSplitImage(*run.room.image, split, &cursor, into);
      });
  // `corrected` comes from the measuring, so this damage is told under -l as well, where nothing
  // is read through the cursor.
  const bool damaged = split.corrected || result == Extraction::skipped;
  if (listing && run.json) {
    printBounded(*run.room.listing->output, run.room.listing->output->out,
                 "{%s\"disk\": %d, \"split\": {\"name\": \"%s\", \"size\": %lu}, \"damaged\": %s, "
                 "\"result\": \"%s\"}\n",
                 run.room.listing->fileMembers, disk, name, static_cast<unsigned long>(split.bytes),
                 damaged ? "true" : "false", resultName(result));
  }
  if (damaged) noteDiskDamaged(run.room.outcome, *run.room.report);
  return !damaged && result != Extraction::writeFailed;
}

// The JSON names of the four ways a record can be unusual, by their bit in
// the sector map's oddities and their place in a track summary's marks.
constexpr const char* kOddityNames[] = {"id", "length", "deleted", "status"};

// Takes one record at a time from the cursor and prints it at once, so the length of the map needs
// no memory. The JSON record number runs from 1 through the whole disk and does not restart at a
// track.
bool printSectorMap(const Extractor& run, int disk) {
  SectorMapCursor cursor;
  startSectorMap(*run.room.image, &cursor);
  int number = 0;
  // A listing nobody reads any more is not formatted on: where a closed pipe
  // does not end the run (Windows), the map stops at the first failed write.
  for (MappedRecord mapped; !std::ferror(run.room.listing->output->out) &&
                            !listingCut(*run.room.listing->output) &&
                            nextMappedRecord(*run.room.image, &cursor, &mapped);) {
    const D88Record& record = mapped.record;
    const bool fm = (record.density & d88::kSingleDensity) != 0;
    if (run.json) {
      char json[512];  // every member at its widest
      JsonLine out = beginJsonLine(json);
      jsonNumber(&out, "disk", disk);
      jsonNumber(&out, "record", ++number);
      jsonNumber(&out, "track", mapped.track);
      jsonNumber(&out, "index", mapped.index);
      jsonNumber(&out, "c", record.c);
      jsonNumber(&out, "h", record.h);
      jsonNumber(&out, "r", record.r);
      jsonNumber(&out, "n", record.n);
      jsonNumber(&out, "count", record.count);
      jsonNumber(&out, "dataLength", record.dataLength);
      jsonPlain(&out, "density", fm ? "FM" : "MFM");
      jsonBool(&out, "deleted", record.deleted != 0);
      jsonNumber(&out, "status", record.status);
      jsonOpen(&out, "unusual", '[');
      for (int bit = 0; bit < 4; ++bit) {
        // Bit k stands for name k: oddities of 5, binary 0101, lists "id" and "deleted". A record
        // with nothing unusual gets an empty array.
        if ((mapped.oddities >> bit & 1) != 0) jsonPlain(&out, nullptr, kOddityNames[bit]);
      }
      jsonClose(&out, ']');
      writeJsonLine(*run.room.listing, json, static_cast<std::size_t>(endJsonLine(&out)));
      continue;
    }
    char line[kSectorLineSize];
    writeBounded(*run.room.listing->output, run.room.listing->output->out, line,
                 static_cast<std::size_t>(formatSectorLine(mapped, disk, line)));
  }
  // A track cut off by the file's end: the map lacks its rest.
  const bool damaged = cursor.cut || run.room.image->imageDamaged();
  if (damaged) noteDiskDamaged(run.room.outcome, *run.room.report);
  return !damaged;
}

// Loops as printSectorMap does, but over whole tracks and in the job's buffers, since the JSON
// line has room for every group a track may have. The one summary is refilled for each track, so
// its line must be out before the next is fetched.
bool printTrackSummaries(const Extractor& run, int disk) {
  WholeDiskBuffers& buffers = *run.room.whole;
  TrackSummaryCursor& cursor = buffers.trackCursor;
  TrackSummary& summary = buffers.summary;
  char* line = buffers.trackLine;
  char* json = buffers.trackJson;
  startTrackSummaries(*run.room.image, &cursor);
  // As for the sector map: a listing nobody reads any more is not summed up on.
  while (!std::ferror(run.room.listing->output->out) && !listingCut(*run.room.listing->output) &&
         nextTrackSummary(*run.room.image, &cursor, &summary)) {
    if (!run.json) {
      writeBounded(*run.room.listing->output, run.room.listing->output->out, line,
                   static_cast<std::size_t>(formatTrackLine(summary, disk, line)));
      continue;
    }
    // One line, written whole or not at all.
    JsonLine out = beginJsonLine(json);
    jsonNumber(&out, "disk", disk);
    jsonNumber(&out, "track", summary.track);
    jsonNumber(&out, "records", summary.records);
    jsonOpen(&out, "groups", '[');
    for (int k = 0; k < summary.groupCount; ++k) {
      const TrackGroup& group = summary.groups[k];
      jsonOpen(&out, nullptr, '{');
      jsonNumber(&out, "records", group.records);
      jsonNumber(&out, "n", group.n);
      // N 2 gives 512 and N 16 gives 8,388,608. A larger N is printed with size -1, which keeps
      // the shift far from N 24, where 128 << N no longer fits a signed 32-bit number.
      jsonNumber(&out, "size", group.n <= 16 ? std::int32_t{128} << group.n : -1);
      jsonPlain(&out, "density", group.singleDensity ? "FM" : "MFM");
      jsonClose(&out, '}');
    }
    jsonClose(&out, ']');
    jsonOpen(&out, "unusual", '{');
    // All four counts are printed, zeros too, whereas the sector map names only the bits that are
    // set.
    for (int bit = 0; bit < 4; ++bit) jsonNumber(&out, kOddityNames[bit], summary.marks[bit]);
    jsonClose(&out, '}');
    const int length = endJsonLine(&out);
    writeJsonLine(*run.room.listing, json, static_cast<std::size_t>(length));
  }
  // A track cut off by the file's end: the summary lacks its rest.
  const bool damaged = cursor.map.cut || run.room.image->imageDamaged();
  if (damaged) noteDiskDamaged(run.room.outcome, *run.room.report);
  return !damaged;
}

}  // namespace

// Clears `ready` before measuring, so that the early return for a disk without uniform geometry
// does not leave an earlier disk's digests looking current. It measures into the same RawImage and
// reads through the same piece as writeRaw, so the two must not be interleaved; each measures
// afresh.
void digestRawImage(const Extractor& run, std::uint64_t fileSize) {
  Digests* digests = run.room.digests;
  digests->ready = false;
  RawImage& raw = run.room.whole->raw;
  if (measureRawImage(*run.room.image, fileSize, &raw) != RawCheck::uniform) return;
  startDigests(digests);
  std::uint8_t* piece = run.room.whole->piece;
  for (std::int32_t got; (got = readRawImage(*run.room.image, &raw, piece)) > 0;) {
    updateDigests(digests, piece, static_cast<std::size_t>(got));
  }
  finishDigests(digests);
}

bool writeWholeDisk(const Extractor& run, const OutputFolder& folder, int disk, WholeDisk whole,
                    std::uint64_t fileSize) {
  switch (whole) {
    case WholeDisk::raw:
      return writeRaw(run, folder, disk, false, fileSize);
    case WholeDisk::fdi:
      return writeRaw(run, folder, disk, true, fileSize);
    case WholeDisk::split:
      return writeSplit(run, folder, disk, fileSize);
    case WholeDisk::sectors:
      return printSectorMap(run, disk);
    case WholeDisk::tracks:
      return printTrackSummaries(run, disk);
    // Nothing was asked for, so nothing failed: the result is true.
    case WholeDisk::none:
      break;
  }
  return true;
}
