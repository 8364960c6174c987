// A BASIC listing in text turned back into the tokenized program that lists
// as it: the inverse of --text for N88-BASIC and Hu-BASIC programs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basic_tokens.h"

/// Where N88-BASIC keeps a program in memory: each line's link is this plus
/// the offset in the file of the line after it.
constexpr std::uint16_t kN88ProgramAddress = 0x8001;

/// What tokenizeBasic made: the program's length, or the text's line that
/// did not tokenize (counted from 1) and why, for `FILE:LINE: reason`.
struct Tokenized {
  bool done;
  std::size_t length;
  int line;
  const char* reason;
};

/// Tokenizes the listing `text` (`size` bytes; lines end in LF or CR LF; as
/// --text writes it, with -u's UTF-8 and \xNN where `utf8`) into the program
/// of `dialect`, written to `out` (`room` bytes), its end marker included.
/// Keywords, constants and the line-number forms are those the dialect's own
/// interpreter stores, so that a program --text lists comes back byte for
/// byte; N88-BASIC's links count from `programAddress`. Blank lines are
/// skipped. On failure the bytes in `out` are not a program.
Tokenized tokenizeBasic(BasicDialect dialect, bool utf8, const std::uint8_t* text, std::size_t size,
                        std::uint8_t* out, std::size_t room,
                        std::uint16_t programAddress = kN88ProgramAddress);
