/*
 * Builds a SectorFace inside the reader's own storage_ bytes and passes each public call on to it
 * with the same arguments, returning its result unchanged. The constructor creates the face and
 * the destructor ends it, so it lives exactly as long as the reader. Both face() overloads are the
 * way from the raw bytes to that object. No checks are made here: what a call accepts, and what it
 * gives before a file is open, is settled by SectorFace.
 */
#include "d88_image.h"

#include <new>

#include "sector_face.h"

// A face that outgrows the storage stops the build here; without this the constructor would write
// past the end of storage_. An equal size still passes.
static_assert(sizeof(SectorFace) <= D88Image::kStorageBytes, "the reader's storage holds its face");
// Checks the face against a literal 8, not against storage_ itself, so the two must be kept in
// step: a face aligned to 16 fails here.
static_assert(alignof(SectorFace) <= 8, "the reader's storage is aligned for its face");

// Placement new constructs the face in storage_ and allocates nothing itself, so there is no
// pointer to keep or delete.
D88Image::D88Image() { new (storage_) SectorFace(); }

// An object made by placement new is not destroyed with the bytes that hold it, so its destructor
// is called by hand, once.
D88Image::~D88Image() { face().~SectorFace(); }

// The cast alone yields a pointer to the bytes; std::launder makes it one to the face living
// there. Valid only between constructor and destructor.
SectorFace& D88Image::face() { return *std::launder(reinterpret_cast<SectorFace*>(storage_)); }

// Keeps the face const, so the const methods below can call only its const members.
const SectorFace& D88Image::face() const {
  return *std::launder(reinterpret_cast<const SectorFace*>(storage_));
}

bool D88Image::open(const char* path) { return face().open(path); }

bool D88Image::adopt(std::FILE* stream) { return face().adopt(stream); }
std::FILE* D88Image::release() { return face().release(); }

bool D88Image::adoptBytes(const std::uint8_t* bytes, std::size_t size) {
  return face().adoptBytes(bytes, size);
}

bool D88Image::adoptStore(const store::SectorStore& written) { return face().adoptStore(written); }

void D88Image::setGeometry(const DiskGeometry* geometry) { face().setGeometry(geometry); }

void D88Image::setContainer(Container container) { face().setContainer(container); }

Archive D88Image::archive() const { return face().archive(); }

Container D88Image::container() const { return face().container(); }

ContainerProblem D88Image::containerProblem() const { return face().containerProblem(); }

std::int32_t D88Image::unreadMediaType() const { return face().unreadMediaType(); }

bool D88Image::storesD88() const { return face().storesD88(); }

bool D88Image::imageDamaged() const { return face().imageDamaged(); }

bool D88Image::trackPresent(std::int32_t track) const { return face().trackPresent(track); }

std::int32_t D88Image::imageCount() const { return face().imageCount(); }

bool D88Image::selectImage(std::int32_t index) { return face().selectImage(index); }

void D88Image::setSectorRange(std::int32_t first, std::int32_t last) {
  face().setSectorRange(first, last);
}

const char* D88Image::diskName() const { return face().diskName(); }

std::int32_t D88Image::mediaType() const { return face().mediaType(); }

bool D88Image::writeProtected() const { return face().writeProtected(); }

std::int32_t D88Image::imageOffset() const { return face().imageOffset(); }

std::uint32_t D88Image::diskSize() const { return face().diskSize(); }

std::int32_t D88Image::readSector(std::int32_t track, std::int32_t c, std::int32_t h,
                                  std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                  std::int32_t capacity) {
  return face().readSector(track, c, h, r, n, dest, capacity);
}

std::int32_t D88Image::readSectors(std::int32_t track, std::int32_t c, std::int32_t h,
                                   std::int32_t r, std::int32_t n, std::uint8_t* dest,
                                   std::int32_t length) {
  return face().readSectors(track, c, h, r, n, dest, length);
}

std::int32_t D88Image::copiedByLastRead() const { return face().copiedByLastRead(); }

std::int32_t D88Image::readTrackIds(std::int32_t track, std::uint8_t* dest, std::int32_t capacity) {
  return face().readTrackIds(track, dest, capacity);
}

bool D88Image::startRecordWalk(std::int32_t track, D88RecordWalk* walk) const {
  return face().startRecordWalk(track, walk);
}

bool D88Image::nextRecord(D88RecordWalk* walk, D88Record* record) {
  return face().nextRecord(walk, record);
}

std::int32_t D88Image::readImageBytes(std::uint32_t offset, std::uint8_t* dest,
                                      std::int32_t capacity) {
  return face().readImageBytes(offset, dest, capacity);
}

std::uint32_t D88Image::trackTableEntry(std::int32_t track) const {
  return face().trackTableEntry(track);
}

std::uint64_t D88Image::recordsWalked() const { return face().recordsWalked(); }
