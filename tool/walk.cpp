#include "walk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "basic_text.h"
#include "bounded_output.h"
#include "digest.h"
#include "disk_outcome.h"
#include "host/host.h"
#include "host/path_limit.h"
#include "listing.h"
#include "long_listing.h"
#include "messages.h"
#include "name_pattern.h"
#include "output_file.h"
#include "output_name.h"
#include "shift_jis.h"
#include "utf8_columns.h"

namespace {

using Level = WalkLevel;

// What the walk over one volume holds from one entry to the next.
struct VolumeWalk {
  const Extractor& run;
  const OutputFolder& folder;
  int disk;
  Volume& volume;
  WalkBuffers& w;
  NameCharset charset;
  bool listing;     // the listing is still written: standard output is not the product, nor cut
  bool everything;  // no NAME: every entry is selected
  bool allWritten;
  int entryNumber;
  bool overBudget;      // past the run's budget: the disk's other files are listed and not written
  std::uint64_t whole;  // the volume's data area; 0: the flat layout
  std::size_t folderLength;  // of folder.path
  int openDepth;             // the deepest level whose folder is being walked
};

// A file of the walk to send: its name, and how.
struct EntryFile {
  const char* component;      // its name, the last component of entryPath
  std::uint64_t longNames;    // bit k: component k of its path is a long name
  TextKind kind;              // --text: how it goes as text; none: as it is
  const char* textComponent;  // with `kind`: the last component of textPath
  std::uint64_t most;         // the most of the bytes the volume delivers that are sent
};

// The listing's view of `entry`, shown by `entryPath`.
ListedEntry listedEntry(const WalkBuffers& w, const VolumeEntry& entry, int disk, int number,
                        int columns, const char* shortName, std::uint64_t longNames) {
  ListedEntry listed{};
  listed.disk = disk;
  listed.entry = number;
  listed.name = w.entryPath;
  listed.columns = columns;
  listed.shortName = shortName;
  listed.utf8Components = longNames;
  listed.depth = entry.depth;
  listed.nameBytes = entry.nameBytes;
  listed.nameByteCount = entry.nameByteCount;
  listed.attributes = entry.attributes;
  listed.track = entry.track;
  listed.sector = entry.sector;
  listed.size = entry.size;
  listed.folder = entry.folder;
  listed.damaged = entry.damaged;
  listed.source = &entry;
  return listed;
}

// Where `run` reaches `entryPath` below `folder`, and how (`*system`): pathIn's
// bytes, as `run` says; but where the system takes a path in one encoding
// (Windows), a path that holds a long name (bit k of `longNames` for its
// component k) goes whole in UTF-8, the folder and the other names converted
// from the code page.
const char* systemPath(const Extractor& run, const OutputFolder& folder, std::uint64_t longNames,
                       Extractor* system) {
  WalkBuffers& w = *run.room.walk;
  *system = run;
  if (!kPathsInOneEncoding || run.utf8 || longNames == 0)
    return pathIn(folder, w.entryPath, run.room.outputPath);
  system->utf8 = true;
  const int capacity = static_cast<int>(sizeof w.utf8Path);
  int length =
      codePageToUtf8(folder.path, static_cast<int>(std::strlen(folder.path)), w.utf8Path, capacity);
  int component = 0;
  for (const char* p = w.entryPath;; ++component) {
    const char* end = std::strchr(p, '/');
    if (end == nullptr) end = p + std::strlen(p);
    const int size = static_cast<int>(end - p);
    if (component < 64 && (longNames >> component & 1) != 0 && length + size < capacity - 1) {
      std::memcpy(w.utf8Path + length, p, static_cast<std::size_t>(size));
      length += size;
    } else {
      length += codePageToUtf8(p, size, w.utf8Path + length, capacity - length);
    }
    if (*end == '\0' || length >= capacity - 2) break;
    w.utf8Path[length++] = '/';
    p = end + 1;
  }
  w.utf8Path[length] = '\0';
  return w.utf8Path;
}

// Where a report about the entry at `depth`, whose path's components
// `longNames` are long names, places it, its path reported after `prefix`
// (a folder's path, each of its components ending in a slash).
EntryPlace placeOf(const Extractor& run, int disk, std::uint64_t longNames, int depth,
                   const char* prefix = "") {
  int shift = 0;
  for (const char* p = prefix; *p != '\0'; ++p) shift += *p == '/' ? 1 : 0;
  // Past what the bits tell apart, every component is taken as a long name.
  if (depth + shift >= 63)
    return EntryPlace{disk, run.diskNaming, longNames != 0 ? ~std::uint64_t{0} : 0, 63};
  return EntryPlace{disk, run.diskNaming, longNames << shift, depth + shift};
}

// Makes the folders of levels 1 to `depth` that are not there yet, each
// opened from its parent's by its one name, never through a link. False when
// one cannot be made: it is reported once, and its files are not written.
bool makeFoldersTo(const Extractor& run, const OutputFolder& folder, int disk, int depth) {
  WalkBuffers& w = *run.room.walk;
  if (!folder.usable) return false;
  for (int k = 1; k <= depth; ++k) {
    Level& level = w.levels[k];
    if (level.failed) return false;
    if (level.made) continue;
    const char saved = w.entryPath[level.pathLength - 1];
    w.entryPath[level.pathLength - 1] = '\0';  // without its trailing slash
    Extractor system;
    const char* path = systemPath(run, folder, level.longNames, &system);
    level.handle = openFolderBelow(w.levels[k - 1].handle, w.entryPath + w.levels[k - 1].pathLength,
                                   path, system.utf8, true, &level.created);
    level.made = level.handle != kNoFolder;
    if (!level.made) {
      // A path that went whole in UTF-8 is shown so.
      const std::uint64_t utf8 = system.utf8 ? ~std::uint64_t{0} : level.longNames;
      reportEntryWriteFailure(*run.room.report, placeOf(run, disk, utf8, k - 1, folder.path), path,
                              errno);
      level.failed = true;
    }
    w.entryPath[level.pathLength - 1] = saved;
    if (level.failed) return false;
  }
  return true;
}

// Gives the folders of levels `openDepth` down to `depth` + 1, whose entries
// are all written now, their entries' times, as mcopy -m and tar do: those
// this run made or, without -n, found there. A time a folder cannot take is no
// failure, as for files. The walk then lets go of them.
void closeFoldersTo(const Extractor& run, const OutputFolder& folder, int depth, int* openDepth) {
  WalkBuffers& w = *run.room.walk;
  for (; *openDepth > depth; --*openDepth) {
    Level& level = w.levels[*openDepth];
    if (run.sink == Sink::files && level.made && level.time != -1 &&
        !(run.noClobber && !level.created)) {
      const char saved = w.entryPath[level.pathLength - 1];
      w.entryPath[level.pathLength - 1] = '\0';  // without its trailing slash
      Extractor system;
      const char* path = systemPath(run, folder, level.longNames, &system);
      setFolderTime(level.handle, path, system.utf8, level.time);
      w.entryPath[level.pathLength - 1] = saved;
    }
    closeFolder(level.handle);
    level.handle = kNoFolder;
  }
}

// The name `entry` goes by: its long name, unless the name rule refuses that
// and not its short name `shortShown` (as the run shows it); else the short
// name. Sets `*columns` for a long name and tells whether it is one.
const char* chosenName(const VolumeEntry& entry, const char* shortShown, int* columns,
                       bool* isLong) {
  *isLong =
      entry.longName[0] != '\0' && (namesFileHere(entry.longName) || !namesFileHere(shortShown));
  if (!*isLong) return shortShown;
  *columns = utf8Columns(entry.longName);
  return entry.longName;
}

// -L with --checksum, which writes nothing: reads the bytes of `entry`, at
// most `most` of them, into the run's digests. `*damaged` when they could not
// all be read. The bytes read count against the run's budget as written ones
// do: a file that would pass it is not read, nor the disk's later ones, and
// the disk is reported damaged.
void digestEntry(VolumeWalk& walk, const VolumeEntry& entry, std::uint64_t most, bool* damaged) {
  const Extractor& run = walk.run;
  Digests* digests = run.room.digests;
  if (!walk.overBudget && !fitsBudget(*run.budget, most)) {
    walk.overBudget = true;
    noteDiskDamaged(run.room.outcome, *run.room.report);
    walk.allWritten = false;
  }
  if (walk.overBudget) return;
  EntryCursor cursor;
  startReading(walk.volume, entry, &cursor);
  startDigests(digests);
  std::uint64_t delivered = 0;
  bool past = false;
  for (std::int32_t piece; !past && (piece = readEntry(*run.room.image, walk.volume, &cursor,
                                                       walk.w.copyBuffer)) > 0;) {
    past = static_cast<std::uint64_t>(piece) > most - delivered;
    if (past) piece = static_cast<std::int32_t>(most - delivered);
    delivered += static_cast<std::uint64_t>(piece);
    updateDigests(digests, walk.w.copyBuffer, static_cast<std::size_t>(piece));
  }
  run.budget->spent += delivered;
  *damaged = cursor.damaged || past;
  if (!cursor.nothing || delivered > 0) finishDigests(digests);
}

// Sends the bytes of `entry`, the file `file` names, at `entryPath` below the
// walk's folder, where its run sends files, at most `file.most` of the bytes
// the volume delivers, adding those to the run's budget. `*damaged` when they
// could not all be read or written.
// With `file.kind` (--text) the bytes go as text into `textPath`, whose last
// `file.textComponent` must be a name of a file too.
Extraction extractEntry(VolumeWalk& walk, const VolumeEntry& entry, const EntryFile& file,
                        bool* damaged, int* reason) {
  const Extractor& run = walk.run;
  const OutputFolder& folder = walk.folder;
  const int disk = walk.disk;
  Volume& volume = walk.volume;
  const char* component = file.component;
  const TextKind kind = file.kind;
  const char* textComponent = file.textComponent;
  const std::uint64_t most = file.most;
  WalkBuffers& w = walk.w;
  Digests* digests = run.room.digests;
  const bool digesting = computesDigests(*digests);
  if (run.sink == Sink::nowhere) {
    if (digesting && run.longListing) digestEntry(walk, entry, most, damaged);
    return Extraction::listed;
  }
  EntryCursor cursor;
  startReading(volume, entry, &cursor);
  std::int32_t piece = readEntry(*run.room.image, volume, &cursor, w.copyBuffer);
  if (piece == 0 && cursor.nothing) {
    *damaged = cursor.damaged;
    return Extraction::notRead;
  }
  if (!mayWriteName(run, component)) return Extraction::notInFolder;
  const bool asText = kind != TextKind::none;
  if (asText && !mayWriteName(run, textComponent)) return Extraction::notInFolder;
  if (run.sink == Sink::files && !makeFoldersTo(run, folder, disk, entry.depth)) {
    return Extraction::writeFailed;
  }
  OutputFile out;
  // A file as text is on a Disk BASIC volume, which holds no long names.
  Extractor system = run;
  const char* path = asText ? pathIn(folder, w.textPath, run.room.outputPath)
                            : systemPath(run, folder, file.longNames, &system);
  const Extraction opened = beginOutput(system, w.levels[entry.depth].handle,
                                        asText ? textComponent : component, path, &out);
  *reason = out.error;
  if (opened != Extraction::written) return opened;
  // The digests are of the bytes as written: the text where it goes as text.
  if (digesting) startDigests(digests);
  if (asText) startText(&w.basicText, kind, run.utf8);
  bool past =
      false;  // it delivered more than `most`, which no volume does: the rest is not written
  // A listing is longer than the bytes it lists, up to the longest keyword a
  // byte: its text that would pass the budget is not written, nor the file.
  // The text is held until the next piece's might not fit beside it.
  bool overBudget = false;
  int held = 0;
  const auto writeHeld = [&w, &out, &held, digesting, digests]() {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(w.textBuffer);
    writeOutput(&out, bytes, static_cast<std::size_t>(held));
    if (digesting) updateDigests(digests, bytes, static_cast<std::size_t>(held));
    held = 0;
  };
  // The text of the next piece goes at textAt(), after what is held.
  const auto textAt = [&w, &held, &writeHeld]() {
    if (kWalkTextSize - held < kTextRoom) writeHeld();
    return w.textBuffer + held;
  };
  const auto keepText = [&run, &out, &overBudget, &held](int length) {
    if (overBudget || !fitsBudget(*run.budget, out.written + static_cast<std::uint64_t>(held) +
                                                   static_cast<std::uint64_t>(length))) {
      overBudget = true;
      return;
    }
    held += length;
  };
  std::uint64_t delivered = 0;
  for (; piece > 0 && !overBudget;
       piece = readEntry(*run.room.image, volume, &cursor, w.copyBuffer)) {
    const std::uint64_t room = most - delivered;
    past = static_cast<std::uint64_t>(piece) > room;
    if (past) piece = static_cast<std::int32_t>(room);
    delivered += static_cast<std::uint64_t>(piece);
    if (!asText) {
      writeOutput(&out, w.copyBuffer, static_cast<std::size_t>(piece));
      if (digesting) updateDigests(digests, w.copyBuffer, static_cast<std::size_t>(piece));
    } else {
      for (std::int32_t at = 0; at < piece && !overBudget; at += kTextPieceSize) {
        const int size =
            static_cast<int>(piece - at < kTextPieceSize ? piece - at : kTextPieceSize);
        char* text = textAt();
        keepText(listText(&w.basicText, w.copyBuffer + at, size, text));
      }
    }
    if (past) break;
  }
  *damaged = cursor.damaged || past;
  if (asText && !overBudget) {
    char* text = textAt();
    keepText(endText(&w.basicText, text));
    *damaged = *damaged || w.basicText.damaged;  // what was listed is written, and told
  }
  if (asText) writeHeld();  // past the budget too: what fitted, as without holding it
  // The bytes written, those of a file then removed too.
  run.budget->spent += out.written;
  if (overBudget) {
    out.failed = true;  // the file is removed, as for a failed write
    endOutput(system, &out);
    *damaged = false;  // its disk is reported damaged instead
    return Extraction::skipped;
  }
  const Extraction ended = endOutput(system, &out, entry.time);
  *reason = out.error;
  if (digesting && (ended == Extraction::written || ended == Extraction::tested)) {
    finishDigests(digests);
  }
  return ended;
}

// Prints the entry's listing line: the long one with -L.
void printListed(const Extractor& run, FileSystem system, const ListedEntry& listed) {
  if (run.longListing) {
    printLongEntryLine(*run.room.longListing, *run.room.listing, system, listed);
  } else {
    printEntryLine(*run.room.listing, listed);
  }
}

// Reports an entry that is not written because the folder rule refuses its
// name, telling whether -u would read it as a safe one.
void reportRefused(const Extractor& run, int disk, NameCharset charset, const char* stored,
                   std::uint64_t longNames, int depth) {
  WalkBuffers& w = *run.room.walk;
  bool decodesSafely = false;
  if (!run.utf8) {
    int columns = 0;
    decodesSafely =
        namesFileHere(shownName(stored, true, charset, w.decoded, sizeof w.decoded, &columns));
  }
  reportUnsafeName(*run.room.report, placeOf(run, disk, longNames, depth), w.entryPath,
                   decodesSafely);
}

// True when a NAME selects the entry of `depth` whose path holds a long name,
// by its short names: its path of short names; and where its folders'
// (`parentsLong`) and its own name (`component`) are both long, the path of
// either with the other's short names. `suffix` ("/" for a folder) ends each.
bool selectsByShortName(WalkBuffers& w, NameSelection* names, int depth, bool parentsLong,
                        const char* component, bool isLong, bool utf8, const char* suffix) {
  bool selected = false;
  const auto matches = [&](const char* parents, int parentsLength, const char* last, bool asUtf8) {
    std::snprintf(w.mixedPath, sizeof w.mixedPath, "%.*s%s%s", parentsLength, parents, last,
                  suffix);
    selected = selectsName(names, w.mixedPath, asUtf8) || selected;
  };
  const char* shortName = w.shortPath + w.shortLengths[depth];
  matches(w.shortPath, w.shortLengths[depth], shortName, utf8);
  if (parentsLong && isLong) {
    matches(w.entryPath, w.levels[depth].pathLength, shortName, true);
    matches(w.shortPath, w.shortLengths[depth], component, true);
  }
  return selected;
}

}  // namespace

