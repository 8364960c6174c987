/*
 * Runs two tables of cases, one electing the commonest track shape and one working out how tracks
 * are placed by side and step. A vote has to be started before shapes are cast into it, and one
 * finished tally is then asked for its winner under both tie rules. Placement cases list track
 * indices, which are turned into flag arrays and a last index before placeRawTracks is called. In
 * both halves the returned bool is checked before the result it fills in is compared.
 */
#include "track_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct VoteCase {
  const char* name;
  std::vector<TrackShapeKey> tracks;
  TrackShapeKey firstMet;
  TrackShapeKey firstToReach;
};

// A field added to the key must be compared here too, or shapes that differ only in it would pass
// as equal.
bool same(const TrackShapeKey& a, const TrackShapeKey& b) {
  return a.sectors == b.sectors && a.sizeCode == b.sizeCode && a.firstSector == b.firstSector;
}

// The two ways of settling equal counts give different shapes once a later
// shape reaches the count first: the listing keeps the first met, a
// headerless copy the first to reach it.
TEST(ShapeVote, TheMostVotesWinAndEachTieRuleDecidesEquals) {
  const TrackShapeKey a{16, 1, 1}, b{8, 2, 1}, c{26, 0, 1};
  // In the last row c has one vote while a and b have two each. a was met before b, but b gets its
  // second vote at the fourth track and a only at the fifth, so the rules name different winners.
  const VoteCase cases[] = {
      {"one shape", {a, a, a}, a, a},
      {"a majority", {b, a, a, b, a}, a, a},
      {"equals, the first met reaching the count first", {a, b, a, b}, a, a},
      {"equals, a later shape reaching the count first", {a, b, b, a}, a, b},
      {"the first sector tells shapes apart", {TrackShapeKey{16, 1, 0}, a, a}, a, a},
      {"three shapes", {c, a, b, b, a}, a, b},
  };
  for (const VoteCase& test : cases) {
    SCOPED_TRACE(test.name);
    ShapeVote vote;
    startShapeVote(&vote);
    for (const TrackShapeKey& track : test.tracks) castShapeVote(&vote, track);
    TrackShapeKey winner{};
    ASSERT_TRUE(winningShape(vote, ShapeTie::firstMet, &winner));
    EXPECT_TRUE(same(winner, test.firstMet));
    ASSERT_TRUE(winningShape(vote, ShapeTie::firstToReach, &winner));
    EXPECT_TRUE(same(winner, test.firstToReach));
  }
  // With no votes cast there is no shape to name, so the call must return false.
  ShapeVote empty;
  startShapeVote(&empty);
  TrackShapeKey winner{};
  EXPECT_FALSE(winningShape(empty, ShapeTie::firstMet, &winner));
}

struct PlacementCase {
  const char* name;
  std::vector<int> present;  // the present track indices
  std::vector<int> side1;    // of them, those with a record of head 1 or above
  bool placed;
  RawPlacement placement;
};

TEST(RawPlacement, StepsSidesAndGaps) {
  // Expected values run heads, step, tracks, cylinders. Tracks 0, 1, 2 with side 1 on track 1
  // still count as 4 tracks on 2 cylinders: only the final side is lacking. Tracks 0, 2, 4 without
  // side 1 give step 2 and 3 tracks. A hole before the last track is refused.
  const PlacementCase cases[] = {
      {"two-sided", {0, 1, 2, 3}, {1, 3}, true, {2, 1, 4, 2}},
      {"two-sided, the last side 1 lacking", {0, 1, 2}, {1}, true, {2, 1, 4, 2}},
      {"one-sided at 2 x C", {0, 2, 4}, {}, true, {1, 2, 3, 3}},
      {"one-sided at C", {0, 1, 2}, {}, true, {1, 1, 3, 3}},
      {"a gap", {0, 1, 3}, {1, 3}, false, {}},
      {"a gap at 2 x C", {0, 4}, {}, false, {}},
      {"track 0 alone", {0}, {}, true, {1, 2, 1, 1}},
  };
  for (const PlacementCase& test : cases) {
    SCOPED_TRACE(test.name);
    bool present[d88::kTrackCount] = {};
    bool side1[d88::kTrackCount] = {};
    int last = -1;
    for (const int track : test.present) {
      present[track] = true;
      // Takes the latest entry, not the largest, so a case must list its present tracks in
      // ascending order.
      last = track;
    }
    for (const int track : test.side1) side1[track] = true;
    RawPlacement placement{};
    ASSERT_EQ(placeRawTracks(present, side1, last, &placement), test.placed);
    // Refused rows carry an empty placement that only fills the column, so it is not compared.
    if (!test.placed) continue;
    EXPECT_EQ(placement.heads, test.placement.heads);
    EXPECT_EQ(placement.trackStep, test.placement.trackStep);
    EXPECT_EQ(placement.tracks, test.placement.tracks);
    EXPECT_EQ(placement.cylinders, test.placement.cylinders);
  }
}

}  // namespace
