/*
 * Turns argv into a PackOptions and a verdict: run, print help or version, show the usage, or
 * stop. Each option's value is checked as it is met, while rules that join two options wait until
 * the whole line is read. Strings are not copied: the options point into argv, which must outlive
 * them. A refused value is reported here on standard error; a usage verdict is left for the caller
 * to print.
 */
#include "pack_options.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef D88UNPACK_VERSION
// Stands in when the build defines no version, so that --version still has something to print.
#define D88UNPACK_VERSION "unknown"
#endif

namespace {

// The leading colon makes getopt_long return ':' for a missing argument and '?' for an unknown
// option; both reach the default case and give usage.
constexpr const char kShortOptions[] = ":cF:d:nhV";
// Codes for options without a letter start at 0x100, above the short options' characters, so the
// two cannot collide in the switch.
constexpr int kMediaOption = 0x100;  // long only
constexpr int kContainerOption = 0x101;
constexpr int kNameOption = 0x102;
constexpr int kLabelOption = 0x103;
constexpr int kForceOption = 0x104;
constexpr int kDeleteOption = 0x105;
constexpr int kKindOption = 0x106;
constexpr int kLoadOption = 0x107;
constexpr int kExecOption = 0x108;
constexpr int kTextOption = 0x109;
const option kLongOptions[] = {{"create", no_argument, nullptr, 'c'},
                               {"layout", required_argument, nullptr, 'F'},
                               {"disk", required_argument, nullptr, 'd'},
                               {"no-clobber", no_argument, nullptr, 'n'},
                               {"media", required_argument, nullptr, kMediaOption},
                               {"container", required_argument, nullptr, kContainerOption},
                               {"name", required_argument, nullptr, kNameOption},
                               {"label", required_argument, nullptr, kLabelOption},
                               {"force", no_argument, nullptr, kForceOption},
                               {"delete", no_argument, nullptr, kDeleteOption},
                               {"kind", required_argument, nullptr, kKindOption},
                               {"load", required_argument, nullptr, kLoadOption},
                               {"exec", required_argument, nullptr, kExecOption},
                               {"text", no_argument, nullptr, kTextOption},
                               {"help", no_argument, nullptr, 'h'},
                               {"version", no_argument, nullptr, 'V'},
                               {nullptr, 0, nullptr, 0}};

constexpr const char kHelp[] =
    "Usage: d88pack [OPTION]... IMAGE [FILE]...\n"
    "Put FILEs on the volume of a disk image, or make a new image with -c.\n"
    "IMAGE is written beside itself under a temporary name and renamed over the\n"
    "old one when complete and read back whole; on any failure it stays as it was.\n"
    "\n"
    "  -c, --create          make a new image (-F is then needed); with no FILE\n"
    "                        the disk is blank and formatted\n"
    "  -F, --layout=LAYOUT   fat, n88basic, hubasic, fbasic or flat; without -c\n"
    "                        the layout is found as d88unpack -F auto finds it\n"
    "      --media=MEDIA     the new disk's media: fat 160, 180, 320, 360, 640,\n"
    "                        720, 1200, 1232, 1440 (the default); n88basic 2d, 1d,\n"
    "                        2dd, 2hd; hubasic 2d, 2hd; fbasic 2d; flat 2dd\n"
    "      --container=KIND  d88, fdi or raw (headerless); by IMAGE's extension\n"
    "                        otherwise: .d88 .d77 D88, .fdi FDI, .hdm .img .2d\n"
    "                        .tfd .xdf headerless\n"
    "      --name=NAME       the D88 disk name of a new image\n"
    "      --label=LABEL     the FAT volume label of a new image\n"
    "      --force           -c replaces an existing IMAGE\n"
    "  -d, --disk=N          change disk N of the image (from 1; default 1)\n"
    "  -n, --no-clobber      keep an existing name instead of replacing it\n"
    "      --delete          the arguments after IMAGE are NAMEs to remove\n"
    "      --kind=KIND       bas, asc or bin (the default): the Disk BASICs' kind\n"
    "      --load=ADDR       a machine-code file's load address (hex with 0x, or\n"
    "      --exec=ADDR       decimal) and execution address, where kept\n"
    "      --text            FILE is a BASIC listing in text, tokenized into the\n"
    "                        volume's N88-BASIC or Hu-BASIC program\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "A FILE is stored under its own name, FILE=NAME under NAME (a path on FAT).\n"
    "On FAT a FILE that is a folder is stored with its tree, as mcopy -s does,\n"
    "and files and folders keep their modification times.\n"
    "Exit status: 0 when IMAGE was written, 1 otherwise.\n";

// Reads a number with strtol's base 0, so 0x8000 gives 32768, and stores it only when it lies
// within low to high. Empty text leaves `end` at `text`, and a tail such as the k of 12k leaves it
// short of the NUL; both are refused. An overflowing number comes back as LONG_MAX or LONG_MIN,
// which the callers' ranges shut out.
bool numberArgument(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 0);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

}  // namespace

