// d88pack's command line: what the run is asked to do.
#pragma once

#include <cstdint>

#include "container.h"
#include "messages.h"
#include "volume.h"

/// What parsePackLine found.
enum class PackCommand { run, help, version, usage, error };

/// The words of the command line, as the run takes them.
struct PackOptions {
  bool create;          ///< -c: a new image
  bool force;           ///< --force: -c may replace an existing IMAGE
  bool keep;            ///< -n: an existing name is kept, not replaced
  bool remove;          ///< --delete: the arguments after IMAGE are NAMEs to remove
  bool text;            ///< --text: FILEs are BASIC listings to tokenize
  FileSystem system;    ///< -F; automatic unless given
  Container container;  ///< --container=; none: by IMAGE's extension (with -c) or content
  const char* media;    ///< --media=; null for the layout's default
  const char* name;     ///< --name=: the D88 disk name; null for none
  const char* label;    ///< --label=: the FAT volume label; null for none
  const char* kind;     ///< --kind=; null for bin
  bool hasLoad, hasExec;
  std::uint16_t load, exec;
  std::int32_t disk;  ///< -d: from 1
  const char* image;
  char** files;  ///< FILE, FILE=NAME or (--delete) NAME
  int fileCount;
};

/// Parses argv into `options`; reports what it refuses on standard error, as
/// `messages` say.
PackCommand parsePackLine(int argc, char** argv, const MessageSettings& messages,
                          PackOptions* options);

/// Writes the --help text to standard output.
void printPackHelp();

/// Writes the --version text to standard output.
void printPackVersion();
