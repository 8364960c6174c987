/*
 * Gathers files depth first: what an operand yields is searched if it is a folder and otherwise
 * appended as named. Each level is read and sorted completely before its subfolders are entered,
 * and every level appends to the same Collection, so the order of the calls is the order of the
 * files.
 */
#include "collection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/host.h"
#include "messages.h"

namespace {

// A folder's entries as readFolder gives them, to be sorted.
struct Item {
  std::string name;
  FolderItem kind;
};

void keep(void* context, const char* name, FolderItem kind) {
  static_cast<std::vector<Item>*>(context)->push_back(Item{name, kind});
}

void addFile(Collection* collection, const std::string& path, bool named) {
  // The size before the append is the path's offset, so this must come first: after "a.d88" and
  // its NUL, the next path starts at 6.
  collection->files.push_back(CollectedFile{collection->paths.size(), named});
  collection->paths.append(path);
  collection->paths.push_back('\0');
}

// The files below `folder`, in the byte order of their names at each level.
void search(Collection* collection, const std::string& folder, Reporter& report) {
  std::vector<Item> items;
  if (!readFolder(folder.c_str(), keep, &items)) {
    // Entries kept before the failure are dropped with the folder; the rest of the search goes on.
    reportFolderUnread(report, folder.c_str(), errno);
    ++collection->unread;
    return;
  }
  // Folders sort by their bare names among the files, and upper case comes before lower.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  const bool slashed =
      !folder.empty() && (folder.back() == '/' || (kBackslashSeparates && folder.back() == '\\'));
  const std::string prefix = slashed ? folder : folder + "/";
  for (const Item& item : items) {
    switch (item.kind) {
      case FolderItem::file:
        addFile(collection, prefix + item.name, false);
        break;
      case FolderItem::folder:
        search(collection, prefix + item.name, report);
        break;
      case FolderItem::linkedFolder:
      case FolderItem::other:
        ++collection->passedOver;
        break;
    }
  }
}

}  // namespace

void collect(Collection* collection, const char* operand, Reporter& report) {
  // The callback captures nothing, so it reaches both objects through this struct.
  struct Gathering {
    Collection* collection;
    Reporter* report;
  } gathering{collection, &report};
  expandOperand(
      operand,
      [](void* context, const char* path) {
        const auto* g = static_cast<Gathering*>(context);
        if (isFolder(path)) {
          search(g->collection, path, *g->report);
        } else {
          addFile(g->collection, path, true);
        }
      },
      &gathering);
}
