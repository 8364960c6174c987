// Names on a terminal: controls shown as '?', as ls shows them, and
// every byte kept on pipes and files. The masking by a table, then the real
// executable with a pseudo-terminal as its standard output and error.
#include "terminal_name.h"

#include <locale.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include <gtest/gtest.h>

#include "formatted_disk.h"
#include "mtools_volume.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
using fixture::RunSetup;
namespace fs = std::filesystem;

TEST(TerminalName, MasksControls) {
  constexpr Masking c0 = Masking::c0;
  constexpr Masking c1 = Masking::c0AndC1;
  constexpr Masking utf8 = Masking::utf8;
  const struct {
    const char* what;
    std::string text;
    Masking masking;
    std::string shown;
    std::uint64_t utf8Components = 0;  // bit k: component k is a long name
    int lastComponent = 63;
  } cases[] = {
      {"plain", "README.TXT", c0, "README.TXT"},
      {"escape sequence", "\x1b[2J", c0, "?[2J"},
      {"carriage return and newline", "A\rB\nC", c0, "A?B?C"},
      {"every C0 control and DEL", std::string("\x01\x1f\x7f", 3), c0, "???"},
      {"NUL inside", std::string("A\0B", 3), c0, "A?B"},
      {"space and tilde stay", " ~", c0, " ~"},
      {"Shift-JIS lead bytes stay", "\x83\x74\x81\x5b", c0, "\x83\x74\x81\x5b"},
      {"C1 bytes stay without -u", "\xc2\x85", c0, "\xc2\x85"},
      {"raw CSI and a bidi override stay", "\x9b\xe2\x80\xae", c0, "\x9b\xe2\x80\xae"},
      {"C1 controls with -u",
       "A\xc2\x80"
       "B\xc2\x9f",
       c1, "A?B?"},
      {"a bidi override stays with -u", "\xe2\x80\xae", c1, "\xe2\x80\xae"},
      {"U+00A0 and katakana stay with -u", "\xc2\xa0\xef\xbd\xb1", c1, "\xc2\xa0\xef\xbd\xb1"},
      {"a lone C2 at the end", "A\xc2", c1, "A\xc2"},
      {"C1 controls in a long name only", "\xc2\x88\x9f/\xc2\x9bx/\xc2\x85", c0,
       "\xc2\x88\x9f/?x/\xc2\x85", 0b010},
      {"the last component runs to the end", "\xc2\x85/a/\xc2\x85", c0, "?/a/?", 0b001, 0},
      {"a long name's C0 controls as any", "\x1b/\x1b", c0, "?/?", 0b10},
      // A terminal that reads UTF-8, whatever the text is.
      {"UTF-8: C0 controls and DEL", std::string("\x1b[2J\r\n\x7f\0", 8), utf8, "?[2J????"},
      {"UTF-8: decoded C1 controls, first and last", "\xc2\x80\xc2\x9b\xc2\x9f", utf8, "???"},
      {"UTF-8: every byte of 0x80 to 0x9F alone", "\x80\x85\x9b\x9f", utf8, "????"},
      {"UTF-8: the bidi controls", "\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9", utf8,
       "????"},
      {"UTF-8: their neighbours stay", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xc2\xa0",
       utf8, "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xc2\xa0"},
      {"UTF-8: characters of 2, 3 and 4 bytes stay", "\xc3\xa9\xe3\x82\xb2\xf0\x9f\x98\x80", utf8,
       "\xc3\xa9\xe3\x82\xb2\xf0\x9f\x98\x80"},
      {"UTF-8: a character's continuation bytes of 0x80 to 0x9F stay", "\xe3\x81\x9b\xe6\x9b\xb8",
       utf8, "\xe3\x81\x9b\xe6\x9b\xb8"},
      {"UTF-8: raw Shift-JIS keeps its other bytes", "\x83\x51\x81\x5b\xb1\xe0\x41", utf8,
       "?Q?[\xb1\xe0\x41"},
      {"UTF-8: a cut character shows its bytes of 0x80 to 0x9F", "\xe2\x80", utf8, "\xe2?"},
      {"UTF-8: a lead byte before a control", "\xc2\x1b", utf8, "\xc2?"},
      {"UTF-8: an overlong CSI", "\xc1\x9b\xe0\x82\x9b", utf8, "\xc1?\xe0??"},
      {"UTF-8: a surrogate's bytes", "\xed\xa0\x80", utf8, "\xed\xa0?"},
      {"UTF-8: past U+10FFFF", "\xf4\x90\x80\x80", utf8, "\xf4???"},
      {"UTF-8: every component alike", "\xc2\x9b/\x9b/\xe2\x80\xae", utf8, "?/?/?", 0b010, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    const int length = maskControls(text.data(), static_cast<int>(text.size()), c.masking,
                                    c.utf8Components, c.lastComponent);
    EXPECT_EQ(text.substr(0, static_cast<std::size_t>(length)), c.shown);
  }
}

// Every short text, masked for a UTF-8 terminal, read back by the C
// library's own UTF-8 decoder: no control is left, and no byte of 0x80 to
// 0x9F but inside a character it decodes; what holds no control is kept.
TEST(TerminalName, NothingAUtf8DecoderTakesAsAControlIsLeft) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) GTEST_SKIP() << "no C.UTF-8 locale";
  const locale_t before = uselocale(utf8);
  const auto isControl = [](std::uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
  };
  // What a UTF-8 terminal could take as a control in `text`: "" for none.
  const auto controlIn = [&isControl](const std::string& text) -> std::string {
    std::mbstate_t state{};
    for (std::size_t at = 0; at < text.size();) {
      wchar_t c = 0;
      const std::size_t length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
      if (length == 0) return "NUL";
      // No character (glibc's reaches past U+10FFFF, where a terminal's need
      // not): a byte alone.
      if (length > 4 || static_cast<std::uint32_t>(c) > 0x10FFFF) {
        state = std::mbstate_t{};
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80 && byte <= 0x9F) return "a byte of 0x80 to 0x9F alone";
        ++at;
        continue;
      }
      if (isControl(static_cast<std::uint32_t>(c))) return "a control character";
      at += length;
    }
    return "";
  };
  const auto check = [&controlIn](const std::string& original) -> std::string {
    std::string text = original;
    text.resize(static_cast<std::size_t>(
        maskControls(text.data(), static_cast<int>(text.size()), Masking::utf8)));
    const std::string left = controlIn(text);
    if (!left.empty()) return left + " left";
    if (controlIn(original).empty() && text != original) return "a text without controls changed";
    return "";
  };
  std::string fault;
  std::string text;
  for (int a = 0; a < 256 && fault.empty(); ++a) {
    for (int b = 0; b < 256 && fault.empty(); ++b) {
      text = {static_cast<char>(a), static_cast<char>(b)};
      fault = check(text);
      for (int c = 0; c < 256 && fault.empty() && a >= 0xC0 && b >= 0x80 && b <= 0xBF; ++c) {
        text = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
        fault = check(text);
        for (int d = 0x80;
             d < 0xC0 && fault.empty() && a >= 0xF0 && a <= 0xF4 && c >= 0x80 && c <= 0xBF; ++d) {
          text = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                  static_cast<char>(d)};
          fault = check(text);
        }
      }
    }
  }
  uselocale(before);
  freelocale(utf8);
  std::string bytes;
  for (const char c : text) bytes += " " + std::to_string(static_cast<unsigned char>(c));
  EXPECT_EQ(fault, "") << "bytes" << bytes;
}

