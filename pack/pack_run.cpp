/*
 * Makes a new image or changes one disk of an existing one, in memory first. Both paths prepare
 * the sector store and borrow part of it for the files' bytes, gather the items, apply them
 * through the layout's writer, and read the result back. Only then is the image file written, so
 * an earlier failure leaves it untouched. The PackJob carries all the state between the steps, and
 * their order matters: the items are read into the lent room, so it must exist before they are
 * gathered.
 */
#include "pack_run.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "ascii_name.h"
#include "host/host.h"
#include "image_output.h"
#include "messages.h"
#include "pack_messages.h"
#include "source_items.h"
#include "volume_check.h"
#include "writer_registry.h"

namespace {

// Where the run's messages name the disk changed.
struct Where {
  const char* image;
  // Counted from 1, as the user gives it; a new image has disk 1.
  std::int32_t disk;
  const char* layout;
  const WriterRow* writer;
};

// Turns a writer's outcome into a message; true only for `done`. `removing` matters for notAllowed
// alone, which means a folder that still holds files when deleting, and an unsupported kind or
// address when adding.
bool report(const MessageSettings& m, const Where& at, const PackItem& item,
            const writing::Outcome& outcome, bool removing) {
  const char* name = item.stored;
  switch (outcome.status) {
    case writing::Status::done:
      return true;
    case writing::Status::noRoom:
      std::fprintf(
          stderr,
          translate(m, "d88pack: %s: disk %d: no room for %s (needs %llu bytes, %llu free)\n"),
          at.image, at.disk, name, static_cast<unsigned long long>(outcome.needed),
          static_cast<unsigned long long>(outcome.free));
      break;
    case writing::Status::nameDoesNotFit:
      std::fprintf(stderr, translate(m, "d88pack: %s: does not fit %s names (%s)\n"), name,
                   at.layout, nameLimitShown(m, *at.writer));
      break;
    case writing::Status::badCharacter:
      std::fprintf(stderr, translate(m, "d88pack: %s: a character %s names cannot store\n"), name,
                   at.layout);
      break;
    case writing::Status::exists:
      std::fprintf(stderr, translate(m, "d88pack: %s: disk %d: %s: exists\n"), at.image, at.disk,
                   name);
      break;
    case writing::Status::notFound:
      std::fprintf(stderr, translate(m, "d88pack: %s: disk %d: %s: no such file\n"), at.image,
                   at.disk, name);
      break;
    case writing::Status::damaged:
      std::fprintf(stderr, translate(m, "d88pack: %s: disk %d: damaged; not written\n"), at.image,
                   at.disk);
      break;
    case writing::Status::notAllowed:
      if (removing) {
        std::fprintf(stderr, translate(m, "d88pack: %s: disk %d: %s: a folder that holds files\n"),
                     at.image, at.disk, name);
      } else {
        std::fprintf(stderr, translate(m, "d88pack: %s: %s keeps no such kind or address here\n"),
                     name, at.layout);
      }
      break;
  }
  return false;
}

// Applies every item to the store; false (reported) at the first that fails.
bool applyItems(PackJob& job, const Where& at) {
  const PackOptions& o = job.options;
  // Items go in list order, and gathering puts a folder before what it holds. Those applied before
  // a failure stay in the store, but the callers then stop without writing the file.
  for (int k = 0; k < job.itemCount; ++k) {
    PackItem& item = job.items[k];
    const auto* name = reinterpret_cast<const std::uint8_t*>(item.stored);
    writing::Outcome outcome{writing::Status::done, 0, 0};
    if (o.remove) {
      outcome = at.writer->remove(&job.disk, name, item.storedLength);
    } else if (item.folder) {
      // An item is marked as a folder only after gathering has found that the writer has
      // addFolder, so the pointer is not null here.
      outcome = at.writer->addFolder(&job.disk, name, item.storedLength, item.modified);
    } else {
      // The last argument permits replacing an old file. Under -n it is false, and `exists` then
      // counts as a skip instead of a failure.
      outcome = at.writer->add(&job.disk, newFileOf(job, item), !o.keep);
      if (outcome.status == writing::Status::exists && o.keep) {
        item.skipped = true;  // -n: the old file stays
        continue;
      }
    }
    if (!report(*job.messages, at, item, outcome, o.remove)) return false;
  }
  return true;
}

// Mounts the layout asked for, or under -F auto the first of the registry's
// order that the disk holds, as d88unpack finds it.
bool mountLayout(PackJob& job, FileSystem* system) {
  if (*system != FileSystem::automatic) return mountVolume(job.reader, *system, false, &job.volume);
  // Places count from 1. `system` is set only on success, so after a failed search it is still
  // automatic and the caller can pick its message by that.
  for (int place = 1; place <= kFileSystemCount; ++place) {
    const FileSystem guess = fileSystemInAutoOrder(place).system;
    if (mountVolume(job.reader, guess, true, &job.volume)) {
      *system = guess;
      return true;
    }
  }
  return false;
}

// Builds a one-disk image from an empty store. Everything that can be refused from the options
// alone is checked before the store is touched; then the files are gathered, the volume formatted
// and the items applied.
int create(PackJob& job) {
  const PackOptions& o = job.options;
  const MessageSettings& m = *job.messages;
  // Whatever IMAGE names is there already: a link that leads nowhere, or a
  // FIFO, too. A name that cannot be looked up is left to the write to report.
  std::error_code error;
  const std::filesystem::file_type there =
      std::filesystem::symlink_status(std::filesystem::u8path(commandLineUtf8(o.image)), error)
          .type();
  if (!o.force && there != std::filesystem::file_type::not_found &&
      there != std::filesystem::file_type::none) {
    std::fprintf(stderr, translate(m, "d88pack: %s: exists\n"), o.image);
    return 1;
  }
  // An explicit --container wins over the extension.
  const Container container =
      o.container != Container::none ? o.container : containerOfName(o.image);
  if (container == Container::none) {
    // clang-format off
    std::fprintf(stderr, translate(m, "d88pack: %s: no container by its extension (.d88, .d77, .fdi, .hdm, .img, .2d, .tfd, .xdf); give --container=\n"),
                 o.image);
    // clang-format on
    return 1;
  }
  const FileSystemRow& row = fileSystemRow(o.system);
  const WriterRow* writer = writerOf(o.system);
  if (writer == nullptr) {
    std::fprintf(stderr, translate(m, "d88pack: -F %s: not written by this build yet\n"), row.name);
    return 1;
  }
  // An unknown media name gives null, refused below; with no name the writer's own default is
  // taken by its index.
  const writing::Media* media =
      o.media != nullptr ? mediaNamed(*writer, o.media) : &writer->medias[writer->defaultMedia];
  if (media == nullptr) {
    std::fprintf(stderr, translate(m, "d88pack: --media=%s: no %s media of that name\n"), o.media,
                 row.title);
    return 1;
  }
  const Where at{o.image, 1, row.title, writer};
  store::clearStore(&job.disk, o.name != nullptr ? o.name : "", media->mediaType, false);
  job.content = store::lendRoom(&job.disk, kContentBytes);  // an empty store has the room
  if (!gatherItems(job, *writer, row.title)) return 1;
  if (!writer->format(&job.disk, *media, o.label)) {
    std::fprintf(stderr, translate(m, "d88pack: --label=%s: cannot be stored\n"),
                 o.label != nullptr ? o.label : "");
    return 1;
  }
  if (!applyItems(job, at)) return 1;
  if (!readBack(job, o.system, *writer)) {
    std::fprintf(stderr, translate(m, "d88pack: %s: disk 1 did not read back whole; not written\n"),
                 o.image);
    return 1;
  }
  // Null patches ask for the store to be composed whole.
  return writeImage(job, container, *media, nullptr, 0) ? 0 : 1;
}

// A static room for the patches of one change: the store's records at most.
struct Patches {
  // Sized for the worst case, in which every record of the store has changed.
  RecordPatch list[store::kMaxRecords];
};

// Changes one disk of an existing file: opens and mounts it, loads its sectors into the store,
// applies the items there, and writes back only the records that differ. The reader keeps the old
// disk throughout, as the comparison at the end needs it.
int change(PackJob& job) {
  const PackOptions& o = job.options;
  const MessageSettings& m = *job.messages;
  D88Image& reader = job.reader;
  // Must come before open, so that the given container is used in place of one found by content.
  if (o.container != Container::none) reader.setContainer(o.container);
  if (!reader.open(o.image)) {
    std::fprintf(stderr, translate(m, "d88pack: %s: cannot be read\n"), o.image);
    return 1;
  }
  const Container container = reader.container();
  if (container == Container::none) {
    std::fprintf(stderr, translate(m, "d88pack: %s: not a disk image\n"), o.image);
    return 1;
  }
  if (container != Container::d88 && container != Container::fdi && container != Container::raw) {
    std::fprintf(stderr, translate(m, "d88pack: %s: %s files are not written\n"), o.image,
                 containerTitle(container));
    return 1;
  }
  // The option counts disks from 1, the reader from 0.
  if (!reader.selectImage(o.disk - 1)) {
    std::fprintf(stderr, translate(m, "d88pack: %s: no disk %d\n"), o.image, o.disk);
    return 1;
  }
  FileSystem system = o.system;
  if (!mountLayout(job, &system)) {
    if (system == FileSystem::automatic) {
      std::fprintf(stderr, translate(m, "d88pack: %s: disk %d: no known volume\n"), o.image,
                   o.disk);
    } else {
      std::fprintf(stderr, translate(m, "d88pack: %s: disk %d: no %s volume\n"), o.image, o.disk,
                   fileSystemRow(system).title);
    }
    return 1;
  }
  const FileSystemRow& row = fileSystemRow(system);
  // Mounting a layout does not mean it can be written, so the writer is looked up separately and
  // may be null.
  const WriterRow* writer = writerOf(system);
  if (writer == nullptr) {
    std::fprintf(stderr, translate(m, "d88pack: -F %s: not written by this build yet\n"), row.name);
    return 1;
  }
  const Where at{o.image, o.disk, row.title, writer};
  // The order counts: the store is loaded before clustersHeldOnce examines it and before room is
  // lent from it. Evaluation stops at the first failure, and a writer without clustersHeldOnce
  // skips that test. The last term also sets job.content, which gatherItems fills.
  if (reader.imageDamaged() || !volumeSound(reader, job.volume, job.piece) ||
      !store::loadStore(&job.disk, reader) ||
      (writer->clustersHeldOnce != nullptr && !writer->clustersHeldOnce(&job.disk)) ||
      (job.content = store::lendRoom(&job.disk, kContentBytes)) == nullptr) {
    std::fprintf(stderr, translate(m, "d88pack: %s: disk %d: damaged; not written\n"), o.image,
                 o.disk);
    return 1;
  }
  if (!gatherItems(job, *writer, row.title)) return 1;
  if (!applyItems(job, at)) return 1;
  if (!readBack(job, system, *writer)) {
    std::fprintf(stderr,
                 translate(m, "d88pack: %s: disk %d did not read back whole; not written\n"),
                 o.image, o.disk);
    return 1;
  }
  // Patches lives in this function's frame, hence the limit of 524288 bytes. With RecordPatch
  // padded to 16 bytes, kMaxRecords must stay below 32768.
  static_assert(sizeof(Patches) < 512 * 1024, "the patches fit a stack");
  Patches patches;
  // Has to run while the reader still holds the old disk, so before it is closed below.
  const std::int32_t count = changedRecords(job, job.reader, patches.list);
  if (count < 0) {
    std::fprintf(stderr, translate(m, "d88pack: %s: disk %d: damaged; not written\n"), o.image,
                 o.disk);
    return 1;
  }
  // The old file is let go before it is replaced: an open file cannot be on every system.
  reader.open(nullptr);
  // An empty placeholder: the geometry serves only a newly composed image. The patch list is not
  // null even when count is 0, so writeImage still works from the old file.
  const writing::Media none{"", 0, 0, 0, 0, 0};
  return writeImage(job, container, none, patches.list, count) ? 0 : 1;
}

}  // namespace

Container containerOfName(const char* image) {
  const char* dot = std::strrchr(image, '.');
  const char* slash = std::strrchr(image, '/');
  // A dot before the last slash belongs to a folder: disks.d88/new has no extension, while
  // disks.v1/new.fdi has fdi.
  if (dot == nullptr || (slash != nullptr && slash > dot)) return Container::none;
  const char* extension = dot + 1;
  if (sameAsciiName(extension, "d88") || sameAsciiName(extension, "d77")) return Container::d88;
  if (sameAsciiName(extension, "fdi")) return Container::fdi;
  for (const char* raw : {"hdm", "img", "2d", "tfd", "xdf"}) {
    if (sameAsciiName(extension, raw)) return Container::raw;
  }
  return Container::none;
}

// The options must already be parsed; either path's result is the exit status.
int runPack(PackJob& job) { return job.options.create ? create(job) : change(job); }
