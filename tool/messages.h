// The messages d88unpack writes to standard error, byte for byte.
#pragma once

/// "Usage: <program> [d88file]" and a newline.
void reportUsage(const char* programName);

/// The image file cannot be opened: "ファイルをオープンできません" in Shift-JIS
/// and a newline. Names no file.
void reportOpenFailure();

/// The output file `name` cannot be written: the name, ": ", then
/// "ファイルを書き込めません" in Shift-JIS and a newline. Standard output is
/// flushed first so that the message follows its listing line in a combined log.
void reportWriteFailure(const char* name);

/// A NAME operand that matched no entry: "NAME: not found" and a newline.
/// Standard output is flushed first.
void reportNotFound(const char* pattern);
