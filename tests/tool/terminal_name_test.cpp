// Names on a terminal: control bytes shown as '?', as ls shows them, and
// every byte kept on pipes and files. The masking by a table, then the real
// executable with a pseudo-terminal as its standard output and error.
#include "terminal_name.h"

#include <string>

#include <gtest/gtest.h>

#include "formatted_disk.h"
#include "unpack_run.h"

namespace {

using fixture::Bytes;
using fixture::RunResult;
using fixture::RunSetup;

TEST(TerminalName, MasksControls) {
  const struct {
    const char* what;
    std::string text;
    bool utf8;
    std::string shown;
    // Components are the parts between slashes, counted from 0: 0b010 masks the C1 control in the
    // middle part alone, and the same kind of bytes on either side stay.
    std::uint64_t utf8Components = 0;  // bit k: component k is a long name
    // 63 is the highest bit of the mask. A lower number stops the splitting there: with 0, the
    // slashes after component 0 belong to it, so bit 0 covers the whole text.
    int lastComponent = 63;
  } cases[] = {
      {"plain", "README.TXT", false, "README.TXT"},
      {"escape sequence", "\x1b[2J", false, "?[2J"},
      {"carriage return and newline", "A\rB\nC", false, "A?B?C"},
      {"every C0 control and DEL", std::string("\x01\x1f\x7f", 3), false, "???"},
      {"NUL inside", std::string("A\0B", 3), false, "A?B"},
      {"space and tilde stay", " ~", false, " ~"},
      {"Shift-JIS lead bytes stay", "\x83\x74\x81\x5b", false, "\x83\x74\x81\x5b"},
      {"C1 bytes stay without -u", "\xc2\x85", false, "\xc2\x85"},
      {"C1 controls with -u", "A\xc2\x80" "B\xc2\x9f", true, "A?B?"},
      {"U+00A0 and katakana stay with -u", "\xc2\xa0\xef\xbd\xb1", true, "\xc2\xa0\xef\xbd\xb1"},
      {"a lone C2 at the end", "A\xc2", true, "A\xc2"},
      {"C1 controls in a long name only", "\xc2\x88\x9f/\xc2\x9bx/\xc2\x85", false,
       "\xc2\x88\x9f/?x/\xc2\x85", 0b010},
      {"the last component runs to the end", "\xc2\x85/a/\xc2\x85", false, "?/a/?", 0b001, 0},
      {"a long name's C0 controls as any", "\x1b/\x1b", false, "?/?", 0b10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The masking works in place, so it gets a copy of the table's text.
    std::string text = c.text;
    // The text can shrink, because a two-byte C1 control becomes a single '?': the six bytes of
    // "A\xc2\x80" "B\xc2\x9f" become the four of "A?B?". Only the returned length of the buffer is
    // meaningful afterwards.
    const int length = maskControls(text.data(), static_cast<int>(text.size()), c.utf8,
                                    c.utf8Components, c.lastComponent);
    EXPECT_EQ(text.substr(0, static_cast<std::size_t>(length)), c.shown);
  }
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

}  // namespace
