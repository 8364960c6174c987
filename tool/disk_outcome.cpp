/*
 * Lets only the first finding of damage reach the log.
 */
#include "disk_outcome.h"

#include "messages.h"

void noteDiskDamaged(DiskOutcome* outcome, Reporter& report) {
  if (outcome->damaged) return;
  outcome->damaged = true;
  reportDiskDamaged(report, outcome->disk);
}
