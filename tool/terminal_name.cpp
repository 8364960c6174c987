#include "terminal_name.h"

#include "host/host.h"

namespace {

// The length of the well-formed UTF-8 character that starts `text` (`left`
// bytes remain), its value in `*value`; 0 when none does. Strict, as a
// terminal decodes: no overlong form, no surrogate, nothing past U+10FFFF.
int utf8CharacterLength(const unsigned char* text, int left, std::uint32_t* value) {
  const unsigned char lead = text[0];
  int length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || left < length || text[1] < low || text[1] > high) return 0;
  std::uint32_t code = lead & (0x7Fu >> length);
  for (int k = 1; k < length; ++k) {
    if ((text[k] & 0xC0) != 0x80) return 0;
    code = code << 6 | (text[k] & 0x3Fu);
  }
  *value = code;
  return length;
}

// The number of bytes of the control that starts `text` (`left` bytes
// remain) as a terminal that reads UTF-8 takes it, or 0 when none does;
// `*keep` is set to the bytes of a character that is kept whole.
int utf8ControlAt(const unsigned char* text, int left, int* keep) {
  *keep = 1;
  if (text[0] < 0x20 || text[0] == 0x7F) return 1;
  std::uint32_t value = 0;
  const int length = utf8CharacterLength(text, left, &value);
  if (length == 0) return text[0] >= 0x80 && text[0] <= 0x9F ? 1 : 0;
  const bool control = (value >= 0x80 && value <= 0x9F) || (value >= 0x202A && value <= 0x202E) ||
                       (value >= 0x2066 && value <= 0x2069);
  *keep = length;
  return control ? length : 0;
}

// As utf8ControlAt for a terminal of one byte a character: C0 and DEL, and
// with `c1` the C1 controls of UTF-8 text.
int controlAt(const unsigned char* text, int left, bool c1) {
  if (text[0] < 0x20 || text[0] == 0x7F) return 1;
  if (c1 && text[0] == 0xC2 && left >= 2 && text[1] >= 0x80 && text[1] <= 0x9F) return 2;
  return 0;
}

}  // namespace

Masking maskingFor(bool decoded) {
  return userEncodingIsUtf8() ? Masking::utf8 : decoded ? Masking::c0AndC1 : Masking::c0;
}

int maskControls(char* text, int length, Masking masking, std::uint64_t utf8Components,
                 int lastComponent) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  int to = 0;
  if (masking == Masking::utf8) {
    for (int from = 0; from < length;) {
      int keep = 1;
      const int control = utf8ControlAt(bytes + from, length - from, &keep);
      if (control > 0) {
        text[to++] = '?';
        from += control;
        continue;
      }
      for (int k = 0; k < keep; ++k) text[to++] = text[from++];
    }
    return to;
  }
  int component = 0;
  bool c1 = masking == Masking::c0AndC1 || (utf8Components & 1) != 0;
  for (int from = 0; from < length;) {
    const int control = controlAt(bytes + from, length - from, c1);
    if (control == 0 && text[from] == '/' && component < lastComponent && component < 63) {
      ++component;
      c1 = masking == Masking::c0AndC1 || (utf8Components >> component & 1) != 0;
    }
    text[to++] = control > 0 ? '?' : text[from];
    from += control > 0 ? control : 1;
  }
  return to;
}
