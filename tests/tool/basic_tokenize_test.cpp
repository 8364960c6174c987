// Listings tokenized back into programs: each case's text must give its
// bytes, and the bytes list as the text again (with and without -u); every
// keyword of the token files; constants read back to the bytes they list
// from; the fixture programs; and the lines that do not tokenize.
#include "basic_tokenize.h"

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "basic_text.h"
#include "microsoft_float.h"
#include "n88_disk.h"

namespace {

// The low byte comes first, and bits above the sixteenth are dropped: word(0x8011) gives 0x11
// 0x80. Links, lengths, line numbers and the end marks of both builders go through here, so the
// two formats share this byte order.
std::string word(unsigned value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

// Takes ints so that byte values above 0x7F can stand in braces without a narrowing error. It also
// allows 0x00 in the middle of a body, where a plain string literal turned into a std::string
// would be cut off.
std::string bytesOf(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s += static_cast<char>(v);
  return s;
}

// N88-BASIC lines, their links counting from `address`, and the end link.
std::string n88(const std::vector<std::pair<unsigned, std::string>>& lines,
                unsigned address = kN88ProgramAddress) {
  std::string bytes;
  for (const auto& line : lines) {
    // The 5 is the link (2), the line number (2) and the closing 0x00 (1). The address is moved on
    // before it is written, because a line's link is the address of the line after it. With lines
    // from 0x8001, a body of one byte takes 6 bytes and its link is 0x8007.
    address += 5 + static_cast<unsigned>(line.second.size());
    bytes += word(address) + word(line.first) + line.second + std::string(1, '\0');
  }
  // A link of 0 ends the program. It does not count in any line's link, and it stands alone when
  // there are no lines.
  return bytes + word(0);
}

// Hu-BASIC lines, each with its length, and the end length.
std::string hu(const std::vector<std::pair<unsigned, std::string>>& lines) {
  std::string bytes;
  for (const auto& line : lines) {
    // The length counts the whole line, itself included: 2 for the length, 2 for the number, the
    // body and 1 for the closing 0x00. The three-byte body of `PRINT 1` gives 8. Nothing here
    // depends on an address, so a Hu-BASIC line has the same bytes wherever it stands.
    bytes += word(5 + static_cast<unsigned>(line.second.size())) + word(line.first) + line.second +
             std::string(1, '\0');
  }
  return bytes + word(0);
}

// A copy of a tokenizer result that stays valid after the next call. On success `line` is 0 and
// `reason` is empty; on failure `bytes` is empty, so a test that compares bytes without checking
// `done` still fails against a real program.
struct Outcome {
  bool done;
  std::string bytes;
  int line;
  std::string reason;
};

Outcome tokenize(BasicDialect dialect, const std::string& text, bool utf8 = false,
                 std::uint16_t address = kN88ProgramAddress) {
  // Static because a megabyte is too much for many stacks. Each call writes over it, so the bytes
  // are copied out before returning; handing out a pointer would let a second tokenize() change
  // the first result.
  static std::uint8_t out[1 << 20];
  const Tokenized result =
      tokenizeBasic(dialect, utf8, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                    out, sizeof out, address);
  if (!result.done) return {false, "", result.line, result.reason};
  // The length is passed on explicitly, since programs hold 0x00 bytes and a C string would stop
  // at the first one.
  return {true, std::string(reinterpret_cast<const char*>(out), result.length), 0, ""};
}

// Feeds the program to the lister in pieces of at most kTextPieceSize bytes, with `state` carrying
// over whatever a line or token needs across a cut. `out` is refilled by every call, so its text
// is appended before the next piece goes in. An empty program skips the loop and yields only what
// endText writes.
std::string list(BasicDialect dialect, const std::string& bytes, bool utf8 = false) {
  BasicText state;
  startText(&state, dialect == BasicDialect::n88 ? TextKind::n88Program : TextKind::huProgram,
            utf8);
  static char out[kTextRoom];
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += kTextPieceSize) {
    const std::size_t size = std::min<std::size_t>(kTextPieceSize, bytes.size() - at);
    text.append(out, static_cast<std::size_t>(
                         listText(&state, reinterpret_cast<const std::uint8_t*>(bytes.data()) + at,
                                  static_cast<int>(size), out)));
  }
  // endText must follow the last piece: it may still write text, and the damage check below is
  // made on the state it leaves behind.
  text.append(out, static_cast<std::size_t>(endText(&state, out)));
  // Every listing in these tests thereby also checks that the lister takes the program as whole.
  // The check is not fatal, so the text is still returned and the caller's comparison can show how
  // it differs.
  EXPECT_FALSE(state.damaged);
  return text;
}

// The rows of a token file (tests/data): each token's bytes and keyword,
// every spelling.
std::vector<std::pair<std::string, std::string>> tokenRows(const char* name) {
  std::ifstream in(std::string(D88_TEST_DATA) + "/" + name);
  // An ASSERT cannot be used in a function that returns a value. A file that does not open
  // therefore gives no rows, and the caller has to check the count before it trusts its loop.
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::pair<std::string, std::string>> rows;
  std::string line;
  // The first line holds the column titles and is thrown away.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string hex, keyword;
    // Fields are split at tabs: first the token's bytes as hexadecimal numbers with blanks between
    // them, then the keyword. A row `FF 85<tab>INT` would give the two bytes 0xFF 0x85 and the
    // keyword INT. Later columns are ignored.
    std::getline(fields, hex, '\t');
    std::getline(fields, keyword, '\t');
    std::istringstream values(hex);
    std::string bytes;
    for (std::string value; values >> value;)
      bytes += static_cast<char>(std::stoi(value, nullptr, 16));
    rows.emplace_back(bytes, keyword);
  }
  return rows;
}

