// What a run lists and reports: standard output and standard error together,
// counted in one place, and cut where an image would make them grow past
// what its size allows.
#pragma once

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

/// How the cut is told, once, past the bound: `file` the image, `bound` the bound.
using ReportCut = void (*)(const char* file, std::uint64_t bound);

/// From now on standard output and standard error carry together at most
/// listingBound(`fileSize`) bytes more; at the cut `reportCut` tells of it,
/// naming the image `file`. The caller, which knows the messages, gives it,
/// so that what every report writes through depends on no report.
void boundListing(std::uint64_t fileSize, const char* file, ReportCut reportCut);

/// Raises the bound to listingBound(`fileSize`), what was written so far
/// still counted: for an archive, whose members' bytes are known as they are read.
void growListingBound(std::uint64_t fileSize);

/// Writes `size` bytes of `data` to `stream` (standard output or standard
/// error) when they fit in the bound. When they do not, nothing of them is
/// written, nor anything after them, and standard error tells so once:
/// "FILE: listing cut at N bytes", N the bound. False when not written.
bool writeBounded(std::FILE* stream, const void* data, std::size_t size);

/// As writeBounded, for the string `text`.
bool putsBounded(const char* text, std::FILE* stream);

/// As writeBounded, for what printf would write; returns its length, or -1
/// when it was not written.
#if defined(__MINGW32__)
__attribute__((format(gnu_printf, 2, 3)))
#elif defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
int printBounded(std::FILE* stream, const char* format, ...);

/// True once the listing was cut: the run fails, and work that would only be
/// listed or reported may stop.
bool listingCut();
