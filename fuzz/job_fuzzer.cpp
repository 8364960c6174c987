// Fuzzes the whole job: the input is an image file, listed and extracted in a
// private scratch folder, in the flat layout and as FAT, N88-BASIC, Hu-BASIC
// and F-BASIC volumes, and as whole disks. After each input the harness checks that nothing
// appeared outside the output folders, that only plain files appeared in the flat one, each holding
// exactly the bytes the plain model of the reader delivers for its entry (zeros where it delivers
// none), that only plain files and folders appeared in the FAT one, that the N88-BASIC, Hu-BASIC
// and F-BASIC files are exactly those a plain model of each layout reads from their chains, that
// each single-disk file holds the image's own bytes, and that the image is unchanged; then it
// empties them. The N88-BASIC and Hu-BASIC volumes are written with --text too: each file as stored
// or as NAME.txt, the listing of the model's bytes, within the budget of twice the input.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "basic_model.h"
#include "basic_text.h"
#include "container_model.h"
#include "disk_shape.h"
#include "fuzz_input.h"
#include "job.h"
#include "little_endian.h"
#include "long_listing.h"
#include "output_file.h"
#include "output_name.h"
#include "reference_reader.h"
#include "volume.h"
#include "walk.h"
#include "whole_disk.h"

namespace fs = std::filesystem;

namespace {

Job* job = nullptr;        // every input's, made once: its buffers are large
MessageSettings messages;  // as the program's in the C locale
fs::path root;             // holds only `work`
fs::path work;             // holds only the image and `out`
fs::path imagePath;
fs::path out;         // the current folder of the job
fs::path fatOut;      // where the job writes what it finds on FAT volumes
fs::path n88Out;      // ... on N88-BASIC volumes
fs::path huOut;       // ... on Hu-BASIC volumes
fs::path fbOut;       // ... on F-BASIC volumes
fs::path wholeOut;    // where the job writes whole disks: raw images and single-disk files
fs::path n88TextOut;  // ... N88-BASIC volumes with --text
fs::path huTextOut;   // ... Hu-BASIC volumes with --text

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
// Files in directory order, every entry of a name kept.
using Entries = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// The files the job should leave, by name, worked out with the plain model of
// the reader: for every entry whose first sector delivers a byte and that names a file,
// its listed size of bytes, zero where the model delivered nothing; the last
// entry of a name wins. On each disk, from the first file that would take
// the bytes written past twice the input's size on, none is written.
Files expectedFiles(const std::vector<std::uint8_t>& d88, std::size_t size) {
  fuzz::ReferenceReader model(d88);
  model.setSectorRange(1, 9);
  Files files;
  std::uint64_t spent = 0;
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
      if (spent + bytes.size() > 2 * size) break;
      const std::int32_t total =
          model.readSectors(track, track / 2, track % 2, start % 9 + 1, 2, bytes.data(),
                            static_cast<std::int32_t>(bytes.size()));
      const bool delivered = total > 0 || model.copiedByLastRead() > 0;
      if (delivered && namesFileHere(name)) {
        files[name] = bytes;
        spent += bytes.size();
      }
    }
  }
  return files;
}

// Checks that `folder` holds exactly the plain files `expected` names that
// may be written here, then empties it.
void expectFiles(const fs::path& folder, Files expected, const char* layout) {
  for (auto it = expected.begin(); it != expected.end();) {
    it = namesFileHere(it->first.c_str()) ? std::next(it) : expected.erase(it);
  }
  if (!fs::exists(folder)) {
    if (!expected.empty()) fail(std::string(layout) + ": missing file " + expected.begin()->first);
    return;
  }
  for (const auto& item : fs::directory_iterator(folder)) {
    if (!item.is_regular_file() || item.is_symlink())
      fail("not a plain file: " + item.path().string());
    const std::string name = item.path().filename().string();
    const auto wanted = expected.find(name);
    if (wanted == expected.end()) fail(std::string(layout) + ": unexpected file " + name);
    if (readBack(item.path()) != wanted->second)
      fail(std::string(layout) + ": wrong bytes in " + name);
    expected.erase(wanted);
  }
  if (!expected.empty()) fail(std::string(layout) + ": missing file " + expected.begin()->first);
  fs::remove_all(folder);
}

