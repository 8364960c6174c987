// What a job lists and reports: its standard output and standard error
// together, counted in one place, and cut where an image would make them
// grow past what its size allows.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

/// The most a run that reads a file of `fileSize` bytes lists and reports,
/// standard output and standard error together: 32 times its bytes, and
/// 1 MiB besides for the messages of a small file. A real disk's listing
/// stays far below it; a deep tree of long names, whose every entry repeats
/// its path, is cut there. The files' bytes that -O sends are not counted:
/// the run's byte budget bounds them at twice the file's bytes.
constexpr std::uint64_t listingBound(std::uint64_t fileSize) { return 32 * fileSize + (1u << 20); }

/// How the cut is told, once, past the bound: `context` the one given with
/// it, `file` the image, `bound` the bound.
using ReportCut = void (*)(void* context, const char* file, std::uint64_t bound);

/// Where one job writes its listing and its messages, and what it has
/// written of them. The streams are standard output and standard error
/// unless the job is given others (a temporary file, so that jobs on
/// several threads can each write theirs, to be copied out in order).
struct OutputSink {
  std::FILE* out = stdout;  ///< the job's standard output
  std::FILE* err = stderr;  ///< the job's standard error
  // Before the image is read, what is written is the command line's own: no bound.
  std::uint64_t limit = UINT64_MAX;
  std::uint64_t spent = 0;
  bool cut = false;
  bool messageOpen = false;  ///< `err`'s last line has no newline yet
  const char* imageName = "";
  ReportCut reportCut = nullptr;
  void* reportCutContext = nullptr;
  char text[65536];  ///< printBounded's line
};

/// From now on `sink`'s two streams carry together at most
/// listingBound(`fileSize`) bytes more; at the cut `reportCut` tells of it,
/// given `context` and naming the image `file`. The caller, which knows the
/// messages, gives it, so that what every report writes through depends on
/// no report.
void boundListing(OutputSink& sink, std::uint64_t fileSize, const char* file, ReportCut reportCut,
                  void* context);

/// Raises `sink`'s bound to listingBound(`fileSize`), what was written so
/// far still counted: for an archive, whose members' bytes are known as they
/// are read.
void growListingBound(OutputSink& sink, std::uint64_t fileSize);

/// Writes `size` bytes of `data` to `stream` (`sink.out` or `sink.err`)
/// when they fit in the bound. When they do not, nothing of them is written,
/// nor anything after them, and `sink.err` tells so once: "FILE: listing
/// cut at N bytes", N the bound. False when not written.
bool writeBounded(OutputSink& sink, std::FILE* stream, const void* data, std::size_t size);

/// As writeBounded, for the string `text`.
bool putsBounded(OutputSink& sink, const char* text, std::FILE* stream);

/// As writeBounded, for what printf would write; returns its length, or -1
/// when it was not written.
#if defined(__MINGW32__)
__attribute__((format(gnu_printf, 3, 4)))
#elif defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
int printBounded(OutputSink& sink, std::FILE* stream, const char* format, ...);

/// As printBounded, for a va_list.
int vprintBounded(OutputSink& sink, std::FILE* stream, const char* format, std::va_list arguments);

/// True once `sink`'s listing was cut: the run fails, and work that would
/// only be listed or reported may stop.
inline bool listingCut(const OutputSink& sink) { return sink.cut; }
