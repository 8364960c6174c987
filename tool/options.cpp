/*
 * Turns the command line into an Options record and a Command that tells the caller what to do,
 * and prints the help and version texts. parseCommandLine runs getopt_long over argv, stores plain
 * values in Options and keeps a few flags of its own, and once every option is read it checks how
 * they go together, then settles the output sink, the disks and the operands. The helpers share
 * getopt's globals with it: optopt names a refused option, and optind marks the first operand once
 * the loop has ended. Each problem is told on stderr through wrongCommandLine or refuseLayout, and
 * the first one found ends the parse with Command::error. Options keeps pointers to argv's strings
 * and, for the NAMEs or operands, into argv itself, so argv must outlive it.
 */
#include "options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "container.h"
#include "messages.h"

#ifndef D88UNPACK_VERSION
// A build that defines this must give a string literal, since printVersion joins it to its
// neighbours at compile time.
#define D88UNPACK_VERSION "unknown"
#endif

namespace {

// The options: the short ones in one string, the long-only ones by codes past
// any character. kHelp and kHelpTail say what each does, around -F's lines,
// which the file-system registry gives.
constexpr const char kShortOptions[] = ":lLC:sd:nOvuF:tN:hVmj:";
// These must stay clear of the letters in kShortOptions and of each other, because
// parseCommandLine's switch tells every option by this one number.
constexpr int kJsonOption = 0x100;  // long only
constexpr int kRawOption = 0x101;
constexpr int kSplitOption = 0x102;
constexpr int kSectorsOption = 0x103;
constexpr int kTracksOption = 0x104;
constexpr int kTextOption = 0x105;
constexpr int kFdiOption = 0x106;
constexpr int kGeometryOption = 0x107;
constexpr int kContainerOption = 0x108;
constexpr int kByteNamesOption = 0x120;
constexpr int kChecksumOption = 0x121;
// Messages index this with the WholeDisk value cast to int, so the order here must follow the
// enumerators; a new kind of whole-disk output needs its name at the matching place.
const char* const kWholeDiskOptions[] = {"",          "--raw",    "--split",
                                         "--sectors", "--tracks", "--fdi"};  // by WholeDisk
// With a null third member getopt_long returns the fourth, so a long option that has a short form
// shares its case in the switch. The row of nulls at the end stops getopt_long and also the loops
// below that walk the table by name.
const option kLongOptions[] = {{"list", no_argument, nullptr, 'l'},
                               {"directory", required_argument, nullptr, 'C'},
                               {"per-disk", no_argument, nullptr, 's'},
                               {"disk", required_argument, nullptr, 'd'},
                               {"no-clobber", no_argument, nullptr, 'n'},
                               {"to-stdout", no_argument, nullptr, 'O'},
                               {"verbose", no_argument, nullptr, 'v'},
                               {"utf-8", no_argument, nullptr, 'u'},
                               {"json", no_argument, nullptr, kJsonOption},
                               {"layout", required_argument, nullptr, 'F'},
                               {"raw", no_argument, nullptr, kRawOption},
                               {"split", no_argument, nullptr, kSplitOption},
                               {"sectors", no_argument, nullptr, kSectorsOption},
                               {"tracks", no_argument, nullptr, kTracksOption},
                               {"long", no_argument, nullptr, 'L'},
                               {"text", no_argument, nullptr, kTextOption},
                               {"fdi", no_argument, nullptr, kFdiOption},
                               {"geometry", required_argument, nullptr, kGeometryOption},
                               {"container", required_argument, nullptr, kContainerOption},
                               {"byte-names", no_argument, nullptr, kByteNamesOption},
                               {"test", no_argument, nullptr, 't'},
                               {"name", required_argument, nullptr, 'N'},
                               {"many", no_argument, nullptr, 'm'},
                               {"jobs", required_argument, nullptr, 'j'},
                               {"checksum", required_argument, nullptr, kChecksumOption},
                               {"help", no_argument, nullptr, 'h'},
                               {"version", no_argument, nullptr, 'V'},
                               {nullptr, 0, nullptr, 0}};

// What the help says of archives: the Windows build may go without them.
#if D88_READ_ARCHIVES
#define D88_ARCHIVES_HELP \
  "--geometry); the images in archives and compressed files are read. FILE -\n"
#else
// Both variants end in "FILE -" and a newline because the literal that follows in kHelp goes on
// with "reads the image from standard input"; a change to one must keep that join.
#define D88_ARCHIVES_HELP "--geometry); this build reads no archives or compressed files. FILE -\n"
#endif

constexpr const char kHelp[] =
    "Usage: d88unpack [OPTION]... FILE [NAME]...\n"
    "  or:  d88unpack --many [OPTION]... FILE|FOLDER...\n"
    "List the root directory of every disk image in FILE and write each entry's\n"
    "data to a file of its name. FILE is told apart by its content, tried in this\n"
    "order: NFD r0, FDI, DIM, D88, a headerless image of a known size (or of\n" D88_ARCHIVES_HELP
    "reads the image from standard input, and a FIFO is read as it is. NAMEs are\n"
    "shell patterns (*, ?, [...]) that select entries by name or path; ASCII\n"
    "letters match in either case, * also matches /, a folder's name (GAMES or\n"
    "GAMES/) selects all below it, and \\ takes the next character literally (so\n"
    "select a Shift-JIS name whose second byte is 0x5C with -u, or with ? for\n"
    "that byte). -N PATTERN selects as a NAME does.\n"
    "\n"
    "  -l, --list            list only: nothing is written, nothing created, and\n"
    "                        no file data is read (damage in it shows with -t)\n"
    "  -t, --test            read every selected file (and disk) as extraction\n"
    "                        would, --text included, and write nothing: the\n"
    "                        listing, with each damaged entry reported\n"
    "  -N, --name=PATTERN    select the entries PATTERN matches, as a NAME does;\n"
    "                        may be repeated, and adds to the NAMEs\n"
    "  -L, --long            the long listing: a line about each disk, sizes in\n"
    "                        decimal, dates, kinds, full paths and totals;\n"
    "                        nothing is written, as with -l\n"
    "  -C, --directory=DIR   write the files into DIR, created if missing\n"
    "  -s, --per-disk        write each image's files into a folder of its own,\n"
    "                        named by its number: 01, 02, ...\n"
    "  -d, --disk=LIST       only these images, numbered from 1: 3, 1,4, 2-5, 7-\n"
    "  -n, --no-clobber      never overwrite an existing file\n"
    "  -O, --to-stdout       write the files' bytes to standard output, no listing\n"
    "  -v, --verbose         a line describing each image before its entries\n"
    "  -u, --utf-8           names from Shift-JIS into UTF-8: listing, files, NAMEs\n"
    "                        (the default in a UTF-8 locale)\n"
    "      --byte-names      keep names as the bytes on the disk in a UTF-8 locale\n"
    "                        too, as in the C locale\n"
    "      --json            one JSON object per line for each image and entry\n"
    "      --checksum=ALG[,ALG...]  with --json, each file's and disk's digests\n"
    "                        as members named by ALG (crc32, md5, sha1, sha256),\n"
    "                        in lower-case hex, over the bytes written (a disk's\n"
    "                        as --raw writes it); with -L the first as a column\n";
// Then -F's paragraph, from the file-system registry (printLayoutHelp).
constexpr const char kHelpTail[] =
    "      --raw             write each image as a raw sector image, NN.img\n"
    "      --split           write each image as a D88 file of its own, NN.d88\n"
    "      --sectors         list each image's sector records; nothing is written\n"
    "      --tracks          sum up each image's tracks, one line each; nothing is\n"
    "                        written\n"
    "      --text            N88-BASIC and Hu-BASIC programs as their listings, and\n"
    "                        ASCII files of those and of F-BASIC as text, into\n"
    "                        NAME.txt\n"
    "      --fdi             write each image as an FDI file, NN.fdi\n"
    "      --container=KIND  read FILE as KIND whatever its content: d88, fdi,\n"
    "                        nfd, dim, or raw (headerless, of a known size or of\n"
    "                        --geometry)\n"
    "      --geometry=CxHxSxB  read FILE as headerless with C cylinders, H heads,\n"
    "                        S sectors a track of B bytes (as 40x2x16x256),\n"
    "                        whatever its content\n"
    "  -m, --many            every operand an image file, an archive or a folder\n"
    "                        searched for them, each file's output in DEST/STEM/\n"
    "                        (STEM its name without its extension); -F auto\n"
    "                        and names as -u reads them by default, NAMEs by\n"
    "                        -N, messages led by the file's path, a summary\n"
    "                        at the end\n"
    "  -j, --jobs=N          with --many, read N image files at once (1 to 64);\n"
    "                        the output stays that of -j 1\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Examples:\n"
    "  d88unpack -F auto -l games.d88      list every disk's files\n"
    "  d88unpack -F auto -s -C out games.d88   out/01/..., out/02/...\n"
    "  d88unpack -F auto -d 2 games.d88 '*.bas'   the BASIC files of disk 2\n"
    "  d88unpack -F auto -O games.d88 readme.txt   print one file\n"
    "  d88unpack -F auto -u -l games.d88   Japanese names readable in UTF-8\n"
    "  d88unpack -F auto --json -l games.d88 | jq -r 'select(.entry) | .name'\n"
    "  d88unpack -F auto -s -C out dos-disks.d88\n"
    "  unzip -p games.zip games.d88 | d88unpack -F auto -l -\n"
    "  d88unpack --raw -d 1 dos.d88 && mdir -i 01.img\n"
    "  d88unpack --sectors game.d88 | grep '!'   the records copy protection uses\n"
    "  d88unpack --tracks game.d88         one line a track\n"
    "  d88unpack -F auto -L -l games.d88   sizes, dates, kinds and totals\n"
    "  d88unpack -F auto -t games.d88      read every file; status 1 for damage\n"
    "  d88unpack -F auto --text -O game.d88 START | less   a program's listing\n"
    "  d88unpack --split game.fdi          convert to D88: 01.d88\n"
    "  d88unpack -F auto --geometry=80x2x8x512 disk.img\n"
    "  d88unpack --many -j 8 -C out collection/   out/alpha/..., out/beta/...\n"
    "  d88unpack --many -t --json --checksum=sha1,crc32 collection/ \\\n"
    "      > catalogue.jsonl                a catalogue, nothing written\n"
    "\n"
    "Messages: in a UTF-8 locale in English, or in Japanese where the language is\n"
    "Japanese (LANGUAGE as gettext reads it; on Windows the interface language);\n"
    "in the C locale and any other, the bytes they always were.\n"
    "\n"
    "Exit status: 0 when every selected image was read and every selected file\n"
    "written (with -t: read whole); 1 when any failure or damage was reported, or\n"
    "a NAME or disk was not found.\n";

// Only tells the problem; the caller still has to return its own failure. `problem` comes
// translated already, while the format is translated here, so each translation of it must keep two
// %s in this order. `what` is the user's own text and goes through shownInMessage, with `room` as
// its buffer; callers with nothing to quote pass "".
void wrongCommandLine(const MessageSettings& messages, const char* problem, const char* what) {
  char room[kShownNameSize];
  std::fprintf(stderr, translate(messages, "d88unpack: %s%s\nTry 'd88unpack --help'.\n"), problem,
               shownInMessage(messages, what, room));
}

// Two options that cannot be given together: "A and B cannot be used together".
void refuseTogether(const MessageSettings& messages, const char* first, const char* second) {
  // snprintf cuts a message that would not fit and still ends it with a NUL, so a long translation
  // loses its tail and does not run past the array.
  char problem[96];
  std::snprintf(problem, sizeof problem, translate(messages, "%s and %s cannot be used together"),
                first, second);
  wrongCommandLine(messages, problem, "");
}

// The long option that `word` (--name or --name=value) names, when it is the
// one getopt_long reported in optopt.
const option* reportedLongOption(const char* word) {
  // getopt_long leaves optopt at 0 for a long option it does not know, so there is no row to look
  // for.
  if (std::strncmp(word, "--", 2) != 0 || optopt == 0) return nullptr;
  // Only the part before `=` is compared: `--jobs=3` gives a length of 4.
  const std::size_t length = std::strcspn(word + 2, "=");
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    // The comparison runs over the length of the word, so an abbreviation such as `--geo` finds
    // its row too. Since several names can share a beginning, the code in optopt has to agree as
    // well.
    if (std::strncmp(o->name, word + 2, length) == 0 && o->val == optopt) return o;
  }
  return nullptr;
}

