#include "bounded_output.h"

#include <cstdarg>
#include <cstring>

namespace {

// Notes whether what went to `stream` left a message without its newline.
void ended(OutputSink& sink, std::FILE* stream, char last) {
  if (stream == sink.err) sink.messageOpen = last != '\n';
}

// True when `size` more bytes fit; else the listing is cut, and told once.
bool take(OutputSink& sink, std::size_t size) {
  if (sink.cut) return false;
  if (size > sink.limit - sink.spent) {
    sink.cut = true;
    // The message cut short keeps its line; the cut is told on one of its own.
    if (sink.messageOpen) std::fputc('\n', sink.err);
    if (sink.reportCut != nullptr)
      sink.reportCut(sink.reportCutContext, sink.imageName, sink.limit);
    return false;
  }
  sink.spent += size;
  return true;
}

}  // namespace

void boundListing(OutputSink& sink, std::uint64_t fileSize, const char* file, ReportCut reportCut,
                  void* context) {
  sink.limit = listingBound(fileSize);
  sink.reportCut = reportCut;
  sink.reportCutContext = context;
  sink.spent = 0;
  sink.cut = false;
  sink.imageName = file;
}

void growListingBound(OutputSink& sink, std::uint64_t fileSize) {
  if (listingBound(fileSize) > sink.limit) sink.limit = listingBound(fileSize);
}

bool writeBounded(OutputSink& sink, std::FILE* stream, const void* data, std::size_t size) {
  if (!take(sink, size)) return false;
  std::fwrite(data, 1, size, stream);
  if (size > 0) ended(sink, stream, static_cast<const char*>(data)[size - 1]);
  return true;
}

bool putsBounded(OutputSink& sink, const char* text, std::FILE* stream) {
  return writeBounded(sink, stream, text, std::strlen(text));
}

int printBounded(OutputSink& sink, std::FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = vprintBounded(sink, stream, format, arguments);
  va_end(arguments);
  return length;
}

int vprintBounded(OutputSink& sink, std::FILE* stream, const char* format, std::va_list arguments) {
  if (sink.cut) return -1;
  // Every line but a --json one of a deep path fits; that one is formatted
  // again, straight into the stream.
  char* text = sink.text;
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(text, sizeof sink.text, format, arguments);
  const bool written = length >= 0 && take(sink, static_cast<std::size_t>(length));
  if (written && static_cast<std::size_t>(length) < sizeof sink.text) {
    std::fwrite(text, 1, static_cast<std::size_t>(length), stream);
    if (length > 0) ended(sink, stream, text[length - 1]);
  } else if (written) {
    std::vfprintf(stream, format, again);
    ended(sink, stream, format[std::strlen(format) - 1]);  // a long line ends as its format does
  }
  va_end(again);
  return written ? length : -1;
}
