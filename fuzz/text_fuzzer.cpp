// Fuzzes --text: the input is a file's bytes, listed as an N88-BASIC program,
// a Hu-BASIC program and an ASCII file, with and without -u. Each listing must
// stay within the bound of the bytes (kMaxTextPerByte a byte), and the same
// bytes fed in pieces (of a size the input's last byte gives) must list alike.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "basic_text.h"
#include "fuzz_input.h"

namespace {

char out[kTextRoom];

std::string listed(TextKind kind, bool utf8, const std::uint8_t* data, std::size_t size,
                   std::size_t piece, bool* damaged) {
  BasicText text;
  startText(&text, kind, utf8);
  std::string all;
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t count = size - at < piece ? size - at : piece;
    const int length = listText(&text, data + at, static_cast<int>(count), out);
    if (length < 0 || length > kTextRoom) std::abort();
    all.append(out, static_cast<std::size_t>(length));
  }
  all.append(out, static_cast<std::size_t>(endText(&text, out)));
  *damaged = text.damaged;
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t piece = 1 + fuzz::tailByte(data, size, 0) % 64;
  for (const TextKind kind : {TextKind::n88Program, TextKind::huProgram, TextKind::plainText}) {
    for (const bool utf8 : {false, true}) {
      bool wholeDamaged = false, piecesDamaged = false;
      const std::string whole = listed(kind, utf8, data, size, kTextPieceSize, &wholeDamaged);
      const std::string pieces = listed(kind, utf8, data, size, piece, &piecesDamaged);
      if (whole.size() > kMaxTextPerByte * size) {
        std::fprintf(stderr, "text fuzzer: %zu bytes of text from %zu bytes\n", whole.size(), size);
        std::abort();
      }
      if (whole != pieces || wholeDamaged != piecesDamaged) {
        std::fprintf(stderr, "text fuzzer: pieces of %zu list otherwise\n", piece);
        std::abort();
      }
    }
  }
  return 0;
}