// True when `word` (--name or --name=value) is no long option's whole name but
// the start of several.
bool isAmbiguousLongOption(const char* word) {
  // A whole name wins over any longer name that starts with it, hence the return from inside the
  // loop. `--di` begins both `directory` and `disk`, which makes two starts and is ambiguous;
  // `--disk` equals a row and is not; `--geo` begins one name only and is not either.
  if (std::strncmp(word, "--", 2) != 0) return false;
  const std::size_t length = std::strcspn(word + 2, "=");
  int starts = 0;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (std::strncmp(o->name, word + 2, length) != 0) continue;
    if (std::strlen(o->name) == length) return false;
    ++starts;
  }
  return starts > 1;
}

// Reports the option getopt_long has just refused (`c` is ':' for a missing
// value, '?' otherwise), named as the user wrote it: a long one whole, a short
// one by its letter, since it may sit inside a bundle. The problem is told the
// same way whatever the C library's getopt_long returns for it.
void reportRefusedOption(const MessageSettings& messages, int c, const char* word) {
  // This has to come first: where the library leaves optopt at 0 for an ambiguous word, the test
  // below would report it as an unknown option.
  if (isAmbiguousLongOption(word)) {
    wrongCommandLine(messages, translate(messages, "ambiguous option: "), word);
    return;
  }
  const option* known = reportedLongOption(word);
  // A word with two dashes is not proof that a long option was refused. In `--raw -xl` the x is
  // refused while optind still stands at the bundle, so `word` is `--raw` and optopt is 'x'. No
  // row has both that name and that code, `known` is null, and the short form below reports -x.
  if (std::strncmp(word, "--", 2) == 0 && (optopt == 0 || known != nullptr)) {
    const bool valueGiven = std::strchr(word, '=') != nullptr;
    // Three outcomes are told apart here: `--raw=1` is known, takes no value and has one; `--disk`
    // as the last word is known and lacks its value; `--bogus` has no row and is unknown.
    if (known != nullptr && known->has_arg == no_argument && valueGiven) {
      wrongCommandLine(messages, translate(messages, "option takes no value: "), word);
    } else {
      wrongCommandLine(messages,
                       known != nullptr ? translate(messages, "option needs a value: ")
                                        : translate(messages, "unknown option: "),
                       word);
    }
    return;
  }
  const char shortName[] = {'-', static_cast<char>(optopt), '\0'};
  // The colon that opens kShortOptions is what makes getopt_long return ':' for a missing value;
  // without it both cases would arrive as '?'.
  wrongCommandLine(messages,
                   c == ':' ? translate(messages, "option needs a value: ")
                            : translate(messages, "unknown option: "),
                   shortName);
}

