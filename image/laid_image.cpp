// The reader's side for containers other than D88: telling the container by
// content when a file is opened, and serving the disk laid out from its
// header by the same calls as a D88 image's.
#include <cstring>

#include "d88_image.h"
#include "dim.h"
#include "fdi.h"
#include "nfd.h"
#include "raw.h"
#include "signature.h"

void D88Image::setGeometry(const DiskGeometry* geometry) {
  geometryGiven_ = geometry != nullptr;
  if (geometry != nullptr) geometry_ = *geometry;
}

void D88Image::setContainer(Container container) { forced_ = container; }

bool D88Image::trackPresent(std::int32_t track) const {
  if (baseOffset_ < 0 || track < 0 || track >= d88::kTrackCount) return false;
  return laidOut_ ? layout_.tracks[track].present : trackTableEntry(track) != 0;
}

void D88Image::detectContainer() {
  container_ = Container::none;
  problem_ = ContainerProblem::none;
  archive_ = Archive::none;
  unreadMedia_ = -1;
  imageCount_ = 0;
  fileSize_ = 0;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long end = std::ftell(file_);
    fileSize_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }
  streamChunk_ = -1;  // the stream has moved
  std::memset(head_, 0, sizeof head_);
  const auto got = static_cast<std::int32_t>(readAt(0, head_, sizeof head_));
  // A geometry given makes any file headerless; a container forced is taken
  // whatever the content says.
  const Container forced = geometryGiven_ ? Container::raw : forced_;
  dimAnySize_ = forced == Container::dim;
  if (forced == Container::d88) {
    container_ = Container::d88;
    indexImages();
    return;
  }

  // By content, in this order: the signatures and the FDI header first, as
  // no D88 or headerless file carries them by chance.
  const bool byContent = forced == Container::none;
  if ((byContent && nfd::isNfd(head_, got)) || forced == Container::nfd) {
    container_ = Container::nfd;
  } else if ((byContent || forced == Container::fdi) && got >= fdi::kFieldsSize &&
             fdi::isFdi(head_, byContent ? fileSize_ : 0)) {
    container_ = Container::fdi;
  } else if ((byContent && dim::isDim(head_, got)) || forced == Container::dim) {
    laid::clear(&layout_);
    switch (dim::layOutDim(head_, fileSize_, &layout_, dimAnySize_)) {
      case dim::DimLayout::laidOut: container_ = Container::dim; break;
      case dim::DimLayout::unknownMedia:
        container_ = Container::dim;
        problem_ = ContainerProblem::unknownMedia;
        unreadMedia_ = head_[dim::kMediaOffset];
        return;  // no image: its sectors cannot be placed
      case dim::DimLayout::wrongSize: break;  // none: not taken for anything else
    }
    if (container_ == Container::none) {
      indexImages();
      return;
    }
  }
  if (container_ == Container::none) {
    indexImages();
    if (forced != Container::none && forced != Container::raw) return;  // its header is unreadable
    raw::RawLayout geometry{};
    const bool known = geometryGiven_ ? raw::geometryGiven(geometry_, &geometry)
                                      : raw::geometryBySize(fileSize_, head_, &geometry);
    if (byContent) {
      // A first image that claims more than the file holds is the first
      // sector of a headerless disk, where the file has such a disk's size.
      container_ = Container::d88;
      if (imageCount_ > 0 && firstImagePlausible() && !(known && firstImagePastReach())) return;
      // An archive is named, even one too short for a D88 header; any other
      // such file is an empty container.
      archive_ = signature::archiveOf(head_, got);
      if (imageCount_ == 0) {
        if (archive_ != Archive::none) container_ = Container::none;
        return;
      }
      container_ = Container::none;
      if (archive_ != Archive::none) return;
    }
    if (!known) return;
    container_ = Container::raw;
    rawGeometry_ = geometry;
    if (geometryGiven_) {
      const std::uint64_t bytes = raw::bytesOf(geometry);
      problem_ = fileSize_ > bytes   ? ContainerProblem::longerThanGeometry
                 : fileSize_ < bytes ? ContainerProblem::cut
                                     : ContainerProblem::none;
    }
  } else if (container_ == Container::fdi && fdi::cylindersOf(head_) > d88::kTrackCount / 2) {
    // Track indices end at 163: FDI's cylinders 82 to 89 have none.
    problem_ = ContainerProblem::cylindersPastTheLast;
  }
  imageCount_ = 1;
  // The disk's layout, to tell its problems now; selecting it lays it out again.
  laidOut_ = false;
  if (selectImage(0)) {
    if (problem_ == ContainerProblem::none) problem_ = layout_.problem;
    selectImage(-1);
  }
}

