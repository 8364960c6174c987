/*
 * Masks control bytes in one left-to-right pass that compacts the text in place, switching the C1
 * rule at each slash that starts a new component.
 */
#include "terminal_name.h"

namespace {

// The number of bytes of the control that starts `text` (`left` bytes
// remain), or 0 when none does.
int controlAt(const unsigned char* text, int left, bool utf8) {
  if (text[0] < 0x20 || text[0] == 0x7F) return 1;
  if (utf8 && text[0] == 0xC2 && left >= 2 && text[1] >= 0x80 && text[1] <= 0x9F) return 2;
  return 0;
}

}  // namespace

int maskControls(char* text, int length, bool utf8, std::uint64_t utf8Components,
                 int lastComponent) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  int to = 0;
  int component = 0;
  bool c1 = utf8 || (utf8Components & 1) != 0;
  for (int from = 0; from < length;) {
    const int control = controlAt(bytes + from, length - from, c1);
    if (control == 0 && text[from] == '/' && component < lastComponent && component < 63) {
      // Stopping at 63 keeps the shift below the mask's 64 bits.
      ++component;
      c1 = utf8 || (utf8Components >> component & 1) != 0;
    }
    // `to` never passes `from`, so no unread byte is overwritten.
    text[to++] = control > 0 ? '?' : text[from];
    from += control > 0 ? control : 1;
  }
  return to;
}