TEST(TerminalNames, ControlBytesShowAsQuestionMarksOnATerminalOnly) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "a POSIX pseudo-terminal";
  fixture::FormattedDisk disk(2);
  disk.addFile("\x1b[2J", "", Bytes(10, 1));
  const int start = disk.addFile("A\rB", "", Bytes(600, 2));
  // Without its first sector this file is reported on standard error, which gives the test a name
  // to look for there, and makes the status 1.
  disk.removeSector(start);  // nothing to read: damaged
  fixture::UnpackRun run(fixture::build({disk.image("\x1b]0;T\x07")}), false);
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "-u" : "bytes");
    std::vector<std::string> args = {"-v", run.imagePath.string()};
    if (utf8) args.insert(args.begin(), "-u");
    RunSetup terminal;
    terminal.stdoutTerminal = true;
    terminal.stderrTerminal = true;
    // Both runs take the same arguments and folder and differ only in where their output goes, so
    // a difference in the bytes comes from the terminal.
    const RunResult shown = fixture::runToolWith(terminal, args, run.out);
    const RunResult piped = fixture::runTool(args, run.out);
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(piped.status, 1);
    // ESC and BEL each turn into one '?'; the printable bytes between them stay.
    EXPECT_NE(shown.out.find("NAME:?]0;T?\n"), std::string::npos) << shown.out;
    // The name is padded to 12 columns and two spaces follow: 4 characters and 10 spaces here, 3
    // and 11 for "A?B". The '?' takes the one place its control byte had, so the columns still
    // line up.
    EXPECT_NE(shown.out.find("?[2J          TRACK:"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("A?B           TRACK:"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
    // The whole of standard error is compared, so a further message would fail the test too.
    EXPECT_EQ(shown.err, "A?B: damaged\n");
    // Pipes keep every byte.
    EXPECT_NE(piped.out.find("NAME:\x1b]0;T\x07\n"), std::string::npos) << piped.out;
    EXPECT_NE(piped.out.find("\x1b[2J          TRACK:"), std::string::npos) << piped.out;
    EXPECT_EQ(piped.err, "A\rB: damaged\n");
  }
  {  // the long listing too
    // Standard error stays off the terminal here; only the listing on standard output is checked.
    RunSetup terminal;
    terminal.stdoutTerminal = true;
    const RunResult shown = fixture::runToolWith(terminal, {"-L", run.imagePath.string()}, run.out);
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\"?]0;T?\""), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("  ?[2J\n"), std::string::npos) << shown.out;
  }
}