// Reads a decimal number from 1 up at `*text`, moving past it. Numbers above
// the largest disk number are kept as one above it: they select nothing.
bool parseDiskNumber(const char** text, int* number) {
  // Works on a copy, so that on failure neither `*text` nor `*number` has changed.
  const char* p = *text;
  if (*p < '0' || *p > '9') return false;
  int value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Cutting the value after each digit keeps the next multiplication small, so a number of any
    // length cannot overflow an int. The digits are still all consumed, and the caller finds the
    // separator after them.
    if (value > kMaxDiskNumber) value = kMaxDiskNumber + 1;
  }
  // Disks count from 1, so 0 and 00 are refused, while leading zeros before another digit do no
  // harm: 007 is 7.
  if (value == 0) return false;
  *text = p;
  *number = value;
  return true;
}

// -j without --many, and standard input among --many's operands.
bool refusesMany(const MessageSettings& messages, int argc, char** argv, const Options& options,
                 bool jobsGiven) {
  // Here and not in the option loop, because --many may come after -j on the command line.
  if (jobsGiven && !options.many) {
    wrongCommandLine(messages, translate(messages, "-j needs --many"), "");
    return true;
  }
  // Every operand is a file or a folder: none is standard input, whose
  // output would have no name of its own.
  for (int k = optind; options.many && k < argc; ++k) {
    if (std::strcmp(argv[k], "-") == 0) {
      wrongCommandLine(messages, translate(messages, "--many reads no standard input: "), argv[k]);
      return true;
    }
  }
  return false;
}

}  // namespace

