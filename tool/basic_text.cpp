#include "basic_text.h"

#include <algorithm>
#include <cstring>

#include "basic_bytes.h"
#include "little_endian.h"
#include "microsoft_float.h"
#include "text_append.h"
#include "utf8_encode.h"

namespace {

using namespace basic_bytes;

// A Hu-BASIC line holds at least its length, its number and its final 0x00.
constexpr std::uint32_t kHuShortestLine = 5;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A byte written as stored; with -u as JIS X 0201 in UTF-8 (below 0x80 as
// ASCII, 0xA1 to 0xDF half-width katakana), any other as \xNN.
char* appendStored(char* at, bool utf8, std::uint8_t byte) {
  if (!utf8 || byte < 0x80) {
    *at++ = static_cast<char>(byte);
  } else if (byte >= 0xA1 && byte <= 0xDF) {
    at = appendUtf8(at, 0xFF61u + byte - 0xA1u);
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
      case kN88Integer:
        return 2;
      case kN88Byte:
        return 1;
      case kN88Single:
        return 4;
      case kN88Double:
        return 8;
      default:
        return 0;
    }
  }
  switch (byte) {
    case kHuLineNumber:
    case kHuOctal:
    case kHuBinary:
    case kHuHex:
    case kHuInteger:
      return 2;
    case kHuSingle:
      return 5;
    case kHuDouble:
      return 8;
    default:
      return 0;
  }
}

// What a byte of a line's body is to the listing's fast path, by dialect,
// mode and -u, and its text. Sixteen bytes, copied whole: the listing may
// write up to kTextOverrun bytes past its text.
enum ByteKind : std::uint8_t {
  kSame,       // its text, the mode unchanged
  kSwitch,     // its text, then the mode `next`
  kCodeColon,  // code's colon: `:'`, `:ELSE` and `:REM` are told by the bytes after
  kDataEnd,    // DATA's colon: code again, where the colon is listed
  kConstant,   // a constant's prefix, `next` bytes of operand after it
  kLead,       // a two-byte token's lead
  kStop,       // N88-BASIC's 0x00, the line's end: the slow path's
};
struct ByteText {
  char text[13];
  ByteKind kind;
  std::uint8_t next;
  std::uint8_t length;
};
static_assert(sizeof(ByteText) == kTextOverrun, "one copy of a ByteText");
static_assert(kLongestKeyword < sizeof ByteText{}.text, "every keyword in a ByteText");

// By -u and dialect (N88-BASIC, Hu-BASIC): each byte in each mode, and the
// second byte after each lead (0xFE, 0xFF; `next` the bytes taken, 1 where
// there is no keyword and the lead is listed as stored); made on first use.
struct ByteTexts {
  ByteText inMode[5][256];
  ByteText afterLead[2][256];
};

ByteText textOf(ByteKind kind, const char* text, int next = 0) {
  ByteText entry{};
  entry.kind = kind;
  entry.next = static_cast<std::uint8_t>(next);
  entry.length = static_cast<std::uint8_t>(appendText(entry.text, text) - entry.text);
  return entry;
}

ByteText storedTextOf(bool utf8, std::uint8_t byte, int next = 0) {
  ByteText entry{};
  entry.kind = kSame;
  entry.next = static_cast<std::uint8_t>(next);
  entry.length = static_cast<std::uint8_t>(appendStored(entry.text, utf8, byte) - entry.text);
  return entry;
}

// What `byte` is in `mode`, as listItem and listBody list it.
ByteText byteText(BasicDialect dialect, bool utf8, int mode, std::uint8_t byte) {
  const bool n88 = dialect == BasicDialect::n88;
  if (n88 && byte == 0x00) return textOf(kStop, "");
  switch (mode) {
    case kCode:
      break;
    case kString:
      return byte == kQuote ? textOf(kSwitch, "\"", kCode) : storedTextOf(utf8, byte);
    case kRemark:
      return storedTextOf(utf8, byte);
    case kData:
      if (byte == kColon) return textOf(kDataEnd, "");
      return byte == kQuote ? textOf(kSwitch, "\"", kDataString) : storedTextOf(utf8, byte);
    default:
      return byte == kQuote ? textOf(kSwitch, "\"", kData) : storedTextOf(utf8, byte);
  }
  if (byte == kColon) return textOf(kCodeColon, "");
  if (byte == kQuote) return textOf(kSwitch, "\"", kString);
  if (!n88 && byte == kHuApostrophe) return textOf(kSwitch, "'", kRemark);
  if (const int operand = operandBytes(dialect, byte); operand > 0) {
    return textOf(kConstant, "", operand);
  }
  if (leadsTwoByteToken(dialect, byte)) return textOf(kLead, "");
  if (const char* keyword = oneByteKeyword(dialect, byte); keyword != nullptr) {
    const bool remark = byte == (n88 ? kN88Remark : kHuRemark) || (n88 && byte == kN88Apostrophe);
    if (remark) return textOf(kSwitch, keyword, kRemark);
    if (byte == (n88 ? kN88Data : kHuData)) return textOf(kSwitch, keyword, kData);
    return textOf(kSame, keyword);
  }
  if (n88 ? byte >= kN88Zero && byte <= kN88Nine : byte >= kHuZero && byte <= kHuNine) {
    const char digit[] = {static_cast<char>('0' + byte - (n88 ? kN88Zero : kHuZero)), '\0'};
    return textOf(kSame, digit);
  }
  return storedTextOf(utf8, byte);  // no keyword
}

// The tables of `dialect` with -u or not.
ByteTexts makeByteTexts(BasicDialect dialect, bool utf8) {
  ByteTexts texts;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    for (int mode = kCode; mode <= kDataString; ++mode) {
      texts.inMode[mode][byte] = byteText(dialect, utf8, mode, b);
    }
    for (int lead = 0; lead < 2; ++lead) {
      const auto leadByte = static_cast<std::uint8_t>(0xFE + lead);
      const char* keyword = twoByteKeyword(dialect, leadByte, b);
      texts.afterLead[lead][byte] =
          keyword != nullptr ? textOf(kSame, keyword, 2) : storedTextOf(utf8, leadByte, 1);
    }
  }
  return texts;
}

