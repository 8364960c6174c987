// Fuzzes the whole job: the input is an image file, listed and extracted in a
// private scratch folder, once in the flat layout and once as FAT volumes.
// After each input the harness checks that nothing appeared outside the two
// output folders, that only plain files appeared in the flat one, each holding
// exactly the bytes the plain model of the reader delivers for its entry
// (zeros where it delivers none), that only plain files and folders appeared
// in the FAT one, and that the image is unchanged; then it empties them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "disk_image.h"
#include "fuzz_input.h"
#include "little_endian.h"
#include "output_file.h"
#include "output_name.h"
#include "reference_reader.h"
#include "volume.h"
#include "walk.h"

D88Image diskImage;

namespace fs = std::filesystem;

namespace {

fs::path root;       // holds only `work`
fs::path work;       // holds only the image and `out`
fs::path imagePath;
fs::path out;        // the current folder of the job
fs::path fatOut;     // where the job writes what it finds on FAT volumes

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "job fuzzer: %s\n", what.c_str());
  std::abort();
}

void expectOnly(const fs::path& folder, const std::vector<fs::path>& allowed) {
  for (const auto& item : fs::directory_iterator(folder)) {
    bool known = false;
    for (const fs::path& path : allowed) known = known || item.path() == path;
    if (!known) fail("unexpected " + item.path().string());
  }
}

std::vector<std::uint8_t> readBack(const fs::path& path) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(file);
  }
  return bytes;
}

using Files = std::map<std::string, std::vector<std::uint8_t>>;

// The files the job should leave, by name, worked out with the plain model of
// the reader: for every entry that delivers a first sector and names a file,
// its listed size of bytes, zero where the model delivered nothing; the last
// entry of a name wins.
Files expectedFiles(const std::uint8_t* data, std::size_t size) {
  fuzz::ReferenceReader model(std::vector<std::uint8_t>(data, data + size));
  model.setSectorRange(1, 9);
  Files files;
  for (std::int32_t index = 0; index < model.imageCount(); ++index) {
    model.selectImage(index);
    std::uint8_t directory[3584 + 32] = {};
    model.readSectors(0, 0, 0, 8, 2, directory, 3584);
    for (int offset = 0; directory[offset] != 0; offset += 32) {
      const std::uint8_t* entry = directory + offset;
      char name[kOutputNameSize];
      buildOutputName(entry, name);
      const std::int32_t start = entry[0x16] + d88::read16le(entry + 0x17);
      const std::int32_t track = start / 9;
      std::vector<std::uint8_t> bytes(d88::read16le(entry + 0x1C), 0);
      const std::int32_t total =
          model.readSectors(track, track / 2, track % 2, start % 9 + 1, 2, bytes.data(),
                            static_cast<std::int32_t>(bytes.size()));
      if (total > 0 && namesFileHere(name)) files[name] = bytes;
    }
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "d88-job-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder");
  root = pattern;
  work = root / "work";
  imagePath = work / "image.d88";
  out = work / "out";
  fatOut = work / "fat";
  fs::create_directories(out);
  if (chdir(out.c_str()) != 0) fail("cannot enter " + out.string());
  if (std::freopen("/dev/null", "w", stdout) == nullptr) fail("cannot silence the listing");
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeInput(imagePath, data, size);
  if (!diskImage.open(imagePath.c_str())) fail("a regular file did not open");
  const Extractor run{Sink::files, false, imageFile(imagePath.c_str()), nullptr, false, false};
  static OutputFolder currentFolder{};
  currentFolder.usable = true;
  static Volume volume;
  for (std::int32_t index = 0; index < diskImage.imageCount(); ++index) {
    diskImage.selectImage(index);
    mountVolume(diskImage, FileSystem::flat, false, &volume);
    listAndExtractVolume(run, currentFolder, index + 1, volume);
  }
  // The same images as FAT volumes, wherever a boot record or a media byte allows.
  static OutputFolder fatFolder{"../fat/", true};
  for (std::int32_t index = 0; index < diskImage.imageCount(); ++index) {
    diskImage.selectImage(index);
    if (mountVolume(diskImage, FileSystem::fat, false, &volume)) {
      fs::create_directories(fatOut);
      listAndExtractVolume(run, fatFolder, index + 1, volume);
    }
  }
  diskImage.open(nullptr);

  expectOnly(root, {work});
  expectOnly(work, {imagePath, out, fatOut});
  if (fs::exists(fatOut)) {
    for (const auto& item : fs::recursive_directory_iterator(fatOut)) {
      if (item.is_symlink() || !(item.is_regular_file() || item.is_directory())) {
        fail("not a plain file or folder: " + item.path().string());
      }
    }
    fs::remove_all(fatOut);
  }
  if (readBack(imagePath) != std::vector<std::uint8_t>(data, data + size)) fail("image changed");
  Files expected = expectedFiles(data, size);
  for (const auto& item : fs::directory_iterator(out)) {
    if (!item.is_regular_file() || item.is_symlink()) fail("not a plain file: " + item.path().string());
    const std::string name = item.path().filename().string();
    const auto wanted = expected.find(name);
    if (wanted == expected.end()) fail("unexpected file " + name);
    if (readBack(item.path()) != wanted->second) fail("wrong bytes in " + name);
    expected.erase(wanted);
    fs::remove(item.path());
  }
  if (!expected.empty()) fail("missing file " + expected.begin()->first);
  return 0;
}