// `bytes` listed as `kind`, as --text lists a file.
std::vector<std::uint8_t> listedAs(TextKind kind, const std::vector<std::uint8_t>& bytes) {
  static char text[kTextRoom];
  BasicText state;
  startText(&state, kind, false);
  std::vector<std::uint8_t> all;
  for (std::size_t at = 0; at < bytes.size(); at += kTextPieceSize) {
    const std::size_t size =
        bytes.size() - at < kTextPieceSize ? bytes.size() - at : kTextPieceSize;
    const int length = listText(&state, bytes.data() + at, static_cast<int>(size), text);
    all.insert(all.end(), text, text + length);
  }
  const int length = endText(&state, text);
  all.insert(all.end(), text, text + length);
  return all;
}

// Checks that `folder`, written with --text, holds only plain files, each
// an entry of `model` as stored or NAME.txt holding its listing as `program`
// or as an ASCII file, at most twice the input's `size` in all; and, where
// every entry's longest form fits in that, every file of `expected`; then
// empties it. Any entry of a name may be the one written: the budget, which
// counts text the model does not foresee, may stop a later one.
void expectTextFiles(const fs::path& folder, const Entries& model, const Files& expected,
                     TextKind program, std::size_t size, const char* layout) {
  if (!fs::exists(folder)) {
    if (!expected.empty()) fail(std::string(layout) + " --text: nothing written");
    return;
  }
  std::map<std::string, std::vector<std::vector<std::uint8_t>>> forms;  // by written name
  std::uint64_t longest = 0;
  for (const auto& [name, bytes] : model) {
    forms[name].push_back(bytes);
    auto& text = forms[name + ".txt"];
    text.push_back(listedAs(program, bytes));
    text.push_back(listedAs(TextKind::plainText, bytes));
    longest += std::max({bytes.size(), text[text.size() - 2].size(), text.back().size()});
  }
  std::uint64_t written = 0;
  std::map<std::string, bool> found;
  for (const auto& item : fs::directory_iterator(folder)) {
    if (!item.is_regular_file() || item.is_symlink())
      fail("not a plain file: " + item.path().string());
    const std::string name = item.path().filename().string();
    const auto wanted = forms.find(name);
    if (wanted == forms.end()) fail(std::string(layout) + " --text: unexpected file " + name);
    const std::vector<std::uint8_t> bytes = readBack(item.path());
    if (std::find(wanted->second.begin(), wanted->second.end(), bytes) == wanted->second.end()) {
      fail(std::string(layout) + " --text: wrong bytes in " + name);
    }
    written += bytes.size();
    found[name] = true;
  }
  if (written > 2 * size) fail(std::string(layout) + " --text: more than twice the input written");
  if (longest <= 2 * size) {
    for (const auto& file : expected) {
      if (!found[file.first] && !found[file.first + ".txt"]) {
        fail(std::string(layout) + " --text: missing file " + file.first);
      }
    }
  }
  fs::remove_all(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  job = new Job;
  // Every file's and disk's bytes pass through every digest, as with --checksum.
  job->digests.list = DigestList{{DigestAlgorithm::crc32, DigestAlgorithm::md5,
                                  DigestAlgorithm::sha1, DigestAlgorithm::sha256},
                                 4};
  connectJob(*job, messages);
  std::string pattern = (fs::temp_directory_path() / "d88-job-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder");
  root = pattern;
  work = root / "work";
  imagePath = work / "image.d88";
  out = work / "out";
  fatOut = work / "fat";
  n88Out = work / "n88";
  huOut = work / "hu";
  fbOut = work / "fb";
  wholeOut = work / "whole";
  n88TextOut = work / "n88text";
  huTextOut = work / "hutext";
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
  D88Image& diskImage = job->image;
  if (!diskImage.open(imagePath.c_str())) fail("a regular file did not open");
  const int imageFd = open(imagePath.c_str(), O_RDONLY);
  // Each layout a run of its own, with the budget of one.
  OutputBudget budgets[10];
  const auto runWith = [&](int k) {
    budgets[k] = budgetFor(size);
    return Extractor{Sink::files,
                     false,
                     imageFile(imagePath.c_str(), identityOf(imageFd)),
                     nullptr,
                     false,
                     false,
                     false,
                     DiskNaming::number,
                     false,
                     &budgets[k],
                     roomOf(*job)};
  };
  const Extractor run = runWith(0), n88Run = runWith(2), huRun = runWith(3), rawRun = runWith(4),
                  splitRun = runWith(5), fbRun = runWith(6), fdiRun = runWith(7);
  // The FAT pass lists in the long form, its label and geometry read as -L reads them.
  Extractor longRun = runWith(1);
  longRun.longListing = true;
  Extractor n88TextRun = runWith(8), huTextRun = runWith(9);
  n88TextRun.text = true;
  huTextRun.text = true;
  close(imageFd);
  static OutputFolder currentFolder{{}, true, kNoFolder};
  closeFolder(currentFolder.handle);  // each input's folders are made afresh
  currentFolder.handle = openDestination("", false, false);
  static Volume volume;
  for (std::int32_t index = 0; index < diskImage.imageCount(); ++index) {
    diskImage.selectImage(index);
    mountVolume(diskImage, FileSystem::flat, false, &volume);
    listAndExtractVolume(run, currentFolder, index + 1, volume);
  }
  // The same images as FAT volumes, wherever a boot record or a media byte allows.
  static OutputFolder fatFolder{"../fat/", true, kNoFolder};
  for (std::int32_t index = 0; index < diskImage.imageCount(); ++index) {
    diskImage.selectImage(index);
    if (mountVolume(diskImage, FileSystem::fat, false, &volume)) {
      fs::create_directories(fatOut);
      closeFolder(fatFolder.handle);
      fatFolder.handle = openDestination("../fat", false, false);
      char label[12];
      if (readFatVolumeLabel(diskImage, volume.fat, label) && std::strlen(label) > 11) {
        fail("a label longer than 11 bytes");
      }
      const DiskShape shape = measureDiskShape(diskImage);
      if (shape.tracks > 164 || shape.cylinders > 164) fail("more tracks than a disk holds");
      printLongDiskLine(job->longListing, job->listing,
                        LongDisk{index + 1, "", "D88", 0, shape, "fat", label});
      listAndExtractVolume(longRun, fatFolder, index + 1, volume);
      printLongTotal(job->longListing, job->listing);
    }
  }
  // And as N88-BASIC, Hu-BASIC and F-BASIC volumes, each against the plain model.
  static OutputFolder n88Folder{"../n88/", true, kNoFolder};
  static OutputFolder huFolder{"../hu/", true, kNoFolder};
  static OutputFolder fbFolder{"../fb/", true, kNoFolder};
  static OutputFolder n88TextFolder{"../n88text/", true, kNoFolder};
  static OutputFolder huTextFolder{"../hutext/", true, kNoFolder};
  Entries n88Model, huModel;  // every file of the volumes
  // A disk of another container is read as the D88 image of its records.
  const fuzz::ModelDisk disk = fuzz::modelDisk(std::vector<std::uint8_t>(data, data + size));
  fuzz::ReferenceReader model(disk.d88);
  Files n88Expected, huExpected, fbExpected;
  // The files the tool writes of a volume: those it may name, in order, until
  // one would take the layout's bytes past twice the input's size (at most
  // the whole volume for each); the last of a name wins.
  const auto expect = [size](const fuzz::ModelVolume& volume, std::uint64_t* spent, Files* files) {
    for (const auto& [name, bytes] : volume.files) {
      const std::uint64_t most =
          volume.bytes > 0 && volume.bytes < bytes.size() ? volume.bytes : bytes.size();
      if (*spent + most > 2 * size) return;
      if (!namesFileHere(name.c_str())) continue;
      (*files)[name] = bytes;
      *spent += bytes.size();
    }
  };
  std::uint64_t n88Spent = 0, huSpent = 0, fbSpent = 0;
  const auto keep = [](const fuzz::ModelVolume& volume, Entries* files) {
    for (const auto& file : volume.files) {
      if (namesFileHere(file.first.c_str())) files->push_back(file);
    }
  };
  for (std::int32_t index = 0; index < diskImage.imageCount(); ++index) {
    diskImage.selectImage(index);
    model.selectImage(index);
    fuzz::ModelVolume n88Volume, huVolume, fbVolume;
    const bool n88 = mountVolume(diskImage, FileSystem::n88basic, false, &volume);
    if (n88 != fuzz::n88BasicFiles(model, diskImage.mediaType(), &n88Volume)) {
      fail("N88-BASIC volume found by one side only");
    }
    expect(n88Volume, &n88Spent, &n88Expected);
    keep(n88Volume, &n88Model);
    if (n88) {
      fs::create_directories(n88Out);
      closeFolder(n88Folder.handle);
      n88Folder.handle = openDestination("../n88", false, false);
      listAndExtractVolume(n88Run, n88Folder, index + 1, volume);
      fs::create_directories(n88TextOut);
      closeFolder(n88TextFolder.handle);
      n88TextFolder.handle = openDestination("../n88text", false, false);
      mountVolume(diskImage, FileSystem::n88basic, false, &volume);  // walked afresh
      listAndExtractVolume(n88TextRun, n88TextFolder, index + 1, volume);
    }
    const bool hu = mountVolume(diskImage, FileSystem::hubasic, false, &volume);
    if (hu != fuzz::huBasicFiles(model, diskImage.mediaType(), &huVolume)) {
      fail("Hu-BASIC volume found by one side only");
    }
    expect(huVolume, &huSpent, &huExpected);
    keep(huVolume, &huModel);
    if (hu) {
      fs::create_directories(huOut);
      closeFolder(huFolder.handle);
      huFolder.handle = openDestination("../hu", false, false);
      listAndExtractVolume(huRun, huFolder, index + 1, volume);
      fs::create_directories(huTextOut);
      closeFolder(huTextFolder.handle);
      huTextFolder.handle = openDestination("../hutext", false, false);
      mountVolume(diskImage, FileSystem::hubasic, false, &volume);  // walked afresh
      listAndExtractVolume(huTextRun, huTextFolder, index + 1, volume);
    }
    const bool fb = mountVolume(diskImage, FileSystem::fbasic, false, &volume);
    if (fb != fuzz::fBasicFiles(model, diskImage.mediaType(), &fbVolume)) {
      fail("F-BASIC volume found by one side only");
    }
    expect(fbVolume, &fbSpent, &fbExpected);
    if (fb) {
      fs::create_directories(fbOut);
      closeFolder(fbFolder.handle);
      fbFolder.handle = openDestination("../fb", false, false);
      listAndExtractVolume(fbRun, fbFolder, index + 1, volume);
    }
  }
  // Every image as a whole disk: its raw image, its single-disk file (the
  // image's bytes as far as the file goes, its disk size set to their
  // count, each written while it fits in twice the input's size) and its
  // sector map.
  static OutputFolder wholeFolder{"../whole/", true, kNoFolder};
  fs::create_directories(wholeOut);
  closeFolder(wholeFolder.handle);
  wholeFolder.handle = openDestination("../whole", false, false);
  Files splitExpected;
  std::uint64_t splitSpent = 0;
  for (std::int32_t index = 0; index < diskImage.imageCount(); ++index) {
    diskImage.selectImage(index);
    digestRawImage(rawRun, size);
    writeWholeDisk(rawRun, wholeFolder, index + 1, WholeDisk::raw, size);
    writeWholeDisk(splitRun, wholeFolder, index + 1, WholeDisk::split, size);
    writeWholeDisk(run, wholeFolder, index + 1, WholeDisk::sectors, size);
    writeWholeDisk(run, wholeFolder, index + 1, WholeDisk::tracks, size);
    writeWholeDisk(fdiRun, wholeFolder, index + 1, WholeDisk::fdi, size);
    char name[8];
    std::snprintf(name, sizeof name, "%02d.d88", index + 1);
    if (disk.laid) {  // composed of its records: the model's D88 image of them
      if (splitSpent + disk.d88.size() <= 2 * size) {
        splitExpected[name] = disk.d88;
        splitSpent += disk.d88.size();
      }
      continue;
    }
    const std::size_t start = static_cast<std::size_t>(diskImage.imageOffset());
    std::size_t length = diskImage.diskSize() < 688 ? 688 : diskImage.diskSize();
    if (length > size - start) length = size - start;
    if (splitSpent + length > 2 * size) continue;
    splitSpent += length;
    std::vector<std::uint8_t> bytes(data + start, data + start + length);
    if (bytes.size() >= 0x20)
      d88::write32le(bytes.data() + 0x1C, static_cast<std::uint32_t>(length));
    splitExpected[name] = bytes;
  }
  std::uint64_t rawBytes = 0, fdiBytes = 0;
  // Letting go of a folder removes the old file a replacement may have kept there.
  closeFolder(wholeFolder.handle);
  wholeFolder.handle = kNoFolder;
  for (const auto& item : fs::directory_iterator(wholeOut)) {
    if (!item.is_regular_file() || item.is_symlink())
      fail("not a plain file: " + item.path().string());
    const std::string name = item.path().filename().string();
    if (name.size() == 6 && name.compare(2, 4, ".img") == 0) {
      if (fs::file_size(item.path()) % 128 != 0) fail("raw image of part of a sector: " + name);
      rawBytes += fs::file_size(item.path());
      if (rawBytes > 2 * size) fail("raw images of more than twice the input");
    } else if (name.size() == 6 && name.compare(2, 4, ".fdi") == 0) {
      // Its header, then the raw image's very bytes (where the raw image,
      // a run of its own with a budget of its own, was written too).
      const std::vector<std::uint8_t> fdi = readBack(item.path());
      fdiBytes += fdi.size();
      if (fdiBytes > 2 * size) fail("FDI files of more than twice the input");
      const fs::path rawPath = wholeOut / (name.substr(0, 2) + ".img");
      if (!fs::exists(rawPath)) continue;
      const std::vector<std::uint8_t> raw = readBack(rawPath);
      if (fdi.size() != 4096 + raw.size() ||
          !std::equal(raw.begin(), raw.end(), fdi.begin() + 4096) ||
          d88::read32le(fdi.data() + 0x0C) != raw.size()) {
        fail("FDI file not its header and raw image: " + name);
      }
    } else if (splitExpected.count(name) == 0 || readBack(item.path()) != splitExpected[name]) {
      fail("wrong single-disk file " + name);
    } else {
      splitExpected.erase(name);
    }
  }
  if (!splitExpected.empty()) fail("missing single-disk file " + splitExpected.begin()->first);
  fs::remove_all(wholeOut);
  diskImage.open(nullptr);

  for (OutputFolder* used : {&currentFolder, &fatFolder, &n88Folder, &huFolder, &fbFolder,
                             &n88TextFolder, &huTextFolder}) {
    closeFolder(used->handle);
    used->handle = kNoFolder;
  }
  expectOnly(root, {work});
  expectOnly(work, {imagePath, out, fatOut, n88Out, huOut, fbOut, n88TextOut, huTextOut});
  expectTextFiles(n88TextOut, n88Model, n88Expected, TextKind::n88Program, size, "N88-BASIC");
  expectTextFiles(huTextOut, huModel, huExpected, TextKind::huProgram, size, "Hu-BASIC");
  expectFiles(n88Out, n88Expected, "N88-BASIC");
  expectFiles(huOut, huExpected, "Hu-BASIC");
  expectFiles(fbOut, fbExpected, "F-BASIC");
  if (fs::exists(fatOut)) {
    for (const auto& item : fs::recursive_directory_iterator(fatOut)) {
      if (item.is_symlink() || !(item.is_regular_file() || item.is_directory())) {
        fail("not a plain file or folder: " + item.path().string());
      }
    }
    fs::remove_all(fatOut);
  }
  if (readBack(imagePath) != std::vector<std::uint8_t>(data, data + size)) fail("image changed");
  Files expected = expectedFiles(disk.d88, size);
  for (const auto& item : fs::directory_iterator(out)) {
    if (!item.is_regular_file() || item.is_symlink())
      fail("not a plain file: " + item.path().string());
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
