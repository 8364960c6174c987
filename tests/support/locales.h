// The locales a message test runs the programs in (for GoogleTest tests).
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace fixture {

/// True when this machine has the locale `name`.
inline bool localeExists(const char* name) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const bool exists = std::setlocale(LC_ALL, name) != nullptr;
  std::setlocale(LC_ALL, saved.c_str());
  return exists;
}

/// The locales a test checks the messages in: those of a language must exist
/// (CI generates them); elsewhere a missing one skips its cases, and the test
/// ends with GTEST_SKIP naming them, so that it shows as skipped, not passed.
class Locales {
 public:
  bool have(const char* name) {
    if (localeExists(name)) return true;
    if (std::getenv("CI") != nullptr)
      ADD_FAILURE() << name << " is needed: generate it with localedef";
    if (missing_.find(name) == std::string::npos) missing_ += std::string(" ") + name;
    return false;
  }
  const std::string& missing() const { return missing_; }

 private:
  std::string missing_;
};

}  // namespace fixture
