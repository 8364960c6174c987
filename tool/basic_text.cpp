#include "basic_text.h"

#include <algorithm>
#include <cstring>

#include "little_endian.h"
#include "microsoft_float.h"

namespace {

// What the bytes of a line's body are, where it stands.
enum Mode {
  kCode,        // tokens, constants and ASCII
  kString,      // after ": to the next " or the line's end
  kRemark,      // after REM or ': to the line's end
  kData,        // after DATA: to the next : outside quotes
  kDataString,  // a quoted string inside DATA
};

constexpr std::uint8_t kEndOfFile = 0x1A;
constexpr std::uint8_t kQuote = '"';
constexpr std::uint8_t kColon = ':';

// N88-BASIC's bytes in a line's body.
constexpr std::uint8_t kN88Octal = 0x0B;       // + 16 bits: &O
constexpr std::uint8_t kN88Hex = 0x0C;         // + 16 bits: &H
constexpr std::uint8_t kN88Address = 0x0D;     // + 16 bits: a line's address
constexpr std::uint8_t kN88LineNumber = 0x0E;  // + 16 bits
constexpr std::uint8_t kN88Byte = 0x0F;        // + 8 bits: 10 to 255
constexpr std::uint8_t kN88Zero = 0x11;        // 0x11 to 0x1A: the digits
constexpr std::uint8_t kN88Nine = 0x1A;
constexpr std::uint8_t kN88Integer = 0x1C;     // + 16 bits, signed
constexpr std::uint8_t kN88Single = 0x1D;      // + 4 bytes
constexpr std::uint8_t kN88Double = 0x1F;      // + 8 bytes
constexpr std::uint8_t kN88Data = 0x84;
constexpr std::uint8_t kN88Remark = 0x8F;
constexpr std::uint8_t kN88Else = 0x9F;
constexpr std::uint8_t kN88Apostrophe = 0xE9;

// Hu-BASIC's.
constexpr std::uint8_t kHuZero = 0x01;  // 0x01 to 0x0A: the digits
constexpr std::uint8_t kHuNine = 0x0A;
constexpr std::uint8_t kHuLineNumber = 0x0B;  // + 16 bits
constexpr std::uint8_t kHuOctal = 0x0D;       // + 16 bits: &O
constexpr std::uint8_t kHuBinary = 0x0E;      // + 16 bits: &B
constexpr std::uint8_t kHuHex = 0x0F;         // + 16 bits: &H
constexpr std::uint8_t kHuInteger = 0x12;     // + 16 bits, signed
constexpr std::uint8_t kHuSingle = 0x15;      // + 5 bytes
constexpr std::uint8_t kHuDouble = 0x18;      // + 8 bytes
constexpr std::uint8_t kHuData = 0x94;
constexpr std::uint8_t kHuRemark = 0x97;
constexpr std::uint8_t kHuApostrophe = '\'';

// A Hu-BASIC line holds at least its length, its number and its final 0x00.
constexpr std::uint32_t kHuShortestLine = 5;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The bytes that list as themselves, with nothing held back, by -u, dialect
// (N88-BASIC, Hu-BASIC) and mode: in code printable ASCII but for the colon,
// the quote and (Hu-BASIC) the apostrophe; in text every byte but 0x00 and
// the bytes that end that text, those of 0x80 and above only without -u.
struct ListedAsItself {
  std::uint8_t same[2][2][5][256];
  constexpr ListedAsItself() : same{} {
    for (int utf8 = 0; utf8 < 2; ++utf8) {
      for (int dialect = 0; dialect < 2; ++dialect) {
        for (int byte = 1; byte < (utf8 != 0 ? 0x80 : 0x100); ++byte) {
          const bool ends = byte == kQuote || byte == kColon;
          same[utf8][dialect][kCode][byte] =
              byte >= 0x20 && byte < 0x7F && !ends && !(dialect == 1 && byte == kHuApostrophe);
          same[utf8][dialect][kString][byte] = byte != kQuote;
          same[utf8][dialect][kRemark][byte] = 1;
          same[utf8][dialect][kData][byte] = !ends;
          same[utf8][dialect][kDataString][byte] = byte != kQuote;
        }
      }
    }
  }
};
constexpr ListedAsItself kListedAsItselfTable;
constexpr const std::uint8_t (&kListedAsItself)[2][2][5][256] = kListedAsItselfTable.same;

char* append(char* at, const char* text) {
  while (*text != '\0') *at++ = *text++;
  return at;
}

char* appendUnsigned(char* at, std::uint32_t value, std::uint32_t base, const char* prefix) {
  at = append(at, prefix);
  char reversed[16];
  int count = 0;
  do {
    reversed[count++] = kHexDigits[value % base];
    value /= base;
  } while (value != 0);
  while (count > 0) *at++ = reversed[--count];
  return at;
}

char* appendSigned(char* at, std::int32_t value) {
  if (value < 0) *at++ = '-';
  return appendUnsigned(at, static_cast<std::uint32_t>(value < 0 ? -value : value), 10, "");
}

// A byte written as stored; with -u as JIS X 0201 in UTF-8 (below 0x80 as
// ASCII, 0xA1 to 0xDF half-width katakana), any other as \xNN.
char* appendStored(char* at, bool utf8, std::uint8_t byte) {
  if (!utf8 || byte < 0x80) {
    *at++ = static_cast<char>(byte);
  } else if (byte >= 0xA1 && byte <= 0xDF) {  // U+FF61 on
    *at++ = static_cast<char>(0xEF);
    *at++ = static_cast<char>(byte < 0xC0 ? 0xBD : 0xBE);
    *at++ = static_cast<char>(byte < 0xC0 ? byte : byte - 0x40);
  } else {
    *at++ = '\\';
    *at++ = 'x';
    *at++ = kHexDigits[byte >> 4];
    *at++ = kHexDigits[byte & 0xF];
  }
  return at;
}

// The bytes after a prefix that its constant takes; 0 for no prefix.
int operandBytes(BasicDialect dialect, std::uint8_t byte) {
  if (dialect == BasicDialect::n88) {
    switch (byte) {
      case kN88Octal:
      case kN88Hex:
      case kN88Address:
      case kN88LineNumber:
      case kN88Integer: return 2;
      case kN88Byte: return 1;
      case kN88Single: return 4;
      case kN88Double: return 8;
      default: return 0;
    }
  }
  switch (byte) {
    case kHuLineNumber:
    case kHuOctal:
    case kHuBinary:
    case kHuHex:
    case kHuInteger: return 2;
    case kHuSingle: return 5;
    case kHuDouble: return 8;
    default: return 0;
  }
}

// The texts of the floating-point constants listed last, by their bytes: a
// program uses the same few again and again, and the fewest digits that read
// back take exact arithmetic to find. The same text as listing each anew.
struct ListedFloat {
  bool used;
  bool isDouble;
  std::uint64_t bytes;
  int length;
  char text[kFloatTextSize];
};
ListedFloat listedFloats[64];

char* appendFloat(char* at, const std::uint8_t* value, bool isDouble) {
  std::uint64_t bytes = 0;
  for (int k = isDouble ? 7 : 3; k >= 0; --k) bytes = bytes << 8 | value[k];
  ListedFloat& slot = listedFloats[(bytes + isDouble) * 0x9E3779B97F4A7C15u >> 58];
  if (!slot.used || slot.bytes != bytes || slot.isDouble != isDouble) {
    slot.used = true;
    slot.isDouble = isDouble;
    slot.bytes = bytes;
    slot.length = isDouble ? listDouble(value, slot.text) : listSingle(value, slot.text);
  }
  std::memcpy(at, slot.text, static_cast<std::size_t>(slot.length));
  return at + slot.length;
}

// Lists the constant of prefix `bytes[0]`, its operand complete after it.
char* appendConstant(char* at, BasicDialect dialect, const std::uint8_t* bytes, int operand) {
  const std::uint8_t* value = bytes + 1;
  const std::uint16_t word = operand >= 2 ? d88::read16le(value) : value[0];
  if (dialect == BasicDialect::n88) {
    switch (bytes[0]) {
      case kN88Octal: return appendUnsigned(at, word, 8, "&O");
      case kN88Hex: return appendUnsigned(at, word, 16, "&H");
      case kN88Integer: return appendSigned(at, static_cast<std::int16_t>(word));
      case kN88Single: return appendFloat(at, value, false);
      case kN88Double: return appendFloat(at, value, true);
      default: return appendUnsigned(at, word, 10, "");  // a line, its address, a byte
    }
  }
  switch (bytes[0]) {
    case kHuOctal: return appendUnsigned(at, word, 8, "&O");
    case kHuBinary: return appendUnsigned(at, word, 2, "&B");
    case kHuHex: return appendUnsigned(at, word, 16, "&H");
    case kHuInteger: return appendSigned(at, static_cast<std::int16_t>(word));
    case kHuLineNumber: return appendUnsigned(at, word, 10, "");
    default: break;
  }
  // Hu-BASIC's floating point is not known: its bytes, so that nothing is lost.
  at = append(at, bytes[0] == kHuSingle ? "{single:" : "{double:");
  for (int k = 0; k < operand; ++k) {
    *at++ = kHexDigits[value[k] >> 4];
    *at++ = kHexDigits[value[k] & 0xF];
  }
  *at++ = '}';
  return at;
}

// The bytes at the start of `pending` that make one item of code, listed at
// `*at`; 0 when more bytes are needed to tell.
int listItem(BasicText* t, const std::uint8_t* pending, int count, char** at) {
  const BasicDialect dialect = t->dialect;
  const bool n88 = dialect == BasicDialect::n88;
  const std::uint8_t first = pending[0];
  if (first >= 0x80 && !leadsTwoByteToken(dialect, first)) {  // the commonest: a keyword
    const char* keyword = oneByteKeyword(dialect, first);
    if (keyword == nullptr) {
      *at = appendStored(*at, t->utf8, first);
      return 1;
    }
    *at = append(*at, keyword);
    if (first == (n88 ? kN88Remark : kHuRemark) || (n88 && first == kN88Apostrophe)) {
      t->mode = kRemark;
    } else if (first == (n88 ? kN88Data : kHuData)) {
      t->mode = kData;
    }
    return 1;
  }
  if (first == kColon) {
    // `:'` and `:ELSE` are stored with their colon, and listed without.
    if (count < 2) return 0;
    if (n88 && pending[1] == kN88Else) {
      *at = append(*at, "ELSE");
      return 2;
    }
    if (!n88 && pending[1] == kHuApostrophe) {
      *at = append(*at, "'");
      t->mode = kRemark;
      return 2;
    }
    if (n88 && pending[1] == kN88Remark) {
      if (count < 3) return 0;
      t->mode = kRemark;
      if (pending[2] == kN88Apostrophe) {
        *at = append(*at, "'");
        return 3;
      }
      *at = append(*at, ":REM");
      return 2;
    }
    *(*at)++ = ':';
    return 1;
  }
  if (const int operand = operandBytes(dialect, first); operand > 0) {
    if (count < 1 + operand) return 0;
    *at = appendConstant(*at, dialect, pending, operand);
    return 1 + operand;
  }
  if (leadsTwoByteToken(dialect, first)) {
    if (count < 2) return 0;
    if (const char* keyword = twoByteKeyword(dialect, first, pending[1]); keyword != nullptr) {
      *at = append(*at, keyword);
      return 2;
    }
    // No such token: the lead as stored, and the next byte by itself.
    *at = appendStored(*at, t->utf8, first);
    return 1;
  }
  if (n88 ? first >= kN88Zero && first <= kN88Nine : first >= kHuZero && first <= kHuNine) {
    *(*at)++ = static_cast<char>('0' + first - (n88 ? kN88Zero : kHuZero));
    return 1;
  }
  if (first == kQuote) {
    *(*at)++ = '"';
    t->mode = kString;
    return 1;
  }
  if (!n88 && first == kHuApostrophe) {
    *(*at)++ = '\'';
    t->mode = kRemark;
    return 1;
  }
  *at = appendStored(*at, t->utf8, first);  // no keyword below 0x80
  return 1;
}

void endLine(BasicText* t, char** at) {
  *(*at)++ = '\n';
  t->inLine = false;
  t->headerCount = 0;
  t->mode = kCode;
}

void listBody(BasicText* t, std::uint8_t byte, char** at);

// A byte of code: gathered until its item is complete, then listed; the
// bytes after the item are listed again by themselves, since the item may
// have turned them into text.
void listCode(BasicText* t, std::uint8_t byte, char** at) {
  t->pending[t->pendingCount++] = byte;
  const int used = listItem(t, t->pending, t->pendingCount, at);
  if (used == 0) return;
  std::uint8_t rest[sizeof t->pending];
  const int count = t->pendingCount - used;
  std::memcpy(rest, t->pending + used, static_cast<std::size_t>(count));
  t->pendingCount = 0;
  for (int k = 0; k < count; ++k) listBody(t, rest[k], at);
}

// One byte of a line's body. N88-BASIC's line ends at a 0x00 that is no
// constant's.
void listBody(BasicText* t, std::uint8_t byte, char** at) {
  if (byte == 0x00 && t->pendingCount == 0 && t->dialect == BasicDialect::n88) {
    endLine(t, at);
    return;
  }
  switch (t->mode) {
    case kCode: listCode(t, byte, at); return;
    case kString:
      if (byte == kQuote) t->mode = kCode;
      break;
    case kRemark: break;
    case kData:
      if (byte == kColon) {  // the statement's end: code again
        t->mode = kCode;
        listCode(t, byte, at);
        return;
      }
      if (byte == kQuote) t->mode = kDataString;
      break;
    case kDataString:
      if (byte == kQuote) t->mode = kData;
      break;
    default: break;
  }
  *at = appendStored(*at, t->utf8, byte);
}

// The final byte of a Hu-BASIC line, where its length ends it.
void endHuLine(BasicText* t, std::uint8_t byte, char** at) {
  if (t->pendingCount > 0) {
    if (t->pending[0] == kColon) {
      *(*at)++ = ':';
    } else if (leadsTwoByteToken(t->dialect, t->pending[0])) {
      *at = appendStored(*at, t->utf8, t->pending[0]);
    } else {
      t->damaged = true;  // a constant cut off by the line's end
    }
    t->pendingCount = 0;
  }
  if (byte != 0x00) t->damaged = true;  // the line does not end where its length says
  if (!t->damaged) endLine(t, at);
}

// Lists the number of the line whose link (or length) and number are
// `header`, the first of them already found to be neither 0 nor too short.
void startLine(BasicText* t, const std::uint8_t* header, char** at) {
  *at = appendUnsigned(*at, d88::read16le(header + 2), 10, "");
  *(*at)++ = ' ';
  t->inLine = true;
  t->mode = kCode;
  t->left = d88::read16le(header) - 4u;
}

void listProgramByte(BasicText* t, std::uint8_t byte, char** at) {
  if (t->inLine) {
    if (t->dialect == BasicDialect::n88) {
      listBody(t, byte, at);
    } else if (--t->left == 0) {
      endHuLine(t, byte, at);
    } else {
      listBody(t, byte, at);
    }
    return;
  }
  t->header[t->headerCount++] = byte;
  if (t->headerCount == 2) {
    const std::uint16_t first = d88::read16le(t->header);
    if (first == 0) {
      t->ended = true;  // a link or length of 0: the bytes after are no program
    } else if (t->dialect == BasicDialect::hubasic && first < kHuShortestLine) {
      t->damaged = true;
    }
    return;
  }
  if (t->headerCount == 4) startLine(t, t->header, at);
}

void listPlainByte(BasicText* t, std::uint8_t byte, char** at) {
  if (t->heldReturn && byte != '\n') *(*at)++ = '\r';  // a CR by itself stays
  if (t->heldReturn) {
    t->heldReturn = false;
    if (byte == '\n') {
      *(*at)++ = '\n';
      return;
    }
  }
  if (byte == kEndOfFile) {
    t->ended = true;
    return;
  }
  if (byte == '\r') {
    t->heldReturn = true;
    return;
  }
  *at = appendStored(*at, t->utf8, byte);
}

}  // namespace

