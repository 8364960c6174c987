// Programs listed as their text: a table of lines per dialect, each listed
// whole and fed a byte or a few at a time, which must give the same text;
// ASCII files; damaged programs; and the bound of the text by the bytes.
#include "basic_text.h"
#include "microsoft_float.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Text holds what was listed even when damaged is true; the damage cases compare both.
struct Listed {
  std::string text;
  bool damaged;
};

// Runs one listing from startText to endText, handing listText at most `piece` bytes at a time.
// `piece` must not be 0, or the loop would not advance. Empty input skips the loop, so endText
// alone settles the text and the damage.
Listed listIn(TextKind kind, const std::string& bytes, bool utf8, std::size_t piece) {
  BasicText state;
  startText(&state, kind, utf8);
  // One buffer serves every call and is written again by the next piece, so its text must be
  // appended to `text` before listText or endText runs again.
  static char out[kTextRoom];
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    // The last piece takes what is left: 7 bytes in pieces of 5 go in as 5, then 2.
    const std::size_t size = std::min(piece, bytes.size() - at);
    const int length = listText(&state, reinterpret_cast<const std::uint8_t*>(bytes.data()) + at,
                                static_cast<int>(size), out);
    text.append(out, static_cast<std::size_t>(length));
  }
  // Some text can come only here. A CR as the last byte of an ASCII file cannot be written
  // earlier, as an LF could still have followed it.
  const int length = endText(&state, out);
  text.append(out, static_cast<std::size_t>(length));
  // The flag is read after endText because a missing end link shows only once no more bytes can
  // come.
  return {text, state.damaged};
}

// Lists `bytes` whole, then in pieces of 1, 2 and 5 bytes: all must agree, and
// the text stays within the bound of the bytes.
Listed list(TextKind kind, const std::string& bytes, bool utf8 = false) {
  // Input longer than kTextPieceSize is still split by listIn, so "whole" means the largest
  // pieces, not always a single call.
  const Listed whole = listIn(kind, bytes, utf8, kTextPieceSize);
  // Pieces of 1 byte part every item of several bytes at each of its bytes; 2 and 5 also leave
  // part of an item at the end of a piece that holds other bytes.
  for (const std::size_t piece : {1, 2, 5}) {
    const Listed pieces = listIn(kind, bytes, utf8, piece);
    EXPECT_EQ(pieces.text, whole.text) << "in pieces of " << piece;
    EXPECT_EQ(pieces.damaged, whole.damaged) << "in pieces of " << piece;
  }
  // For empty input the bound is 0, so nothing at all may be listed.
  EXPECT_LE(whole.text.size(), kMaxTextPerByte * bytes.size());
  return whole;
}

