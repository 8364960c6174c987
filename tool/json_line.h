// One JSON object a line, built into a buffer the caller sizes for its
// largest case: the lines of --json, written whole by one write. Built by
// hand, as the text lines are, for --sectors writes one a sector record.
#pragma once

#include <cstdint>

#include "text_append.h"

/// The line being built: `at` where the next byte goes; `first` while the
/// object or array opened last has no member yet.
struct JsonLine {
  char* start;
  char* at;
  bool first;
};

/// Starts the object of a line at `buffer`.
inline JsonLine beginJsonLine(char* buffer) {
  buffer[0] = '{';
  return JsonLine{buffer, buffer + 1, true};
}

/// Starts a member: the separator, then `"key": ` unless `key` is null (an
/// array's element).
inline void jsonKey(JsonLine* line, const char* key) {
  if (!line->first) line->at = appendText(line->at, ", ");
  line->first = false;
  if (key != nullptr) {
    *line->at++ = '"';
    line->at = appendText(line->at, key);
    line->at = appendText(line->at, "\": ");
  }
}

/// A member that is a number, as %d.
inline void jsonNumber(JsonLine* line, const char* key, std::int32_t value) {
  jsonKey(line, key);
  line->at = appendSigned(line->at, value);
}

/// A member that is a number, as %u.
inline void jsonUnsigned(JsonLine* line, const char* key, std::uint32_t value) {
  jsonKey(line, key);
  line->at = appendDecimal(line->at, value);
}

/// A member whose value is JSON already: a quoted string, null, an object.
inline void jsonRaw(JsonLine* line, const char* key, const char* json) {
  jsonKey(line, key);
  line->at = appendText(line->at, json);
}

/// Members written as JSON already, each followed by ", " as a file
/// system renders its own; none when `members` is empty.
inline void jsonMembers(JsonLine* line, const char* members) {
  if (*members == '\0') return;
  if (!line->first) line->at = appendText(line->at, ", ");
  line->at = appendText(line->at, members) - 2;
  line->first = false;
}

/// A member that is true or false.
inline void jsonBool(JsonLine* line, const char* key, bool value) {
  jsonKey(line, key);
  line->at = appendText(line->at, value ? "true" : "false");
}

/// A member that is a string of bytes that need no escape (a name the tool
/// chose): quoted, kept as they are.
inline void jsonPlain(JsonLine* line, const char* key, const char* text) {
  jsonKey(line, key);
  *line->at++ = '"';
  line->at = appendText(line->at, text);
  *line->at++ = '"';
}

/// Opens an object ('{') or array ('[') as a member.
inline void jsonOpen(JsonLine* line, const char* key, char bracket) {
  jsonKey(line, key);
  *line->at++ = bracket;
  line->first = true;
}

/// Closes what jsonOpen opened last, with '}' or ']'.
inline void jsonClose(JsonLine* line, char bracket) {
  *line->at++ = bracket;
  line->first = false;
}

/// Closes the line's object and ends the line; its length.
inline int endJsonLine(JsonLine* line) {
  *line->at++ = '}';
  *line->at++ = '\n';
  return static_cast<int>(line->at - line->start);
}
