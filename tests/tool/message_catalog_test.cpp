// The Japanese catalog holds every message d88unpack and d88pack translate,
// and each of its texts takes the same printf arguments as the English one.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The conversions of a printf format, in order: "%d", "%.*s", ...
std::string conversions(const std::string& format) {
  static const std::regex conversion(R"(%[-+ #0]*(\*|[0-9]+)?(\.(\*|[0-9]+))?[a-zA-Z%])");
  std::string found;
  for (std::sregex_iterator it(format.begin(), format.end(), conversion), end; it != end; ++it) {
    found += it->str() + " ";
  }
  return found;
}

TEST(MessageCatalog, HoldsEveryTranslatedMessage) {
  const fs::path source = D88_SOURCE_DIR;
  // The catalog: one line a msgid and a msgstr, in C's string syntax.
  std::map<std::string, std::string> catalog;
  {
    std::istringstream lines(readText(source / "po" / "ja.po"));
    const std::regex entry(R"re(^(msgid|msgstr) "(.*)"$)re");
    std::string line, english;
    bool haveId = false;
    while (std::getline(lines, line)) {
      std::smatch m;
      if (!std::regex_match(line, m, entry)) continue;
      if (m[1] == "msgid") {
        english = m[2];
        haveId = true;
      } else if (haveId && !english.empty()) {
        EXPECT_EQ(catalog.count(english), 0u) << "twice: " << english;
        catalog[english] = m[2];
        haveId = false;
      }
    }
  }
  ASSERT_FALSE(catalog.empty());
  // Every translate("...") of the programs' sources; and no text written to
  // standard error without it, but for the pieces that hold no words.
  std::set<std::string> used;
  const std::regex call(R"re(translate\([^"()]*"((?:[^"\\]|\\.)*)"\))re");
  const std::regex untranslated(
      R"re(((?:fprintf\(stderr|say\(\w+),\s*"((?:[^"\\]|\\.)*)")|((?:fputs\(|tell\(\w+,\s*)"((?:[^"\\]|\\.)*)"(?:,\s*stderr)?\)))re");
  const std::set<std::string> wordless = {"%02d/",
                                          "d88unpack: ",
                                          "%s: %s",
                                          " (%s)",
                                          ": ",
                                          "%s: ",
                                          "\\n",
                                          "d88pack: %s: %s\\n",
                                          "d88pack: %s:%d: %s\\n"};
  std::vector<fs::path> sources;
  for (const char* folder : {"tool", "pack"}) {
    for (const auto& item : fs::directory_iterator(source / folder)) {
      if (item.path().extension() == ".cpp") sources.push_back(item.path());
    }
  }
  for (const fs::path& path : sources) {
    const std::string text = readText(path);
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
      used.insert((*it)[1]);
    }
    for (std::sregex_iterator it(text.begin(), text.end(), untranslated), end; it != end; ++it) {
      const std::string literal = (*it)[2].matched ? (*it)[2] : (*it)[4];
      if (wordless.count(literal) == 0) {
        ADD_FAILURE() << path.filename() << ": \"" << literal
                      << "\" is written untranslated: wrap it in translate() and give it a "
                         "Japanese text in po/ja.po";
      }
    }
  }
  // The tokenizer's reasons, which d88pack translates where it reports them:
  // the texts of its fail() calls and of the failures it returns.
  {
    const std::string text = readText(source / "tool" / "basic_tokenize.cpp");
    const std::regex failure(R"re((?:fail\(t,|return \{false,)([^;]*);)re");
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::size_t reasons = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), failure), end; it != end; ++it) {
      const std::string call = (*it)[1];
      for (std::sregex_iterator at(call.begin(), call.end(), literal); at != end; ++at) {
        used.insert((*at)[1]);
        ++reasons;
      }
    }
    EXPECT_GT(reasons, 0u) << "the tokenizer's reasons are no longer found";
  }
  for (const std::string& english : used) {
    SCOPED_TRACE(english);
    ASSERT_EQ(catalog.count(english), 1u) << "no Japanese text in po/ja.po";
    EXPECT_FALSE(catalog[english].empty());
    EXPECT_EQ(conversions(catalog[english]), conversions(english));
    const bool newline = english.size() >= 2 && english.compare(english.size() - 2, 2, "\\n") == 0;
    const std::string& japanese = catalog[english];
    EXPECT_EQ(japanese.size() >= 2 && japanese.compare(japanese.size() - 2, 2, "\\n") == 0,
              newline);
  }
  for (const auto& [english, japanese] : catalog) {
    EXPECT_EQ(used.count(english), 1u)
        << "po/ja.po holds a message the tool no longer has: " << english;
  }
}

}  // namespace
