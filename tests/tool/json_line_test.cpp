// The JSON lines built by hand: members, nesting and separators as the
// listings write them.
#include "json_line.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

// Copies exactly as many bytes as endJsonLine reports, so a wrong length shows up as a wrong text.
// The expected strings therefore include the closing brace and the newline.
std::string ended(JsonLine* line) {
  const int length = endJsonLine(line);
  return std::string(line->start, static_cast<std::size_t>(length));
}

TEST(JsonLine, WritesMembersNestingAndSeparators) {
  char buffer[256];
  // The first three lines share one buffer, which works because each is ended and copied out
  // before the next one begins.
  JsonLine empty = beginJsonLine(buffer);
  EXPECT_EQ(ended(&empty), "{}\n");

  JsonLine flat = beginJsonLine(buffer);
  jsonNumber(&flat, "disk", 0);
  // The lowest 32-bit value has no positive counterpart in its type, so a writer that negates
  // first would fail here.
  jsonNumber(&flat, "low", std::numeric_limits<std::int32_t>::min());
  jsonNumber(&flat, "size", -1);
  jsonPlain(&flat, "density", "MFM");
  jsonBool(&flat, "deleted", false);
  jsonBool(&flat, "damaged", true);
  // The largest 32-bit value would come out as -1 if it went through a signed number.
  jsonUnsigned(&flat, "bytes", 4294967295u);
  jsonRaw(&flat, "label", "null");
  // jsonRaw adds no quotes or escapes, so this text arrives already quoted.
  jsonRaw(&flat, "name", "\"A\\\"B\"");
  EXPECT_EQ(ended(&flat),
            "{\"disk\": 0, \"low\": -2147483648, \"size\": -1, \"density\": \"MFM\", "
            "\"deleted\": false, \"damaged\": true, \"bytes\": 4294967295, \"label\": null, "
            "\"name\": \"A\\\"B\"}\n");

  JsonLine nested = beginJsonLine(buffer);
  jsonNumber(&nested, "track", 3);
  jsonOpen(&nested, "none", '[');
  // An array closed at once is "[]", and the member after it still gets its separator.
  jsonClose(&nested, ']');
  jsonOpen(&nested, "groups", '[');
  for (int k = 0; k < 2; ++k) {
    jsonOpen(&nested, nullptr, '{');
    jsonNumber(&nested, "n", k);
    jsonClose(&nested, '}');
  }
  jsonClose(&nested, ']');
  jsonOpen(&nested, "unusual", '[');
  jsonPlain(&nested, nullptr, "id");
  jsonPlain(&nested, nullptr, "status");
  jsonClose(&nested, ']');
  jsonOpen(&nested, "marks", '{');
  jsonNumber(&nested, "id", 1);
  jsonClose(&nested, '}');
  char other[256];  // beside the line still open above
  JsonLine members = beginJsonLine(other);
  jsonMembers(&members, "");
  // These texts bring their own trailing separator, and an empty one adds nothing.
  jsonMembers(&members, "\"kind\": 1, ");
  jsonMembers(&members, "");
  jsonMembers(&members, "\"ascii\": true, \"random\": false, ");
  jsonPlain(&members, "type", "file");
  EXPECT_EQ(ended(&members),
            "{\"kind\": 1, \"ascii\": true, \"random\": false, \"type\": \"file\"}\n");

  EXPECT_EQ(ended(&nested),
            "{\"track\": 3, \"none\": [], \"groups\": [{\"n\": 0}, {\"n\": 1}], "
            "\"unusual\": [\"id\", \"status\"], \"marks\": {\"id\": 1}}\n");
}

}  // namespace