bool selectsName(NameSelection* names, const char* name, bool utf8) {
  if (names == nullptr || names->count == 0) return true;
  bool selected = false;
  for (int k = 0; k < names->count; ++k) {
    const char* text = utf8 ? commandLineUtf8(names->patterns[k]) : names->patterns[k];
    if (!matchesPattern(text, name, utf8)) continue;
    selected = true;
    if (k >= names->matched) {
      std::rotate(names->patterns + names->matched, names->patterns + k, names->patterns + k + 1);
      ++names->matched;
    }
  }
  return selected;
}

namespace {

// The current entry as the walk names it, its path in entryPath (`length`
// bytes, a folder's slash aside), and whether a NAME selects it.
struct NamedEntry {
  const char* shortShown;   // its short name as the run shows it
  const char* component;    // the name it goes by
  int columns;              // display columns of `component`
  bool isLong;              // `component` is its long name
  std::uint64_t longNames;  // bit k: component k of its path is a long name
  int length;
  bool selected;
};

// Names `entry`, below the level of its depth.
NamedEntry nameEntry(VolumeWalk& walk, const VolumeEntry& entry) {
  const Extractor& run = walk.run;
  WalkBuffers& w = walk.w;
  const int depth = entry.depth;
  const Level& level = w.levels[depth];
  NamedEntry named{};
  // With -u the name is decoded, and every later rule looks at the decoded
  // name; a long name is UTF-8 already, and stands unless the rule refuses it.
  named.shortShown =
      shownName(entry.name, run.utf8, walk.charset, w.decoded, sizeof w.decoded, &named.columns);
  named.component = chosenName(entry, named.shortShown, &named.columns, &named.isLong);
  const char* component = named.component;
  const std::uint64_t longNames =
      level.longNames | (named.isLong && depth < 64 ? std::uint64_t{1} << depth : 0);
  named.longNames = longNames;
  std::snprintf(w.entryPath + level.pathLength,
                static_cast<std::size_t>(kMaxEntryPathSize - level.pathLength), "%s", component);
  const int length = level.pathLength + static_cast<int>(std::strlen(component));
  named.length = length;
  std::snprintf(w.shortPath + w.shortLengths[depth],
                static_cast<std::size_t>(kMaxEntryPathSize - w.shortLengths[depth]), "%s",
                named.shortShown);
  // A NAME selects what it matches and everything below a folder it
  // matches; a folder matches with or without its trailing slash. A path
  // with a long name in it matches as UTF-8.
  const bool utf8Match = run.utf8 || longNames != 0;
  bool selected = level.selected || selectsName(run.names, w.entryPath, utf8Match);
  if (entry.folder && !selected) {
    w.entryPath[length] = '/';
    w.entryPath[length + 1] = '\0';
    selected = selectsName(run.names, w.entryPath, utf8Match);
  }
  // A path that holds a long name matches by its short names too, as mtools
  // does; each NAME that matches so counts, whatever matched before.
  if (longNames != 0 && !walk.everything && !level.selected) {
    const bool parentsLong = level.longNames != 0;
    const bool isLong = named.isLong;
    const bool byShort =
        selectsByShortName(w, run.names, depth, parentsLong, component, isLong, run.utf8, "");
    const bool asFolder = entry.folder && selectsByShortName(w, run.names, depth, parentsLong,
                                                             component, isLong, run.utf8, "/");
    selected = selected || byShort || asFolder;
  }
  named.selected = selected;
  return named;
}

// A folder of the walk: lists it when selected, and enters it, made in the
// destination where its files are to be written.
void walkFolder(VolumeWalk& walk, const VolumeEntry& entry, const NamedEntry& named,
                ListedEntry& listed) {
  const Extractor& run = walk.run;
  WalkBuffers& w = walk.w;
  const int depth = entry.depth;
  const int length = named.length;
  const bool selected = named.selected;
  const std::uint64_t longNames = named.longNames;
  w.entryPath[length] = '/';
  w.entryPath[length + 1] = '\0';
  ++listed.columns;
  const bool safe = namesFileHere(named.component);
  if (selected && walk.listing && !run.json) printListed(run, walk.volume.system, listed);
  Extraction result = run.sink == Sink::nowhere  ? Extraction::listed
                      : !safe                    ? Extraction::notInFolder
                      : !entry.walkable          ? Extraction::notRead
                      : run.sink == Sink::tested ? Extraction::tested
                                                 : Extraction::written;
  if (result == Extraction::notInFolder && selected) {
    reportRefused(run, walk.disk, walk.charset, entry.name, longNames, depth);
    walk.allWritten = false;
  }
  if (safe && entry.walkable) {
    if (enterFolder(*run.room.image, walk.volume, entry)) {
      w.levels[depth + 1] =
          Level{length + 1, listed.columns, false,      false,     selected && !walk.everything,
                false,      longNames,      entry.time, kNoFolder, false};
      // Short names are shorter than shown ones: the short path always fits.
      w.shortLengths[depth + 1] =
          w.shortLengths[depth] + static_cast<int>(std::strlen(named.shortShown)) + 1;
      w.shortPath[w.shortLengths[depth + 1] - 1] = '/';
      walk.openDepth = depth + 1;
      if (run.sink == Sink::files && (walk.everything || selected) &&
          !makeFoldersTo(run, walk.folder, walk.disk, depth + 1)) {
        result = Extraction::writeFailed;
        walk.allWritten = false;
      }
    } else {
      // No real disk nests this deep, and a folder met twice is not walked again.
      listed.damaged = true;
    }
  }
  if (selected && walk.listing && run.json) {
    printEntryJson(*run.room.listing, listed, result, run.utf8);
  }
  if (selected && listed.damaged) {
    reportDamaged(*run.room.report, placeOf(run, walk.disk, longNames, depth), w.entryPath);
    walk.allWritten = false;
  }
}

// A selected file of the walk: lists it and sends its bytes, within the
// run's budget, and reports what became of it.
void walkFile(VolumeWalk& walk, const VolumeEntry& entry, const NamedEntry& named,
              ListedEntry& listed) {
  const Extractor& run = walk.run;
  const OutputFolder& folder = walk.folder;
  const int disk = walk.disk;
  WalkBuffers& w = walk.w;
  const int depth = entry.depth;
  const std::uint64_t longNames = named.longNames;
  // -L's checksum column is known once the bytes are read.
  const bool listAfter = run.longListing && listed.digests != nullptr;
  if (walk.listing && !run.json && !listAfter) printListed(run, walk.volume.system, listed);
  // --text: a program or ASCII file goes as text under its name with ".txt".
  const TextKind kind = run.text && run.sink != Sink::nowhere
                            ? textKindOf(walk.volume.system, entry)
                            : TextKind::none;
  const char* textComponent = nullptr;
  if (kind != TextKind::none) {
    std::snprintf(w.textPath, sizeof w.textPath, "%s.txt", w.entryPath);
    textComponent = w.textPath + w.levels[depth].pathLength;
    listed.textName = w.textPath;
  }
  bool damaged = false;
  int reason = 0;
  // The most the file delivers: its length, and never more than the whole
  // volume of a file system whose chains may share clusters.
  const std::uint64_t whole = walk.whole;
  const std::uint64_t most = whole > 0 && whole < entry.length ? whole : entry.length;
  if (!walk.overBudget && run.sink != Sink::nowhere && !fitsBudget(*run.budget, most)) {
    walk.overBudget = true;
    noteDiskDamaged(run.room.outcome, *run.room.report);
    walk.allWritten = false;
  }
  const Extraction result =
      walk.overBudget && run.sink != Sink::nowhere
          ? Extraction::skipped
          : extractEntry(walk, entry,
                         EntryFile{named.component, longNames, kind, textComponent, most}, &damaged,
                         &reason);
  if (result == Extraction::skipped && !walk.overBudget) {  // a listing that grew past it
    walk.overBudget = true;
    noteDiskDamaged(run.room.outcome, *run.room.report);
    walk.allWritten = false;
  }
  listed.damaged = listed.damaged || damaged;
  if (walk.listing && !run.json && listAfter) printListed(run, walk.volume.system, listed);
  if (walk.listing && run.json) printEntryJson(*run.room.listing, listed, result, run.utf8);
  // In a UTF-8 locale, a file of this disk over one of another is told; no failure.
  if (result == Extraction::written && run.sink == Sink::files &&
      run.diskNaming == DiskNaming::number && userLocaleIsUtf8(*run.room.report->settings)) {
    const char* written = kind != TextKind::none ? w.textPath : w.entryPath;
    if (!w.writtenNamesEmptied) {
      std::memset(&w.writtenNames, 0, sizeof w.writtenNames);
      w.writtenNamesEmptied = true;
    }
    const int earlier = noteWrittenName(&w.writtenNames, folder.path, written, disk);
    if (earlier != 0)
      reportReplacedFile(*run.room.report, placeOf(run, disk, longNames, depth), written, earlier);
  }
  if (result == Extraction::notInFolder) {
    reportRefused(run, disk, walk.charset, entry.name, longNames, depth);
    walk.allWritten = false;
  }
  if (result == Extraction::writeFailed) {
    if (folder.usable && !w.levels[depth].failed) {
      reportEntryWriteFailure(
          *run.room.report, placeOf(run, disk, longNames, depth, folder.path),
          pathIn(folder, kind != TextKind::none ? w.textPath : w.entryPath, run.room.outputPath),
          reason);
    }
    walk.allWritten = false;
  }
  if (listed.damaged) {
    reportDamaged(*run.room.report, placeOf(run, disk, longNames, depth), w.entryPath);
    walk.allWritten = false;
  }
}

}  // namespace