// Clears `o`, lets getopt_long walk the options, then takes IMAGE and the names after it from
// where the options end. It returns at the first refusal, -h or -V, so `o` is complete only when
// the result is PackCommand::run.
PackCommand parsePackLine(int argc, char** argv, const MessageSettings& messages, PackOptions* o) {
  *o = PackOptions{};
  o->system = FileSystem::automatic;
  o->container = Container::none;
  o->disk = 1;
  // Keeps getopt_long from printing its own English messages beside the caller's usage text.
  opterr = 0;
  // Hands back the error verdict, so that a case can report and leave in one statement.
  const auto refuse = [](const char* what, const char* text) {
    std::fprintf(stderr, "d88pack: %s: %s\n", what, text);
    return PackCommand::error;
  };
  // The long options have a null flag, so their code is returned directly and -c and --create meet
  // in the same case.
  for (int c; (c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1;) {
    long value = 0;
    switch (c) {
      case 'c':
        o->create = true;
        break;
      case 'F':
        if (!fileSystemNamed(optarg, &o->system))
          return refuse(translate(messages, "unknown layout"), optarg);
        break;
      case 'd':
        // The range is checked before the narrowing cast below. The number stays counted from 1
        // here.
        if (!numberArgument(optarg, 1, 64, &value))
          return refuse(translate(messages, "no such disk number"), optarg);
        o->disk = static_cast<std::int32_t>(value);
        break;
      case 'n':
        o->keep = true;
        break;
      case kMediaOption:
        o->media = optarg;
        break;
      case kContainerOption:
        // A name that containerNamed knows is not enough: the kind must also be one of the three
        // listed here.
        if (!containerNamed(optarg, &o->container) ||
            (o->container != Container::d88 && o->container != Container::fdi &&
             o->container != Container::raw)) {
          return refuse(translate(messages, "not a container d88pack writes"), optarg);
        }
        break;
      case kNameOption:
        o->name = optarg;
        break;
      case kLabelOption:
        o->label = optarg;
        break;
      case kForceOption:
        o->force = true;
        break;
      case kDeleteOption:
        o->remove = true;
        break;
      case kKindOption:
        // After this check `kind` is either null or one of exactly three words.
        if (std::strcmp(optarg, "bas") != 0 && std::strcmp(optarg, "asc") != 0 &&
            std::strcmp(optarg, "bin") != 0) {
          return refuse(translate(messages, "unknown kind"), optarg);
        }
        o->kind = optarg;
        break;
      case kLoadOption:
      case kExecOption:
        // The upper bound is the largest 16-bit value, so the casts below lose nothing.
        if (!numberArgument(optarg, 0, 0xFFFF, &value))
          return refuse(translate(messages, "not an address"), optarg);
        if (c == kLoadOption) {
          // The flag tells a given address of 0 from no address at all.
          o->hasLoad = true;
          o->load = static_cast<std::uint16_t>(value);
        } else {
          o->hasExec = true;
          o->exec = static_cast<std::uint16_t>(value);
        }
        break;
      case kTextOption:
        o->text = true;
        break;
      case 'h':
        return PackCommand::help;
      case 'V':
        return PackCommand::version;
      default:
        return PackCommand::usage;
    }
  }
  if (optind >= argc) return PackCommand::usage;
  o->image = argv[optind];
  o->files = argv + optind + 1;
  // With argc 5 and IMAGE at index 3, one argument is left: 5 - 3 - 1. With IMAGE last the count
  // is 0.
  o->fileCount = argc - optind - 1;
  // Tested after the loop, so that -c and -F may come in either order.
  if (o->create && o->system == FileSystem::automatic) {
    std::fputs(translate(messages, "d88pack: -c needs -F LAYOUT\n"), stderr);
    return PackCommand::error;
  }
  if (o->create && o->remove) {
    std::fputs(
        translate(messages, "d88pack: --delete changes an existing image, not one -c makes\n"),
        stderr);
    return PackCommand::error;
  }
  return PackCommand::run;
}

void printPackHelp() { std::fputs(kHelp, stdout); }

void printPackVersion() { std::printf("d88pack %s\n", D88UNPACK_VERSION); }
