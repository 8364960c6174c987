/*
 * Prepares a scratch folder holding the image and an empty output folder, runs the tool there and
 * reads back what it left. The image and the folder are made before the first run, since the tool
 * is given the one and started in the other. Results are maps from relative name to bytes, so
 * tests compare whole folders at once.
 */
#include "unpack_run.h"

#include <cstdio>

namespace fixture {

std::string listingLine(const std::string& name, int track, int sector, int size) {
  char text[80];
  std::snprintf(text, sizeof text, "%-12s  TRACK:%02x SECTOR:%02x SIZE:%04x\n", name.c_str(), track,
                sector, size);
  return text;
}

std::map<std::string, Bytes> portableNames(std::map<std::string, Bytes> files) {
  if (!toolIsWindows()) return files;
  // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
  for (auto it = files.begin(); it != files.end();)
    it = hasHighBytes(it->first) ? files.erase(it) : std::next(it);
  return files;
}

std::map<std::string, Bytes> filesIn(const std::filesystem::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) {
      files[std::filesystem::relative(item.path(), folder).string()] = readFile(item.path());
    }
  }
  return files;
}

UnpackRun::UnpackRun(const Bytes& image, bool runNow) : imageBytes(image) {
  writeFile(imagePath, image);
  std::filesystem::create_directory(out);
  if (runNow) result = again();
}

RunResult UnpackRun::again() { return runTool({imagePath.string()}, out); }

bool UnpackRun::nothingOutside() const {
  for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
    if (item.path() != imagePath && item.path() != out) return false;
  }
  return true;
}

}  // namespace fixture
