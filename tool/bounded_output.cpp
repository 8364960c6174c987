#include "bounded_output.h"

#include <cstdarg>
#include <cstring>

namespace {

// Before the image is read, what is written is the command line's own: no bound.
std::uint64_t limit = UINT64_MAX;
std::uint64_t spent = 0;
bool cut = false;
const char* imageName = "";
ReportCut reportCutOf = nullptr;
bool messageOpen = false;  // standard error's last line has no newline yet

// Notes whether what went to `stream` left a message without its newline.
void ended(std::FILE* stream, char last) {
  if (stream == stderr) messageOpen = last != '\n';
}

// True when `size` more bytes fit; else the listing is cut, and told once.
bool take(std::size_t size) {
  if (cut) return false;
  if (size > limit - spent) {
    cut = true;
    // The message cut short keeps its line; the cut is told on one of its own.
    if (messageOpen) std::fputc('\n', stderr);
    if (reportCutOf != nullptr) reportCutOf(imageName, limit);
    return false;
  }
  spent += size;
  return true;
}

}  // namespace

void boundListing(std::uint64_t fileSize, const char* file, ReportCut reportCut) {
  limit = listingBound(fileSize);
  reportCutOf = reportCut;
  spent = 0;
  cut = false;
  imageName = file;
}

void growListingBound(std::uint64_t fileSize) {
  if (listingBound(fileSize) > limit) limit = listingBound(fileSize);
}

bool writeBounded(std::FILE* stream, const void* data, std::size_t size) {
  if (!take(size)) return false;
  std::fwrite(data, 1, size, stream);
  if (size > 0) ended(stream, static_cast<const char*>(data)[size - 1]);
  return true;
}

bool putsBounded(const char* text, std::FILE* stream) {
  return writeBounded(stream, text, std::strlen(text));
}

int printBounded(std::FILE* stream, const char* format, ...) {
  if (cut) return -1;
  // Every line but a --json one of a deep path fits; that one is formatted
  // again, straight into the stream.
  static char text[65536];
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  const bool written = length >= 0 && take(static_cast<std::size_t>(length));
  if (written && static_cast<std::size_t>(length) < sizeof text) {
    std::fwrite(text, 1, static_cast<std::size_t>(length), stream);
    if (length > 0) ended(stream, text[length - 1]);
  } else if (written) {
    std::vfprintf(stream, format, again);
    ended(stream, format[std::strlen(format) - 1]);  // a long line ends as its format does
  }
  va_end(again);
  return written ? length : -1;
}

bool listingCut() { return cut; }
