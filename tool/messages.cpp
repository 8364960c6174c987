#include "messages.h"

#include <cstdio>

namespace {

// Kept as bytes so that the compiler's source and execution encodings never
// touch them: these are the Shift-JIS (code page 932) texts users' scripts see.
constexpr unsigned char kOpenFailure[] = {  // ファイルをオープンできません
    0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xF0, 0x83, 0x49, 0x81, 0x5B,
    0x83, 0x76, 0x83, 0x93, 0x82, 0xC5, 0x82, 0xAB, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, '\n'};

constexpr unsigned char kWriteFailure[] = {  // ファイルを書き込めません
    0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xF0, 0x8F, 0x91,
    0x82, 0xAB, 0x8D, 0x9E, 0x82, 0xDF, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, '\n'};

}  // namespace

void reportUsage(const char* programName) {
  std::fprintf(stderr, "Usage: %s [d88file]\n", programName);
}

void reportOpenFailure() {
  std::fwrite(kOpenFailure, 1, sizeof kOpenFailure, stderr);
}

void reportWriteFailure(const char* name) {
  std::fflush(stdout);
  std::fputs(name, stderr);
  std::fputs(": ", stderr);
  std::fwrite(kWriteFailure, 1, sizeof kWriteFailure, stderr);
}

void reportNotFound(const char* pattern) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: not found\n", pattern);
}
