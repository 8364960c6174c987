/*
 * Sends each step as one line to the test, then blocks until answered; separately, matches
 * facility names against the environment.
 */
#include "test_point.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

void testPoint(const char* step, const char* name) {
  char line[4096];
  const std::size_t stepLength = std::strlen(step);
  std::size_t nameLength = std::strlen(name);
  // Only the name is cut to fit: a 4-byte step leaves it 4090 bytes.
  if (stepLength + nameLength + 2 > sizeof line) nameLength = sizeof line - stepLength - 2;
  std::memcpy(line, step, stepLength);
  line[stepLength] = ' ';
  std::memcpy(line + stepLength + 1, name, nameLength);
  line[stepLength + 1 + nameLength] = '\n';
  if (write(3, line, stepLength + nameLength + 2) < 0) return;
  char reply;
  // Only an interrupting signal repeats the wait; end of file ends it too.
  while (read(4, &reply, 1) < 0 && errno == EINTR) {
  }
}

bool testWithout(const char* facility) {
  // Looked up once, at the first call; later calls reuse the pointer.
  static const char* const without = std::getenv("D88UNPACK_WITHOUT");
  return without != nullptr && std::strcmp(without, facility) == 0;
}
