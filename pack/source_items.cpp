#include "source_items.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "basic_tokenize.h"
#include "host/host.h"
#include "locale_name.h"
#include "pack_messages.h"

namespace {

// Room in the name arena for `text`; null when it is full.
char* keepName(PackJob& job, const char* text, std::size_t length) {
  if (job.namesUsed + length + 1 > kNameArenaBytes) return nullptr;
  char* at = job.names + job.namesUsed;
  std::memcpy(at, text, length);
  at[length] = '\0';
  job.namesUsed += static_cast<std::uint32_t>(length + 1);
  return at;
}

const char* lastComponent(const char* path) {
  const char* last = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if ((*p == '/' || (kBackslashSeparates && *p == '\\')) && p[1] != '\0') last = p + 1;
  }
  return last;
}

// Where a run's messages name things.
struct Context {
  PackJob* job;
  const WriterRow* writer;
  const char* layout;
  FileIdentity image;
  bool imageAbsent;  ///< IMAGE's path named nothing when the run began: no FILE is it
  bool utf8;  ///< source paths are UTF-8 (where the system takes whole paths in one encoding)
};

// Tokenizes the listing `text` (`size` bytes) of `path` into the job's
// content as `item`'s bytes: the program of the volume's dialect.
bool tokenize(Context& c, const char* path, const std::uint8_t* text, std::size_t size,
              PackItem* item) {
  PackJob& job = *c.job;
  const BasicDialect dialect =
      c.writer->system == FileSystem::hubasic ? BasicDialect::hubasic : BasicDialect::n88;
  const Tokenized program =
      tokenizeBasic(dialect, userEncodingIsUtf8(), text, size, job.content + job.contentUsed,
                    kContentBytes - job.contentUsed);
  if (!program.done) {
    // The tokenizer's reasons are texts of the catalog too.
    std::fprintf(stderr, "d88pack: %s:%d: %s\n", path, program.line,
                 translate(*job.messages, program.reason));
    return false;
  }
  item->size = static_cast<std::uint32_t>(program.length);
  return true;
}

bool refuse(const char* name, const char* why) {
  std::fprintf(stderr, "d88pack: %s: %s\n", name, why);
  return false;
}

// Encodes `name` (in the locale's encoding) for the volume into the arena.
bool encodeName(Context& c, const char* name, PackItem* item) {
  char utf8[kMaxStoredNameSize];
  std::uint8_t stored[kMaxStoredNameSize];
  int length = 0;
  char why[160];
  if (!localeToUtf8(name, utf8, sizeof utf8)) {
    std::snprintf(why, sizeof why, translate(*c.job->messages, "a character %s names cannot store"),
                  c.layout);
    return refuse(name, why);
  }
  // A name ending in a slash (a folder given as DIR/) is the folder's.
  std::size_t size = std::strlen(utf8);
  while (size > 1 && utf8[size - 1] == '/') utf8[--size] = '\0';
  switch (c.writer->encodeName(utf8, stored, &length)) {
    case writing::Status::done:
      break;
    case writing::Status::nameDoesNotFit:
      std::snprintf(why, sizeof why, translate(*c.job->messages, "does not fit %s names (%s)"),
                    c.layout, nameLimitShown(*c.job->messages, *c.writer));
      return refuse(name, why);
    default:
      std::snprintf(why, sizeof why,
                    translate(*c.job->messages, "a character %s names cannot store"), c.layout);
      return refuse(name, why);
  }
  item->stored =
      keepName(*c.job, reinterpret_cast<const char*>(stored), static_cast<std::size_t>(length));
  item->storedLength = length;
  return item->stored != nullptr || refuse(name, translate(*c.job->messages, "too many names"));
}

PackItem* newItem(Context& c) {
  if (c.job->itemCount == kMaxItems) return nullptr;
  PackItem* item = &c.job->items[c.job->itemCount++];
  *item = PackItem{};
  item->modified = -1;
  return item;
}

// Reads the file `path` into the job's content, or finds it a folder
// (`*folder` set, nothing read): one open for both. A path `inFolder` that is
// neither is refused.
bool readFile(Context& c, const char* path, bool inFolder, PackItem* item, bool* folder) {
  PackJob& job = *c.job;
  item->contentAt = job.contentUsed;
  // A listing to tokenize is read into the job's copy room first.
  std::uint8_t* into = job.options.text ? job.copy : job.content + job.contentUsed;
  const std::size_t room = job.options.text ? sizeof job.copy : kContentBytes - job.contentUsed;
  const SourceRead got = readSource(path, c.utf8, inFolder, into, room);
  if (!got.opened) return refuse(path, translate(*c.job->messages, "cannot be read"));
  if (got.special) return refuse(path, translate(*c.job->messages, "neither a file nor a folder"));
  item->modified = got.timed ? static_cast<std::int64_t>(got.modified) : -1;
  *folder = got.folder;
  if (got.folder) return true;
  // By identity where the host knows it (a hard or symbolic link too), else by path.
  std::error_code error;
  const bool image =
      !c.imageAbsent &&
      (got.identified && c.image.known
           ? got.device == c.image.device && got.inode == c.image.inode
           : std::filesystem::equivalent(
                 std::filesystem::u8path(path),
                 std::filesystem::u8path(commandLineUtf8(c.job->options.image)), error) &&
                 !error);
  if (image) return refuse(path, translate(*c.job->messages, "is the image itself"));
  if (got.failed) return refuse(path, translate(*c.job->messages, "cannot be read"));
  if (got.more) return refuse(path, translate(*c.job->messages, "larger than any disk holds"));
  if (job.options.text && !tokenize(c, path, job.copy, got.size, item)) return false;
  if (!job.options.text) item->size = static_cast<std::uint32_t>(got.size);
  job.contentUsed += item->size;
  return true;
}