// Two bytes, low byte first: 0x8021 becomes 0x21 0x80. The braces build the string from a list of
// characters, so word(0) is two 0x00 bytes and not an empty string. Bits above the lowest 16 are
// dropped.
std::string word(unsigned value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

// N88-BASIC lines: a link (an address in memory), the number, the body, 0x00;
// a link of 0 after the last, then what the sector holds after it.
std::string n88(const std::vector<std::pair<unsigned, std::string>>& lines,
                const std::string& after = std::string(17, '\xAA')) {
  std::string bytes;
  // The start address only has to keep the links from being 0, which would end the program.
  unsigned address = 0x8021;
  for (const auto& line : lines) {
    // A link is the address of the next line: 2 bytes of link, 2 of number, the body and the final
    // 0x00. From 0x8021 a body of one byte gives 0x8027. The body's size is used, not a search for
    // 0x00, since constants may hold such bytes.
    address += 5 + static_cast<unsigned>(line.second.size());
    // The 0x00 is made by count, because a "\0" literal would be taken as an empty string and add
    // nothing.
    bytes += word(address) + word(line.first) + line.second + std::string(1, '\0');
  }
  // `after` follows the end link directly; its bytes must not change the text or mark the program
  // damaged.
  return bytes + word(0) + after;
}

// Hu-BASIC lines: the length of the whole line, the number, the body, 0x00;
// a length of 0 after the last.
std::string hu(const std::vector<std::pair<unsigned, std::string>>& lines) {
  std::string bytes;
  for (const auto& line : lines) {
    // The length counts itself, the number and the final 0x00, hence 5 more than the body: number
    // 10 with the body 0x98 is 06 00 0A 00 98 00.
    bytes += word(5 + static_cast<unsigned>(line.second.size())) + word(line.first) + line.second +
             std::string(1, '\0');
  }
  return bytes + word(0);
}

// Takes numbers so that 0x00 bytes are kept and no hex escape runs on into a letter or digit after
// it, as it would in a string literal.
std::string bytesOf(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s += static_cast<char>(v);
  return s;
}

// The rows of a token file (tests/data): each token's bytes and its keyword,
// the first spelling only.
std::vector<std::pair<std::string, std::string>> tokenRows(const char* name) {
  // A file that cannot be opened fails here but still returns an empty list; the callers' check
  // for more than 100 lines then stops their tests.
  const std::string path = std::string(D88_TEST_DATA) + "/" + name;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "the token file is missing: " << path;
  std::vector<std::pair<std::string, std::string>> rows;
  std::string line, last;
  // The first line is read and dropped before the rows are taken.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string hex, keyword;
    std::getline(fields, hex, '\t');
    std::getline(fields, keyword, '\t');
    // Only the row just before is compared, so other spellings of a token must follow its first
    // one directly; further apart, they would be listed as tokens of their own.
    if (hex == last) continue;
    last = hex;
    // The first column holds hex values parted by spaces, so "FF 85" gives the two bytes of one
    // token.
    std::istringstream values(hex);
    std::string bytes;
    for (std::string value; values >> value;)
      bytes += static_cast<char>(std::stoi(value, nullptr, 16));
    rows.emplace_back(bytes, keyword);
  }
  return rows;
}

struct Case {
  const char* what;
  std::string body;       // one line's body
  std::string text;       // its listing, after "10 "
  // Empty stands for "same as text", so a case cannot ask for an empty listing with -u.
  std::string utf8 = "";  // with -u, when it differs
};

void expectLines(TextKind kind, const Case* cases, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    // Any kind but n88Program is built in the Hu-BASIC layout, so plainText must not be passed.
    const std::string program =
        kind == TextKind::n88Program ? n88({{10, c.body}}) : hu({{10, c.body}});
    const Listed plain = list(kind, program);
    EXPECT_FALSE(plain.damaged);
    EXPECT_EQ(plain.text, "10 " + c.text + "\n");
    const Listed decoded = list(kind, program, true);
    EXPECT_EQ(decoded.text, "10 " + (c.utf8.empty() ? c.text : c.utf8) + "\n");
  }
}

// All tokens share one program, one to a line, so whatever a token switches on within its line
// must be off again at the next, or the following lines come out wrong.
TEST(BasicText, N88EveryTokenOnce) {
  std::vector<std::pair<unsigned, std::string>> lines;
  std::string expected;
  unsigned number = 10;
  for (const auto& row : tokenRows("n88-tokens.tsv")) {
    // The letters on both sides show that a token neither takes in its neighbours nor gains a
    // space: 0x91 is expected as "APRINTB".
    lines.emplace_back(number, "A" + row.first + "B");
    expected += std::to_string(number) + " A" + row.second + "B\n";
    number += 10;
  }
  // Without this, an empty or shortened token file would leave little to compare and the test
  // would still pass.
  ASSERT_GT(lines.size(), 100u);
  const Listed listed = list(TextKind::n88Program, n88(lines));
  EXPECT_FALSE(listed.damaged);
  EXPECT_EQ(listed.text, expected);
}

// Works as the N88-BASIC test does, but each line's length field is worked out from the token's
// size, so a two-byte token makes its line one byte longer.
TEST(BasicText, HuBasicEveryTokenOnce) {
  std::vector<std::pair<unsigned, std::string>> lines;
  std::string expected;
  unsigned number = 10;
  for (const auto& row : tokenRows("hubasic-tokens.tsv")) {
    lines.emplace_back(number, "A" + row.first + "B");
    expected += std::to_string(number) + " A" + row.second + "B\n";
    number += 10;
  }
  ASSERT_GT(lines.size(), 100u);
  const Listed listed = list(TextKind::huProgram, hu(lines));
  EXPECT_FALSE(listed.damaged);
  EXPECT_EQ(listed.text, expected);
}

