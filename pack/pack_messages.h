// What d88pack's messages share beyond tool/messages.h.
#pragma once

#include "messages.h"
#include "writer_registry.h"

/// How a message names the limit of `writer`'s names, in the user's language:
/// "8.3" stays as it is, "255 characters" is translated.
const char* nameLimitShown(const MessageSettings& settings, const WriterRow& writer);