// Each keyword between two Qs (no keyword holds a Q), one line each: the tokens come back,
// N88-BASIC's ELSE and apostrophe with the colon they are stored with, and
// a second spelling (GO TO) lists as the first.
TEST(BasicTokenize, EveryKeyword) {
  for (const auto dialect : {BasicDialect::n88, BasicDialect::hubasic}) {
    const bool isN88 = dialect == BasicDialect::n88;
    SCOPED_TRACE(isN88 ? "N88-BASIC" : "Hu-BASIC");
    const auto rows = tokenRows(isN88 ? "n88-tokens.tsv" : "hubasic-tokens.tsv");
    // Without this, a missing or nearly empty token file would leave the loop with little to do
    // and the test would pass having checked almost nothing.
    ASSERT_GT(rows.size(), 100u);
    std::string last;
    for (const auto& [bytes, keyword] : rows) {
      SCOPED_TRACE(keyword);
      // Spellings of one token are recognised by having the same bytes as the row just before, so
      // they must stand next to each other in the file, with the spelling the lister uses first.
      const bool first = bytes != last;
      last = bytes;
      std::string stored = bytes;
      // The table has the apostrophe as 0xE9 alone, but a program holds it as a colon, REM (0x8F)
      // and 0xE9. ELSE, 0x9F in the table, likewise gets a colon in front on the next line. The
      // lister hides these colons, so the text has none to compare.
      if (isN88 && bytes == "\xE9") stored = ":\x8F\xE9";
      if (isN88 && bytes == "\x9F") stored = ":\x9F";
      const std::string body = "Q" + stored + "Q";
      const std::string program = isN88 ? n88({{10, body}}) : hu({{10, body}});
      const Outcome outcome = tokenize(dialect, "10 Q" + keyword + "Q\n");
      ASSERT_TRUE(outcome.done) << outcome.reason;
      EXPECT_EQ(outcome.bytes, program);
      // Every spelling must tokenize to the same program, but the lister can give back just one of
      // them, so the way back is tested for the first alone.
      if (first) {
        EXPECT_EQ(list(dialect, program), "10 Q" + keyword + "Q\n");
      }
    }
  }
}

// One line body in both forms. `text` has one byte per character, as without -u. `utf8` is needed
// when the body holds bytes above 0x7F outside tokens: katakana become UTF-8 and other such bytes
// become \xNN escapes. Left empty, it means that both modes use the same text.
struct Case {
  const char* what;
  std::string text;       // a line's body
  std::string body;       // its bytes
  std::string utf8 = {};  // its text with -u, where it differs
};