// Reads one item, a number or a range, into a mask in which disk n is bit n - 1: `2-5` gives bits
// 1 to 4, 0x1E. On success `*text` rests on the comma or the NUL that ended the item; on failure
// both outputs are left as they were. An item wholly beyond the largest disk number is well formed
// and gives an empty mask.
bool parseDiskItem(const char** text, std::uint64_t* disks) {
  const char* p = *text;
  int first = 0;
  if (!parseDiskNumber(&p, &first)) return false;
  int last = first;
  if (*p == '-') {
    ++p;
    // An open range runs to the last image; from beyond it, it selects nothing.
    last = first > kMaxDiskNumber ? first : kMaxDiskNumber;
    // A comma or the end right after the dash leaves the range open and keeps the `last` set
    // above; anything else there must be a number.
    if (*p != ',' && *p != '\0' && !parseDiskNumber(&p, &last)) return false;
    // A backward range such as 5-2 is malformed. Two ends beyond the largest number were both cut
    // to the same value, so they do not count as backward and the item just selects nothing.
    if (last < first && last <= kMaxDiskNumber) return false;
  }
  if (*p != '\0' && *p != ',') return false;
  std::uint64_t selected = 0;
  // The second bound keeps the cut value, one above the largest, out of the shift. The mask has 64
  // bits, so kMaxDiskNumber must not grow past 64.
  for (int number = first; number <= last && number <= kMaxDiskNumber; ++number) {
    selected |= std::uint64_t{1} << (number - 1);
  }
  *disks = selected;
  *text = p;
  return true;
}

