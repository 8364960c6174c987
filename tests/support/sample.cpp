/*
 * Fills two small formatted disks with numbered text lines and byte patterns of fixed sizes and
 * seeds, then joins their images into one D88 file.
 */
#include "sample.h"

#include <string>

#include "formatted_disk.h"

namespace fixture {
namespace {

// Whole lines are added until size is reached, then the end is cut: for NOTES, nine lines of 32
// bytes make 288 and the tenth keeps 12.
Bytes text(const std::string& line, std::size_t size) {
  Bytes out;
  for (int number = 1; out.size() < size; ++number) {
    const std::string numbered = std::to_string(number) + " " + line + "\r\n";
    out.insert(out.end(), numbered.begin(), numbered.end());
  }
  out.resize(size);
  return out;
}

}  // namespace

Bytes sampleImage() {
  FormattedDisk first(3);
  first.addFile("README", "TXT", text("This disk was made by the d88unpack sample builder.", 1024));
  first.addFile("HELLO", "BAS",
                text("PRINT \"HELLO FROM CYLINDER 0 AND 1\"", 1200));  // cylinder 0 into 1
  first.addFile("DATA", "BIN", pattern(4500, 1));  // side 0 into side 1 of cylinder 1
  first.addFile("NOTES", "", text("A file without an extension.", 300));

  FormattedDisk second(3);
  second.addFile("MANUAL", "TXT", text("The second disk of the sample file.", 2000));
  second.addFile("SCORES", "DAT", pattern(640, 2));

  return build({first.image("SAMPLE DISK 1"), second.image("SAMPLE DISK 2")});
}

}  // namespace fixture
