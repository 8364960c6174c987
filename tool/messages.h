// The messages d88unpack writes to standard error, byte for byte.
#pragma once

/// The encoding of the two Japanese messages: Shift-JIS by default, UTF-8
/// with -u.
enum class MessageEncoding { shiftJis, utf8 };

/// The encoding of the messages of a run with (`utf8`) or without -u.
constexpr MessageEncoding messageEncoding(bool utf8) {
  return utf8 ? MessageEncoding::utf8 : MessageEncoding::shiftJis;
}

/// "Usage: <program> [d88file]" and a newline.
void reportUsage(const char* programName);

/// The image file cannot be opened: "ファイルをオープンできません" and a
/// newline. Names no file.
void reportOpenFailure(MessageEncoding encoding);

/// The output file `name` cannot be written: the name, ": ", then
/// "ファイルを書き込めません" and a newline. Standard output is flushed first
/// so that the message follows its listing line in a combined log.
void reportWriteFailure(const char* name, MessageEncoding encoding);

/// A NAME operand that matched no entry: "NAME: not found" and a newline.
/// Standard output is flushed first.
void reportNotFound(const char* pattern);

/// A file of a FAT volume whose chain broke off, or a folder that could not be
/// walked: "PATH: damaged" and a newline. Standard output is flushed first.
void reportDamaged(const char* path);

/// Under --layout=fat or another file system, an image that holds no volume
/// of it: "disk N: no KIND volume" (KIND: FAT, N88-BASIC, Hu-BASIC) and a newline.
/// Standard output is flushed first.
void reportNoVolume(int disk, const char* kind);

/// The file holds a first image header that cannot be a D88 image's:
/// "FILE: not a D88 file" and a newline.
void reportNotD88(const char* file);

/// The file holds more images than the tool reads: "FILE: images after the
/// 64th are not read" and a newline.
void reportImagesPastTheLast(const char* file);

/// Standard input held more than the reader can read: "FILE: only its first
/// 2 GiB are read" and a newline.
void reportInputCut(const char* file);

/// Standard output is the image file itself: "FILE: input file is output
/// file" and a newline, as cat says it.
void reportInputIsOutput(const char* file);

/// A -d number or range that selects no image of the file: "disk ITEM: not
/// in the file" and a newline.
void reportNotInFile(const char* item, int length);

/// An entry whose name the folder rule refuses: "PATH: not written: unsafe
/// name", with "; -u reads it as a safe name" when `decodesSafely`, and a
/// newline. Standard output is flushed first.
void reportUnsafeName(const char* path, bool decodesSafely);

/// An image whose files were cut off (their total reached twice the
/// volume's size): "disk N: damaged" and a newline. Standard output is
/// flushed first.
void reportDiskDamaged(int disk);
