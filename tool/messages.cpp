#include "messages.h"

#include <cstdio>

namespace {

// Kept as bytes so that the compiler's source and execution encodings never
// touch them: these are the texts users' scripts see, in Shift-JIS (code page
// 932) as they have always been, and in UTF-8 for -u.
constexpr unsigned char kOpenFailure[] = {  // ファイルをオープンできません
    0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xF0, 0x83, 0x49, 0x81, 0x5B,
    0x83, 0x76, 0x83, 0x93, 0x82, 0xC5, 0x82, 0xAB, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, '\n'};

constexpr unsigned char kWriteFailure[] = {  // ファイルを書き込めません
    0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xF0, 0x8F, 0x91,
    0x82, 0xAB, 0x8D, 0x9E, 0x82, 0xDF, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, '\n'};

constexpr unsigned char kOpenFailureUtf8[] = {
    0xE3, 0x83, 0x95, 0xE3, 0x82, 0xA1, 0xE3, 0x82, 0xA4, 0xE3, 0x83, 0xAB, 0xE3, 0x82, 0x92,
    0xE3, 0x82, 0xAA, 0xE3, 0x83, 0xBC, 0xE3, 0x83, 0x97, 0xE3, 0x83, 0xB3, 0xE3, 0x81, 0xA7,
    0xE3, 0x81, 0x8D, 0xE3, 0x81, 0xBE, 0xE3, 0x81, 0x9B, 0xE3, 0x82, 0x93, '\n'};

constexpr unsigned char kWriteFailureUtf8[] = {
    0xE3, 0x83, 0x95, 0xE3, 0x82, 0xA1, 0xE3, 0x82, 0xA4, 0xE3, 0x83, 0xAB, 0xE3, 0x82, 0x92, 0xE6,
    0x9B, 0xB8, 0xE3, 0x81, 0x8D, 0xE8, 0xBE, 0xBC, 0xE3, 0x82, 0x81, 0xE3, 0x81, 0xBE, 0xE3, 0x81,
    0x9B, 0xE3, 0x82, 0x93, '\n'};

}  // namespace

void reportUsage(const char* programName) {
  std::fprintf(stderr, "Usage: %s [d88file]\n", programName);
}

void reportOpenFailure(MessageEncoding encoding) {
  if (encoding == MessageEncoding::utf8) {
    std::fwrite(kOpenFailureUtf8, 1, sizeof kOpenFailureUtf8, stderr);
  } else {
    std::fwrite(kOpenFailure, 1, sizeof kOpenFailure, stderr);
  }
}

void reportWriteFailure(const char* name, MessageEncoding encoding) {
  std::fflush(stdout);
  std::fputs(name, stderr);
  std::fputs(": ", stderr);
  if (encoding == MessageEncoding::utf8) {
    std::fwrite(kWriteFailureUtf8, 1, sizeof kWriteFailureUtf8, stderr);
  } else {
    std::fwrite(kWriteFailure, 1, sizeof kWriteFailure, stderr);
  }
}

void reportNotFound(const char* pattern) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: not found\n", pattern);
}

void reportDamaged(const char* path) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: damaged\n", path);
}

void reportNoVolume(int disk, const char* kind) {
  std::fflush(stdout);
  std::fprintf(stderr, "disk %d: no %s volume\n", disk, kind);
}

void reportNotD88(const char* file) { std::fprintf(stderr, "%s: not a D88 file\n", file); }

void reportImagesPastTheLast(const char* file) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: images after the 64th are not read\n", file);
}

void reportInputCut(const char* file) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: only its first 2 GiB are read\n", file);
}

void reportInputIsOutput(const char* file) {
  std::fprintf(stderr, "%s: input file is output file\n", file);
}

void reportNotInFile(const char* item, int length) {
  std::fflush(stdout);
  std::fprintf(stderr, "disk %.*s: not in the file\n", length, item);
}

void reportUnsafeName(const char* path, bool decodesSafely) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: not written: unsafe name%s\n", path,
               decodesSafely ? "; -u reads it as a safe name" : "");
}

void reportDiskDamaged(int disk) {
  std::fflush(stdout);
  std::fprintf(stderr, "disk %d: damaged\n", disk);
}
