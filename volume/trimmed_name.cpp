/*
 * Measures each padded field from its end, then copies base, dot and extension through one running
 * index.
 */
#include "trimmed_name.h"

namespace {

int trimmedSize(const std::uint8_t* field, int size) {
  while (size > 0 && field[size - 1] == ' ') --size;
  return size;
}

}  // namespace

void buildTrimmedName(const std::uint8_t* base, int baseSize, const std::uint8_t* extension,
                      int extensionSize, char* name) {
  int length = 0;
  for (int k = 0, end = trimmedSize(base, baseSize); k < end; ++k) {
    name[length++] = static_cast<char>(base[k]);
  }
  // An extension of three spaces measures 0, so base "AB  " becomes "AB", with no dot.
  if (const int end = trimmedSize(extension, extensionSize); end > 0) {
    name[length++] = '.';
    for (int k = 0; k < end; ++k) name[length++] = static_cast<char>(extension[k]);
  }
  name[length] = '\0';
}