// Accepts exactly four decimal numbers joined by a lower-case x, with nothing before, between or
// after them, and writes `*geometry` only when all four are in range. `40x2x16x256` gives 40
// cylinders, 2 heads, 16 sectors and 256 bytes.
bool parseGeometry(const char* text, DiskGeometry* geometry) {
  std::int32_t values[4] = {};
  const char* p = text;
  for (int k = 0; k < 4; ++k) {
    // The first number has no x before it; for the others the test also steps past the x. The
    // digit test that follows then refuses an empty number, as in `40xx16x256`.
    if (k > 0 && *p++ != 'x') return false;
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; ++p) {
      values[k] = values[k] * 10 + (*p - '0');
      // No field may exceed 16384, the largest sector size, so stopping here loses no valid number
      // and keeps the product above at 163849 or less, well within 32 bits.
      if (values[k] > 16384) return false;
    }
  }
  if (*p != '\0') return false;
  const std::int32_t bytes = values[3];
  // A power of two shares no bit with the number below it: 256 & 255 is 0, whereas 300 & 299 is
  // 296, so 300 is refused.
  const bool powerOfTwo = bytes >= 128 && bytes <= 16384 && (bytes & (bytes - 1)) == 0;
  if (values[0] < 1 || values[0] > 82 || values[1] < 1 || values[1] > 2 || values[2] < 1 ||
      values[2] > 64 || !powerOfTwo) {
    return false;
  }
  *geometry = DiskGeometry{values[0], values[1], values[2], bytes};
  return true;
}

// Joins the masks of the items, so their order and any repeats do not matter: `1,3-4` gives 0x1 |
// 0xC = 0xD. An empty list and a comma at the end are both malformed, because each turn of the
// loop needs an item. `*disks` is written only when the whole list was read.
bool parseDiskList(const char* list, std::uint64_t* disks) {
  std::uint64_t selected = 0;
  for (const char* p = list;;) {
    std::uint64_t item = 0;
    if (!parseDiskItem(&p, &item)) return false;
    selected |= item;
    if (*p == '\0') break;
    ++p;  // the comma
  }
  *disks = selected;
  return true;
}