// In a UTF-8 locale a terminal is shown no control of any kind: C0, DEL, C1
// as UTF-8 (C2 9B) or as a byte alone (9B), and bidi controls (U+202E), in
// every name, label, path and message; in the C locale only C0 and DEL are
// masked, and pipes keep every byte in every locale.
TEST(TerminalNames, AUtf8TerminalIsShownNoControlAtAll) {
  if (fixture::toolIsWindows()) GTEST_SKIP() << "a POSIX pseudo-terminal";
  if (!fixture::haveMtools()) GTEST_FAIL() << "mtools is needed: apt-get install mtools";
  const std::string hostile = "\x1b\xC2\x9B\x9B\xE2\x80\xAE";  // ESC, U+009B, 0x9B, U+202E
  const std::string inC = "?\xC2\x9B\x9B\xE2\x80\xAE";         // as the C locale shows it
  fixture::ScratchDir dir;
  // The flat layout: a disk name, a file's name and a damaged file's name.
  fixture::FormattedDisk disk(2);
  disk.addFile("F" + hostile, "", Bytes(10, 1));
  disk.removeSector(disk.addFile("G" + hostile, "", Bytes(600, 2)));
  const std::string flat = "I" + hostile + ".d88";  // the image's own path
  fixture::writeFile(dir / flat, fixture::build({disk.image("N" + hostile)}));
  fixture::writeFile(dir / ("J" + hostile), Bytes(1000, 'x'));  // not a disk image
  // A FAT volume: its label, a folder's short name and a file's long name.
  const fixture::Geometry geometry{80, 2, 9, 2};
  fixture::MtoolsVolume volume(dir / "v.raw", geometry);
  volume.makeFolder("DIR");
  volume.write("DIR/Long name.txt", Bytes(10, 3));
  ASSERT_TRUE(volume.ok());
  Bytes raw = volume.bytes();
  const auto entry = [&raw](const char* name) {
    for (std::size_t at = 0; at + 32 <= raw.size(); at += 32) {
      if (std::memcmp(raw.data() + at, name, 11) == 0) return at;
    }
    ADD_FAILURE() << "no entry " << name;
    return std::size_t{0};
  };
  std::memcpy(raw.data() + 0x2B, "L\xC2\x9B\x9B\xE2\x80\xAE    ", 11);  // the boot record's label
  std::memcpy(raw.data() + entry("DIR        "), "D\xC2\x9B\x9B\xE2\x80\xAE    ", 11);
  const std::size_t slot = entry("LONGNA~1TXT") - 32;  // the long name's first slot
  raw[slot + 1] = 0x9B;                                // "\u009B\u202Eng name.txt"
  raw[slot + 2] = 0x00;
  raw[slot + 3] = 0x2E;
  raw[slot + 4] = 0x20;
  fixture::writeFile(dir / "v.d88",
                     fixture::build({fixture::imageFromRaw(raw, geometry, "N" + hostile)}));
  fs::create_directories(dir / "out");

  // What each run shows, '@' standing for `hostile`, '#' for the label's and
  // the short name's bytes (`hostile` without its ESC) and '%' for the long
  // name's two controls.
  const std::string bytes = hostile.substr(1);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> shown;
    bool named = true;  // the C locale names the file too
  } runs[] = {
      {"-v", {"-v", "../" + flat}, {"NAME:N@\n", "F@", "G@: damaged\n"}},
      {"-l", {"-l", "../" + flat}, {"F@", "G@  "}},
      {"-L", {"-L", "../" + flat}, {"Disk 1 \"N@\"", "  F@\n", "  G@\n"}},
      {"the default run", {"../" + flat}, {"F@", "G@: damaged\n"}},
      {"a NAME not found", {"-l", "../" + flat, "X" + hostile}, {"X@: not found\n"}},
      {"not a disk image", {"../J" + hostile}, {"../J@: not a disk image\n"}},
      {"cannot open", {"../K" + hostile}, {"../K@: "}, false},
      {"a word of the command line", {"-d", "1" + hostile, "../" + flat}, {"disk list: 1@\n"}},
      {"FAT -L",
       {"-F", "fat", "-L", "../v.d88"},
       {"Disk 1 \"N@\"", "label \"L#\"", "  D#/%ng name.txt\n"}},
      {"FAT -v", {"-F", "fat", "-v", "-l", "../v.d88"}, {"NAME:N@\n", "D#/%ng name.txt "}},
  };
  // `text` as a terminal of a UTF-8 locale shows it, one of the C locale, or
  // a pipe gets it.
  enum class Shown { utf8Terminal, cTerminal, pipe };
  const auto render = [&](const std::string& text, Shown how) {
    std::string out;
    for (const char c : text) {
      if (c == '@') {
        out += how == Shown::utf8Terminal ? "????"
               : how == Shown::cTerminal  ? "?" + bytes
                                          : hostile;
      } else if (c == '#') {
        out += how == Shown::utf8Terminal ? "???" : bytes;
      } else if (c == '%') {
        // The C locale masks a long name's C1 controls, as it always has.
        out += how == Shown::utf8Terminal ? "??"
               : how == Shown::cTerminal  ? "?\xE2\x80\xAE"
                                          : "\xC2\x9B\xE2\x80\xAE";
      } else {
        out += c;
      }
    }
    return out;
  };
  for (auto run : runs) {
    SCOPED_TRACE(run.what);
    // The names' own bytes, not their decoding, are what reach the terminal.
    run.args.insert(run.args.begin(), "--byte-names");
    RunSetup terminal;
    terminal.stdoutTerminal = true;
    terminal.stderrTerminal = true;
    terminal.locale = "C.UTF-8";
    const RunResult shown = fixture::runToolWith(terminal, run.args, dir / "out");
    std::string both = shown.out + shown.err;
    for (const std::string& text : run.shown) {
      EXPECT_NE(both.find(render(text, Shown::utf8Terminal)), std::string::npos) << text << " in\n"
                                                                                 << both;
    }
    // All else is ASCII: the messages are English.
    EXPECT_TRUE(std::all_of(both.begin(), both.end(), [](char c) {
      return c == '\n' || (c >= 0x20 && c < 0x7F);
    })) << both;
    // The C locale's terminal: C0 and DEL alone, the bytes otherwise as always.
    terminal.locale = "C";
    const RunResult inC = fixture::runToolWith(terminal, run.args, dir / "out");
    EXPECT_EQ(inC.status, shown.status);
    both = inC.out + inC.err;
    for (const std::string& text : run.named ? run.shown : std::vector<std::string>{}) {
      EXPECT_NE(both.find(render(text, Shown::cTerminal)), std::string::npos) << text << " in\n"
                                                                              << both;
    }
    EXPECT_EQ(both.find('\x1b'), std::string::npos) << both;
    // A pipe gets every byte, in either locale.
    for (const char* locale : {"C.UTF-8", "C"}) {
      RunSetup pipe;
      pipe.locale = locale;
      const RunResult piped = fixture::runToolWith(pipe, run.args, dir / "out");
      EXPECT_EQ(piped.status, shown.status);
      both = piped.out + piped.err;
      if (!run.named && std::string(locale) == "C") continue;
      for (const std::string& text : run.shown) {
        EXPECT_NE(both.find(render(text, Shown::pipe)), std::string::npos) << text << " in\n"
                                                                           << both;
      }
    }
  }
  // With -u, a long name's bidi control as much as its C1 one.
  RunSetup terminal;
  terminal.stdoutTerminal = true;
  terminal.locale = "C.UTF-8";
  const RunResult decoded =
      fixture::runToolWith(terminal, {"-F", "fat", "-u", "-L", "../v.d88"}, dir / "out");
  EXPECT_NE(decoded.out.find("/??ng name.txt\n"), std::string::npos) << decoded.out;
  for (const char* control : {"\x1b", "\xC2\x9B", "\xE2\x80\xAE"}) {
    EXPECT_EQ(decoded.out.find(control), std::string::npos) << decoded.out;
  }
}

}  // namespace
