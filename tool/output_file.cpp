#include "output_file.h"

#include "file_system.h"
#include "output_name.h"

namespace {

// Room for the destination, a disk's folder and the longest path below it.
char outputPath[kFolderPathSize + kMaxEntryPathSize];

}  // namespace

ImageFile imageFile(const char* path) {
  std::uintmax_t size = 0;
  if (path == nullptr) return {nullptr, kUnknownSize};
  return {path, fileSize(path, false, &size) ? size : kUnknownSize};
}

const char* pathIn(const OutputFolder& folder, const char* name) {
  if (folder.path[0] == '\0') return name;
  std::snprintf(outputPath, sizeof outputPath, "%s%s", folder.path, name);
  return outputPath;
}

bool mayWriteName(const Extractor& run, const char* name) {
  return run.sink == Sink::standardOutput ? namesFileInFolder(name) : namesFileHere(name);
}

// A file created here and now cannot be the image, nor can an existing file of
// another size; only one of the image's size gets the full identity check
// (path, hard link or symbolic link).
Extraction beginOutput(const Extractor& run, const char* path, OutputFile* out) {
  out->failed = false;
  if (run.sink == Sink::standardOutput) {
    out->stream = stdout;
    return Extraction::written;
  }
  bool exists = false;
  out->stream = createNewFile(path, run.utf8, &exists);
  if (out->stream == nullptr) {
    if (run.noClobber && exists) return Extraction::kept;
    std::uintmax_t existing = 0;
    const bool sized = fileSize(path, run.utf8, &existing);
    const ImageFile& image = run.image;
    if (image.path != nullptr &&
        (!sized || existing == image.size || image.size == kUnknownSize) &&
        isSameFile(image.path, path, run.utf8)) {
      return Extraction::writeFailed;
    }
    out->stream = replaceFile(path, run.utf8);
    if (out->stream == nullptr) return Extraction::writeFailed;
  }
  // Unbuffered, each fwrite is one write: no buffer to allocate, no flush at close.
  std::setvbuf(out->stream, nullptr, _IONBF, 0);
  return Extraction::written;
}

void writeOutput(OutputFile* out, const std::uint8_t* data, std::size_t size) {
  if (size > 0 && std::fwrite(data, 1, size, out->stream) != size) out->failed = true;
}

Extraction endOutput(const Extractor& run, OutputFile* out, std::time_t when) {
  if (run.sink == Sink::standardOutput) return Extraction::written;
  if (when != -1) setModificationTime(out->stream, when);  // a time it cannot take is no failure
  // The close is checked too: some file systems report a failed write only then.
  const bool closed = std::fclose(out->stream) == 0;
  out->stream = nullptr;
  return closed && !out->failed ? Extraction::written : Extraction::writeFailed;
}
