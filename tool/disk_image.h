// The one reader of the run, shared by main and the listing.
#pragma once

#include "d88_image.h"

/// Constructed before main runs; its destructor closes the image file at exit.
extern D88Image diskImage;
