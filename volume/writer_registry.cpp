/*
 * Ties each file system that can be written to its media table and its writer's functions, so that
 * callers go through a row's pointers. writerOf picks the row, and mediaNamed then searches that
 * row's media only. The rows are filled by position, so their values must keep the order of
 * WriterRow's fields.
 */
#include "writer_registry.h"

#include "ascii_name.h"
#include "fat_write.h"
#include "fbasic_write.h"
#include "flat_write.h"
#include "hubasic_write.h"
#include "n88basic_write.h"

namespace {

// The registry, one row per file system written.
const WriterRow kWriters[] = {
    {FileSystem::fat, kFatMedias, kFatMediaCount, 8, formatFat, addFat, deleteFat, encodeFatName,
     addFatFolder, "255 characters", true, nullptr, 0, fatClustersHeldOnce},
    {FileSystem::n88basic, kN88BasicMedia, kN88BasicMediaCount, 0, formatN88Basic, addN88Basic,
     deleteN88Basic, encodeN88BasicName, nullptr, "6.3", false, storedN88BasicFile, 256, nullptr},
    {FileSystem::hubasic, kHuBasicMedia, kHuBasicMediaCount, 0, formatHuBasic, addHuBasic,
     deleteHuBasic, encodeHuBasicName, nullptr, "13.3", false, storedHuBasicFile, 0, nullptr},
    {FileSystem::fbasic, kFBasicMedia, kFBasicMediaCount, 0, formatFBasic, addFBasic, deleteFBasic,
     encodeFBasicName, nullptr, "8", false, storedFBasicFile, 256, nullptr},
    {FileSystem::flat, kFlatMedia, kFlatMediaCount, 0, formatFlat, addFlat, deleteFlat,
     encodeFlatName, nullptr, "8.3", false, nullptr, 0, nullptr},
};

}  // namespace

const WriterRow* writerOf(FileSystem system) {
  for (const WriterRow& row : kWriters) {
    // The pointer is into the static table, so it stays valid and is not the caller's to free.
    if (row.system == system) return &row;
  }
  // Test for this null before dereferencing the row for mediaNamed, which takes a reference.
  return nullptr;
}

const writing::Media* mediaNamed(const WriterRow& row, const char* name) {
  for (int k = 0; k < row.mediaCount; ++k) {
    // The first match wins, so a later media of the same name would never be found.
    if (sameAsciiName(name, row.medias[k].name)) return &row.medias[k];
  }
  // The row's defaultMedia is not applied here: an unknown name gives null, not the default.
  return nullptr;
}
