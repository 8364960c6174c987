#include "output_name.h"

#include <cstring>

#include "host/host.h"

namespace {

// Names Windows takes as devices, not files, in every folder. COM and LPT
// with a superscript digit count too: as the bytes 0xB9, 0xB2 and 0xB3 that the
// narrow interface maps to them, and as their UTF-8 with -u.
constexpr const char* kWindowsDevices[] = {
    "CON",        "PRN",         "AUX",         "NUL",         "COM1",        "COM2",
    "COM3",       "COM4",        "COM5",        "COM6",        "COM7",        "COM8",
    "COM9",       "LPT1",        "LPT2",        "LPT3",        "LPT4",        "LPT5",
    "LPT6",       "LPT7",        "LPT8",        "LPT9",        "CONIN$",      "CONOUT$",
    "CLOCK$",     "COM\xB9",     "COM\xB2",     "COM\xB3",     "LPT\xB9",     "LPT\xB2",
    "LPT\xB3",    "COM\xC2\xB9", "COM\xC2\xB2", "COM\xC2\xB3", "LPT\xC2\xB9", "LPT\xC2\xB2",
    "LPT\xC2\xB3"};

}  // namespace

bool namesFileInFolder(const char* name) {
  if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
    return false;
  }
  return std::strpbrk(name, "/\\:") == nullptr;
}

bool isRefusedByWindows(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) return true;
  for (const char* p = name; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20 || std::strchr("<>\"|?*", byte) != nullptr) return true;
  }
  // A device name is matched on the part before the first dot, in any case.
  const std::size_t stem = std::strcspn(name, ".");
  for (const char* device : kWindowsDevices) {
    if (std::strlen(device) != stem) continue;
    std::size_t k = 0;
    // ASCII letters alone fold: the rule is the same in every locale.
    const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    while (k < stem &&
           upper(static_cast<unsigned char>(name[k])) == static_cast<unsigned char>(device[k])) {
      ++k;
    }
    if (k == stem) return true;
  }
  return false;
}

bool namesFileHere(const char* name) {
  return namesFileInFolder(name) && !(kRefusesWindowsNames && isRefusedByWindows(name));
}
