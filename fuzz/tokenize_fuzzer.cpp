// Fuzzes the tokenizer that turns a listing back into a program: the input is
// taken as a listing, and the listing of the input's bytes as a program is
// taken as another, each in both dialects, with and without -u. Each either
// fails at a line of its text, or gives a program that lists undamaged as a
// normalized text (each constant as it lists), which tokenizes again into a
// program that lists as that text once more.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "basic_text.h"
#include "basic_tokenize.h"

namespace {

// A listing takes at most three bytes of program a byte of text (N88-BASIC's
// apostrophe), and five for a line of two bytes ("0" and LF).
constexpr std::size_t kMostText = 1 << 18;
std::uint8_t program[5 * kMostText + 2];
std::uint8_t again[5 * kMostText + 2];
char out[kTextRoom];

std::string listed(TextKind kind, bool utf8, const std::uint8_t* data, std::size_t size,
                   bool* damaged) {
  BasicText text;
  startText(&text, kind, utf8);
  std::string all;
  for (std::size_t at = 0; at < size; at += kTextPieceSize) {
    const std::size_t count = size - at < kTextPieceSize ? size - at : kTextPieceSize;
    all.append(out,
               static_cast<std::size_t>(listText(&text, data + at, static_cast<int>(count), out)));
  }
  all.append(out, static_cast<std::size_t>(endText(&text, out)));
  *damaged = text.damaged;
  return all;
}

[[noreturn]] void fault(const char* what, BasicDialect dialect, bool utf8) {
  std::fprintf(stderr, "tokenize fuzzer: %s (%s%s)\n", what,
               dialect == BasicDialect::n88 ? "N88-BASIC" : "Hu-BASIC", utf8 ? ", -u" : "");
  std::abort();
}

int linesOf(const std::uint8_t* text, std::size_t size) {
  int lines = 1;
  for (std::size_t k = 0; k < size; ++k) lines += text[k] == '\n';
  return lines;
}

void check(BasicDialect dialect, bool utf8, const std::uint8_t* text, std::size_t size) {
  const TextKind kind = dialect == BasicDialect::n88 ? TextKind::n88Program : TextKind::huProgram;
  const Tokenized first = tokenizeBasic(dialect, utf8, text, size, program, sizeof program);
  if (!first.done) {
    if (first.reason == nullptr || first.line < 1 || first.line > linesOf(text, size)) {
      fault("a failure without its line or reason", dialect, utf8);
    }
    return;
  }
  if (first.length < 2 || first.length > sizeof program)
    fault("a length out of room", dialect, utf8);
  bool damaged = false;
  const std::string normal = listed(kind, utf8, program, first.length, &damaged);
  if (damaged) fault("the program lists as damaged", dialect, utf8);
  const auto* normalBytes = reinterpret_cast<const std::uint8_t*>(normal.data());
  const Tokenized second =
      tokenizeBasic(dialect, utf8, normalBytes, normal.size(), again, sizeof again);
  if (!second.done) fault("its listing does not tokenize", dialect, utf8);
  if (listed(kind, utf8, again, second.length, &damaged) != normal || damaged) {
    fault("its listing tokenizes into a program that lists otherwise", dialect, utf8);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMostText) size = kMostText;
  for (const BasicDialect dialect : {BasicDialect::n88, BasicDialect::hubasic}) {
    for (const bool utf8 : {false, true}) {
      check(dialect, utf8, data, size);
      // The listing of the bytes as a program, as d88unpack --text writes it.
      bool damaged = false;
      const TextKind kind =
          dialect == BasicDialect::n88 ? TextKind::n88Program : TextKind::huProgram;
      const std::string text = listed(kind, utf8, data, size, &damaged);
      if (text.size() <= kMostText) {
        check(dialect, utf8, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      }
    }
  }
  return 0;
}
