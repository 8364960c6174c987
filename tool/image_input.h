// The image file the command line names: a path, or standard input.
#pragma once

class D88Image;

/// Opens the image `path` in `reader`; "-" reads standard input instead, first
/// copied into an anonymous temporary file (deleted when closed) so that it is
/// read like any image file. Returns false when the image cannot be opened or
/// standard input cannot be copied.
bool openImageInput(D88Image& reader, const char* path);

/// True when `path` names standard input.
bool isStandardInput(const char* path);
