// The command line of d88unpack, parsed once into one plain structure.
#pragma once

#include <cstdint>

#include "container.h"
#include "digest_list.h"
#include "messages.h"
#include "volume.h"

/// Where the bytes of the selected files go.
enum class Sink {
  files,           ///< a file per entry, in the destination folder
  standardOutput,  ///< one after another on standard output (-O)
  nowhere,         ///< not read at all: the listing only (-l)
  tested,          ///< -t: read as for files, every byte then dropped; nothing is written
};

/// How an image's files are found: a file system of the registry (flat, one
/// flat directory of contiguous files, the default), or automatic: image by
/// image the first of the registry's -F auto order that the image holds;
/// else none.
using Layout = FileSystem;

/// What is made of each selected image: its files, or the whole disk.
enum class WholeDisk {
  none,     ///< the files of its file system
  raw,      ///< --raw: NN.img, its sectors in order
  split,    ///< --split: NN.d88, a D88 file of that disk alone
  sectors,  ///< --sectors: the map of its sector records, nothing written
  tracks,   ///< --tracks: one line summing up each track, nothing written
  fdi,      ///< --fdi: NN.fdi, an FDI header and its sectors in order
};

/// Images are numbered from 1 in file order; a file holds at most 64.
constexpr int kMaxDiskNumber = 64;

/// The -d options a run keeps, so that each number or range that selects no
/// image of the file can be reported.
constexpr int kMaxDiskLists = 64;

/// The -N patterns a run takes, kept until they join the NAME operands.
constexpr int kMaxNameOptions = 256;

/// Room for the destination folder's name, so that every path built below it
/// fits a fixed buffer.
constexpr int kMaxDirectoryLength = 3072;

/// The most image files -j reads at once: each job holds its own large buffers.
constexpr int kMaxJobs = 64;

/// What the command line asked for.
struct Options {
  const char* imagePath = nullptr;  ///< the image file; "-" for standard input
  char** names = nullptr;           ///< the -N patterns, then the NAME operands: entries to select
  int nameCount = 0;
  char* nameOptions[kMaxNameOptions] = {};  ///< -N: each pattern as given
  int nameOptionCount = 0;
  Sink sink = Sink::files;
  const char* directory = nullptr;            ///< -C: the destination; null for the current folder
  bool perDisk = false;                       ///< -s: a folder per image, 01, 02, ...
  std::uint64_t disks = ~std::uint64_t{0};    ///< -d: bit k set when image k + 1 is selected
  const char* diskLists[kMaxDiskLists] = {};  ///< -d: each list as given
  int diskListCount = 0;
  bool noClobber = false;             ///< -n: never overwrite an existing file
  bool verbose = false;               ///< -v: a line describing each image
  bool longListing = false;           ///< -L: the long listing, for people
  bool utf8 = false;                  ///< -u: names decoded from Shift-JIS into UTF-8
  bool byteNames = false;             ///< --byte-names: names kept as bytes in a UTF-8 locale too
  bool json = false;                  ///< --json: JSON Lines instead of the listing
  Layout layout = Layout::flat;       ///< -F
  bool layoutGiven = false;           ///< -F was given: no hint of another layout
  WholeDisk whole = WholeDisk::none;  ///< --raw, --split, --sectors, --tracks, --fdi
  bool text = false;                  ///< --text: BASIC programs as listings, ASCII files as text
  bool geometryGiven = false;         ///< --geometry: FILE is headerless, of `geometry`
  DiskGeometry geometry = {};
  Container container = Container::none;  ///< --container: FILE read as this; none: by content
  bool many = false;                      ///< -m: every operand an image file, archive or folder
  int jobs = 1;                           ///< -j: image files read at once under -m
  char** operands = nullptr;              ///< -m: the operands, in the order given
  int operandCount = 0;
  DigestList checksums{};  ///< --checksum: the digests of each entry and disk
};

/// What main does after parsing.
enum class Command {
  run,      ///< run with the options
  usage,    ///< no argument at all: the usage line, status 1
  help,     ///< -h: the help text on standard output, status 0
  version,  ///< -V: name and version on standard output, status 0
  error,    ///< a wrong command line, already reported on standard error: status 1
};

/// Parses `argv` in the GNU conventions (options before or after operands, `--`
/// ends them, short options bundled, `--opt=value` or `--opt value`) into
/// `options`. Reports a wrong command line on standard error itself, with a
/// pointer to --help, as `messages` says. Reorders `argv` as getopt_long
/// does, and puts the -N patterns into it just before the NAME operands, so
/// that both select alike.
Command parseCommandLine(int argc, char** argv, const MessageSettings& messages, Options* options);

/// Parses a -d list: numbers from 1, `3`, `1,4`, `2-5`, `7-`, into a set of
/// images (bit k for image k + 1; numbers above 64 select nothing). Returns
/// false for a malformed list.
bool parseDiskList(const char* list, std::uint64_t* disks);

/// Parses the item of a -d list at `*text` (a number or a range) into the
/// images it selects, and moves `*text` to the comma or the end after it.
/// False when it is malformed.
bool parseDiskItem(const char** text, std::uint64_t* disks);

/// Parses a --geometry value CxHxSxB (cylinders 1 to 82, heads 1 or 2,
/// sectors 1 to 64, bytes 128 to 16384, a power of two), as `40x2x16x256`.
/// False when it is malformed or out of range.
bool parseGeometry(const char* text, DiskGeometry* geometry);

/// The help text: usage and every option, in English.
void printHelp();

/// "d88unpack" and the version.
void printVersion();
