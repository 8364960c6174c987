/*
 * Creates a uniquely named temporary folder for each object and deletes it with the object.
 */
#include "scratch.h"

#include <atomic>
#include <random>
#include <string>
#include <system_error>

namespace fixture {

ScratchDir::ScratchDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("d88unpack-test-" + std::to_string(entropy()) + "-" + std::to_string(counter++));
    // False means the name already exists, so another one is tried.
    if (std::filesystem::create_directory(path_)) return;
  }
}

ScratchDir::~ScratchDir() {
  // Errors are dropped, as a destructor must not throw. Owner rights come back first, since a test
  // may have removed them and deletion needs them.
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace fixture
