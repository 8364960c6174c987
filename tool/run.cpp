#include "run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive_reader.h"
#include "bounded_output.h"
#include "container_check.h"
#include "disk_shape.h"
#include "host/host.h"
#include "image_input.h"
#include "job.h"
#include "listing.h"
#include "long_listing.h"
#include "messages.h"
#include "output_file.h"
#include "shift_jis.h"
#include "volume.h"
#include "walk.h"
#include "whole_disk.h"

namespace {

// True when `c` ends a folder's name in a path: a slash, on Windows a
// backslash too (elsewhere a backslash is an ordinary byte of a name).
bool isSeparator(char c) { return c == '/' || (kBackslashSeparates && c == '\\'); }

// Appends a slash to a folder path that does not end in one; "" stays the
// current folder. `path` has room: it holds at most kMaxDirectoryLength bytes
// and a disk's number.
void endInSlash(char* path) {
  const std::size_t end = std::strlen(path);
  if (end > 0 && !isSeparator(path[end - 1])) {
    path[end] = '/';
    path[end + 1] = '\0';
  }
}

// Sets the job's folder to `directory` (null: the current folder), then, with `disk`
// above 0, its folder for that disk; creates it when files are to be written.
// The destination may be a link, the user's choice; a disk's folder below it
// is never followed through one. A folder that cannot be made is reported
// once, like a file.
bool prepareFolder(Job& job, const char* directory, int disk) {
  const Options& options = job.options;
  OutputFolder& folder = job.folder;
  FolderHandle& destination = job.destination;
  int& destinationError = job.destinationError;
  std::snprintf(folder.path, sizeof folder.path, "%s", directory != nullptr ? directory : "");
  folder.usable = true;
  if (folder.handle != destination) closeFolder(folder.handle);
  folder.handle = kNoFolder;
  const bool writing = options.sink == Sink::files && options.whole != WholeDisk::sectors &&
                       options.whole != WholeDisk::tracks;
  if (writing && destination == kNoFolder && !job.fileFolderOpen) {
    destination = openDestination(folder.path, options.utf8, true);
    destinationError = errno;
  }
  if (job.fileFolder != nullptr) {
    // The file's own folder below the destination, opened as a disk's is.
    endInSlash(folder.path);
    const std::size_t end = std::strlen(folder.path);
    std::snprintf(folder.path + end, sizeof folder.path - end, "%s", job.fileFolder);
    if (writing && destination != kNoFolder && !job.fileFolderOpen) {
      const FolderHandle own =
          openFolderBelow(destination, job.fileFolder, folder.path, options.utf8, true);
      destinationError = errno;
      closeFolder(destination);
      destination = own;
      job.fileFolderOpen = true;
    }
  }
  if (disk > 0) {
    // The destination first, quietly: a failure shows as its disk's folder's,
    // with the destination's cause.
    endInSlash(folder.path);
    const std::size_t end = std::strlen(folder.path);
    std::snprintf(folder.path + end, sizeof folder.path - end, "%02d", disk);
    if (writing) {
      folder.handle =
          openFolderBelow(destination, folder.path + end, folder.path, options.utf8, true);
      if (destination == kNoFolder) errno = destinationError;
    }
  } else {
    folder.handle = destination;
    errno = destinationError;
  }
  if (writing && folder.handle == kNoFolder) {
    reportWriteFailure(job.report, folder.path[0] != '\0' ? folder.path : ".", errno);
    folder.usable = false;
  }
  endInSlash(folder.path);  // files go below it
  return folder.usable;
}

// Mounts the file system that `layout` asks for on the current image, or
// under -F auto the first of the registry's order that the image holds, each
// proving itself as a guess must (see FileSystemRow::mount).
bool mountLayout(Job& job, Layout layout) {
  D88Image& diskImage = job.image;
  Volume& volume = job.volume;
  if (layout != Layout::automatic) return mountVolume(diskImage, layout, false, &volume);
  for (int place = 1; place <= kFileSystemCount; ++place) {
    if (mountVolume(diskImage, fileSystemInAutoOrder(place).system, true, &volume)) return true;
  }
  return false;
}

// How the hint names a volume of `system`, in the user's language: the
// catalog keeps these words. Null for a file system that is not hinted.
const char* hintedKind(const MessageSettings& messages, FileSystem system) {
  switch (system) {
    case FileSystem::fat:
      return translate(messages, "a FAT");
    case FileSystem::n88basic:
      return translate(messages, "an N88-BASIC");
    case FileSystem::hubasic:
      return translate(messages, "a Hu-BASIC");
    case FileSystem::fbasic:
      return translate(messages, "an F-BASIC");
    default:
      return nullptr;
  }
}

// When the default layout found no directory on the image, tells of a volume
// that -F auto would read instead: the first of its order, the default's own
// (flat) aside.
void hintOtherLayout(Job& job, int disk) {
  D88Image& diskImage = job.image;
  Volume& volume = job.volume;
  for (int place = 1; place <= kFileSystemCount; ++place) {
    const FileSystem system = fileSystemInAutoOrder(place).system;
    if (system == FileSystem::flat || !mountVolume(diskImage, system, true, &volume)) continue;
    const char* kind = hintedKind(*job.report.settings, system);
    if (kind != nullptr) reportOtherLayout(job.report, disk, kind);
    return;
  }
}

// The layout that -v and --json name for a whole disk out.
const char* wholeDiskName(WholeDisk whole) {
  return whole == WholeDisk::raw      ? "raw"
         : whole == WholeDisk::split  ? "split"
         : whole == WholeDisk::tracks ? "tracks"
         : whole == WholeDisk::fdi    ? "fdi"
                                      : "sectors";
}

// What the reader found of the file's container, reported once. False when
// nothing can be read of it; `*failed` is set for a container that is read
// with a problem. An archive is read in its place, never here.
bool acceptContainer(Reporter& report, const D88Image& diskImage, const char* imageName,
                     bool* failed) {
  const Container container = diskImage.container();
  if (container == Container::none) {
    reportNotADiskImage(report, imageName);
    return false;
  }
  switch (diskImage.containerProblem()) {
    case ContainerProblem::none:
      return true;
    case ContainerProblem::unknownMedia:
      reportUnreadDimMedia(report, imageName, diskImage.unreadMediaType());
      return false;
    case ContainerProblem::longerThanGeometry:
      reportLongerThanGeometry(report, imageName);
      break;
    case ContainerProblem::cut:
      reportContainerCut(report, imageName, container == Container::raw);
      break;
    case ContainerProblem::badSizeCode:
      reportBadNfdSizeCode(report, imageName);
      break;
    case ContainerProblem::cylindersPastTheLast:
      reportCylindersPastTheLast(report, imageName);
      break;
  }
  *failed = true;
  return true;
}

// The label of the mounted volume as -L and --json show it; null for none,
// or for a file system that keeps none.
const char* shownVolumeLabel(Job& job, bool mounted) {
  const Options& options = job.options;
  const Volume& volume = job.volume;
  char* volumeLabel = job.volumeLabel;
  const auto readLabel = mounted ? fileSystemRow(volume.system).readLabel : nullptr;
  if (readLabel == nullptr || !readLabel(job.image, volume, volumeLabel)) return nullptr;
  int columns = 0;
  return shownName(volumeLabel, options.utf8, fileSystemRow(volume.system).charset, job.shownLabel,
                   sizeof job.shownLabel, &columns);
}

// -L: the current image's line, naming its FAT volume's label when it has one.
void describeDiskLong(Job& job, int number, const char* name, bool mounted) {
  D88Image& diskImage = job.image;
  const LongDisk disk{number,
                      name,
                      containerTitle(diskImage.container()),
                      diskImage.mediaType(),
                      measureDiskShape(diskImage),
                      mounted ? fileSystemName(job.volume.system) : "none",
                      shownVolumeLabel(job, mounted)};
  printLongDiskLine(job.longListing, job.listing, disk);
}

// -v, -L and --json: the current image, numbered from 1, before its entries.
void describeDisk(Job& job, int number, const char* layout, bool mounted = false) {
  const Options& options = job.options;
  D88Image& diskImage = job.image;
  const Volume& volume = job.volume;
  // --many: the line naming the file, before its first disk.
  if (job.fileLine != nullptr) {
    putsBounded(job.output, job.fileLine, job.output.out);
    job.fileLine = nullptr;
  }
  const char* name = diskImage.diskName();
  if (options.utf8) {
    decodeShiftJis(name, job.diskName, sizeof job.diskName);
    name = job.diskName;
  }
  if (options.json) {
    // What -L tells besides, measured only for --json.
    const bool labelled = mounted && fileSystemRow(volume.system).readLabel != nullptr;
    printDiskJson(
        job.listing,
        ListedDisk{number, diskImage.imageOffset(), diskImage.diskSize(), diskImage.mediaType(),
                   diskImage.writeProtected(), name, layout, containerName(diskImage.container()),
                   measureDiskShape(diskImage), labelled, shownVolumeLabel(job, mounted),
                   computesDigests(job.digests) ? &job.digests : nullptr},
        options.utf8);
  } else if (options.longListing) {
    describeDiskLong(job, number, name, mounted);
  } else if (options.verbose) {
    printDiskLine(job.listing, ListedDisk{number, diskImage.imageOffset(), diskImage.diskSize(),
                                          diskImage.mediaType(), diskImage.writeProtected(), name,
                                          layout, containerName(diskImage.container()), DiskShape{},
                                          false, nullptr, nullptr});
  }
}

// What a run's images share, from one file or member to the next: they are
// numbered on across an archive's members, for -d and -s as for messages.
struct ImagesRead {
  const char* directory;  ///< the destination, as prepareFolder takes it
  bool listingOnly;       ///< the run's only product is the listing: it ends where it is cut
  bool digestsOfDisks;    ///< --json --checksum: each disk's digests are computed
  int count;              ///< images numbered so far
  bool allWritten;
  bool pastTheLast;  ///< images after the 64th were passed over, and told so
};

// Lists and extracts the selected images of the file open in the job's
// reader (`size` bytes, `imageName` in messages), numbered after those before.
void readImages(Job& job, const Extractor& run, ImagesRead* images, std::uint64_t size,
                const char* imageName) {
  const Options& options = job.options;
  D88Image& diskImage = job.image;
  OutputFolder& folder = job.folder;
  const Volume& volume = job.volume;
  bool& allWritten = images->allWritten;
  const int count = diskImage.imageCount();
  const int base = images->count;
  for (int index = 0; index < count && !(images->listingOnly && listingCut(job.output)); ++index) {
    const int number = base + index + 1;
    if (number > 64) break;  // told below
    if ((options.disks >> (number - 1) & 1) == 0) continue;
    diskImage.selectImage(index);
    ++job.disksRead;
    startDiskOutcome(&job.outcome, number);
    if (options.perDisk) allWritten = prepareFolder(job, images->directory, number) && allWritten;
    job.digests.ready = false;
    if (images->digestsOfDisks) digestRawImage(run, size);
    if (options.whole != WholeDisk::none) {
      if (options.sink != Sink::standardOutput)
        describeDisk(job, number, wholeDiskName(options.whole));
      allWritten = writeWholeDisk(run, folder, number, options.whole, size) && allWritten;
      continue;
    }
    const bool mounted = mountLayout(job, options.layout);
    // The default layout that finds no directory points to the one that reads the disk.
    const bool hint = mounted && !options.layoutGiven && !holdsFlatDirectory(volume.flat);
    if (options.sink != Sink::standardOutput) {
      describeDisk(job, number, mounted ? fileSystemName(volume.system) : "none", mounted);
    }
    if (mounted) {
      allWritten = listAndExtractVolume(run, folder, number, job.volume) && allWritten;
      if (options.longListing && !options.json && options.sink != Sink::standardOutput) {
        printLongTotal(job.longListing, job.listing);
      }
      if (hint) hintOtherLayout(job, number);
    } else if (options.layout == Layout::automatic) {
      reportNoFileSystem(job.report, number);  // a blank or boot-only disk is no failure
    } else {
      reportNoVolume(job.report, number, fileSystemRow(options.layout).title);
      allWritten = false;
    }
    // Sectors its container lacks: whole-disk outputs tell of them themselves.
    if (diskImage.imageDamaged()) {
      noteDiskDamaged(&job.outcome, job.report);
      allWritten = false;
    }
  }
  images->count = base + count < 64 ? base + count : 64;
  if (holdsImagesPastTheLast(diskImage, size) || (base + count > 64 && !images->pastTheLast)) {
    reportImagesPastTheLast(job.report, imageName);
    images->pastTheLast = base + count > 64;
    allWritten = false;
  }
}

// How messages name a member: "ARCHIVE/MEMBER", the archive alone for a
// null `member` (a compressed image), in `name` (`size` bytes).
void nameMember(const char* archiveName, const char* member, char* name, std::size_t size) {
  if (member == nullptr) {
    std::snprintf(name, size, "%s", archiveName);
  } else {
    std::snprintf(name, size, "%s/%s", archiveName, member);
  }
}

// Room for "ARCHIVE/MEMBER" in messages: the archive's path and a member's
// name as stored, cut where longer.
constexpr std::size_t kMemberNameSize = 8192;

// Reads the members of the archive open in the job's reader (`archiveSize`
// bytes, named `archiveName`) in their order, each member that holds a disk
// image as the images of one file, numbered on from the member before.
// Members that hold none are passed over (told with -v); links, encrypted
// members, archives in the archive and members larger than kMaxMemberBytes
// are told of and not read.
void readArchive(Job& job, const Extractor& run, ImagesRead* images, const char* archiveName,
                 std::uint64_t archiveSize) {
  const Options& options = job.options;
  D88Image& diskImage = job.image;
  bool& allWritten = images->allWritten;
  ArchiveReader archive{};
  if (!openArchive(&archive, diskImage.release())) {
    reportArchiveDamaged(job.report, archiveName, archiveError(archive));
    closeArchive(&archive);
    allWritten = false;
    return;
  }
  std::uint64_t membersRead = 0;  // the bytes of the members read, which bound the run's output
  int imageMembers = 0;
  char name[kMemberNameSize];
  for (ArchiveMember member{}; !(images->listingOnly && listingCut(job.output));) {
    const ArchiveStep step = nextMember(&archive, &member);
    if (step == ArchiveStep::end) break;
    if (step == ArchiveStep::damaged) {
      reportArchiveDamaged(job.report, archiveName, archiveError(archive));
      allWritten = false;
      imageMembers = -1;  // told already
      break;
    }
    // A compressed image is the file itself; a member is named below its archive.
    nameMember(archiveName, archive.single ? nullptr : member.name, name, sizeof name);
    if (member.kind == MemberKind::folder) continue;
    if (member.kind == MemberKind::other) {
      if (options.verbose) reportMemberSkipped(job.report, name);
      continue;
    }
    if (member.kind != MemberKind::file || (member.sizeKnown && member.size > kMaxMemberBytes)) {
      reportMemberRefused(job.report, name,
                          member.kind == MemberKind::link        ? MemberRefusal::link
                          : member.kind == MemberKind::encrypted ? MemberRefusal::encrypted
                                                                 : MemberRefusal::tooLarge);
      allWritten = false;
      continue;
    }
    diskImage.setGeometry(options.geometryGiven ? &options.geometry : nullptr);
    diskImage.setContainer(options.container);
    const ImageInput input = openCopiedInput(diskImage, readMemberData, &archive, kMaxMemberBytes);
    if (input.cut) {
      reportMemberRefused(job.report, name, MemberRefusal::tooLarge);
      allWritten = false;
      continue;
    }
    if (!input.opened) {
      if (input.error != 0) {
        reportOpenFailure(job.report, name, input.error);
      } else {
        reportArchiveDamaged(job.report, name, archiveError(archive));
        imageMembers = -1;
      }
      allWritten = false;
      break;
    }
    if (diskImage.archive() != Archive::none) {
      reportMemberRefused(job.report, name, MemberRefusal::archive);
      allWritten = false;
      continue;
    }
    // A file shorter than a D88 header holds no image either.
    if (diskImage.container() == Container::none || diskImage.imageCount() == 0) {
      if (options.verbose && !archive.single) reportMemberSkipped(job.report, name);
      continue;
    }
    ++imageMembers;
    membersRead += input.size;
    job.budget.limit = budgetFor(membersRead).limit;
    growListingBound(job.output, membersRead > archiveSize ? membersRead : archiveSize);
    bool containerFailed = false;
    if (!acceptContainer(job.report, diskImage, name, &containerFailed)) {
      allWritten = false;
      continue;
    }
    if (containerFailed) allWritten = false;
    Extractor memberRun = run;
    if (!options.perDisk && !(archive.single && diskImage.imageCount() == 1)) {
      memberRun.diskNaming = DiskNaming::number;
    }
    // Every message about what the member holds begins with its name, and
    // under --many each JSON object names it too.
    const char* const prefix = job.report.prefix;
    job.report.prefix = name;
    const bool listedFile = job.listing.fileMembers[0] != '\0';
    if (listedFile) {
      nameListedFile(job.listing, archiveName, archive.single ? nullptr : member.name,
                     options.utf8);
    }
    readImages(job, memberRun, images, input.size, name);
    if (listedFile) nameListedFile(job.listing, archiveName, nullptr, options.utf8);
    job.report.prefix = prefix;
  }
  const bool single = archive.single;
  closeArchive(&archive);
  // A compressed file is the one file it holds: what that is not, it is not.
  // --many passes over one found in a folder, as any file that holds no image.
  if (imageMembers == 0 && job.noImageIsQuiet) {
    job.heldNoImage = true;
  } else if (imageMembers == 0) {
    if (single) {
      reportNotADiskImage(job.report, archiveName);
    } else {
      reportNoImageInArchive(job.report, archiveName);
    }
    allWritten = false;
  }
}
}  // namespace