// The names of one folder, gathered to be taken in order: no floppy disk's
// folder holds more.
constexpr int kMaxFolderNames = 1024;
struct Listing {
  PackJob* job;
  const char* names[kMaxFolderNames];
  int count;
  bool full;
};

bool takeName(void* context, const char* name) {
  auto* listing = static_cast<Listing*>(context);
  if (listing->count == kMaxFolderNames) {
    listing->full = true;
    return false;
  }
  const char* kept = keepName(*listing->job, name, std::strlen(name));
  if (kept == nullptr) {
    listing->full = true;
    return false;
  }
  listing->names[listing->count++] = kept;
  return true;
}

bool addTree(Context& c, const char* source, const char* stored, int depth);

// Adds the file or folder `source` under the stored name `stored` (in the locale's encoding).
bool addSource(Context& c, const char* source, const char* stored, int depth) {
  PackItem* item = newItem(c);
  if (item == nullptr) return refuse(source, translate(*c.job->messages, "too many files"));
  item->source = source;
  if (!encodeName(c, stored, item)) return false;
  bool folder = false;
  if (!readFile(c, source, depth > 0, item, &folder)) return false;
  if (!folder) return true;
  if (c.writer->addFolder == nullptr) {
    char why[160];
    std::snprintf(why, sizeof why, translate(*c.job->messages, "a folder; %s has no folders"),
                  c.layout);
    return refuse(source, why);
  }
  item->folder = true;
  return addTree(c, source, stored, depth);
}

bool addTree(Context& c, const char* source, const char* stored, int depth) {
  if (depth >= kMaxFolderDepth)
    return refuse(source, translate(*c.job->messages, "folders nest too deep"));
  static_assert(sizeof(Listing) <= 16 * 1024, "a listing fits a stack at every depth");
  Listing listing{c.job, {}, 0, false};
  if (!listFolder(source, c.utf8, takeName, &listing)) {
    return refuse(source, listing.full ? translate(*c.job->messages, "too many files")
                                       : translate(*c.job->messages, "cannot be read"));
  }
  std::sort(listing.names, listing.names + listing.count,
            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  for (int k = 0; k < listing.count; ++k) {
    char path[4096], name[4096];
    if (std::snprintf(path, sizeof path, "%s/%s", source, listing.names[k]) >= int{sizeof path} ||
        std::snprintf(name, sizeof name, "%s/%s", stored, listing.names[k]) >= int{sizeof name}) {
      return refuse(source, translate(*c.job->messages, "a path too long"));
    }
    const char* keptPath = keepName(*c.job, path, std::strlen(path));
    if (keptPath == nullptr) return refuse(source, translate(*c.job->messages, "too many files"));
    if (!addSource(c, keptPath, name, depth + 1)) return false;
  }
  return true;
}

}  // namespace

bool gatherItems(PackJob& job, const WriterRow& writer, const char* layoutName) {
  Context c{&job, &writer, layoutName, FileIdentity{false, 0, 0}, false, kPathsInOneEncoding};
  job.itemCount = 0;
  job.namesUsed = 0;
  job.contentUsed = 0;
  if (job.options.text && writer.system != FileSystem::n88basic &&
      writer.system != FileSystem::hubasic) {
    std::fprintf(
        stderr,
        translate(*job.messages,
                  "d88pack: --text: %s keeps no BASIC programs (N88-BASIC and Hu-BASIC do)\n"),
        layoutName);
    return false;
  }
  // Where IMAGE names nothing, no FILE is the image, and no FILE's path needs
  // comparing. Only a file is opened for its identity: a FIFO would hold the open.
  std::error_code error;
  const std::filesystem::file_type imageKind =
      std::filesystem::status(std::filesystem::u8path(commandLineUtf8(job.options.image)), error)
          .type();
  std::FILE* image = imageKind == std::filesystem::file_type::regular
                         ? std::fopen(job.options.image, "rb")
                         : nullptr;
  if (image != nullptr) {
    c.image = identityOf(fileno(image));
    std::fclose(image);
  } else {
    c.imageAbsent = imageKind == std::filesystem::file_type::not_found;
  }
  for (int k = 0; k < job.options.fileCount; ++k) {
    // On Windows the command line's UTF-8, which the code page may not hold.
    const char* argument = c.utf8 ? commandLineUtf8(job.options.files[k]) : job.options.files[k];
    if (job.options.remove) {
      PackItem* item = newItem(c);
      if (item == nullptr) return refuse(argument, translate(*c.job->messages, "too many names"));
      if (!encodeName(c, argument, item)) return false;
      continue;
    }
    // FILE=NAME, where the whole argument names no file.
    const char* equals = std::strchr(argument, '=');
    std::uintmax_t size = 0;
    if (equals != nullptr && equals != argument && equals[1] != '\0' &&
        !fileSize(argument, c.utf8, &size) && !isFolderPath(argument, c.utf8)) {
      const char* source = keepName(job, argument, static_cast<std::size_t>(equals - argument));
      if (source == nullptr) return refuse(argument, translate(*c.job->messages, "too many names"));
      if (!addSource(c, source, equals + 1, 0)) return false;
      continue;
    }
    // The stored name from the argument as the command line gave it (on
    // Windows its UTF-8, which the code page may not hold).
    char base[4096];
    std::snprintf(base, sizeof base, "%s", lastComponent(argument));
    std::size_t length = std::strlen(base);
    while (length > 1 &&
           (base[length - 1] == '/' || (kBackslashSeparates && base[length - 1] == '\\')))
      base[--length] = '\0';
    if (!addSource(c, argument, base, 0)) return false;
  }
  return true;
}