// Wraps each body in a one-line program numbered 10 and checks both directions against it. A
// failed ASSERT leaves this function, so the cases after the first refused line are not run.
void expectRoundTrips(BasicDialect dialect, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string program =
        dialect == BasicDialect::n88 ? n88({{10, c.body}}) : hu({{10, c.body}});
    // The expected bytes are the same in both passes: -u changes how characters are written in the
    // text, never what is stored.
    for (const bool utf8 : {false, true}) {
      const std::string text = "10 " + (utf8 && !c.utf8.empty() ? c.utf8 : c.text) + "\n";
      const Outcome outcome = tokenize(dialect, text, utf8);
      ASSERT_TRUE(outcome.done) << outcome.reason << (utf8 ? " with -u" : "");
      EXPECT_EQ(outcome.bytes, program) << (utf8 ? "with -u" : "");
      EXPECT_EQ(list(dialect, program, utf8), text);
    }
  }
}

// Numbers take the shortest form that holds them: 0 to 9 are one byte from 0x11, so 9 is 0x1A; up
// to 255 is 0x0F and a byte; up to 32767 is 0x1C and two bytes, low first; beyond that comes 0x1D
// with a four-byte single, or 0x1F with an eight-byte double. The exponent is the last byte,
// counted from 0x80: 32768 is 0.5 * 2^16, hence 0x90. After GOTO and its like a number is 0x0E and
// two bytes instead. Literals are split after some escapes because `\xF1B` would be read as one
// escape.
TEST(BasicTokenize, N88Lines) {
  expectRoundTrips(
      BasicDialect::n88,
      {
          {"the digits", "A=0+1+9", "A\xF1\x11\xF3\x12\xF3\x1A"},
          {"a byte", "A=10+255", "A\xF1\x0F\x0A\xF3\x0F\xFF"},
          {"integers", "256+32767", bytesOf({0x1C, 0x00, 0x01, 0xF3, 0x1C, 0xFF, 0x7F})},
          {"past an integer: single precision", "32768,65536",
           bytesOf({0x1D, 0, 0, 0, 0x90, ',', 0x1D, 0, 0, 0, 0x91})},
          {"single precision", "A=.5+1E+07+1.5",
           bytesOf({'A', 0xF1, 0x1D, 0, 0, 0, 0x80, 0xF3, 0x1D, 0x80, 0x96, 0x18, 0x98, 0xF3, 0x1D,
                    0, 0, 0x40, 0x81})},
          {"single precision's edges", "1.2345678E+07,.01,1E-03,1.5E+38,1E-38",
           bytesOf({0x1D, 0x4E, 0x61, 0x3C, 0x98, ',',  0x1D, 0x0A, 0xD7, 0x23,
                    0x7A, ',',  0x1D, 0x6F, 0x12, 0x03, 0x77, ',',  0x1D, 0xE6,
                    0xB1, 0x61, 0xFF, ',',  0x1D, 0xDD, 0xC7, 0x59, 0x02})},
          {"double precision", "A=.1#+0#",
           bytesOf({'A',  0xF1, 0x1F, 0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D,
                    0xF3, 0x1F, 0,    0,    0,    0,    0,    0,    0,    0})},
          {"hexadecimal and octal", "&HB8FF,&H0,&O177777,&O10",
           bytesOf({0x0C, 0xFF, 0xB8, ',', 0x0C, 0, 0, ',', 0x0B, 0xFF, 0xFF, ',', 0x0B, 8, 0})},
          {"line numbers", "GOTO 10:GOSUB 65535",
           bytesOf({0x89, ' ', 0x0E, 10, 0, ':', 0x8D, ' ', 0x0E, 0xFF, 0xFF})},
          {"line numbers after THEN and ELSE", "IF A THEN 100 ELSE 200",
           bytesOf(
               {0x8B, ' ', 'A', ' ', 0xDD, ' ', 0x0E, 100, 0, ' ', ':', 0x9F, ' ', 0x0E, 200, 0})},
          {"a list of line numbers", "ON A GOTO 10,20,30",
           bytesOf(
               {0x95, ' ', 'A', ' ', 0x89, ' ', 0x0E, 10, 0, ',', 0x0E, 20, 0, ',', 0x0E, 30, 0})},
          {"a range of line numbers", "LIST 10-20",
           bytesOf({0x93, ' ', 0x0E, 10, 0, 0xF4, 0x0E, 20, 0})},
          {"the numbers of RESTORE, RESUME and RUN", "RESTORE 5:RESUME 6:RUN 7",
           bytesOf(
               {0x8C, ' ', 0x0E, 5, 0, ':', 0xA6, ' ', 0x0E, 6, 0, ':', 0x8A, ' ', 0x0E, 7, 0})},
          {"a number after a statement of THEN is a constant", "IF A THEN PRINT 5",
           bytesOf({0x8B, ' ', 'A', ' ', 0xDD, ' ', 0x91, ' ', 0x16})},
          {"a point with no digit after it is no number's", "A=5.+.0123",
           bytesOf({'A', 0xF1, 0x16, '.', 0xF3, 0x1D, 0xF0, 0x85, 0x49, 0x7A})},
          {"digits of a name are text", "A1=B23.5",
           bytesOf({'A', '1', 0xF1, 'B', '2', '3', '.', '5'})},
          {"a number after a name and a space", "A 1", bytesOf({'A', ' ', 0x12})},
          {"E and D begin keywords without digits after them", "1ELSE 2",
           bytesOf({0x12, ':', 0x9F, ' ', 0x0E, 2, 0})},
          {"a string holding token bytes", "PRINT \"A\x89\x8F:\x84\"GOTO",
           "\x91 \"A\x89\x8F:\x84\"\x89", "PRINT \"A\\x89\\x8F:\\x84\"GOTO"},
          {"a string to the line's end", "PRINT\"GOTO 10", "\x91\"GOTO 10"},
          {"REM holding tokens' text", "REM PRINT:GOTO\"", "\x8F PRINT:GOTO\""},
          {"DATA with quotes and colons", "DATA A,\"B:C\",GOTO:PRINT", "\x84 A,\"B:C\",GOTO:\x91"},
          {"the apostrophe", "PRINT' GOTO", "\x91:\x8F\xE9 GOTO"},
          {"REM after a colon", ":REM GOTO", ":\x8F GOTO"},
          {"colons", "::PRINT:", "::\x91:"},
          {"ELSE after a colon of its own", "A:ELSE", "A::\x9F"},
          {"functions", "A=INT(B)+CHR$(0)", "A\xF1\xFF\x85(B)\xF3\xFF\x96(\x11)"},
          {"GO TO's first spelling", "GOTO", "\x89"},
          {"a byte with no keyword", "\x80\xB2", "\x80\xB2", "\\x80\xEF\xBD\xB2"},
          {"a lead byte and no function", "\xFF\x7F", "\xFF\x7F", "\\xFF\x7F"},
          {"katakana and graphic characters", "PRINT\"\xB1\xDF\xE0\xA0\"",
           "\x91\"\xB1\xDF\xE0\xA0\"", "PRINT\"\xEF\xBD\xB1\xEF\xBE\x9F\\xE0\\xA0\""},
          {"a backslash that is no escape", "A=B\\C",
           "A\xF1"
           "B\xFE"
           "C"},
          {"control bytes that are no constant", "\x01\x7F", "\x01\x7F"},
          {"an empty body", "", ""},
          {"a line of the benchmark's kind",
           "PRINT \"SCORE\";S:GOTO 100:FOR I=1 TO 32:NEXT:A=1.5*.1#:DATA 1,\"A:B\",3:PRINT' "
           "DONE \xB1\xB2",
           bytesOf({0x91, ' ',  '"',  'S',  'C',  'O',  'R',  'E',  '"',  ';',  'S',  ':',  0x89,
                    ' ',  0x0E, 0x64, 0x00, ':',  0x82, ' ',  'I',  0xF1, 0x12, ' ',  0xDC, ' ',
                    0x0F, 0x20, ':',  0x83, ':',  'A',  0xF1, 0x1D, 0x00, 0x00, 0x40, 0x81, 0xF5,
                    0x1F, 0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D, ':',  0x84, ' ',  '1',
                    ',',  '"',  'A',  ':',  'B',  '"',  ',',  '3',  ':',  0x91, ':',  0x8F, 0xE9,
                    ' ',  'D',  'O',  'N',  'E',  ' ',  0xB1, 0xB2}),
           "PRINT \"SCORE\";S:GOTO 100:FOR I=1 TO 32:NEXT:A=1.5*.1#:DATA 1,\"A:B\",3:PRINT' "
           "DONE \xEF\xBD\xB1\xEF\xBD\xB2"},
      });
}

