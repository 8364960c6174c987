/*
 * Sums up runs of consecutive records that share a track index, reading one record ahead. The
 * record that ends one run waits in the cursor and opens the next summary, so startTrackSummaries
 * must fetch the first one beforehand.
 */
#include "track_summary.h"

#include "d88_format.h"

namespace {

void add(TrackSummary* summary, const MappedRecord& mapped) {
  const bool fm = (mapped.record.density & d88::kSingleDensity) != 0;
  std::int32_t k = 0;
  while (k < summary->groupCount &&
         (summary->groups[k].n != mapped.record.n || summary->groups[k].singleDensity != fm)) {
    ++k;
  }
  // A new pair starts at 0 records, as the increment below counts this one too.
  if (k == summary->groupCount)
    summary->groups[summary->groupCount++] = TrackGroup{mapped.record.n, fm, 0};
  ++summary->groups[k].records;
  ++summary->records;
  // Oddities of 5 (kForeignId and kDeletedMark) raise marks[0] and marks[2].
  for (int bit = 0; bit < 4; ++bit)
    summary->marks[bit] += static_cast<std::int32_t>(mapped.oddities >> bit & 1);
}

}  // namespace

void startTrackSummaries(D88Image& reader, TrackSummaryCursor* cursor) {
  startSectorMap(reader, &cursor->map);
  cursor->hasNext = nextMappedRecord(reader, &cursor->map, &cursor->next);
}

bool nextTrackSummary(D88Image& reader, TrackSummaryCursor* cursor, TrackSummary* summary) {
  if (!cursor->hasNext) return false;
  summary->track = cursor->next.track;
  summary->records = 0;
  // Old group entries stay in place; only those below groupCount are valid.
  summary->groupCount = 0;
  for (std::int32_t& count : summary->marks) count = 0;
  add(summary, cursor->next);
  while ((cursor->hasNext = nextMappedRecord(reader, &cursor->map, &cursor->next)) &&
         cursor->next.track == summary->track) {
    add(summary, cursor->next);
  }
  return true;
}