TEST(BasicText, N88Lines) {
  // Digits are the byte less 0x11. A float's last byte is its exponent, 0x80 meaning 2^0: 80 96 18
  // 98 has the mantissa 0x989680 once the hidden top bit is set, and 0x98 - 0x80 = 24 makes it
  // 10000000. The colon stored before ELSE or REM with 0xE9 is not listed, while one before plain
  // REM is. With -u, 0xA1 to 0xDF become U+FF61 to U+FF9F and other bytes from 0x80 up become
  // \xNN.
  const Case cases[] = {
      {"the digits", "A=\x11+\x12+\x1A", "A=0+1+9"},
      {"a byte", "A=\x0F\x0A+\x0F\xFF", "A=10+255"},
      {"a byte below 10, which no program holds, in decimal",
       "A=\x0F\x05+\x0F" + std::string(1, '\0'), "A=5+0"},
      {"the largest integer", bytesOf({0x1C, 0xFF, 0x7F}), "32767"},
      {"octal and hexadecimal zero", bytesOf({0x0B, 0x00, 0x00, ',', 0x0C, 0x00, 0x00}), "&O0,&H0"},
      {"integers, with 0x00 bytes inside",
       bytesOf({0x1C, 0x00, 0x01, '+', 0x1C, 0x00, 0x00, '+', 0x1C, 0x00, 0x80}), "256+0+-32768"},
      {"hexadecimal", bytesOf({0x0C, 0xFF, 0xB8, ',', 0x0C, 0x00, 0x00, ',', 0x0C, 0x0A, 0x00}),
       "&HB8FF,&H0,&HA"},
      {"octal", bytesOf({0x0B, 0x08, 0x00, ',', 0x0B, 0xFF, 0xFF}), "&O10,&O177777"},
      {"a line number", bytesOf({0x89, ' ', 0x0E, 0x00, 0x01}), "GOTO 256"},
      {"a line's address as a number", bytesOf({0x89, ' ', 0x0D, 0x00, 0x80}), "GOTO 32768"},
      {"single precision",
       bytesOf({'A', '=', 0x1D, 0x00, 0x00, 0x00, 0x80, '+', 0x1D, 0x80, 0x96, 0x18, 0x98}),
       "A=.5+1E+07"},
      {"double precision", bytesOf({'A', '=',  0x1F, 0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D,
                                    '+', 0x1F, 0,    0,    0,    0,    0,    0,    0,    0}),
       "A=.1#+0#"},
      {"a single and a double of the same bytes",
       bytesOf({0x1D, 0x00, 0x00, 0x40, 0x81, ',',  0x1F, 0x00, 0x00, 0x40, 0x81,
                0,    0,    0,    0,    ',',  0x1D, 0x00, 0x00, 0x40, 0x81}),
       "1.5,0#,1.5"},
      {"a string holding token bytes", "\x91 \"A\x89\x8F:\x84\"\x89",
       "PRINT \"A\x89\x8F:\x84\"GOTO", "PRINT \"A\\x89\\x8F:\\x84\"GOTO"},
      {"a string to the line's end", "\x91\"\x89", "PRINT\"\x89", "PRINT\"\\x89"},
      {"REM holding token bytes", "\x8F \x91:\x89\"", "REM \x91:\x89\"", "REM \\x91:\\x89\""},
      {"DATA with quotes and colons", "\x84 A,\"B:C\x91\",\x89:\x91",
       "DATA A,\"B:C\x91\",\x89:PRINT", "DATA A,\"B:C\\x91\",\\x89:PRINT"},
      {"DATA then the apostrophe", "\x84 1:\x8F\xE9 X", "DATA 1' X"},
      {"the apostrophe after a colon", "\x91:\x8F\xE9 \x89", "PRINT' \x89", "PRINT' \\x89"},
      {"the apostrophe alone", "\xE9\x89", "'\x89", "'\\x89"},
      {"REM after a colon", ":\x8F \x89", ":REM \x89", ":REM \\x89"},
      {"ELSE after a colon",
       "\x8B"
       "A\xDD\x91:\x9F\x91",
       "IFATHENPRINTELSEPRINT"},
      {"colons that are only colons", "::\x91:", "::PRINT:"},
      {"a function", "A=\xFF\x85(B)+\xFF\x96(\x11)", "A=INT(B)+CHR$(0)"},
      {"no such function: the lead as stored", "\xFF\x7F", "\xFF\x7F", "\\xFF\x7F"},
      {"no such token", "\x80\xB2\xB3", "\x80\xB2\xB3", "\\x80\xEF\xBD\xB2\xEF\xBD\xB3"},
      {"katakana and graphic characters in a string", "\x91\"\xB1\xDF\xE0\xA0\"",
       "PRINT\"\xB1\xDF\xE0\xA0\"", "PRINT\"\xEF\xBD\xB1\xEF\xBE\x9F\\xE0\\xA0\""},
      {"control bytes as they are", "\x91\"\x01\x7F\"", "PRINT\"\x01\x7F\""},
      {"the ends of the katakana and the bytes beside them", "\x91\"\xA0\xA1\xBF\xC0\xDF\xE0\"",
       "PRINT\"\xA0\xA1\xBF\xC0\xDF\xE0\"",
       "PRINT\"\\xA0\xEF\xBD\xA1\xEF\xBD\xBF\xEF\xBE\x80\xEF\xBE\x9F\\xE0\""},
  };
  expectLines(TextKind::n88Program, cases, sizeof cases / sizeof cases[0]);
}