// The digits start at 0x01 here, so 9 is 0x0A, and every larger decimal integer is 0x12 with two
// bytes: 10 is 0x12 0x0A 0x00. Floating point is written in braces as its stored bytes, five after
// 0x15 and eight after 0x18. Unlike N88-BASIC, ELSE gets no hidden colon, and the apostrophe is
// kept as a colon and the character itself.
TEST(BasicTokenize, HuBasicLines) {
  expectRoundTrips(
      BasicDialect::hubasic,
      {
          {"the digits", "A=0+1+9", "A\xF4\x01\xF7\x02\xF7\x0A"},
          {"integers", "10+256+32767",
           bytesOf({0x12, 0x0A, 0x00, 0xF7, 0x12, 0x00, 0x01, 0xF7, 0x12, 0xFF, 0x7F})},
          {"hexadecimal, octal, binary", "&HB8FF,&O177777,&B101,&B0",
           bytesOf({0x0F, 0xFF, 0xB8, ',', 0x0D, 0xFF, 0xFF, ',', 0x0E, 5, 0, ',', 0x0E, 0, 0})},
          {"floating point as its bytes", "A={single:810000000F}+{double:810000000000AB01}",
           bytesOf({'A', 0xF4, 0x15, 0x81, 0, 0, 0, 0x0F, 0xF7, 0x18, 0x81, 0, 0, 0, 0, 0, 0xAB,
                    0x01})},
          {"line numbers", "GOTO 256:GOSUB 10",
           bytesOf({0x80, ' ', 0x0B, 0, 1, ':', 0x81, ' ', 0x0B, 10, 0})},
          {"ELSE is a token as any", "IF A THEN 10 ELSE 20",
           bytesOf({0x93, ' ', 'A', ' ', 0xE2, ' ', 0x0B, 10, 0, ' ', 0xC2, ' ', 0x0B, 20, 0})},
          {"two-character operators", "A<=B<>C",
           "A\xF1"
           "B\xEF"
           "C"},
          {"a string holding token bytes", "PRINT \"A\x80:\x94\"GOTO", "\x8F \"A\x80:\x94\"\x80",
           "PRINT \"A\\x80:\\x94\"GOTO"},
          {"REM", "REM GOTO:\"", "\x97 GOTO:\""},
          {"DATA with quotes and colons", "DATA A,\"B:C\",GOTO:PRINT", "\x94 A,\"B:C\",GOTO:\x8F"},
          {"the apostrophe", "PRINT' GOTO", "\x8F:' GOTO"},
          {"two-byte tokens", "PSET(1,2):CHARACTER$(1)", "\xFE\x81(\x02,\x03):\xFF\xCD(\x02)"},
          {"a lead byte at the line's end", "A\xFE", "A\xFE", "A\\xFE"},
          {"a colon at the line's end", "A:", "A:"},
          {"katakana", "PRINT\"\xB1\xE0\"", "\x8F\"\xB1\xE0\"", "PRINT\"\xEF\xBD\xB1\\xE0\""},
          {"a line of the benchmark's kind",
           "PRINT \"SCORE\";S:GOTO 100:FOR I=1 TO 32:NEXT:A={single:810000000F}:DATA 1,\"A:B\","
           "3:PRINT' DONE \xB1\xB2",
           bytesOf({0x8F, ' ',  '"',  'S',  'C',  'O',  'R', 'E',  '"',  ';',  'S',  ':',  0x80,
                    ' ',  0x0B, 0x64, 0x00, ':',  0x8D, ' ', 'I',  0xF4, 0x02, ' ',  0xE0, ' ',
                    0x12, 0x20, 0x00, ':',  0x8E, ':',  'A', 0xF4, 0x15, 0x81, 0x00, 0x00, 0x00,
                    0x0F, ':',  0x94, ' ',  '1',  ',',  '"', 'A',  ':',  'B',  '"',  ',',  '3',
                    ':',  0x8F, ':',  '\'', ' ',  'D',  'O', 'N',  'E',  ' ',  0xB1, 0xB2}),
           "PRINT \"SCORE\";S:GOTO 100:FOR I=1 TO 32:NEXT:A={single:810000000F}:DATA 1,\"A:B\","
           "3:PRINT' DONE \xEF\xBD\xB1\xEF\xBD\xB2"},
      });
}

