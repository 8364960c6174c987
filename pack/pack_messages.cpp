#include "pack_messages.h"

#include <cstring>

const char* nameLimitShown(const MessageSettings& settings, const WriterRow& writer) {
  // The one limit told in words; the others are the names' own shapes.
  if (std::strcmp(writer.nameLimit, "255 characters") == 0) {
    return translate(settings, "255 characters");
  }
  return writer.nameLimit;
}
