#include "file_folders.h"

#include <cstring>

#include "host/host.h"
#include "output_name.h"

namespace {

// True for a byte that no file name on this system may hold.
bool refusedByte(unsigned char c) {
  if (c == '/' || c == '\\' || c == ':') return true;
  return kRefusesWindowsNames && (c < 0x20 || std::strchr("<>\"|?*", c) != nullptr);
}

std::string safeBytes(std::string name) {
  for (char& c : name) {
    if (refusedByte(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// The name as the set of names taken compares it.
std::string keyOf(std::string name) {
  if (kNamesIgnoreCase) {
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

// Takes `candidate` when it is free and safe.
bool take(FileFolders* folders, const std::string& candidate) {
  const std::string safe = safeBytes(candidate);
  if (!namesFileHere(safe.c_str()) || !folders->taken.insert(keyOf(safe)).second) return false;
  folders->name = safe;
  return true;
}

}  // namespace

const char* folderFor(FileFolders* folders, const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || (kBackslashSeparates && *p == '\\')) name = p + 1;
  }
  const std::string whole = name;
  const std::size_t dot = whole.rfind('.');
  const std::string stem = dot != std::string::npos && dot > 0 ? whole.substr(0, dot) : whole;
  if (take(folders, stem) || take(folders, whole)) return folders->name.c_str();
  // A number ends every name after: none of them is a device's or ends in a dot.
  unsigned long& next = folders->nextNumber.emplace(keyOf(safeBytes(stem)), 2).first->second;
  for (;; ++next) {
    if (take(folders, stem + "-" + std::to_string(next))) {
      ++next;
      return folders->name.c_str();
    }
  }
}