bool reportDisksNotIn(Reporter& report, const Options& options, int count) {
  bool any = false;
  const std::uint64_t present = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  for (int list = 0; list < options.diskListCount; ++list) {
    for (const char* p = options.diskLists[list]; *p != '\0';) {
      const char* item = p;
      std::uint64_t selected = 0;
      if (!parseDiskItem(&p, &selected)) break;  // parsed once already: cannot happen
      if ((selected & present) == 0) {
        reportNotInFile(report, item, static_cast<int>(p - item));
        any = true;
      }
      if (*p == ',') ++p;
    }
  }
  return any;
}

int runImageFile(Job& job) {
  Options& options = job.options;
  D88Image& diskImage = job.image;
  OutputFolder& folder = job.folder;
  job.disksRead = 0;
  job.imageCount = 0;
  job.fileFolderOpen = false;
  job.heldNoImage = false;
  const Masking masking = maskingFor(options.utf8);
  bool several = false;
  options.imagePath = expandImagePath(options.imagePath, &several);
  if (several) {
    reportSeveralMatches(job.report, options.imagePath);
    return 1;
  }
  const bool fromStandardInput = isStandardInput(options.imagePath);
  const char* imageName =
      fromStandardInput ? translate(*job.report.settings, "standard input") : options.imagePath;
  // No image comes from a keyboard: refused at once rather than waiting, as tar does.
  if (fromStandardInput && isTerminal(0)) {
    reportStandardInputIsTerminal(job.report);
    return 1;
  }
  diskImage.setGeometry(options.geometryGiven ? &options.geometry : nullptr);
  diskImage.setContainer(options.container);
  const ImageInput input = openImageInput(diskImage, options.imagePath);
  if (!input.opened) {
    if (input.terminal) {
      reportIsTerminal(job.report, imageName);
    } else {
      reportOpenFailure(job.report, imageName, input.error);
    }
    return 1;
  }
  // From here on what is listed and reported grows with the image: bounded by its size.
  boundListing(job.output, input.size, imageName, reportListingCutTo, &job.report);
  // Nothing is written into the image, not even the listing.
  const FileIdentity output = identityOf(fileno(job.output.out));
  if (output.known && input.identity.known && output.device == input.identity.device &&
      output.inode == input.identity.inode) {
    reportInputIsOutput(job.report, imageName);
    return 1;
  }
  // An archive's members are read in its place, where this build reads archives.
  const bool archived = diskImage.archive() != Archive::none;
  if (archived && !archivesAreRead()) {
    reportArchivesNotRead(job.report, imageName);
    return 1;
  }
  bool containerFailed = false;
  if (!archived && !acceptContainer(job.report, diskImage, imageName, &containerFailed)) return 1;
  if (isTerminal(fileno(job.output.out))) listForTerminal(job.listing, masking);
  NameSelection& names = job.names;
  names = NameSelection{options.names, options.nameCount, 0};
  OutputBudget& budget = job.budget;
  budget = budgetFor(archived ? 0 : input.size);  // an archive's members count as they are read
  // The digests are computed only where a listing shows them.
  const bool digestsShown =
      (options.json || options.longListing) && options.sink != Sink::standardOutput;
  job.digests.list = digestsShown ? options.checksums : DigestList{};
  // --json --checksum: each disk's digests, where its files or whole disk are read.
  const bool digestsOfDisks =
      options.json && computesDigests(job.digests) && options.sink != Sink::nowhere &&
      options.sink != Sink::standardOutput && options.whole != WholeDisk::sectors &&
      options.whole != WholeDisk::tracks;
  const Extractor run{options.sink,
                      options.noClobber,
                      imageFile(fromStandardInput ? nullptr : options.imagePath, input.identity),
                      &names,
                      options.utf8,
                      options.json,
                      options.longListing,
                      options.perDisk                           ? DiskNaming::folder
                      : !archived && diskImage.imageCount() > 1 ? DiskNaming::number
                                                                : DiskNaming::none,
                      options.text,
                      &budget,
                      roomOf(job)};
  // With -u every path is UTF-8, the destination's too.
  const char* directory = options.directory;
  if (directory != nullptr && options.utf8) {
    directory = commandLineUtf8(directory);
    if (std::strlen(directory) > kMaxDirectoryLength) directory = options.directory;
  }
  bool allWritten = (options.perDisk || prepareFolder(job, directory, 0)) && !containerFailed;
  // Runs whose only product is the listing end where it is cut.
  const bool listingOnly = options.sink == Sink::nowhere || options.sink == Sink::tested ||
                           options.whole == WholeDisk::sectors ||
                           options.whole == WholeDisk::tracks;
  ImagesRead images{directory, listingOnly, digestsOfDisks, 0, allWritten, false};
  if (archived) {
    readArchive(job, run, &images, imageName, input.size);
  } else {
    readImages(job, run, &images, input.size, imageName);
  }
  allWritten = images.allWritten;
  const int count = images.count;
  if (input.cut) {
    reportInputCut(job.report, imageName);
    allWritten = false;
  }
  // Each number or range of -d that selects no image of the file, and each
  // NAME that matched nothing; --many tells them once for all its files.
  job.imageCount = count;
  if (!job.acrossFiles && reportDisksNotIn(job.report, options, count)) allWritten = false;
  for (int k = names.matched; !job.acrossFiles && k < names.count; ++k) {
    const char* text = names.patterns[k];
    reportNotFound(job.report, options.utf8 ? commandLineUtf8(text) : text);
    allWritten = false;
  }
  // The folders go, with what the last replacement left in them.
  if (folder.handle != job.destination) closeFolder(folder.handle);
  closeFolder(job.destination);
  folder.handle = job.destination = kNoFolder;
  // A listing that could not be written is a failure too (a full disk, a
  // closed pipe); --many tells it once, at its end.
  errno = 0;
  if ((std::fflush(job.output.out) != 0 || std::ferror(job.output.out)) && !job.acrossFiles) {
    reportWriteFailure(job.report, translate(*job.report.settings, "standard output"), errno);
    allWritten = false;
  }
  return allWritten && !listingCut(job.output) ? 0 : 1;
}
