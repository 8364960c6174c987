#include "container_registry.h"
#include "ascii_name.h"

#include "d88_format.h"
#include "d88_plausible.h"
#include "dim.h"
#include "fdi.h"
#include "nfd.h"
#include "raw.h"
#include "signature.h"

namespace registry {

namespace {

Claim detectNfd(const Probe& probe, Detection*) {
  return probe.forced || nfd::isNfd(probe.head, probe.got) ? Claim::taken : Claim::next;
}

// Forced, the header's numbers must still agree; the file's size is not checked.
Claim detectFdi(const Probe& probe, Detection* found) {
  if (probe.got < fdi::kFieldsSize || !fdi::isFdi(probe.head, probe.forced ? 0 : probe.fileSize)) {
    return Claim::next;
  }
  // Track indices end at 163: FDI's cylinders 82 to 89 have none.
  if (fdi::cylindersOf(probe.head) > d88::kTrackCount / 2) {
    found->problem = ContainerProblem::cylindersPastTheLast;
  }
  return Claim::taken;
}

// A DIM signature on a file of the wrong size is taken for nothing else.
Claim detectDim(const Probe& probe, Detection* found) {
  if (!probe.forced && !dim::isDim(probe.head, probe.got)) return Claim::next;
  switch (dim::dimShape(probe.head, probe.fileSize, probe.anySize)) {
    case dim::DimLayout::laidOut:
      break;
    case dim::DimLayout::unknownMedia:
      // No image: its sectors cannot be placed.
      found->problem = ContainerProblem::unknownMedia;
      found->unreadMedia = probe.head[dim::kMediaOffset];
      found->noImage = true;
      break;
    case dim::DimLayout::wrongSize:
      return Claim::refused;
  }
  return Claim::taken;
}

// A first image that claims more than the file holds is the first sector of
// a headerless disk, where the file has such a disk's size. An archive is
// named, even one too short for a D88 header; any other such file is an
// empty container.
Claim detectD88(const Probe& probe, Detection* found) {
  if (probe.forced) return Claim::taken;
  const bool header = probe.got >= d88::kImageHeaderSize;
  if (header && d88::firstImagePlausible(probe.file) &&
      !(probe.rawKnown && d88::firstImagePastReach(probe.head, probe.fileSize))) {
    return Claim::taken;
  }
  found->archive = signature::archiveOf(probe.head, probe.got);
  if (found->archive != Archive::none) return Claim::refused;
  return header ? Claim::next : Claim::taken;
}

Claim detectRaw(const Probe& probe, Detection* found) {
  if (!probe.rawKnown) return Claim::next;
  if (probe.geometryGiven) {
    const std::uint64_t bytes = raw::bytesOf(probe.raw);
    found->problem = probe.fileSize > bytes   ? ContainerProblem::longerThanGeometry
                     : probe.fileSize < bytes ? ContainerProblem::cut
                                              : ContainerProblem::none;
  }
  return Claim::taken;
}

void layOutFdi(const LayOutInput& input, laid::Layout* layout) {
  fdi::layOutFdi(input.head, input.fileSize, layout);
}

void layOutNfd(const LayOutInput& input, laid::Layout* layout) {
  nfd::layOutNfd(input.head, input.fileSize, layout);
}

void layOutDim(const LayOutInput& input, laid::Layout* layout) {
  dim::layOutDim(input.head, input.fileSize, layout, input.anySize);
}

void layOutRaw(const LayOutInput& input, laid::Layout* layout) {
  raw::layOutRaw(input.raw, input.fileSize, layout);
}

}  // namespace

const ContainerRow kContainers[] = {
    {Container::nfd, "nfd", "NFD", detectNfd, layOutNfd},
    {Container::fdi, "fdi", "FDI", detectFdi, layOutFdi},
    {Container::dim, "dim", "DIM", detectDim, layOutDim},
    {Container::d88, "d88", "D88", detectD88, nullptr},
    {Container::raw, "raw", "headerless", detectRaw, layOutRaw},
};

const std::int32_t kContainerCount =
    static_cast<std::int32_t>(sizeof kContainers / sizeof kContainers[0]);

const ContainerRow* rowOf(Container container) {
  for (const ContainerRow& row : kContainers) {
    if (row.container == container) return &row;
  }
  return nullptr;
}

bool headerlessGeometry(const std::uint8_t* head, std::uint64_t fileSize, const DiskGeometry* given,
                        laid::Geometry* geometry) {
  return given != nullptr ? raw::geometryGiven(*given, geometry)
                          : raw::geometryBySize(fileSize, head, geometry);
}

Detection detect(const Probe& probe, Container forced) {
  Detection found{Container::none, ContainerProblem::none, Archive::none, -1, false};
  const ContainerRow* only = rowOf(forced);
  for (const ContainerRow& row : kContainers) {
    if (only != nullptr && &row != only) continue;
    const Claim claim = row.detect(probe, &found);
    if (claim == Claim::refused) break;
    if (claim == Claim::taken) {
      found.container = row.container;
      break;
    }
  }
  return found;
}

}  // namespace registry

const char* containerName(Container container) {
  const registry::ContainerRow* row = registry::rowOf(container);
  return row != nullptr ? row->name : "none";
}

bool containerNamed(const char* name, Container* container) {
  for (std::int32_t k = 0; k < registry::kContainerCount; ++k) {
    if (sameAsciiName(name, registry::kContainers[k].name)) {
      *container = registry::kContainers[k].container;
      return true;
    }
  }
  return false;
}

const char* containerTitle(Container container) {
  const registry::ContainerRow* row = registry::rowOf(container);
  return row != nullptr ? row->title : "D88";
}