namespace {

// Reads the -d list `list` into `*disks` and keeps it among `options`' lists.
// False, told, for a list that is malformed or one too many.
bool readDiskList(const MessageSettings& messages, const char* list, Options* options,
                  std::uint64_t* disks) {
  std::uint64_t more = 0;
  if (!parseDiskList(list, &more)) {
    wrongCommandLine(messages, translate(messages, "malformed disk list: "), list);
    return false;
  }
  *disks |= more;
  // Several -d options add up, `-d 1 -d 3` selecting both disks. The mask alone cannot show which
  // list named a disk, and the text of each is kept beside it up to the room in diskLists. The
  // string is not copied.
  if (options->diskListCount == kMaxDiskLists) {
    wrongCommandLine(messages, translate(messages, "too many disk lists: "), list);
    return false;
  }
  options->diskLists[options->diskListCount++] = list;
  return true;
}

// Takes the whole-disk output that option `c` names. False, told, when
// another was given already.
bool chooseWholeDisk(const MessageSettings& messages, int c, Options* options) {
  // The last arm takes whatever the others do not name, so an option added to the whole-disk cases
  // in parseCommandLine also needs an arm here, or it would count as --tracks.
  const WholeDisk whole = c == kRawOption       ? WholeDisk::raw
                          : c == kSplitOption   ? WholeDisk::split
                          : c == kSectorsOption ? WholeDisk::sectors
                          : c == kFdiOption     ? WholeDisk::fdi
                                                : WholeDisk::tracks;
  // Giving the same option twice is accepted; only a different second one is a conflict.
  if (options->whole != WholeDisk::none && options->whole != whole) {
    refuseTogether(messages, kWholeDiskOptions[static_cast<int>(options->whole)],
                   kWholeDiskOptions[static_cast<int>(whole)]);
    return false;
  }
  options->whole = whole;
  return true;
}

// Tells of the -F value `name` that names no layout, with every layout -F
// takes, so that the user need not look them up.
void refuseLayout(const MessageSettings& messages, const char* name) {
  char layouts[256];
  std::size_t length = 0;
  for (int k = 0; k < kFileSystemCount && length < sizeof layouts; ++k) {
    // snprintf returns the length it wanted, not what it wrote, so `length` can pass the end of
    // the array. The loop condition and the test before "auto" both check for that before `sizeof
    // layouts - length` is computed, which would otherwise wrap round to a huge size.
    const int added = std::snprintf(layouts + length, sizeof layouts - length, "%s, ",
                                    fileSystemName(static_cast<FileSystem>(k)));
    length += added > 0 ? static_cast<std::size_t>(added) : 0;
  }
  if (length < sizeof layouts) std::snprintf(layouts + length, sizeof layouts - length, "auto");
  std::fprintf(
      stderr,
      translate(messages, "d88unpack: unknown layout: %s (layouts: %s)\nTry 'd88unpack --help'.\n"),
      name, layouts);
}

// True, told, when the options read (`listOnly` for -l, `toStdout` for -O)
// cannot go together, or the operands from optind on do not fit them.
bool refusesCombination(const MessageSettings& messages, int argc, const Options& options,
                        bool listOnly, bool toStdout, bool test) {
  // Runs after the last option was read, so the order in which the user gave them plays no part.
  // The checks are made in turn and the first that fails is the one told.
  if (listOnly && toStdout) {
    refuseTogether(messages, "-l", "-O");
    return true;
  }
  // -t reads what extraction would and writes nothing: -l reads no file data,
  // -O writes it.
  if (test && listOnly) {
    refuseTogether(messages, "-l", "-t");
    return true;
  }
  if (test && toStdout) {
    refuseTogether(messages, "-t", "-O");
    return true;
  }
  if ((options.whole == WholeDisk::sectors || options.whole == WholeDisk::tracks) && toStdout) {
    refuseTogether(messages, kWholeDiskOptions[static_cast<int>(options.whole)], "-O");
    return true;
  }
  if (options.utf8 && options.byteNames) {
    refuseTogether(messages, "-u", "--byte-names");
    return true;
  }
  if (options.longListing && toStdout) {
    refuseTogether(messages, "-L", "-O");
    return true;
  }
  if (options.longListing && options.whole != WholeDisk::none) {
    wrongCommandLine(messages, translate(messages, "-L cannot be used with "),
                     kWholeDiskOptions[static_cast<int>(options.whole)]);
    return true;
  }
  if (options.text && options.whole != WholeDisk::none) {
    wrongCommandLine(messages, translate(messages, "--text cannot be used with "),
                     kWholeDiskOptions[static_cast<int>(options.whole)]);
    return true;
  }
  // A geometry is a headerless file's: no other container has one to give.
  if (options.geometryGiven && options.container != Container::none &&
      options.container != Container::raw) {
    // The option is shown with its value, since --container=raw does go together with --geometry
    // and the bare name would mislead.
    char container[32];
    std::snprintf(container, sizeof container, "--container=%s", containerName(options.container));
    refuseTogether(messages, "--geometry", container);
    return true;
  }
  // parseCommandLine takes argv[optind] as the image once this function has passed, so an operand
  // must be known to exist by then.
  if (optind >= argc) {
    wrongCommandLine(messages, translate(messages, "no image file given"), "");
    return true;
  }
  // The first operand is the image and those after it are NAMEs, which select entries and mean
  // nothing for output of a whole disk. With --many every operand is an input, so more than one is
  // fine.
  if (options.whole != WholeDisk::none && argc - optind > 1 && !options.many) {
    wrongCommandLine(messages, translate(messages, "NAME operands cannot be used with "),
                     kWholeDiskOptions[static_cast<int>(options.whole)]);
    return true;
  }
  // Unlike the operands above, -N patterns are NAMEs with --many too, so this check makes no
  // exception for it.
  if (options.whole != WholeDisk::none && options.nameOptionCount > 0) {
    refuseTogether(messages, "-N", kWholeDiskOptions[static_cast<int>(options.whole)]);
    return true;
  }
  if (options.directory != nullptr &&
      (options.directory[0] == '\0' || std::strlen(options.directory) > kMaxDirectoryLength)) {
    wrongCommandLine(messages, translate(messages, "unusable destination folder: "),
                     options.directory);
    return true;
  }
  return false;
}

}  // namespace