TextKind textKindOf(FileSystem system, int attributes) {
  switch (system) {
    case FileSystem::n88basic:
      return (attributes & 0x81) == 0x80 ? TextKind::n88Program
             : (attributes & 0x81) == 0  ? TextKind::plainText
                                         : TextKind::none;
    case FileSystem::hubasic:
      return attributes == 0x02   ? TextKind::huProgram
             : attributes == 0x04 ? TextKind::plainText
                                  : TextKind::none;
    default: return TextKind::none;
  }
}

void startText(BasicText* text, TextKind kind, bool utf8) {
  *text = BasicText{};
  text->kind = kind;
  text->dialect = kind == TextKind::huProgram ? BasicDialect::hubasic : BasicDialect::n88;
  text->utf8 = utf8;
  text->mode = kCode;
}

int listText(BasicText* text, const std::uint8_t* bytes, int size, char* out) {
  char* at = out;
  if (text->kind == TextKind::plainText) {
    for (int k = 0; k < size && !text->ended; ++k) listPlainByte(text, bytes[k], &at);
    return static_cast<int>(at - out);
  }
  const bool n88 = text->dialect == BasicDialect::n88;
  const std::uint8_t(&same)[5][256] = kListedAsItself[text->utf8 ? 1 : 0][n88 ? 0 : 1];
  for (int k = 0; k < size && !text->ended && !text->damaged;) {
    if (text->inLine && text->pendingCount == 0) {
      // The bytes of the body here, short of a Hu-BASIC line's final byte.
      const int room = n88 ? size - k : static_cast<int>(std::min<std::uint32_t>(
                                            static_cast<std::uint32_t>(size - k), text->left - 1));
      if (room > 0) {
        // Most bytes list as themselves, whatever comes after them; a whole
        // item of code is listed from the piece itself.
        const std::uint8_t byte = bytes[k];
        const std::uint8_t* listedAsItself = same[text->mode];
        const std::uint8_t* from = bytes + k;
        int used = 0;
        for (std::uint8_t next = byte; listedAsItself[next] != 0;) {
          at[used] = static_cast<char>(next);
          if (++used == room) break;
          next = from[used];
        }
        at += used;
        if (used == 0 && text->mode == kCode && (byte != 0x00 || !n88)) {
          used = listItem(text, bytes + k, room, &at);
        } else if (used == 0 && text->mode == kData && byte == kColon) {
          text->mode = kCode;  // the statement's end: the colon is code again
          continue;
        } else if (used == 0 && text->mode != kCode && byte != 0x00) {
          listBody(text, byte, &at);  // text: never held back
          used = 1;
        }
        if (used > 0) {
          k += used;
          if (!n88) text->left -= static_cast<std::uint32_t>(used);
          continue;
        }
      }
    }
    if (!text->inLine && text->headerCount == 0 && size - k >= 4) {
      const std::uint16_t first = d88::read16le(bytes + k);
      if (first != 0 && (n88 || first >= kHuShortestLine)) {  // else as any byte, below
        startLine(text, bytes + k, &at);
        k += 4;
        continue;
      }
    }
    listProgramByte(text, bytes[k], &at);
    ++k;
  }
  return static_cast<int>(at - out);
}

int endText(BasicText* text, char* out) {
  char* at = out;
  if (text->kind == TextKind::plainText) {
    if (text->heldReturn) *at++ = '\r';
    text->heldReturn = false;
    return static_cast<int>(at - out);
  }
  if (!text->ended) text->damaged = true;  // no end: the file stops inside the program
  if (text->inLine) *at++ = '\n';
  text->inLine = false;
  return static_cast<int>(at - out);
}
