// What became of the disk being read, kept by its job and told once: every
// part of the run that finds the disk damaged notes it here, and the first
// note reports it, at the point where it was found, so that a log keeps the
// order of its lines.
#pragma once

struct Reporter;

struct DiskOutcome {
  int disk;      ///< the disk's number, from 1
  bool damaged;  ///< "disk N: damaged" was reported
};

/// Starts the outcome of disk `disk`: nothing reported yet.
inline void startDiskOutcome(DiskOutcome* outcome, int disk) {
  *outcome = DiskOutcome{disk, false};
}

/// Notes that the current disk is damaged, reporting "disk N: damaged" the
/// first time only.
void noteDiskDamaged(DiskOutcome* outcome, Reporter& report);
