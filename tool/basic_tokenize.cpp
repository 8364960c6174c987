#include "basic_tokenize.h"

#include <cstring>

#include "basic_bytes.h"
#include "little_endian.h"
#include "microsoft_float.h"

namespace {

using namespace basic_bytes;

// The keywords after which a number is a line's number, as RENUM must find
// it: GOTO, GOSUB, THEN, ELSE, RESTORE, RESUME, RUN, LIST, LLIST, DELETE,
// RENUM and EDIT; the number goes on after `,` (ON ... GOTO) and `-`
// (LIST 10-20).
bool takesLineNumbers(BasicDialect dialect, std::uint8_t token) {
  static const std::uint8_t kN88[] = {0x89, 0x8D, 0xDD, 0x9F, 0x8C, 0xA6,
                                      0x8A, 0x93, 0x9C, 0xA7, 0xA9, 0xA4};
  static const std::uint8_t kHu[] = {0x80, 0x81, 0xE2, 0xC2, 0x85, 0x86,
                                     0x83, 0x87, 0x88, 0x89, 0x8A, 0x8C};
  const std::uint8_t* tokens = dialect == BasicDialect::n88 ? kN88 : kHu;
  for (int k = 0; k < 12; ++k) {
    if (tokens[k] == token) return true;
  }
  return false;
}

// A byte below 0x20 that the listing reads as a constant (or, in N88-BASIC,
// 0x00 as the line's end) wherever it stands in code.
bool listsAsConstant(BasicDialect dialect, std::uint8_t byte) {
  if (dialect == BasicDialect::n88) {
    return byte == 0x00 || (byte >= kN88Octal && byte <= kN88Byte) ||
           (byte >= kN88Zero && byte <= kN88Zero + 9) || byte == kN88Integer ||
           byte == kN88Single || byte == kN88Double;
  }
  return (byte >= kHuZero && byte <= kHuLineNumber) || (byte >= kHuOctal && byte <= kHuHex) ||
         byte == kHuInteger || byte == kHuSingle || byte == kHuDouble;
}

// One keyword as the text spells it, and its token's bytes.
struct Keyword {
  const char* text;
  int length;
  std::uint8_t bytes[2];
  int count;
};

// Every keyword of a dialect, with the second spellings of the token files
// (GO TO); made once, on first use, and constant after.
struct Keywords {
  Keyword of[400];
  int count;
};

void addKeywords(Keywords* keywords, const char* const* table, int lead) {
  for (int k = 0; k < 128; ++k) {
    if (table[k] == nullptr) continue;
    Keyword& keyword = keywords->of[keywords->count++];
    keyword.text = table[k];
    keyword.length = static_cast<int>(std::strlen(table[k]));
    keyword.count = lead != 0 ? 2 : 1;
    keyword.bytes[0] = static_cast<std::uint8_t>(lead != 0 ? lead : 0x80 + k);
    keyword.bytes[1] = static_cast<std::uint8_t>(0x80 + k);
  }
}

const Keywords& keywordsOf(BasicDialect dialect) {
  static const Keywords* const kBoth = [] {
    static Keywords both[2];
    addKeywords(&both[0], basic_tokens::kN88OneByte, 0);
    addKeywords(&both[0], basic_tokens::kN88Functions, 0xFF);
    both[0].of[both[0].count++] = Keyword{"GO TO", 5, {0x89, 0}, 1};
    addKeywords(&both[1], basic_tokens::kHuOneByte, 0);
    addKeywords(&both[1], basic_tokens::kHuFE, 0xFE);
    addKeywords(&both[1], basic_tokens::kHuFF, 0xFF);
    return both;
  }();
  return kBoth[dialect == BasicDialect::n88 ? 0 : 1];
}

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool isLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The value of an upper-case hexadecimal digit, -1 for any other byte.
int hexValue(std::uint8_t c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A byte that -u writes as \xNN: neither ASCII nor half-width katakana.
bool escapedByUtf8(int byte) { return (byte >= 0x80 && byte <= 0xA0) || byte >= 0xE0; }

struct Tokenizer {
  BasicDialect dialect;
  bool n88;
  bool utf8;
  std::uint8_t* out;
  std::size_t room;
  std::size_t at;  // the bytes written
  const char* failure;
};

void fail(Tokenizer* t, const char* reason) {
  if (t->failure == nullptr) t->failure = reason;
}

void put(Tokenizer* t, std::uint8_t byte) {
  if (t->at == t->room) {
    fail(t, "program too large");
    return;
  }
  t->out[t->at++] = byte;
}

void put16(Tokenizer* t, unsigned value) {
  put(t, static_cast<std::uint8_t>(value & 0xFF));
  put(t, static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// The byte that the text at `p` (`left` bytes) stands for, as --text writes
// bytes: as they are, or with -u ASCII, half-width katakana in UTF-8 and
// \xNN. Returns the text's bytes taken, 0 where -u's text holds no such byte.
int decodeByte(const Tokenizer& t, const std::uint8_t* p, std::size_t left, std::uint8_t* byte) {
  *byte = p[0];
  if (!t.utf8) return 1;
  if (p[0] == '\\' && left >= 4 && p[1] == 'x' && hexValue(p[2]) >= 0 && hexValue(p[3]) >= 0) {
    const int value = hexValue(p[2]) * 16 + hexValue(p[3]);
    if (escapedByUtf8(value)) {
      *byte = static_cast<std::uint8_t>(value);
      return 4;
    }
  }
  if (p[0] < 0x80) return 1;
  // U+FF61 to U+FF9F: EF BD A1 to EF BD BF, EF BE 80 to EF BE 9F.
  if (left >= 3 && p[0] == 0xEF &&
      ((p[1] == 0xBD && p[2] >= 0xA1 && p[2] <= 0xBF) ||
       (p[1] == 0xBE && p[2] >= 0x80 && p[2] <= 0x9F))) {
    *byte = static_cast<std::uint8_t>(p[1] == 0xBD ? p[2] : p[2] + 0x40);
    return 3;
  }
  return 0;
}

// The longest keyword that the text at `p` begins with; null for none.
const Keyword* keywordAt(BasicDialect dialect, const std::uint8_t* p, std::size_t left) {
  const Keywords& keywords = keywordsOf(dialect);
  const Keyword* best = nullptr;
  for (int k = 0; k < keywords.count; ++k) {
    const Keyword& keyword = keywords.of[k];
    if (static_cast<std::uint8_t>(keyword.text[0]) != p[0]) continue;
    if (static_cast<std::size_t>(keyword.length) > left) continue;
    if (best != nullptr && keyword.length <= best->length) continue;
    if (std::memcmp(keyword.text, p, static_cast<std::size_t>(keyword.length)) == 0) {
      best = &keyword;
    }
  }
  return best;
}

// A decimal constant of the text: its digits from the first that is not 0,
// the value being those kept times 10^scale, and what marks it.
struct Number {
  char digits[64];  // the first 64 are kept; past them only the scale counts
  int kept;
  int significant;  // the digits from the first that is not 0, kept or not
  int scale;
  int exponent;   // after E or D, clamped far past the format's range
  bool fraction;  // a point was written
  char letter;    // 'E', 'D' or 0
  bool marked;    // '#' follows
  std::size_t length;
};

// Reads the constant at `p`, which begins with a digit or a point and a
// digit. An E or D is an exponent only with digits after it (and a sign),
// else it is the next keyword's (1ELSE). A `#` after it marks a double
// where `marks`.
Number readNumber(const std::uint8_t* p, std::size_t left, bool marks) {
  Number n{};
  std::size_t k = 0;
  const auto digit = [&](std::uint8_t c, bool inFraction) {
    if (n.significant == 0 && c == '0') {
      if (inFraction) --n.scale;
      return;
    }
    ++n.significant;
    if (n.kept < static_cast<int>(sizeof n.digits)) {
      n.digits[n.kept++] = static_cast<char>(c);
      if (inFraction) --n.scale;
    } else if (!inFraction) {
      ++n.scale;
    }
  };
  while (k < left && isDigit(p[k])) digit(p[k++], false);
  if (k + 1 < left && p[k] == '.' && isDigit(p[k + 1])) {  // a point alone lists as no digit
    n.fraction = true;
    ++k;
    while (k < left && isDigit(p[k])) digit(p[k++], true);
  }
  if (k < left && (p[k] == 'E' || p[k] == 'D')) {
    std::size_t e = k + 1;
    const bool negative = e < left && p[e] == '-';
    if (e < left && (p[e] == '+' || p[e] == '-')) ++e;
    if (e < left && isDigit(p[e])) {
      n.letter = static_cast<char>(p[k]);
      int value = 0;
      while (e < left && isDigit(p[e])) {
        if (value < 10000) value = value * 10 + (p[e] - '0');
        ++e;
      }
      n.exponent = negative ? -value : value;
      k = e;
    }
  }
  if (marks && n.letter == 0 && k < left && p[k] == '#') {
    n.marked = true;
    ++k;
  }
  n.length = k;
  return n;
}

// The value of the decimal digits at `p` (`count` of them), saturated at
// 65536.
unsigned wholeValue(const char* p, int count) {
  unsigned value = 0;
  for (int k = 0; k < count; ++k) {
    value = value * 10 + static_cast<unsigned>(p[k] - '0');
    if (value > 65535) return 65536;
  }
  return value;
}

// A number with no point, exponent or mark, or 65536 for any other.
unsigned wholeValue(const Number& n) {
  if (n.fraction || n.letter != 0 || n.marked || n.significant > n.kept) return 65536;
  return wholeValue(n.digits, n.kept);
}

// Writes a decimal constant of N88-BASIC in the form its interpreter keeps:
// 0 to 9 as a digit's token, 10 to 255 as a byte, up to 32767 as an integer;
// else single precision, or double where it is marked (# or D) or written
// with more than the 7 digits a single lists with.
void putN88Number(Tokenizer* t, const Number& n) {
  if (const unsigned value = wholeValue(n); value <= 32767) {
    if (value <= 9) {
      put(t, static_cast<std::uint8_t>(kN88Zero + value));
    } else if (value <= 255) {
      put(t, kN88Byte);
      put(t, static_cast<std::uint8_t>(value));
    } else {
      put(t, kN88Integer);
      put16(t, value);
    }
    return;
  }
  const bool isDouble = n.letter == 'D' || n.marked || (n.letter == 0 && n.significant > 7);
  const int exponent = n.exponent + n.scale;
  std::uint8_t bytes[8];
  if (!readFloat(n.digits, n.kept, exponent, isDouble, bytes)) {
    fail(t, "number too large");
    return;
  }
  put(t, isDouble ? kN88Double : kN88Single);
  for (int k = 0; k < (isDouble ? 8 : 4); ++k) put(t, bytes[k]);
}

// Hu-BASIC keeps 0 to 9 as a digit's token and the rest up to 32767 as an
// integer; its floating-point format is not known, so other numbers are
// written as --text lists those constants, {single:...} and {double:...}.
void putHuNumber(Tokenizer* t, const Number& n) {
  if (wholeValue(n) > 32767) {
    fail(t, "not a Hu-BASIC integer (write floating point as {single:...})");
    return;
  }
  const unsigned value = wholeValue(n);
  if (value <= 9) {
    put(t, static_cast<std::uint8_t>(kHuZero + value));
  } else {
    put(t, kHuInteger);
    put16(t, value);
  }
}

// Hu-BASIC's {single:XXXXXXXXXX} and {double:XXXXXXXXXXXXXXXX} at `p`: the
// text's bytes they take, 0 where `p` holds neither.
std::size_t putHuFloat(Tokenizer* t, const std::uint8_t* p, std::size_t left) {
  static const struct {
    const char* head;
    std::uint8_t prefix;
    int bytes;
  } kForms[] = {{"{single:", kHuSingle, 5}, {"{double:", kHuDouble, 8}};
  for (const auto& form : kForms) {
    const std::size_t length = 8 + 2 * static_cast<std::size_t>(form.bytes) + 1;
    if (left < length || std::memcmp(p, form.head, 8) != 0 || p[length - 1] != '}') continue;
    bool hex = true;
    for (std::size_t k = 8; k + 1 < length; ++k) hex = hex && hexValue(p[k]) >= 0;
    if (!hex) continue;
    put(t, form.prefix);
    for (int k = 0; k < form.bytes; ++k) {
      const std::size_t at = 8 + 2 * static_cast<std::size_t>(k);
      put(t, static_cast<std::uint8_t>(hexValue(p[at]) * 16 + hexValue(p[at + 1])));
    }
    return length;
  }
  return 0;
}

// &H, &O (and Hu-BASIC's &B) with their digits at `p`: the text's bytes
// taken, 0 where `p` holds none (the & is then a byte as any).
std::size_t putRadix(Tokenizer* t, const std::uint8_t* p, std::size_t left) {
  if (left < 3) return 0;
  unsigned base = 0;
  std::uint8_t prefix = 0;
  if (p[1] == 'H') {
    base = 16;
    prefix = t->n88 ? kN88Hex : kHuHex;
  } else if (p[1] == 'O') {
    base = 8;
    prefix = t->n88 ? kN88Octal : kHuOctal;
  } else if (p[1] == 'B' && !t->n88) {
    base = 2;
    prefix = kHuBinary;
  }
  std::size_t k = 2;
  unsigned long value = 0;
  for (; base != 0 && k < left; ++k) {
    const int digit = hexValue(p[k]);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
    value = value * base + static_cast<unsigned>(digit);
    if (value > 0xFFFF) value = 0x10000;
  }
  if (k == 2) return 0;
  if (value > 0xFFFF) {
    fail(t, "number too large");
    return k;
  }
  put(t, prefix);
  put16(t, static_cast<unsigned>(value));
  return k;
}

// Tokenizes one line's body (`size` bytes at `p`).
void tokenizeBody(Tokenizer* t, const std::uint8_t* p, std::size_t size) {
  int mode = kCode;
  bool name = false;         // a variable's name goes on: its digits are text
  bool lineNumbers = false;  // a number here is a line's number
  bool afterColon = false;   // the last item was a colon of its own
  int lead = 0;              // the last item was a lead byte standing alone
  bool afterNumber = false;  // the last item was a number, whose text may not run on
  // The items before: a raw point, or a number, then E or D, then a sign
  // (1, 2, 3): a number after a point or such a sign would list as part of
  // them (..5# as .5.5#, 1E+.5E+2 as 1E+50).
  bool afterPoint = false;
  int exponentLike = 0;
  for (std::size_t i = 0; i < size && t->failure == nullptr;) {
    const std::size_t left = size - i;
    std::uint8_t byte = 0;
    if (mode != kCode) {
      const int taken = decodeByte(*t, p + i, left, &byte);
      if (taken == 0) {
        fail(t, "a character that is not JIS X 0201");
        return;
      }
      if (mode == kData && byte == kColon) {
        mode = kCode;  // the statement's end: code again, from the colon
        continue;
      }
      if (t->n88 && byte == 0x00) {
        fail(t, "a 0x00 byte, which ends an N88-BASIC line");
        return;
      }
      put(t, byte);
      i += static_cast<std::size_t>(taken);
      if (byte == kQuote) {
        mode = mode == kString       ? kCode
               : mode == kData       ? kDataString
               : mode == kDataString ? kData
                                     : mode;
      }
      continue;
    }
    const std::uint8_t c = p[i];
    const bool wasColon = afterColon;
    afterColon = false;
    const int leadBefore = lead;
    lead = 0;
    const bool numberBefore = afterNumber;
    afterNumber = false;
    const bool pointBefore = afterPoint;
    afterPoint = false;
    const int exponentBefore = exponentLike;
    exponentLike = 0;
    // The first byte of the item about to be written must not make a
    // two-byte keyword with a lead byte before it.
    const auto startItem = [&](std::uint8_t first) {
      if (leadBefore != 0 &&
          twoByteKeyword(t->dialect, static_cast<std::uint8_t>(leadBefore), first) != nullptr) {
        fail(t, "a lead byte that would join the next token");
      }
    };
    std::size_t taken = 0;
    if (c == '\'') {
      // Stored with a colon before it, as the listing hides: N88-BASIC's
      // `:REM'` and Hu-BASIC's `:'`.
      startItem(kColon);
      put(t, kColon);
      if (t->n88) {
        put(t, kN88Remark);
        put(t, kN88Apostrophe);
      } else {
        put(t, '\'');
      }
      mode = kRemark;
      ++i;
      continue;
    }
    if (c == kQuote || c == kColon) {
      startItem(c);
      put(t, c);
      mode = c == kQuote ? kString : kCode;
      afterColon = c == kColon;
      name = lineNumbers = false;
      ++i;
      continue;
    }
    if (!t->n88 && c == '{' && (taken = putHuFloat(t, p + i, left)) > 0) {
      i += taken;
      name = lineNumbers = false;
      afterNumber = true;
      continue;
    }
    const bool startsNumber = isDigit(c) || (c == '.' && left > 1 && isDigit(p[i + 1]) && !name);
    if (startsNumber && !name) {
      // Listed, the number before may run into this one's text (&O7 and .5
      // list as &O7.5): no program the interpreters write holds two so.
      if (numberBefore || pointBefore || exponentBefore == 3) {
        fail(t, "two numbers run together");
        return;
      }
      afterNumber = true;
      exponentLike = 1;
      if (lineNumbers && isDigit(c)) {
        std::size_t k = 0;
        unsigned value = 0;
        while (k < left && isDigit(p[i + k])) {
          if (value <= 65535) value = value * 10 + static_cast<unsigned>(p[i + k] - '0');
          ++k;
        }
        if (value > 65535) {
          fail(t, "line number too large");
          return;
        }
        startItem(t->n88 ? kN88LineNumber : kHuLineNumber);
        put(t, t->n88 ? kN88LineNumber : kHuLineNumber);
        put16(t, value);
        i += k;
        continue;
      }
      if (lineNumbers) {  // .5 after GOTO may list as 5E-01, a line's number and more
        fail(t, "not a line number");
        return;
      }
      const Number n = readNumber(p + i, left, t->n88);
      // What follows may not read as more of it once it lists (0E2D5 lists
      // as 0D5, 1E5# as 100000#).
      if (const std::size_t after = i + n.length; after < size) {
        const std::uint8_t next = p[after];
        const std::size_t sign =
            after + 1 < size && (p[after + 1] == '+' || p[after + 1] == '-') ? 1 : 0;
        const bool exponent =
            (next == 'E' || next == 'D') && after + 1 + sign < size && isDigit(p[after + 1 + sign]);
        if (exponent || (t->n88 && next == '#')) {
          fail(t, "two numbers run together");
          return;
        }
      }
      startItem(0);
      if (t->n88) {
        putN88Number(t, n);
      } else {
        putHuNumber(t, n);
      }
      i += n.length;
      lineNumbers = false;
      continue;
    }
    if (c == '&' && (taken = putRadix(t, p + i, left)) > 0) {
      i += taken;
      name = lineNumbers = false;
      afterNumber = true;
      continue;
    }
    std::uint8_t escaped = 0;
    const bool isEscape = t->utf8 && c == '\\' && decodeByte(*t, p + i, left, &escaped) == 4;
    if (const Keyword* keyword = isEscape ? nullptr : keywordAt(t->dialect, p + i, left);
        keyword != nullptr) {
      const std::uint8_t token = keyword->bytes[0];
      const bool isElse = t->n88 && token == kN88Else;
      startItem(isElse ? kColon : token);
      if (isElse) put(t, kColon);  // stored as `:ELSE`, as the listing hides
      for (int k = 0; k < keyword->count; ++k) put(t, keyword->bytes[k]);
      i += static_cast<std::size_t>(keyword->length);
      const bool minus = token == (t->n88 ? kN88Minus : kHuMinus);
      const bool plus = token == (t->n88 ? kN88Plus : kHuPlus);
      if (exponentBefore == 2 && (plus || minus)) exponentLike = 3;
      lineNumbers =
          keyword->count == 1 && (takesLineNumbers(t->dialect, token) || (lineNumbers && minus));
      name = false;
      if (token == (t->n88 ? kN88Remark : kHuRemark) && keyword->count == 1) {
        mode = kRemark;
        // `:REM` and the apostrophe's byte list as `'`.
        std::uint8_t next = 0;
        if (t->n88 && wasColon && i < size && decodeByte(*t, p + i, size - i, &next) > 0 &&
            next == kN88Apostrophe) {
          fail(t, "':REM' before the byte 0xE9 lists as an apostrophe");
        }
      } else if (token == (t->n88 ? kN88Data : kHuData) && keyword->count == 1) {
        mode = kData;
      }
      continue;
    }
    const int length = decodeByte(*t, p + i, left, &byte);
    if (length == 0) {
      fail(t, "a character that is not JIS X 0201");
      return;
    }
    if (byte < 0x80 && listsAsConstant(t->dialect, byte)) {
      fail(t, "a control byte that lists as a constant");
      return;
    }
    if (byte >= 0x80 && !leadsTwoByteToken(t->dialect, byte) &&
        oneByteKeyword(t->dialect, byte) != nullptr) {
      fail(t, "a keyword's byte outside a string");
      return;
    }
    startItem(byte);
    put(t, byte);
    afterPoint = byte == '.';
    if (exponentBefore == 1 && (byte == 'E' || byte == 'D')) exponentLike = 2;
    if (leadsTwoByteToken(t->dialect, byte)) lead = byte;
    i += static_cast<std::size_t>(length);
    if (isLetter(byte) || (name && (isDigit(byte) || byte == '.'))) {
      name = true;
    } else {
      name = false;
    }
    if (byte != ' ' && byte != ',') lineNumbers = false;
  }
}

}  // namespace

Tokenized tokenizeBasic(BasicDialect dialect, bool utf8, const std::uint8_t* text, std::size_t size,
                        std::uint8_t* out, std::size_t room, std::uint16_t programAddress) {
  Tokenizer t{dialect, dialect == BasicDialect::n88, utf8, out, room, 0, nullptr};
  int lineOfText = 0;
  long lastNumber = -1;
  for (std::size_t start = 0; start < size;) {
    ++lineOfText;
    const std::uint8_t* found =
        static_cast<const std::uint8_t*>(std::memchr(text + start, '\n', size - start));
    const std::size_t end = found != nullptr ? static_cast<std::size_t>(found - text) : size;
    std::size_t last = end;
    if (last > start && text[last - 1] == '\r') --last;
    const std::uint8_t* line = text + start;
    const std::size_t length = last - start;
    start = end + 1;
    std::size_t k = 0;
    while (k < length && line[k] == ' ') ++k;
    if (k == length) continue;  // a blank line
    if (k > 0 || !isDigit(line[0])) {
      return {false, 0, lineOfText, "no line number"};
    }
    long number = 0;
    while (k < length && isDigit(line[k])) {
      if (number <= 65535) number = number * 10 + (line[k] - '0');
      ++k;
    }
    if (number > 65535) return {false, 0, lineOfText, "line number too large"};
    if (number <= lastNumber) return {false, 0, lineOfText, "line number out of order"};
    lastNumber = number;
    if (k < length && line[k] == ' ') ++k;  // the space --text writes after the number
    const std::size_t lineStart = t.at;
    put16(&t, 0);  // the link or length, once the line's end is known
    put16(&t, static_cast<unsigned>(number));
    tokenizeBody(&t, line + k, length - k);
    put(&t, 0x00);
    if (t.failure == nullptr) {
      const std::size_t value = t.n88 ? programAddress + t.at
                                      : t.at - lineStart;  // the next line's address, or the length
      if (value > 0xFFFF) {
        fail(&t, t.n88 ? "program too large" : "line too long");
      } else {
        d88::write16le(out + lineStart, static_cast<std::uint16_t>(value));
      }
    }
    if (t.failure != nullptr) return {false, 0, lineOfText, t.failure};
  }
  put16(&t, 0);  // the end: a link or length of 0
  if (t.failure != nullptr) return {false, 0, lineOfText, t.failure};
  return {true, t.at, 0, nullptr};
}