// Constants are listed alike however many others come between: 300 of them,
// each twice, against listing each by itself.
TEST(BasicText, ManyConstants) {
  std::string body, expected;
  // The second round repeats the first, so 599 other constants stand between a constant and its
  // counterpart.
  for (int round = 0; round < 2; ++round) {
    for (unsigned k = 0; k < 300; ++k) {
      // The casts keep the low 8 bits, so k = 256 gives the same bytes as k = 0 and the set
      // repeats from there. The exponent runs from 0x70 to 0x8F and is never 0, so none of these
      // is zero.
      const std::uint8_t single[] = {
          static_cast<std::uint8_t>(k * 37), static_cast<std::uint8_t>(k),
          static_cast<std::uint8_t>(k * 11), static_cast<std::uint8_t>(0x70 + k % 32)};
      // Holds the single's four bytes in the middle, under an exponent of its own: 0x81 puts every
      // double between 1 and 2 in size, with the sign taken from the top bit of single[3].
      const std::uint8_t dbl[] = {1, 2, 3, single[0], single[1], single[2], single[3], 0x81};
      // Each constant takes its lead byte, 4 or 8 bytes and a comma, so one k adds 16 bytes and
      // the whole body is 9600 bytes in a single line.
      body +=
          '\x1D' + std::string(single, single + 4) + ',' + '\x1F' + std::string(dbl, dbl + 8) + ',';
      // The expected text comes from the same conversions called directly, so this test shows that
      // the listing agrees with them; the digits themselves are checked in N88Lines.
      char text[kFloatTextSize];
      listSingle(single, text);
      expected += std::string(text) + ',';
      listDouble(dbl, text);
      expected += std::string(text) + ',';
    }
  }
  const Listed listed = list(TextKind::n88Program, n88({{1, body}}));
  EXPECT_FALSE(listed.damaged);
  EXPECT_EQ(listed.text, "1 " + expected + "\n");
}

