// The keyword tables kept in code, checked against the token files that
// describe them (tests/data, copies of the shared n88-tokens.tsv and
// hubasic-tokens.tsv): every row is listed as its keyword, its first
// spelling where it has two, and no byte outside the files has one.
#include "basic_tokens.h"

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// The rows of a token file: the bytes, as one or two values, to the first keyword.
std::map<int, std::string> readTokens(const std::string& name) {
  const std::string path = std::string(D88_TEST_DATA) + "/" + name;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "the token file is missing: " << path;
  std::map<int, std::string> tokens;
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "bytes\tkeyword\tconfidence") << path;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string bytes, keyword, confidence;
    std::getline(fields, bytes, '\t');
    std::getline(fields, keyword, '\t');
    std::getline(fields, confidence, '\t');
    EXPECT_TRUE(confidence == "H" || confidence == "M") << line;
    std::istringstream values(bytes);
    int code = 0, count = 0;
    for (std::string value; values >> value; ++count)
      code = code << 8 | std::stoi(value, nullptr, 16);
    EXPECT_TRUE(count == 1 || count == 2) << line;
    tokens.emplace(code, keyword);  // the first spelling stays
  }
  EXPECT_GT(tokens.size(), 100u) << path;
  return tokens;
}

void expectTable(BasicDialect dialect, const std::map<int, std::string>& tokens) {
  int found = 0;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    const auto first = static_cast<std::uint8_t>(lead);
    if (!leadsTwoByteToken(dialect, first)) {
      const char* keyword = oneByteKeyword(dialect, first);
      const auto row = tokens.find(lead);
      SCOPED_TRACE(lead);
      if (row == tokens.end()) {
        EXPECT_EQ(keyword, nullptr) << keyword;
      } else {
        ASSERT_NE(keyword, nullptr);
        EXPECT_EQ(std::string(keyword), row->second);
        EXPECT_LE(std::strlen(keyword), static_cast<std::size_t>(kLongestKeyword));
        ++found;
      }
      continue;
    }
    for (int second = 0; second <= 0xFF; ++second) {
      const char* keyword = twoByteKeyword(dialect, first, static_cast<std::uint8_t>(second));
      const auto row = tokens.find(lead << 8 | second);
      SCOPED_TRACE(lead << 8 | second);
      if (row == tokens.end()) {
        EXPECT_EQ(keyword, nullptr) << keyword;
      } else {
        ASSERT_NE(keyword, nullptr);
        EXPECT_EQ(std::string(keyword), row->second);
        EXPECT_LE(std::strlen(keyword), static_cast<std::size_t>(kLongestKeyword));
        ++found;
      }
    }
  }
  EXPECT_EQ(found, static_cast<int>(tokens.size()));
}

TEST(BasicTokens, N88TableIsTheTokenFile) {
  expectTable(BasicDialect::n88, readTokens("n88-tokens.tsv"));
}

TEST(BasicTokens, HuBasicTableIsTheTokenFile) {
  expectTable(BasicDialect::hubasic, readTokens("hubasic-tokens.tsv"));
}

TEST(BasicTokens, LeadBytes) {
  EXPECT_TRUE(leadsTwoByteToken(BasicDialect::n88, 0xFF));
  EXPECT_FALSE(leadsTwoByteToken(BasicDialect::n88, 0xFE));
  EXPECT_TRUE(leadsTwoByteToken(BasicDialect::hubasic, 0xFE));
  EXPECT_TRUE(leadsTwoByteToken(BasicDialect::hubasic, 0xFF));
  EXPECT_EQ(oneByteKeyword(BasicDialect::n88, 'A'), nullptr);
}

}  // namespace