bool D88Image::selectLaidOut() {
  laid::clear(&layout_);
  switch (container_) {
    case Container::fdi: fdi::layOutFdi(head_, fileSize_, &layout_); break;
    case Container::nfd: nfd::layOutNfd(head_, fileSize_, &layout_); break;
    case Container::dim: dim::layOutDim(head_, fileSize_, &layout_, dimAnySize_); break;
    case Container::raw: raw::layOutRaw(rawGeometry_, fileSize_, &layout_); break;
    case Container::d88:
    case Container::none: return false;
  }
  laidOut_ = true;
  baseOffset_ = 0;
  diskSize_ = layout_.bytes;
  mediaType_ = layout_.mediaType;
  writeProtected_ = layout_.writeProtected;
  std::memcpy(diskName_, layout_.name, sizeof diskName_);
  for (std::uint32_t& entry : trackTable_) entry = 0;
  recordsWalked_ += static_cast<std::uint64_t>(layout_.recordCount);
  return true;
}

std::int32_t D88Image::readLaidOut(std::int32_t track, std::int32_t c, std::int32_t h,
                                   std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                   std::int32_t capacity) {
  if (track < 0 || track >= d88::kTrackCount || capacity <= 0) return 0;
  const laid::Track& t = layout_.tracks[track];
  // The first record of the ID, as in D88; a track holds at most 64.
  for (std::int32_t k = t.first; k < t.first + t.count; ++k) {
    const laid::Record& record = layout_.records[k];
    if (record.c != c || record.h != h || record.r != r || record.n != n) continue;
    const std::size_t wanted =
        capacity < record.length ? static_cast<std::size_t>(capacity) : record.length;
    return static_cast<std::int32_t>(readAt(record.dataOffset, dest, wanted));
  }
  return 0;
}

std::int32_t D88Image::laidOutTrackIds(std::int32_t track, std::uint8_t* dest,
                                       std::int32_t capacity) const {
  if (track < 0 || track >= d88::kTrackCount) return 0;
  const laid::Track& t = layout_.tracks[track];
  std::int32_t total = 0;
  for (std::int32_t k = t.first; k < t.first + t.count && capacity - total >= d88::kSectorIdSize; ++k) {
    const laid::Record& record = layout_.records[k];
    dest[total] = record.c;
    dest[total + 1] = record.h;
    dest[total + 2] = record.r;
    dest[total + 3] = record.n;
    total += d88::kSectorIdSize;
  }
  return total;
}

bool D88Image::nextLaidOutRecord(D88RecordWalk* walk, D88Record* record) const {
  // A laid-out walk's `next` is its track index × 65,536 and the place of its
  // next record in the track.
  if (walk->next < 0) return false;
  const auto track = static_cast<std::int32_t>(walk->next >> 16);
  const auto place = static_cast<std::int32_t>(walk->next & 0xFFFF);
  const laid::Track& t = layout_.tracks[track];
  if (place >= t.count) {
    walk->next = -1;
    walk->cut = t.cut;  // the file ended before the track's last records
    return false;
  }
  const laid::Record& laidRecord = layout_.records[t.first + place];
  ++walk->index;
  ++walk->next;
  *record = D88Record{laidRecord.c,       laidRecord.h,
                      laidRecord.r,       laidRecord.n,
                      static_cast<std::uint16_t>(t.count),
                      laidRecord.density, laidRecord.deleted,
                      laidRecord.status,  laidRecord.length,
                      laidRecord.dataOffset};
  return true;
}

bool D88Image::startLaidOutWalk(std::int32_t track, D88RecordWalk* walk) const {
  *walk = D88RecordWalk{-1, 0, false};
  if (!trackPresent(track)) return false;
  walk->next = std::int64_t{track} << 16;
  return true;
}
