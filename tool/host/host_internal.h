// What the host's implementations share: used by them alone.
#pragma once

#include <filesystem>

/// The path that the system's calls take for the narrow `path`: on Windows
/// its wide form (UTF-8 where `utf8` is set, else the code page), elsewhere
/// its bytes.
std::filesystem::path nativePath(const char* path, bool utf8);

/// Makes the folder `path` with its missing parents, following links as the
/// user's own destination may. False when it cannot, errno then telling the
/// real cause: the parent that could not be made, or ENOTDIR for a file that
/// stands in the way.
bool makeMissingFolders(const char* path, bool utf8);
