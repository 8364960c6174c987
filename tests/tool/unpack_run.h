// One end-to-end run of the real executable: the image in a scratch folder,
// the tool started in an empty folder beside it.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "d88_builder.h"
#include "run_tool.h"
#include "scratch.h"

namespace fixture {

/// Every regular file below `folder` (names relative to it) with its bytes.
std::map<std::string, Bytes> filesIn(const std::filesystem::path& folder);

/// `files` without the names of bytes 0x80 and above when the tool is a
/// Windows program, which takes such bytes in its code page: those files
/// arrive under other names.
std::map<std::string, Bytes> portableNames(std::map<std::string, Bytes> files);

/// The listing line the tool prints for an entry, restated from its format.
std::string listingLine(const std::string& name, int track, int sector, int size);

struct UnpackRun {
  /// Writes `image` to <scratch>/image.d88 and, unless `runNow` is false, runs
  /// the tool on it in the empty folder <scratch>/out.
  explicit UnpackRun(const Bytes& image, bool runNow = true);

  /// Runs the tool again on the same image in the same folder.
  RunResult again();

  /// The files the tool left in the output folder.
  std::map<std::string, Bytes> outputs() const { return filesIn(out); }

  /// True when the scratch folder holds nothing but the image and the output folder.
  bool nothingOutside() const;

  ScratchDir dir;
  std::filesystem::path imagePath = dir / "image.d88";
  std::filesystem::path out = dir / "out";
  Bytes imageBytes;
  RunResult result;
};

}  // namespace fixture