// Every single and double of a spread of bytes lists as a text that reads
// back as those bytes (a whole number up to 32767 lists as an integer's
// text, which is compared as text only).
TEST(BasicTokenize, FloatsReadBackAsTheirBytes) {
  // A fixed seed gives the same values on every run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, since the lowest bits of such a generator repeat after very few steps.
    return static_cast<std::uint8_t>(seed >> 16);
  };
  for (int round = 0; round < 4000; ++round) {
    const bool isDouble = round % 2 == 1;
    std::uint8_t value[8];
    for (std::uint8_t& byte : value) byte = next();
    const int size = isDouble ? 8 : 4;
    // The sign is the top bit of the byte before the exponent. Left set, the text would begin with
    // a minus, which tokenizes as a token of its own in front of a positive constant, and the
    // stored bytes would not match.
    value[size - 2] &= 0x7F;                   // positive: a sign is the minus keyword's
    if (round % 50 == 0) value[size - 1] = 1;  // the smallest exponent
    if (round % 50 == 2) value[size - 1] = 255;
    // An exponent of 0 means the value 0 whatever the other bytes are, so such bytes could not
    // come back from the text. 0x81 makes it a number from 1 up to 2 instead. This comes after the
    // forced exponents and so catches those that were drawn as 0.
    if (value[size - 1] == 0) value[size - 1] = 0x81;
    char text[kFloatTextSize];
    if (isDouble) {
      listDouble(value, text);
    } else {
      listSingle(value, text);
    }
    SCOPED_TRACE(text);
    const std::string line = std::string("1 A=") + text + "\n";
    const Outcome outcome = tokenize(BasicDialect::n88, line);
    ASSERT_TRUE(outcome.done) << outcome.reason;
    // This holds for every value, also for those that come back in an integer's form: a single of
    // 5 lists as `5`, is stored as 0x16, and lists as `5` again.
    EXPECT_EQ(list(BasicDialect::n88, outcome.bytes), line);
    const std::string stored = std::string(1, isDouble ? '\x1F' : '\x1D') +
                               std::string(reinterpret_cast<const char*>(value), size);
    // Offset 6 is the constant's first byte: two bytes of link, two of line number, then `A` and
    // the equals token 0xF1.
    const auto form = static_cast<std::uint8_t>(outcome.bytes[6]);
    if (form == 0x1D || form == 0x1F) {  // not an integer's form
      EXPECT_EQ(outcome.bytes, n88({{1, "A\xF1" + stored}}));
    }
  }
}

