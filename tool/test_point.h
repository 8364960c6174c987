// Points where a run of the test build stops until the test lets it go on,
// so that a test can race the run or interrupt it at a chosen step,
// deterministically. Nothing in the product build.
#pragma once

#ifdef D88UNPACK_TEST_POINTS
/// Writes "STEP NAME\n" to descriptor 3 and waits for one byte on
/// descriptor 4; does nothing when descriptor 3 is not open.
void testPoint(const char* step, const char* name);
/// True when the environment's D88UNPACK_WITHOUT names `facility`: the run
/// then does as where the system lacks it.
bool testWithout(const char* facility);
#else
inline void testPoint(const char*, const char*) {}
inline bool testWithout(const char*) { return false; }
#endif