bool listAndExtractVolume(const Extractor& run, const OutputFolder& folder, int disk,
                          Volume& volume) {
  WalkBuffers& w = *run.room.walk;
  VolumeWalk walk{run,
                  folder,
                  disk,
                  volume,
                  w,
                  nameCharset(volume.system),
                  run.sink != Sink::standardOutput,
                  run.names == nullptr || run.names->count == 0,
                  true,
                  0,
                  false,
                  volumeBytes(volume),
                  std::strlen(folder.path),
                  0};
  for (Level& level : w.levels) level.handle = kNoFolder;  // all closed at the last volume's end
  w.levels[0] = Level{0, 0, true, false, false, false, 0, -1, folder.handle, false};
  w.shortLengths[0] = 0;
  VolumeEntry entry;
  for (WalkStep step; (step = nextEntry(*run.room.image, volume, &entry)) != WalkStep::end;) {
    // Past the bound of the listing, only the files are still worth the walk.
    if (listingCut(*run.room.listing->output)) {
      if (run.sink == Sink::nowhere || run.sink == Sink::tested) break;
      walk.listing = false;
    }
    const int depth = entry.depth;
    closeFoldersTo(run, folder, depth, &walk.openDepth);
    const Level& level = w.levels[depth];
    if (step == WalkStep::damagedFolder) {
      w.entryPath[level.pathLength] = '\0';  // the folder's path, with its slash
      reportDamaged(*run.room.report, placeOf(run, disk, level.longNames, depth), w.entryPath);
      walk.allWritten = false;
      continue;
    }
    ++walk.entryNumber;
    const NamedEntry named = nameEntry(walk, entry);
    // A path the system cannot take is neither listed nor written, nor
    // walked below; its folder is reported once.
    if (passesPathLimit(walk.folderLength + static_cast<std::size_t>(named.length),
                        std::strlen(named.component))) {
      if (named.selected && !w.levels[depth].pathsTooLong) {
        w.entryPath[level.pathLength] = '\0';  // the folder's path, with its slash
        reportPathTooLong(*run.room.report, placeOf(run, disk, level.longNames, depth),
                          w.entryPath);
        w.levels[depth].pathsTooLong = true;
      }
      walk.allWritten = walk.allWritten && !named.selected;
      continue;
    }
    ListedEntry listed =
        listedEntry(w, entry, disk, walk.entryNumber, level.columns + named.columns,
                    named.isLong ? named.shortShown : nullptr, named.longNames);
    listed.system = volume.system;
    // Each entry's digests are its own, or none.
    run.room.digests->ready = false;
    if (computesDigests(*run.room.digests)) listed.digests = run.room.digests;
    if (entry.folder) {
      walkFolder(walk, entry, named, listed);
    } else if (named.selected) {
      walkFile(walk, entry, named, listed);
    }
  }
  closeFoldersTo(run, folder, 0, &walk.openDepth);
  return walk.allWritten;
}