TEST(BasicText, HuBasicLines) {
  // Here the digits are the byte less 0x01, so 0x0A is 9 and not a line feed. Floats are shown as
  // raw bytes, 5 for a single and 8 for a double. Only the colon before an apostrophe is dropped;
  // ELSE keeps its own. A lead byte at the line's end must not take the final 0x00 as its second
  // half, and a colon there must still be written.
  const Case cases[] = {
      {"the digits", "A=\x01+\x02+\x0A", "A=0+1+9"},
      {"integers, with 0x00 bytes inside",
       bytesOf({0x12, 0x00, 0x01, '+', 0x12, 0x00, 0x00, '+', 0x12, 0xFF, 0xFF}), "256+0+-1"},
      {"hexadecimal, octal, binary",
       bytesOf({0x0F, 0xFF, 0xB8, ',', 0x0D, 0x08, 0x00, ',', 0x0E, 0x05, 0x00}),
       "&HB8FF,&O10,&B101"},
      {"their zeros and largest values",
       bytesOf(
           {0x0F, 0x00, 0x00, ',', 0x0D, 0xFF, 0xFF, ',', 0x0E, 0x00, 0x00, ',', 0x0E, 0xFF, 0xFF}),
       "&H0,&O177777,&B0,&B1111111111111111"},
      {"the smallest and largest integers", bytesOf({0x12, 0x00, 0x80, ',', 0x12, 0xFF, 0x7F}),
       "-32768,32767"},
      {"a line number", bytesOf({0x80, ' ', 0x0B, 0x00, 0x01}), "GOTO 256"},
      {"single precision as its bytes", bytesOf({'A', '=', 0x15, 0x81, 0x00, 0x00, 0x00, 0x0F}),
       "A={single:810000000F}"},
      {"double precision as its bytes", bytesOf({'A', '=', 0x18, 0x81, 0, 0, 0, 0, 0, 0xAB, 0x01}),
       "A={double:810000000000AB01}"},
      {"a string holding token bytes", "\x8F \"A\x80:\x94\"\x80", "PRINT \"A\x80:\x94\"GOTO",
       "PRINT \"A\\x80:\\x94\"GOTO"},
      {"REM holding token bytes", "\x97 \x8F:\x80", "REM \x8F:\x80", "REM \\x8F:\\x80"},
      {"DATA with quotes and colons", "\x94 A,\"B:C\x8F\",\x80:\x8F",
       "DATA A,\"B:C\x8F\",\x80:PRINT", "DATA A,\"B:C\\x8F\",\\x80:PRINT"},
      {"the apostrophe after a colon", "\x8F:' \x80", "PRINT' \x80", "PRINT' \\x80"},
      {"the apostrophe alone", "' \x80", "' \x80", "' \\x80"},
      {"ELSE is a token as any",
       "\x93"
       "A\xE2\x8F:\xC2\x8F",
       "IFATHENPRINT:ELSEPRINT"},
      {"two-byte tokens", "\xFE\x81(1,2):\xFF\xCD(1)", "PSET(1,2):CHARACTER$(1)"},
      {"no such two-byte token", "\xFE\x7F\xFF\xFF", "\xFE\x7F\xFF\xFF", "\\xFE\x7F\\xFF\\xFF"},
      {"a lead byte at the line's end", "A\xFE", "A\xFE", "A\\xFE"},
      {"a colon at the line's end", "A:", "A:"},
      {"katakana and graphic characters in a string", "\x8F\"\xB1\xE0\"", "PRINT\"\xB1\xE0\"",
       "PRINT\"\xEF\xBD\xB1\\xE0\""},
  };
  expectLines(TextKind::huProgram, cases, sizeof cases / sizeof cases[0]);
}

TEST(BasicText, ProgramsOfSeveralLines) {
  // 65535 is the largest number two bytes can hold. The bytes put after the N88-BASIC end link
  // further down would pass for one more line, with link 0x0201, number 0x0403 and body "Z", so
  // the listing has to stop at the link itself.
  const Listed a = list(
      TextKind::n88Program,
      n88({{10, "\x91\"HI\""}, {20, bytesOf({0x89, ' ', 0x0E, 0x0A, 0x00})}, {65535, "\x81"}}));
  EXPECT_FALSE(a.damaged);
  EXPECT_EQ(a.text, "10 PRINT\"HI\"\n20 GOTO 10\n65535 END\n");
  // A line with an empty body still lists its number and the space after it.
  const Listed b =
      list(TextKind::huProgram,
           hu({{10, "\x8F\"HI\""}, {20, bytesOf({0x80, ' ', 0x0B, 0x0A, 0x00})}, {30, ""}}));
  EXPECT_FALSE(b.damaged);
  EXPECT_EQ(b.text, "10 PRINT\"HI\"\n20 GOTO 10\n30 \n");
  // The bytes after the end are not looked at.
  EXPECT_EQ(list(TextKind::n88Program, n88({{1, "A"}}, std::string("\x01\x02\x03\x04Z\0", 6))).text,
            "1 A\n");
  EXPECT_EQ(list(TextKind::huProgram, hu({{1, "A"}}) + "\x09\x00\x01\x00"
                                                       "ZZ")
                .text,
            "1 A\n");
}