// readFloat takes the digits, their count, a power of ten to multiply by, whether a double is
// wanted, and where to put the bytes. It returns false when the value is too large, but a value
// too small for the format succeeds as 0.
TEST(BasicTokenize, ReadFloatRounds) {
  std::uint8_t bytes[8];
  // 16777217 lies halfway between two singles: to the even mantissa.
  ASSERT_TRUE(readFloat("16777217", 8, 0, false, bytes));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x99}));
  // And a digit past the halfway point, kept only as "not 0", rounds up.
  ASSERT_TRUE(readFloat("167772170000000000000000001", 27, -19, false, bytes));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4),
            (std::vector<std::uint8_t>{0x01, 0x00, 0x00, 0x99}));
  EXPECT_FALSE(readFloat("2", 1, 38, false, bytes));  // past 1.7E+38
  EXPECT_FALSE(readFloat("1", 1, 39, true, bytes));
  ASSERT_TRUE(readFloat("1", 1, -45, false, bytes));  // below the smallest: 0
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4), std::vector<std::uint8_t>(4, 0));
  // Zeros stay 0 whatever the power of ten, and 0 is stored as all zero bytes, exponent included.
  ASSERT_TRUE(readFloat("000", 3, 5, true, bytes));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 8), std::vector<std::uint8_t>(8, 0));
}

