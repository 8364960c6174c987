// The checks around a change: the volume is sound before it is written, and
// after it the disk, read back through the reader, holds every file written.
#pragma once

#include "pack_job.h"
#include "volume.h"
#include "volume_write.h"
#include "writer_registry.h"

/// True when the volume mounted in `volume` on `reader`'s current image is
/// one d88unpack reads whole: every folder walked, every file's bytes read,
/// nothing damaged.
bool volumeSound(D88Image& reader, Volume& volume, std::uint8_t* piece);

/// The file `item` is written as: its bytes, its name, and the kind and
/// addresses the options give.
writing::NewFile newFileOf(const PackJob& job, const PackItem& item);

/// Reads the job's store in place as the disk it composes (nothing is
/// composed for it), mounts `system` on it and checks that every item written comes back under
/// its name with its bytes as `writer` stores them (its stored form, and
/// zeros to the end of its last sector where the reader gives whole
/// sectors), and (--delete) that every name removed is gone. Names compare
/// as UTF-8 where the writer's do (FAT's long names and code page 932), else
/// as the stored bytes. False when one does not.
bool readBack(PackJob& job, FileSystem system, const WriterRow& writer);
