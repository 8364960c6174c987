#include "jis_name.h"

#include <cstring>

namespace {

constexpr std::uint32_t kHalfWidthFirst = 0xFF61;  // JIS X 0201 0xA1
constexpr std::uint32_t kHalfWidthLast = 0xFF9F;   // JIS X 0201 0xDF
constexpr std::uint8_t kHalfWidthByte = 0xA1;

// Decodes one UTF-8 character at `p` into `code`; returns the bytes it took,
// 0 for bytes that are no UTF-8 (overlong forms and surrogates included).
int decodeUtf8(const unsigned char* p, std::uint32_t* code) {
  if (p[0] < 0x80) {
    *code = p[0];
    return 1;
  }
  int length = 0;
  std::uint32_t value = 0, least = 0;
  if ((p[0] & 0xE0) == 0xC0) {
    length = 2, value = p[0] & 0x1Fu, least = 0x80;
  } else if ((p[0] & 0xF0) == 0xE0) {
    length = 3, value = p[0] & 0x0Fu, least = 0x800;
  } else if ((p[0] & 0xF8) == 0xF0) {
    length = 4, value = p[0] & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    value = value << 6 | (p[k] & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

}  // namespace

writing::Status encodeJisName(const char* utf8, int baseLimit, int extensionLimit,
                              std::uint8_t* out, int* length) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  int base = 0, extension = 0, written = 0;
  bool dotted = false;
  bool tooLong = false;
  while (*p != 0) {
    std::uint32_t code = 0;
    const int taken = decodeUtf8(p, &code);
    if (taken == 0) return writing::Status::badCharacter;
    p += taken;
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