// Whole programs: the lister's own test programs and the fixture disks'
// program, byte for byte with the links they were stored with.
TEST(BasicTokenize, Programs) {
  const std::string text = "10 PRINT\"HI\"\n20 GOTO 10\n65535 END\n";
  // Built from 0x8021 to show that the links follow the address that is passed in. The first link
  // is 0x802A: 5 bytes and a body of 4 after the start.
  const std::string bytes = n88(
      {{10, "\x91\"HI\""}, {20, bytesOf({0x89, ' ', 0x0E, 0x0A, 0x00})}, {65535, "\x81"}}, 0x8021);
  // The same program with CR LF line ends and no end at all after the last line. Neither may reach
  // the bytes; the listing below comes back with plain line feeds. 65535 is the largest line
  // number that fits in two bytes.
  const Outcome withCrLf =
      tokenize(BasicDialect::n88, "10 PRINT\"HI\"\r\n20 GOTO 10\r\n65535 END", false, 0x8021);
  ASSERT_TRUE(withCrLf.done) << withCrLf.reason;
  EXPECT_EQ(withCrLf.bytes, bytes);
  EXPECT_EQ(list(BasicDialect::n88, bytes), text);

  const std::string huBytes =
      hu({{10, "\x8F\"HI\""}, {20, bytesOf({0x80, ' ', 0x0B, 0x0A, 0x00})}, {30, ""}});
  const Outcome huOutcome = tokenize(BasicDialect::hubasic, "10 PRINT\"HI\"\n20 GOTO 10\n30 \n");
  ASSERT_TRUE(huOutcome.done) << huOutcome.reason;
  EXPECT_EQ(huOutcome.bytes, huBytes);

  // The fixture disk's START: 10 END, its link the default address's.
  const fixture::Image disk = fixture::n88ProgramDisk();
  std::string stored;
  for (const auto& [index, track] : disk.tracks) {
    for (const auto& record : track.records) {
      // The program's record is found by its first link, 0x8007, which is 0x8001 plus the 6 bytes
      // of `10 END`. The 8 bytes taken are that line and the end link.
      if (record.data.size() >= 4 && record.data[0] == 0x07 && record.data[1] == 0x80) {
        stored.assign(record.data.begin(), record.data.begin() + 8);
      }
    }
  }
  // Also fails when no record matched, as `stored` is then still empty.
  ASSERT_EQ(stored.size(), 8u);
  EXPECT_EQ(list(BasicDialect::n88, stored), "10 END\n");
  const Outcome start = tokenize(BasicDialect::n88, "10 END\n");
  ASSERT_TRUE(start.done) << start.reason;
  EXPECT_EQ(start.bytes, stored);

  // The run tests' programs: Hu-BASIC's byte for byte; N88-BASIC's but for
  // its links, which count from 0x8000 and then from 0x8002.
  const Outcome huRun = tokenize(BasicDialect::hubasic, "10 PRINT 1\n20 END\n");
  ASSERT_TRUE(huRun.done) << huRun.reason;
  // The lengths are given because these literals hold 0x00 bytes. The first line is 8 bytes long
  // and says so; the second says 6, and the end length fills it up to 8.
  EXPECT_EQ(huRun.bytes, std::string("\x08\x00\x0A\x00\x8F\x20\x02\x00", 8) +
                             std::string("\x06\x00\x14\x00\x98\x00\x00\x00", 8));
  const Outcome n88Run = tokenize(BasicDialect::n88, "10 PRINT \"\xB1\":GOTO 10\n20 END\n");
  ASSERT_TRUE(n88Run.done) << n88Run.reason;
  EXPECT_EQ(n88Run.bytes, std::string("\x11\x80\x0A\x00\x91 \"\xB1\":\x89 \x0E\x0A\x00\x00", 16) +
                              std::string("\x17\x80\x14\x00\x81\x00\x00\x00", 8));

  // The empty listing: only the end.
  EXPECT_EQ(tokenize(BasicDialect::n88, "").bytes, word(0));
  // Blank lines are passed over and do not need a number.
  EXPECT_EQ(tokenize(BasicDialect::hubasic, "\n\n").bytes, word(0));
}

