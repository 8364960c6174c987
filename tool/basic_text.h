// --text: a tokenized BASIC program turned into its listing, and a Disk
// BASIC's ASCII file into plain text, fed a piece of the file at a time.
#pragma once

#include <cstdint>

#include "basic_tokens.h"
#include "microsoft_float.h"
#include "volume.h"

/// The kind of `entry` of `system`, as its file system's row says
/// (n88BasicTextKind, huBasicTextKind, fBasicTextKind); none where it makes
/// nothing.
TextKind textKindOf(FileSystem system, const VolumeEntry& entry);

/// No byte of a file lists as more than this: the longest keyword, or less.
/// A whole file's text is at most this many times its size.
constexpr int kMaxTextPerByte = kLongestKeyword;
/// The most bytes one call of listText takes, and the room its text needs:
/// the text, an item begun in the piece before, and kTextOverrun bytes past
/// the text's end, which a call may overwrite (their bytes are not text).
constexpr int kTextPieceSize = 4096;
constexpr int kTextOverrun = 16;
constexpr int kTextRoom = kTextPieceSize * kMaxTextPerByte + 64 + kTextOverrun;

/// The text of a floating-point constant listed before, by its bytes.
struct ListedFloat {
  bool used;
  bool isDouble;
  std::uint64_t bytes;
  int length;
  char text[kFloatTextSize];
};

/// Where the listing of one file stands between pieces.
struct BasicText {
  TextKind kind;
  BasicDialect dialect;
  bool utf8;        ///< -u: text bytes as JIS X 0201 in UTF-8, others as \xNN
  int headerCount;  ///< bytes read of the line's link (or length) and number
  std::uint8_t header[4];
  bool inLine;              ///< the line's body is being read
  std::uint32_t left;       ///< Hu-BASIC: bytes left in the line, its final 0x00 included
  int mode;                 ///< code, or text: a string, a remark, DATA (in quotes or not)
  std::uint8_t pending[9];  ///< the bytes of a token or constant not yet complete
  int pendingCount;
  bool heldReturn;  ///< an ASCII file's CR, waiting to see whether LF follows
  bool ended;       ///< the program's end (or 0x1A) was met: the rest is not text
  bool damaged;     ///< the program broke off, or a line or constant cannot be
  /// The constants listed last: a program uses the same few again and
  /// again, and the fewest digits that read back take exact arithmetic to
  /// find. The same text as listing each anew.
  ListedFloat listedFloats[64];
};

/// Starts listing a file of `kind` (not none).
void startText(BasicText* text, TextKind kind, bool utf8);

/// Lists the next `size` bytes of the file (at most kTextPieceSize) into
/// `out` (kTextRoom bytes of room); returns the bytes of text written. After
/// the end or damage nothing more is written.
int listText(BasicText* text, const std::uint8_t* bytes, int size, char* out);

/// Ends the file: a program that has not met its end is damaged, and a line
/// that is not complete is ended with LF. Returns the bytes written to `out`
/// (kTextRoom bytes of room).
int endText(BasicText* text, char* out);
