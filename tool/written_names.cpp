/*
 * Remembers which disk each written path came from, in a hash table with linear probing.
 * noteWrittenName hashes folder and path, starts at the slot named by the top bits and adds or
 * updates an entry. The slots and the count must be zero before the first call.
 */
#include "written_names.h"

#include <initializer_list>

#include "host/host.h"

namespace {

// A disk number from 1 up also keeps an entry from being 0, the mark of an empty slot, even when
// its hash bits are all zero.
constexpr std::uint64_t kDiskMask = 0x7F;
constexpr int kSlotBits = 17;
static_assert(kWrittenNameSlots == 1 << kSlotBits, "the slot's index is the hash's top bits");

// The byte as the system compares names.
unsigned char nameByte(unsigned char c) {
  if (kNamesIgnoreCase && c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + ('a' - 'A'));
  return c;
}

// FNV-1a over both texts, then mixed so that every bit depends on every byte.
std::uint64_t hashPath(const char* folder, const char* path) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char* text : {folder, path}) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; ++p) {
      hash = (hash ^ nameByte(*p)) * 1099511628211u;
    }
  }
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 33;
  return hash;
}

}  // namespace

int noteWrittenName(WrittenNames* names, const char* folder, const char* path, int disk) {
  const std::uint64_t key = hashPath(folder, path) & ~kDiskMask;
  const std::uint64_t entry = key | (static_cast<std::uint64_t>(disk) & kDiskMask);
  // The search wraps from the last slot to slot 0.
  for (auto at = static_cast<std::uint32_t>(key >> (64 - kSlotBits));;
       at = (at + 1) & (kWrittenNameSlots - 1)) {
    std::uint64_t& slot = names->slots[at];
    if (slot == 0) {
      if (names->count >= kWrittenNameCapacity) return 0;
      slot = entry;
      ++names->count;
      return 0;
    }
    if ((slot & ~kDiskMask) == key) {
      const int earlier = static_cast<int>(slot & kDiskMask);
      slot = entry;
      return earlier != disk ? earlier : 0;
    }
  }
}