// Many of these lines are refused because their bytes would list as something else. A raw 0x11
// would list as the digit 0, 0x91 outside a string as PRINT, and 0xFF before the token of PRINT
// would be read together with it as a two-byte token. The table also fixes which message wins.
TEST(BasicTokenize, LinesThatDoNotTokenize) {
  const struct {
    const char* what;
    BasicDialect dialect;
    bool utf8;
    // A std::string and not a C string, because one case has a 0x00 in the middle and gives its
    // length of 7.
    std::string text;
    int line;
    const char* reason;
  } cases[] = {
      {"a line number too large", BasicDialect::n88, false, "10 A\n65536 B\n", 2,
       "line number too large"},
      {"a line number out of order", BasicDialect::n88, false, "10 A\n\n5 B\n", 3,
       "line number out of order"},
      {"the same line number twice", BasicDialect::hubasic, false, "10 A\n10 B\n", 2,
       "line number out of order"},
      {"no line number", BasicDialect::n88, false, "10 A\nPRINT\n", 2, "no line number"},
      {"a line number after spaces", BasicDialect::n88, false, " 10 A\n", 1, "no line number"},
      {"a line's number too large", BasicDialect::n88, false, "10 GOTO 70000\n", 1,
       "line number too large"},
      {"a hexadecimal number too large", BasicDialect::n88, false, "1 A\n2 A=&H10000\n", 2,
       "number too large"},
      {"a single too large", BasicDialect::n88, false, "1 A=1E+39\n", 1, "number too large"},
      {"a double too large", BasicDialect::n88, false, "1 A=2D+38\n", 1, "number too large"},
      {"Hu-BASIC floating point", BasicDialect::hubasic, false, "1 A=1.5\n", 1,
       "not a Hu-BASIC integer (write floating point as {single:...})"},
      {"a Hu-BASIC number too large", BasicDialect::hubasic, false, "1 A=32768\n", 1,
       "not a Hu-BASIC integer (write floating point as {single:...})"},
      {"a control byte that lists as a digit", BasicDialect::n88, false, "1 A=\x11\n", 1,
       "a control byte that lists as a constant"},
      {"a 0x00 byte in a string", BasicDialect::n88, false, std::string("1 \"A\0\"\n", 7), 1,
       "a 0x00 byte, which ends an N88-BASIC line"},
      {"a keyword's byte as stored", BasicDialect::n88, false, "1 A\x91\n", 1,
       "a keyword's byte outside a string"},
      {"a lead byte before a function's byte", BasicDialect::n88, true, "1 \\xFF\\x85\n", 1,
       "a keyword's byte outside a string"},
      {"a lead byte before a keyword", BasicDialect::n88, true, "1 \\xFFPRINT\n", 1,
       "a lead byte that would join the next token"},
      {"with -u, a character outside JIS X 0201", BasicDialect::n88, true,
       "1 PRINT\"\xE3\x81\x82\"\n", 1, "a character that is not JIS X 0201"},
      {"with -u, a byte that is not UTF-8", BasicDialect::hubasic, true, "1 A\xB1\n", 1,
       "a character that is not JIS X 0201"},
      {"a number right after another", BasicDialect::n88, false, "1 A=&O17.5\n", 1,
       "two numbers run together"},
      {"an exponent's text after a number", BasicDialect::n88, false, "1 A=0E2D5\n", 1,
       "two numbers run together"},
      {"a mark after a number's exponent", BasicDialect::n88, false, "1 A=1E5#\n", 1,
       "two numbers run together"},
      {"a number right after a point", BasicDialect::n88, false, "1 A=..5\n", 1,
       "two numbers run together"},
      {"a number after what lists as an exponent", BasicDialect::n88, false, "1 A=1E+.5\n", 1,
       "two numbers run together"},
      {"a point where a line's number goes", BasicDialect::n88, false, "1 RUN.5\n", 1,
       "not a line number"},
      {"a number right after a Hu-BASIC constant", BasicDialect::hubasic, false,
       "1 A={single:810000000F}1\n", 1, "two numbers run together"},
      {"':REM' before the apostrophe's byte", BasicDialect::n88, false, "1 A:REM\xE9\n", 1,
       "':REM' before the byte 0xE9 lists as an apostrophe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = tokenize(c.dialect, c.text, c.utf8);
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.line, c.line);
    // Compares the whole wording, so changing a message in the tokenizer means changing it here as
    // well.
    EXPECT_EQ(outcome.reason, c.reason);
  }
}

TEST(BasicTokenize, TheRoomIsKept) {
  std::uint8_t out[16];
  const std::string text = "10 PRINT\n20 PRINT\n30 PRINT\n";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // 18 bytes of text are the first two lines. Each becomes 6 bytes, and the end link adds 2, which
  // makes 14: exactly the room given, so a program may fill its room to the last byte.
  const Tokenized fits = tokenizeBasic(BasicDialect::n88, false, bytes, 18, out, 14);
  EXPECT_TRUE(fits.done);
  EXPECT_EQ(fits.length, 14u);
  const Tokenized full = tokenizeBasic(BasicDialect::n88, false, bytes, text.size(), out, 16);
  EXPECT_FALSE(full.done);
  EXPECT_EQ(full.line, 3);
  EXPECT_STREQ(full.reason, "program too large");
  // Links past 0xFFFF cannot be.
  const Tokenized high = tokenizeBasic(BasicDialect::n88, false, bytes, 9, out, 16, 0xFFFA);
  EXPECT_FALSE(high.done);
  EXPECT_STREQ(high.reason, "program too large");
}

}  // namespace