// A program cut in two at every byte lists as it does whole: every item that
// takes several bytes (a line's link and number, a constant, `:'`, `:REM`,
// `:ELSE`, a two-byte token, a Hu-BASIC line's final byte) is cut somewhere.
// Each piece lies in a buffer of its own size, so that a listing that looks
// past its piece reads outside it (which the sanitizers report).
TEST(BasicText, EveryCutListsAlike) {
  // The lines cover quotes holding colons, DATA ended by a colon outside quotes, REM, every kind
  // of constant, lead bytes without a keyword and an empty last line, so a cut falls in each state
  // the listing can be in.
  const struct {
    const char* what;
    TextKind kind;
    std::string bytes;
  } programs[] = {
      {"N88-BASIC", TextKind::n88Program,
       n88({{10, bytesOf({0x91, '"', 'A', ':', 'B', '"', ';', 0x0E, 0x0A, 0x00, ':', 0x8F, 0xE9,
                          ' ', 'X'})},
            {20, bytesOf({0x8B, 'A', 0x3A, 0x9F, 0x3A, 0x8F, ' ', 0xB1})},
            {30, bytesOf({0x84, ' ',  '"',  ':',  '"',  ',',  '1',  ':',  0xFF,
                          0x85, 0xFF, 0x7F, 0x0F, 0x0A, 0x1C, 0x00, 0x80, 0x0B,
                          0x08, 0x00, 0x0C, 0xFF, 0x00, 0x0D, 0x01, 0x00})},
            {40, bytesOf({0x1D, 0x00, 0x00, 0x00, 0x80, 0x1F, 0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
                          0x4C, 0x7D, 0x3A, 0x3A, 0x11, 0xA0})},
            {50, ""}})},
      {"Hu-BASIC", TextKind::huProgram,
       hu({{10,
            bytesOf({0x8F, '"', 'A', ':', 'B', '"', ';', 0x0B, 0x0A, 0x00, ':', '\'', ' ', 'X'})},
           {20, bytesOf({0x93, 'A', 0x3A, 0xC2, 0x94, ' ', '"', ':', '"', ',', '1', ':', 0xFE, 0x81,
                         0xFF, 0xCD, 0xFE, 0x7F})},
           {30, bytesOf({0x12, 0x00, 0x80, 0x0D, 0x08, 0x00, 0x0E, 0x05, 0x00, 0x0F,
                         0xFF, 0xB8, 0x15, 0x81, 0,    0,    0,    0x0F, 0x18, 1,
                         2,    3,    4,    5,    6,    7,    8,    0x01, 0x00, 0xB1})},
           {40, "A:"},
           {50, "A\xFE"},
           {60, ""}})},
  };
  for (const auto& program : programs) {
    for (const bool utf8 : {false, true}) {
      SCOPED_TRACE(std::string(program.what) + (utf8 ? " with -u" : ""));
      // The reference text has itself been compared in pieces of 1, 2 and 5 bytes by `list`.
      const Listed whole = list(program.kind, program.bytes, utf8);
      EXPECT_FALSE(whole.damaged);
      // Both ends are included: a cut at 0 or at the full size leaves one part empty and feeds the
      // program in a single piece.
      for (std::size_t cut = 0; cut <= program.bytes.size(); ++cut) {
        BasicText state;
        startText(&state, program.kind, utf8);
        static char out[kTextRoom];
        std::string text;
        // Unlike listIn, nothing here limits a part to kTextPieceSize, so the programs above have
        // to stay short.
        for (const std::string& part : {program.bytes.substr(0, cut), program.bytes.substr(cut)}) {
          const std::vector<std::uint8_t> piece(part.begin(), part.end());
          // An empty vector's data() may be null, so an empty part is not passed on.
          if (piece.empty()) continue;
          // listText runs before append reads `out`, since arguments are evaluated before the
          // call; the text is copied before the next part overwrites it.
          text.append(out, static_cast<std::size_t>(listText(&state, piece.data(),
                                                             static_cast<int>(piece.size()), out)));
        }
        text.append(out, static_cast<std::size_t>(endText(&state, out)));
        EXPECT_EQ(text, whole.text) << "cut at " << cut;
        EXPECT_EQ(state.damaged, whole.damaged) << "cut at " << cut;
      }
    }
  }
}

