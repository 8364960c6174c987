// The --checksum list: names in any case, in the order given, each once.
#include "digest_list.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The list as its names, "sha1,crc32".
std::string namesOf(const DigestList& list) {
  std::string names;
  for (int k = 0; k < list.count; ++k) {
    // The comma goes before each name but the first, so a single name stands alone and a list with
    // a count of 0 gives an empty string.
    names += (k > 0 ? "," : "") + std::string(digestName(list.algorithms[k]));
  }
  return names;
}

TEST(DigestList, ParsesNamesInOrderAndRefusesTheRest) {
  const struct {
    const char* text;
    DigestListProblem problem;
    const char* parsed;  // the list, or the item at fault
  } cases[] = {
      {"sha256", DigestListProblem::none, "sha256"},
      {"sha1,crc32", DigestListProblem::none, "sha1,crc32"},
      {"crc32,md5,sha1,sha256", DigestListProblem::none, "crc32,md5,sha1,sha256"},
      {"sha256,md5,crc32,sha1", DigestListProblem::none, "sha256,md5,crc32,sha1"},
      {"SHA1,Crc32,mD5", DigestListProblem::none, "sha1,crc32,md5"},
      {"", DigestListProblem::empty, ""},
      {",", DigestListProblem::empty, ""},
      {"sha1,", DigestListProblem::empty, ""},
      {",sha1", DigestListProblem::empty, ""},
      {"sha1,,md5", DigestListProblem::empty, ""},
      {"sha1,sha1", DigestListProblem::repeated, "sha1"},
      {"md5,sha1,MD5", DigestListProblem::repeated, "MD5"},
      {"sha", DigestListProblem::unknown, "sha"},
      {"sha2566", DigestListProblem::unknown, "sha2566"},
      {"sha-256", DigestListProblem::unknown, "sha-256"},
      {"crc", DigestListProblem::unknown, "crc"},
      {"md5,sha512", DigestListProblem::unknown, "sha512"},
      {" sha1", DigestListProblem::unknown, " sha1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The list starts as md5 alone, so a refusal that had already stored part of the text would
    // show: "sha1,sha1" fails only at its second item, and a list left as "sha1" would fail the
    // last check.
    DigestList list{{DigestAlgorithm::md5}, 1};
    const char* item = nullptr;
    int length = -1;
    const DigestListProblem problem = parseDigestList(c.text, &list, &item, &length);
    EXPECT_EQ(problem, c.problem);
    if (problem == DigestListProblem::none) {
      EXPECT_EQ(namesOf(list), c.parsed);
    } else {
      // The item comes back as a start and a length, spelled as in the text: "md5,sha1,MD5" gives
      // "MD5", and an empty item must give length 0. A length left at -1 would become a size no
      // string can have.
      EXPECT_EQ(std::string(item, static_cast<std::size_t>(length)), c.parsed);
      EXPECT_EQ(namesOf(list), "md5");  // unchanged
    }
  }
}

}  // namespace
