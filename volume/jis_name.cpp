/*
 * Turns a UTF-8 name into the single-byte form a directory stores, and such a form into
 * space-padded fields. encodeJisName checks the text and yields a byte string that still holds its
 * dot; layJisName takes a string of that form and splits it at the first dot. Neither keeps state,
 * and the limits and field sizes come from the caller.
 */
#include "jis_name.h"

#include <cstring>

#include "utf8_decode.h"

namespace {

constexpr std::uint32_t kHalfWidthFirst = 0xFF61;  // JIS X 0201 0xA1
constexpr std::uint32_t kHalfWidthLast = 0xFF9F;   // JIS X 0201 0xDF
constexpr std::uint8_t kHalfWidthByte = 0xA1;

}  // namespace

writing::Status encodeJisName(const char* utf8, int baseLimit, int extensionLimit,
                              std::uint8_t* out, int* length) {
  const char* const end = utf8 + std::strlen(utf8);
  int base = 0, extension = 0, written = 0;
  bool dotted = false;
  bool tooLong = false;
  // The scan goes on after a part has grown too long, so a bad character further along is still
  // reported as badCharacter, ahead of nameDoesNotFit.
  for (const char* p = utf8; p < end;) {
    std::uint32_t code = 0;
    if (!nextUtf8(&p, end, &code)) return writing::Status::badCharacter;
    std::uint8_t byte = 0;
    if (code == '.' && extensionLimit >= 0) {
      if (dotted) return writing::Status::badCharacter;
      dotted = true;
      if (written < kMaxJisNameBytes) out[written++] = '.';
      continue;
    }
    if (code >= 0x21 && code <= 0x7E) {
      byte = static_cast<std::uint8_t>(code);
    } else if (code >= kHalfWidthFirst && code <= kHalfWidthLast) {
      // U+FF71, for one, becomes 0xA1 + 0x10 = 0xB1.
      byte = static_cast<std::uint8_t>(kHalfWidthByte + (code - kHalfWidthFirst));
    } else {
      return writing::Status::badCharacter;
    }
    int& part = dotted ? extension : base;
    ++part;
    if (part > (dotted ? extensionLimit : baseLimit)) tooLong = true;
    if (!tooLong && written < kMaxJisNameBytes) out[written++] = byte;
  }
  if (tooLong || base == 0) return writing::Status::nameDoesNotFit;
  if (dotted && extension == 0) --written;  // "NAME." is NAME
  *length = written;
  return writing::Status::done;
}

bool layJisName(const std::uint8_t* name, int length, std::uint8_t* base, int baseSize,
                std::uint8_t* extension, int extensionSize) {
  int dot = length;
  if (extensionSize > 0) {
    for (int k = 0; k < length; ++k) {
      if (name[k] == '.') {
        dot = k;
        break;
      }
    }
  }
  const int extensionLength = dot < length ? length - dot - 1 : 0;
  // Nothing is written before the lengths pass. With an extension field, dot is 0 both for an
  // empty name and for one like ".BAS", so one test refuses both.
  if (dot == 0 || dot > baseSize || extensionLength > extensionSize) return false;
  std::memset(base, ' ', static_cast<std::size_t>(baseSize));
  std::memcpy(base, name, static_cast<std::size_t>(dot));
  if (extensionSize > 0) {
    std::memset(extension, ' ', static_cast<std::size_t>(extensionSize));
    if (extensionLength > 0)
      std::memcpy(extension, name + dot + 1, static_cast<std::size_t>(extensionLength));
  }
  return true;
}