TEST(BasicText, DamagedPrograms) {
  // Both programs take 14 bytes: a line of 6 at 0, another at 6, and the end at 12. Cutting to 10
  // leaves the second line its link or length and its number, giving "20 " with no body; cutting
  // to 7 leaves half a link, so no line begins.
  const std::string good = n88({{10, "\x91"}, {20, "\x81"}}, "");
  const std::string goodHu = hu({{10, "\x8F"}, {20, "\x98"}});
  // A line already begun is closed with a line feed, and a constant missing some of its bytes is
  // left out. In the Hu-BASIC case of length 7, the body is 2 bytes and the final 0x00 is due
  // where "C" stands, so "AB" is listed and "C" is not. A length of 4 is below the 5 that an empty
  // line takes.
  const struct {
    const char* what;
    TextKind kind;
    std::string bytes;
    std::string text;  // what was listed before the damage
  } cases[] = {
      {"N88: no end link", TextKind::n88Program, good.substr(0, good.size() - 2),
       "10 PRINT\n20 END\n"},
      {"N88: a line that runs past the end", TextKind::n88Program, good.substr(0, 12),
       "10 PRINT\n20 END\n"},
      {"N88: a line cut inside", TextKind::n88Program, good.substr(0, 10), "10 PRINT\n20 \n"},
      {"N88: a link cut off", TextKind::n88Program, good.substr(0, 7), "10 PRINT\n"},
      {"N88: a constant cut off", TextKind::n88Program, word(0x8000) + word(5) + "A=\x1F\x01\x02",
       "5 A=\n"},
      {"N88: nothing at all", TextKind::n88Program, "", ""},
      {"Hu: no end length", TextKind::huProgram, goodHu.substr(0, goodHu.size() - 2),
       "10 PRINT\n20 END\n"},
      {"Hu: a line that runs past the end", TextKind::huProgram, goodHu.substr(0, 10),
       "10 PRINT\n20 \n"},
      {"Hu: a length too short to be", TextKind::huProgram,
       word(4) + word(10) + std::string(8, '\0'), ""},
      {"Hu: a line that does not end where its length says", TextKind::huProgram,
       word(7) + word(10) + "AB" + "C" + word(0), "10 AB\n"},
      {"Hu: a constant cut off by the line's end", TextKind::huProgram,
       word(8) + word(10) + "A\x12\x01" + std::string(1, '\0') + word(0), "10 A\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Listed listed = list(c.kind, c.bytes);
    EXPECT_TRUE(listed.damaged);
    EXPECT_EQ(listed.text, c.text);
  }
}

TEST(BasicText, AsciiFiles) {
  // Only a CR directly before an LF is dropped, so in CR CR LF the first stays. 0x1A ends the text
  // and is not listed itself. An empty file is in order here, whereas an empty program is damaged
  // for want of its end link.
  const struct {
    const char* what;
    std::string bytes, text, utf8 = "";
  } cases[] = {
      {"CR LF as LF, up to 0x1A",
       "10 PRINT\r\n20 END\r\n\x1A"
       "garbage\r\n",
       "10 PRINT\n20 END\n", ""},
      {"a CR by itself stays", "A\rB\r\r\nC\r", "A\rB\r\nC\r", ""},
      {"a CR before 0x1A stays", "A\r\x1A\n", "A\r", ""},
      {"no 0x1A: every byte", std::string("A\0B", 3), std::string("A\0B", 3), ""},
      {"katakana and graphic characters", "\xB1\xDF\xE0\x80 \x7F", "\xB1\xDF\xE0\x80 \x7F",
       "\xEF\xBD\xB1\xEF\xBE\x9F\\xE0\\x80 \x7F"},
      {"an empty file", "", "", ""},
      {"0x1A first",
       "\x1A"
       "ABC",
       "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Listed plain = list(TextKind::plainText, c.bytes);
    EXPECT_FALSE(plain.damaged);
    EXPECT_EQ(plain.text, c.text);
    // As in Case, an empty utf8 means that -u changes nothing.
    EXPECT_EQ(list(TextKind::plainText, c.bytes, true).text, c.utf8.empty() ? c.text : c.utf8);
  }
}

// An entry's kind, from its attribute (or mode) byte and F-BASIC's ASCII flag.
TextKind kindOf(FileSystem system, int attributes, bool ascii = false) {
  // The braces zero every other field, so the kind can follow only from the file system and the
  // two values set here.
  VolumeEntry entry{};
  entry.attributes = attributes;
  entry.ascii = ascii;
  return textKindOf(system, entry);
}

TEST(BasicText, KindsOfEntries) {
  // Bit 0x10 changes nothing, but 0x01 rules text out even beside 0x80: 0x81 is none, not a
  // program.
  EXPECT_EQ(kindOf(FileSystem::n88basic, 0x80), TextKind::n88Program);
  EXPECT_EQ(kindOf(FileSystem::n88basic, 0x90), TextKind::n88Program);
  EXPECT_EQ(kindOf(FileSystem::n88basic, 0x00), TextKind::plainText);
  EXPECT_EQ(kindOf(FileSystem::n88basic, 0x10), TextKind::plainText);
  EXPECT_EQ(kindOf(FileSystem::n88basic, 0x01), TextKind::none);
  EXPECT_EQ(kindOf(FileSystem::n88basic, 0x81), TextKind::none);
  EXPECT_EQ(kindOf(FileSystem::hubasic, 0x02), TextKind::huProgram);
  EXPECT_EQ(kindOf(FileSystem::hubasic, 0x04), TextKind::plainText);
  EXPECT_EQ(kindOf(FileSystem::hubasic, 0x01), TextKind::none);
  EXPECT_EQ(kindOf(FileSystem::hubasic, 0x80), TextKind::none);
  // The file system is weighed before the byte: 0x00 means ASCII on an N88-BASIC disk but nothing
  // here.
  EXPECT_EQ(kindOf(FileSystem::fat, 0x00), TextKind::none);
  EXPECT_EQ(kindOf(FileSystem::flat, 0x00), TextKind::none);
  // F-BASIC: its ASCII flag alone, whatever the type; a tokenized program has no table.
  for (const int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(kindOf(FileSystem::fbasic, type, true), TextKind::plainText);
    EXPECT_EQ(kindOf(FileSystem::fbasic, type, false), TextKind::none);
  }
}

// The heaviest bytes: the longest one-byte keyword, -u escapes, constants.
TEST(BasicText, TextStaysWithinTheBound) {
  // 0xB9 lists as RANDOMIZE, 9 characters from one byte, and 0xE0 inside the open string as 4 with
  // -u. The line then has 6 + 1800 + 6 + 400 + 1 = 2213 characters from a program of 326 bytes,
  // nearly 7 for each byte.
  const std::string body = std::string(200, '\xB9') + "\x91\"" + std::string(100, '\xE0');
  for (const bool utf8 : {false, true}) {
    const std::string program = n88({{65535, body}});
    EXPECT_LE(list(TextKind::n88Program, program, utf8).text.size(),
              kMaxTextPerByte * program.size());
    // The closing two-byte token lists as CHARACTER$, 10 characters or 5 for each of its bytes.
    const std::string huProgram = hu({{65535, std::string(200, '\xCB') + "\xFF\xCD"}});
    EXPECT_LE(list(TextKind::huProgram, huProgram, utf8).text.size(),
              kMaxTextPerByte * huProgram.size());
  }
}

}  // namespace