// Returns Command::run only with `*options` complete. After Command::error, help or version it may
// hold just the options read so far, and with no arguments at all it is not touched. On a run
// without --many, argv's own slots are rewritten at the end, so the caller should not read its
// arguments from there afterwards.
Command parseCommandLine(int argc, char** argv, const MessageSettings& messages, Options* options) {
  if (argc < 2) return Command::usage;
  *options = Options{};
  // These wait in locals because their effect depends on each other: the sink can be chosen only
  // when all are known. -t comes first there, then a listing by -l or -L, then -O, and files are
  // what remains.
  bool listOnly = false, toStdout = false, disksGiven = false, test = false, jobsGiven = false;
  std::uint64_t disks = 0;
  opterr = 0;  // the messages are ours, the same on every system
  optind = 0;  // a full reset, so that the parser can run again
  for (int c; (c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1;) {
    switch (c) {
      case 'l':
        listOnly = true;
        break;
      case 'L':
        options->longListing = true;
        break;
      case 'C':
        options->directory = optarg;
        break;
      case 's':
        options->perDisk = true;
        break;
      case 'd':
        if (!readDiskList(messages, optarg, options, &disks)) return Command::error;
        disksGiven = true;
        break;
      case 'n':
        options->noClobber = true;
        break;
      case 't':
        test = true;
        break;
      case 'N':
        // Tested before the store, since nameOptions has room for kMaxNameOptions pointers only.
        if (options->nameOptionCount == kMaxNameOptions) {
          wrongCommandLine(messages, translate(messages, "too many -N patterns: "), optarg);
          return Command::error;
        }
        options->nameOptions[options->nameOptionCount++] = optarg;
        break;
      case 'O':
        toStdout = true;
        break;
      case 'v':
        options->verbose = true;
        break;
      case 'u':
        options->utf8 = true;
        break;
      case kByteNamesOption:
        options->byteNames = true;
        break;
      case kJsonOption:
        options->json = true;
        break;
      case kTextOption:
        options->text = true;
        break;
      case kContainerOption: {
        if (!containerNamed(optarg, &options->container)) {
          wrongCommandLine(messages,
                           translate(messages, "unknown container (d88, fdi, nfd, dim or raw): "),
                           optarg);
          return Command::error;
        }
        break;
      }
      case kChecksumOption: {
        const char* item = nullptr;
        int length = 0;
        const DigestListProblem problem =
            parseDigestList(optarg, &options->checksums, &item, &length);
        if (problem != DigestListProblem::none) {
          // `item` points into the list the user gave, so its end is marked by `length` and not by
          // a NUL. An empty item has nothing to show, and the message then quotes the whole list.
          char shown[64];
          std::snprintf(shown, sizeof shown, "%.*s", length, item);
          wrongCommandLine(
              messages,
              problem == DigestListProblem::empty
                  ? translate(messages, "empty item in the checksum list: ")
              : problem == DigestListProblem::repeated
                  ? translate(messages, "checksum given twice: ")
                  : translate(messages, "unknown checksum (crc32, md5, sha1 or sha256): "),
              problem == DigestListProblem::empty ? optarg : shown);
          return Command::error;
        }
        break;
      }
      case kGeometryOption:
        if (!parseGeometry(optarg, &options->geometry)) {
          wrongCommandLine(messages,
                           translate(messages, "malformed geometry (CxHxSxB, as 40x2x16x256): "),
                           optarg);
          return Command::error;
        }
        options->geometryGiven = true;
        break;
      case kRawOption:
      case kSplitOption:
      case kSectorsOption:
      case kTracksOption:
      case kFdiOption:
        if (!chooseWholeDisk(messages, c, options)) return Command::error;
        break;
      case 'F':
        options->layoutGiven = true;
        if (!fileSystemNamed(optarg, &options->layout)) {
          refuseLayout(messages, optarg);
          return Command::error;
        }
        break;
      case 'm':
        options->many = true;
        break;
      case 'j': {
        int jobs = 0;
        const char* p = optarg;
        // Stops as soon as the value passes the limit, so a long number cannot overflow. In `1000`
        // the value reaches 100 and the loop ends with a digit unread; the test below refuses it
        // on either ground. An empty value leaves 0 and is refused as well.
        for (; *p >= '0' && *p <= '9' && jobs <= kMaxJobs; ++p) jobs = jobs * 10 + (*p - '0');
        if (*p != '\0' || jobs < 1 || jobs > kMaxJobs) {
          wrongCommandLine(messages, translate(messages, "-j takes a number from 1 to 64: "),
                           optarg);
          return Command::error;
        }
        options->jobs = jobs;
        jobsGiven = true;
        break;
      }
      case 'h':
        // Help and version take effect where they stand: an error in an earlier option has already
        // been told, and what follows is not looked at.
        return Command::help;
      case 'V':
        return Command::version;
      default:
        reportRefusedOption(messages, c, argv[optind - 1]);
        return Command::error;
    }
  }
  if (refusesCombination(messages, argc, *options, listOnly, toStdout, test)) {
    return Command::error;
  }
  if (refusesMany(messages, argc, argv, *options, jobsGiven)) {
    return Command::error;
  }
  // -L is a listing, as unzip -l and ls -l are: with or without -l nothing is written.
  options->sink = test                               ? Sink::tested
                  : listOnly || options->longListing ? Sink::nowhere
                  : toStdout                         ? Sink::standardOutput
                                                     : Sink::files;
  // Without -d the default from Options{} must stay, because the local mask starts at 0 and would
  // select no disk. A -d list that names only disks beyond the largest does store 0.
  if (disksGiven) options->disks = disks;
  // Must be read before the loop further down, which can overwrite this very slot of argv.
  options->imagePath = argv[optind];
  if (options->many) {
    // Every operand is a file or a folder; the NAMEs are the -N patterns.
    options->operands = argv + optind;
    // The operands stay in place in argv here, as all of them are inputs and none of their slots
    // can be given up to a pattern.
    options->operandCount = argc - optind;
    options->names = options->nameOptions;
    options->nameCount = options->nameOptionCount;
    return Command::run;
  }
  // The -N patterns go into the slots of the options before the operands
  // (each -N took one at least), the image's among them: one list of NAMEs.
  const int patterns = options->nameOptionCount;
  // In `d88unpack -N A -N B disk x`, optind is 5 and patterns is 2: A goes to argv[4] and B to
  // argv[5], where `disk` was, so the names start at argv[4] and are A, B, x, three in all. This
  // relies on getopt_long having moved the options ahead of the operands. Each -N took a slot
  // after argv[0], so the lowest slot written is argv[2]. The patterns come from nameOptions, so
  // overwriting argv loses none of them.
  for (int k = 0; k < patterns; ++k) argv[optind + 1 - patterns + k] = options->nameOptions[k];
  options->names = argv + optind + 1 - patterns;
  options->nameCount = argc - optind - 1 + patterns;
  return Command::run;
}

namespace {

// Prints -F's paragraph: each file system of the registry by its name and
// what it reads, then auto with its order and how each guess proves itself.
// The words wrap within 76 columns, below the help column.
void printLayoutHelp() {
  // The paragraph is first put together as one line of words and only then wrapped, so names and
  // notes from the registry can have any length without a hand-made line break.
  char text[1024];
  int length = 0;
  const auto add = [&text, &length](const char* a, const char* b = "", const char* c = "") {
    const int added = std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                    "%s%s%s", a, b, c);
    if (added > 0) length += added;
    // When the text is full, `length` stays on the last byte, which holds the NUL: later pieces
    // get a size of 1 and add nothing, and the paragraph is cut but still ends properly.
    if (length >= static_cast<int>(sizeof text)) length = static_cast<int>(sizeof text) - 1;
  };
  for (int k = 0; k < kFileSystemCount; ++k) {
    const FileSystemRow& row = fileSystemRow(static_cast<FileSystem>(k));
    add(row.name, " (", row.help);
    add("), ");
  }
  add("or auto (image by image the first the image holds: ");
  // Places in the auto order count from 1, unlike the registry index in the loop above.
  for (int place = 1; place <= kFileSystemCount; ++place) {
    const FileSystemRow& row = fileSystemInAutoOrder(place);
    add(place > 1 ? ", " : "", row.name);
    if (row.guessNote != nullptr) add(" ", row.guessNote);
  }
  add("; else none), in any case");
  constexpr int kColumns = 76, kIndent = 24;
  // The opening text is exactly kIndent characters long, so the first words line up with the lines
  // below it. Two bytes more than kColumns leave room for the newline after a full line.
  char line[kColumns + 2] = "  -F, --layout=LAYOUT   ";
  int used = kIndent;
  bool first = true;  // the line's first word
  for (const char* word = text; *word != '\0';) {
    const int size = static_cast<int>(std::strcspn(word, " "));
    // The 1 is the space before the word: with 70 columns used, a word of 5 still fits at 76 and
    // one of 6 moves to the next line. A line's first word never wraps, since for a word wider
    // than the line that would print blank lines without end.
    if (!first && used + 1 + size > kColumns) {
      line[used++] = '\n';
      std::fwrite(line, 1, static_cast<std::size_t>(used), stdout);
      // Only the indent is blanked; the bytes after it are overwritten before `used` counts them,
      // and fwrite takes its length from `used`, not from a NUL.
      std::memset(line, ' ', kIndent);
      used = kIndent;
      first = true;
    }
    if (!first) line[used++] = ' ';
    const int room = kColumns - used < size ? kColumns - used : size;  // a longer word is cut
    std::memcpy(line + used, word, static_cast<std::size_t>(room));
    used += room;
    first = false;
    // Moves past the whole word even when only part of it was copied, so the cut rest does not
    // turn up on the next line.
    word += size;
    while (*word == ' ') ++word;
  }
  // The loop writes a line only when the next word does not fit, so the last one is still waiting
  // here.
  line[used++] = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(used), stdout);
}

}  // namespace

// The -F entry belongs between the two constant parts, and since all three go through stdout's one
// buffer they come out in this order.
void printHelp() {
  std::fputs(kHelp, stdout);
  printLayoutHelp();
  std::fputs(kHelpTail, stdout);
}

void printVersion() { std::fputs("d88unpack " D88UNPACK_VERSION "\n", stdout); }
