// A run of d88pack: everything it keeps, allocated once at its start (the
// readers and the store are large), so that no function keeps a variable at
// file scope and nothing is allocated per file or per sector.
#pragma once

#include <cstdint>
#include <ctime>

#include "d88_image.h"
#include "messages.h"
#include "pack_options.h"
#include "sector_store.h"
#include "volume.h"
#include "volume_entry.h"

/// The most files and folders one run stores, and the bytes of their names.
constexpr int kMaxItems = 4096;
constexpr std::uint32_t kNameArenaBytes = 1u << 20;
/// The bytes of all files one run stores, kept for the read-back: more than
/// any disk holds. They are the store's lent room, half its data.
constexpr std::uint32_t kContentBytes = store::kDataBytes / 2;

/// One file or folder to store.
struct PackItem {
  const char* source;  ///< its path on the host; for --delete null
  const char* stored;  ///< its name on the volume, as the writer's encoder gave it
  int storedLength;
  bool folder;
  std::int64_t modified;    ///< seconds since 1970; -1 for none
  std::uint32_t contentAt;  ///< where its bytes are in PackJob::content
  std::uint32_t size;
  bool seen;     ///< the read-back met it with its bytes
  bool skipped;  ///< -n kept the name's old file: not written
};

struct PackJob {
  PackOptions options;
  /// How the run's messages are written, chosen in main.
  const MessageSettings* messages;
  D88Image reader;  ///< the image as it was
  D88Image check;   ///< the changed disk, read back
  store::SectorStore disk;
  Volume volume;
  PackItem items[kMaxItems];
  int itemCount;
  char names[kNameArenaBytes];
  std::uint32_t namesUsed;
  /// The files' bytes, read straight into the store's lent room: the
  /// sectors a writer stores whole from them are not copied.
  std::uint8_t* content;
  std::uint32_t contentUsed;
  std::uint8_t piece[kPieceSize];
  std::uint8_t copy[1 << 20];  ///< the image's bytes on their way to the new file
};
