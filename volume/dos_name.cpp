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

namespace {

// A Shift-JIS lead byte: the byte after it is the second of its character.
bool isLeadByte(std::uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0; }

int fieldLength(const std::uint8_t* field, int size) {
  int length = 0;
  while (length < size && field[length] != ' ') ++length;
  return length;
}

// Lowers the letters of `field` up to its first space, written at `name` + `at`.
void lowerField(const std::uint8_t* field, int size, char* name, int at) {
  const int length = fieldLength(field, size);
  for (int k = 0; k < length; ++k) {
    if (isLeadByte(field[k])) {
      ++k;  // its second byte, which may look like a letter, stays
    } else if (field[k] >= 'A' && field[k] <= 'Z') {
      name[at + k] = static_cast<char>(field[k] + ('a' - 'A'));
    }
  }
}

}  // namespace

void buildCasedName(const std::uint8_t* entry, int caseBits, char* name) {
  buildOutputName(entry, name);
  // A 0 byte ends the name early: nothing past it is touched.
  int end = 0;
  while (name[end] != '\0') ++end;
  const int base = fieldLength(entry, kBaseNameSize);
  if ((caseBits & kLowerCaseBase) != 0 && base <= end) lowerField(entry, kBaseNameSize, name, 0);
  if ((caseBits & kLowerCaseExtension) != 0 && entry[kExtensionOffset] != ' ' &&
      base + 1 + fieldLength(entry + kExtensionOffset, kExtensionSize) <= end) {
    lowerField(entry + kExtensionOffset, kExtensionSize, name, base + 1);
  }
}
