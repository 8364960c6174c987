// Writes the sample image to the path given as the only argument.
#include <cstdio>

#include "sample.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s OUTPUT.d88\n", argv[0]);
    return 1;
  }
  fixture::writeFile(argv[1], fixture::sampleImage());
  return 0;
}