// The tables, made once, on the first listing, and constant after: every job
// reads them, jobs on several threads too.
const ByteTexts& byteTextsOf(BasicDialect dialect, bool utf8) {
  struct AllTexts {
    ByteTexts of[2][2];  // by -u, then dialect
  };
  static const AllTexts* const kAll = [] {
    static AllTexts all;
    for (int u = 0; u < 2; ++u) {
      all.of[u][0] = makeByteTexts(BasicDialect::n88, u == 1);
      all.of[u][1] = makeByteTexts(BasicDialect::hubasic, u == 1);
    }
    return &all;
  }();
  return kAll->of[utf8 ? 1 : 0][dialect == BasicDialect::n88 ? 0 : 1];
}

// Appends the text of the constant `value`, kept among `listing`'s last.
char* appendFloat(BasicText* listing, char* at, const std::uint8_t* value, bool isDouble) {
  std::uint64_t bytes = 0;
  for (int k = isDouble ? 7 : 3; k >= 0; --k) bytes = bytes << 8 | value[k];
  ListedFloat& slot = listing->listedFloats[(bytes + isDouble) * 0x9E3779B97F4A7C15u >> 58];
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
char* appendConstant(BasicText* listing, char* at, BasicDialect dialect, const std::uint8_t* bytes,
                     int operand) {
  const std::uint8_t* value = bytes + 1;
  const std::uint16_t word = operand >= 2 ? d88::read16le(value) : value[0];
  if (dialect == BasicDialect::n88) {
    switch (bytes[0]) {
      case kN88Octal:
        return appendUnsigned(at, word, 8, "&O");
      case kN88Hex:
        return appendUnsigned(at, word, 16, "&H");
      case kN88Integer:
        return appendSigned(at, static_cast<std::int16_t>(word));
      case kN88Single:
        return appendFloat(listing, at, value, false);
      case kN88Double:
        return appendFloat(listing, at, value, true);
      default:
        return appendUnsigned(at, word, 10, "");  // a line, its address, a byte
    }
  }
  switch (bytes[0]) {
    case kHuOctal:
      return appendUnsigned(at, word, 8, "&O");
    case kHuBinary:
      return appendUnsigned(at, word, 2, "&B");
    case kHuHex:
      return appendUnsigned(at, word, 16, "&H");
    case kHuInteger:
      return appendSigned(at, static_cast<std::int16_t>(word));
    case kHuLineNumber:
      return appendUnsigned(at, word, 10, "");
    default:
      break;
  }
  // Hu-BASIC's floating point is not known: its bytes, so that nothing is lost.
  at = appendText(at, bytes[0] == kHuSingle ? "{single:" : "{double:");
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
    *at = appendText(*at, keyword);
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
      *at = appendText(*at, "ELSE");
      return 2;
    }
    if (!n88 && pending[1] == kHuApostrophe) {
      *at = appendText(*at, "'");
      t->mode = kRemark;
      return 2;
    }
    if (n88 && pending[1] == kN88Remark) {
      if (count < 3) return 0;
      t->mode = kRemark;
      if (pending[2] == kN88Apostrophe) {
        *at = appendText(*at, "'");
        return 3;
      }
      *at = appendText(*at, ":REM");
      return 2;
    }
    *(*at)++ = ':';
    return 1;
  }
  if (const int operand = operandBytes(dialect, first); operand > 0) {
    if (count < 1 + operand) return 0;
    *at = appendConstant(t, *at, dialect, pending, operand);
    return 1 + operand;
  }
  if (leadsTwoByteToken(dialect, first)) {
    if (count < 2) return 0;
    if (const char* keyword = twoByteKeyword(dialect, first, pending[1]); keyword != nullptr) {
      *at = appendText(*at, keyword);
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

// Where the fast path stands in a piece: its text's end, the bytes taken,
// the mode.
struct Run {
  char* at;
  int used;
  int mode;
};

// Lists from `bytes` + `run->used`, inside a line's body with nothing held
// back, the items that lie wholly before `room`, as listItem and listBody do.
// True when it stopped at `room` or at an N88-BASIC line's end (0x00), false
// before an item that needs bytes past `room`.
bool listRun(BasicText* listing, const ByteTexts& texts, BasicDialect dialect,
             const std::uint8_t* bytes, int room, Run* run) {
  const bool n88 = dialect == BasicDialect::n88;
  int mode = run->mode;
  const ByteText* inMode = texts.inMode[mode];
  char* at = run->at;
  int used = run->used;
  bool whole = true;
  while (used < room) {
    const ByteText& entry = inMode[bytes[used]];
    if (entry.kind == kSame) {  // the commonest by far
      std::memcpy(at, &entry, sizeof entry);
      at += entry.length;
      ++used;
      continue;
    }
    if (entry.kind == kSwitch) {
      std::memcpy(at, &entry, sizeof entry);
      at += entry.length;
      ++used;
      mode = entry.next;
      inMode = texts.inMode[mode];
      continue;
    }
    if (entry.kind == kDataEnd) {  // the colon is listed as code's
      mode = kCode;
      inMode = texts.inMode[mode];
      continue;
    }
    if (entry.kind == kStop) break;  // N88-BASIC's line end
    const int left = room - used;
    if (entry.kind == kConstant) {
      whole = left >= 1 + entry.next;
      if (!whole) break;
      at = appendConstant(listing, at, dialect, bytes + used, entry.next);
      used += 1 + entry.next;
      continue;
    }
    if (entry.kind == kLead) {
      whole = left >= 2;
      if (!whole) break;
      const ByteText& second = texts.afterLead[bytes[used] & 1][bytes[used + 1]];
      std::memcpy(at, &second, sizeof second);
      at += second.length;
      used += second.next;
      continue;
    }
    // `:'` and `:ELSE` are stored with their colon, and listed without.
    const std::uint8_t after = left >= 2 ? bytes[used + 1] : 0;
    whole = left >= 2 && !(n88 && after == kN88Remark && left < 3);
    if (!whole) break;
    if (n88 && after == kN88Else) {
      at = appendText(at, "ELSE");
      used += 2;
    } else if (!n88 && after == kHuApostrophe) {
      at = appendText(at, "'");
      mode = kRemark;
      inMode = texts.inMode[mode];
      used += 2;
    } else if (n88 && after == kN88Remark) {
      at = appendText(at, bytes[used + 2] == kN88Apostrophe ? "'" : ":REM");
      used += bytes[used + 2] == kN88Apostrophe ? 3 : 2;
      mode = kRemark;
      inMode = texts.inMode[mode];
    } else {
      *at++ = ':';
      ++used;
    }
  }
  *run = Run{at, used, mode};
  return whole;
}

// Lists from the start of `bytes` (`size` of them), inside a line's body with
// nothing held back, what listRun lists and the sound line ends and line
// starts between, leaving `t` as the slow path would; stops where listRun
// does short of a line's end, and where the slow path must tell (a Hu-BASIC
// line's final byte other than 0x00, a link or length of 0 or too short).
// Returns the bytes taken.
int listLines(BasicText* t, const ByteTexts& texts, const std::uint8_t* bytes, int size,
              char** end) {
  const bool n88 = t->dialect == BasicDialect::n88;
  Run run{*end, 0, t->mode};
  // Where the line's final byte is: Hu-BASIC's length tells.
  std::int64_t finalAt = n88 ? size : static_cast<std::int64_t>(t->left) - 1;
  bool inLine = true;
  while (inLine) {
    const int room = static_cast<int>(std::min<std::int64_t>(size, finalAt));
    if (!listRun(t, texts, t->dialect, bytes, room, &run)) break;
    // The line's end: N88-BASIC's 0x00, or Hu-BASIC's final byte, a 0x00.
    const int at = run.used;
    if (at >= size || bytes[at] != 0x00 || (!n88 && at != finalAt)) break;
    *run.at++ = '\n';
    run.mode = kCode;
    ++run.used;
    inLine = false;
    // The next line's start, where its link or length is one.
    if (size - run.used < 4) break;
    const std::uint16_t first = d88::read16le(bytes + run.used);
    if (first == 0 || (!n88 && first < kHuShortestLine)) break;
    run.at = appendUnsigned(run.at, d88::read16le(bytes + run.used + 2), 10, "");
    *run.at++ = ' ';
    inLine = true;
    if (!n88) finalAt = run.used + first - 1;
    run.used += 4;
  }
  t->inLine = inLine;
  if (!inLine) t->headerCount = 0;
  if (inLine && !n88) t->left = static_cast<std::uint32_t>(finalAt - run.used + 1);
  t->mode = run.mode;
  *end = run.at;
  return run.used;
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
    case kCode:
      listCode(t, byte, at);
      return;
    case kString:
      if (byte == kQuote) t->mode = kCode;
      break;
    case kRemark:
      break;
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
    default:
      break;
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

TextKind textKindOf(FileSystem system, const VolumeEntry& entry) {
  const auto kindOf = fileSystemRow(system).textKind;
  return kindOf != nullptr ? kindOf(entry) : TextKind::none;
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
  const ByteTexts& texts = byteTextsOf(text->dialect, text->utf8);
  for (int k = 0; k < size && !text->ended && !text->damaged;) {
    if (text->inLine && text->pendingCount == 0) {
      const int used = listLines(text, texts, bytes + k, size - k, &at);
      if (used > 0) {
        k += used;
        continue;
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
