#include "dos_name.h"

namespace {

constexpr int kBaseNameSize = 8;
constexpr int kExtensionOffset = 8;
constexpr int kExtensionSize = 3;

// Appends the bytes of `field` up to its first space; returns the new length.
int appendField(const std::uint8_t* field, int size, char* name, int length) {
  for (int k = 0; k < size && field[k] != ' '; ++k) name[length++] = static_cast<char>(field[k]);
  return length;
}

}  // namespace

void buildOutputName(const std::uint8_t* entry, char* name) {
  int length = appendField(entry, kBaseNameSize, name, 0);
  if (entry[kExtensionOffset] != ' ') {
    name[length++] = '.';
    length = appendField(entry + kExtensionOffset, kExtensionSize, name, length);
  }
  name[length] = '\0';
}
