// Real FAT volumes, made and read back by Debian's mtools, as the reference
// that d88unpack's FAT reading is checked against. Only mtools' commands are
// run; nothing of it is built in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "d88_builder.h"
#include "raw_disk.h"

namespace fixture {

/// True when mformat, mmd, mcopy, mdel and mdir can be run.
bool haveMtools();

/// Every folder (with a trailing slash) and file of the FAT volume in the raw
/// image `raw`, by path, as mdir -/ -b reads it; "(mdir failed)" last when it
/// could not.
std::vector<std::string> mtoolsTree(const std::filesystem::path& raw);

/// Copies every file and folder of the FAT volume in the raw image `raw` into
/// `folder`, keeping modification times: mcopy -s -m.
bool mtoolsCopyOut(const std::filesystem::path& raw, const std::filesystem::path& folder);

/// A raw image formatted by mformat with a geometry, filled by mmd and mcopy.
class MtoolsVolume {
 public:
  /// Formats a new raw image at `raw` (replacing it) with `geometry`, and
  /// mformat's `formatOptions` (such as "-r 6 -c 1 -L 2 -m 0xFE").
  MtoolsVolume(std::filesystem::path raw, const Geometry& geometry,
               const std::string& formatOptions = "");

  /// True while every command so far succeeded.
  bool ok() const { return ok_; }

  /// Makes the folder `path` ("GAMES/SUB"): mmd.
  void makeFolder(const std::string& path);
  /// Writes `data` as the file `path`: mcopy.
  void write(const std::string& path, const Bytes& data);
  /// Dates what the next commands write at `when` (seconds since 1970)
  /// rather than the current time: SOURCE_DATE_EPOCH.
  void setClock(long long when) { clock_ = when; }
  /// Deletes the file `path`: mdel.
  void remove(const std::string& path);

  /// Copies every file and folder out into `folder`, keeping modification
  /// times: mcopy -s -m.
  bool copyOut(const std::filesystem::path& folder) const;
  /// Every folder (with a trailing slash) and file, by path: mdir -/ -b.
  std::vector<std::string> tree() const;

  /// The raw image's bytes, and the D88 image of them.
  Bytes bytes() const;
  Image image(const std::string& name = "") const;

 private:
  bool run(const std::string& command);

  std::filesystem::path raw_;
  Geometry geometry_;
  bool ok_ = true;
  long long clock_ = -1;
};

}  // namespace fixture
