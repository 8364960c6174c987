// The containers the reader knows, one row each, tried in one ordered list:
// how a row tells its container from a file's first bytes (or takes the file
// as forced), how it lays out the disk, and its names. Adding a container is
// its module and one row here.
#pragma once

#include <cstdint>

#include "byte_source.h"
#include "container.h"
#include "laid_tracks.h"

namespace registry {

/// What the rows know of the file they are asked about.
struct Probe {
  const std::uint8_t* head;  ///< the file's first laid::kHeadBytes bytes, zeros past its end
  std::int32_t got;          ///< of them, those the file has
  std::uint64_t fileSize;
  ByteSource file;     ///< any byte of the file
  bool forced;         ///< the user forced the row's container: content does not decide
  bool anySize;        ///< a forced DIM file: its size is not checked
  bool rawKnown;       ///< a headerless geometry is known (by size or as given)
  laid::Geometry raw;  ///< that geometry
  bool geometryGiven;  ///< the user gave it
};

/// A row's verdict on a file.
enum class Claim : std::uint8_t {
  next,     ///< not this container: the next row is asked
  taken,    ///< this container
  refused,  ///< no container: no later row is asked (its bytes are indexed as D88)
};

/// What detection found of the file.
struct Detection {
  Container container;
  ContainerProblem problem;
  Archive archive;
  std::int32_t unreadMedia;  ///< a DIM media type of no known geometry; -1 otherwise
  bool noImage;              ///< the container holds no disk the reader can lay out
};

/// What a row's lay-out reads: the file's first bytes and its size, and
/// what detection settled.
struct LayOutInput {
  const std::uint8_t* head;
  std::uint64_t fileSize;
  bool anySize;
  laid::Geometry raw;
};

/// One container. `layOut` is null for D88, whose images are indexed instead.
struct ContainerRow {
  Container container;
  const char* name;   ///< containerName
  const char* title;  ///< containerTitle
  Claim (*detect)(const Probe& probe, Detection* found);
  void (*layOut)(const LayOutInput& input, laid::Layout* layout);
};

/// The rows in the order a file is tried by content: the signatures and the
/// FDI header first, as no D88 or headerless file carries them by chance;
/// then D88 by its structure; then headerless by its size.
extern const ContainerRow kContainers[];
extern const std::int32_t kContainerCount;

/// The row of `container`; null for Container::none.
const ContainerRow* rowOf(Container container);

/// The geometry a headerless file is read with: `given` checked, or (null)
/// the one the file's size names, its first bytes `head` deciding between
/// two of one size. False when there is none.
bool headerlessGeometry(const std::uint8_t* head, std::uint64_t fileSize, const DiskGeometry* given,
                        laid::Geometry* geometry);

/// Tells the file's container: by content, each row in turn until one takes
/// or refuses it; or, with `forced` (not Container::none), that row alone.
Detection detect(const Probe& probe, Container forced);

}  // namespace registry
