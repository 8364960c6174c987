// JSON strings of the --json listing: one table of texts and their quoting.
#include "json.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Json, QuotesAnyBytesAsValidJson) {
  const struct {
    std::string text;
    bool utf8;
    std::string quoted;
  } cases[] = {
      {"README.TXT", false, "\"README.TXT\""},
      {"", false, "\"\""},
      {"A\"B", false, "\"A\\\"B\""},
      {"A\\B", false, "\"A\\\\B\""},
      {"\x01\x1F\n\t", false, "\"\\u0001\\u001f\\u000a\\u0009\""},
      {"\x7F/", false, "\"\x7F/\""},
      {"\x83t\xFF", false, "\"\\u0083t\\u00ff\""},
      {"\xE3\x83\x95", true, "\"\xE3\x83\x95\""},  // UTF-8 kept
      {"\xE3\x83\x95\"\x02", true, "\"\xE3\x83\x95\\\"\\u0002\""},
  };
  for (const auto& c : cases) {
    char out[jsonSize(16)];
    const int length = quoteJson(c.text.c_str(), c.utf8, false, out);
    EXPECT_EQ(std::string(out), c.quoted) << c.text;
    EXPECT_EQ(length, static_cast<int>(c.quoted.size()));
  }
  // The worst case fills jsonSize exactly.
  char out[jsonSize(4)];
  EXPECT_EQ(quoteJson("\x01\x02\x03\x04", false, false, out) + 1, jsonSize(4));
}

// On a terminal, DEL and the C1 and bidi controls of UTF-8 are escaped too:
// the same strings, that no name can move the cursor with or turn around.
TEST(Json, OnATerminalEscapesDelAndC1Controls) {
  const struct {
    std::string text;
    bool utf8;
    std::string quoted;
  } cases[] = {
      {"\x7F/", false, "\"\\u007f/\""},
      {"A\xC2\x9B"
       "B\xC2\x80\xC2\x9F",
       true, "\"A\\u009bB\\u0080\\u009f\""},
      {"\xC2\xA0\xC2", true, "\"\xC2\xA0\xC2\""},  // U+00A0 and a lone C2 stay
      {"\xC2\x9B", false, "\"\\u00c2\\u009b\""},   // bytes escaped as ever
      // The bidi controls, and their neighbours kept.
      {"\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9", true,
       "\"\\u202a\\u202e\\u2066\\u2069\""},
      {"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA", true,
       "\"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\""},
      {"\xE2\x80\xAE", false, "\"\\u00e2\\u0080\\u00ae\""},
  };
  for (const auto& c : cases) {
    char out[jsonSize(16)];
    const int length = quoteJson(c.text.c_str(), c.utf8, true, out);
    EXPECT_EQ(std::string(out), c.quoted) << c.text;
    EXPECT_EQ(length, static_cast<int>(c.quoted.size()));
  }
  char out[jsonSize(2)];
  EXPECT_EQ(quoteJsonPath("\xC2\x9B", false, true, 1, 0, out), 8);  // a long name's
  EXPECT_EQ(std::string(out), "\"\\u009b\"");
}

}  // namespace
