// The tool's messages as the tests expect them, byte for byte.
#pragma once

#include <string>

namespace fixture {

/// "ファイルをオープンできません" in Shift-JIS, and a newline.
inline const std::string kOpenFailure =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1\n";

/// "ファイルを書き込めません" in Shift-JIS, and a newline.
inline const std::string kWriteFailure =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9"
    "\x82\xF1\n";

/// The same two in UTF-8, as -u prints them.
inline const std::string kOpenFailureUtf8 = "ファイルをオープンできません\n";
inline const std::string kWriteFailureUtf8 = "ファイルを書き込めません\n";

}  // namespace fixture
