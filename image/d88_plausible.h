// Whether a file's first image can be a D88 image, which the reader asks
// before it takes a file without another header for D88.
#pragma once

class D88Image;

/// True when the first image of the file `reader` has open can be a D88
/// image: its disk size is at least that of a header with 160 tracks (672
/// bytes), and its track table is all zeros (a blank disk) or has an entry
/// below the disk size that leads, inside the file, to 16 bytes that can be a
/// sector record (side 0 or 1, size code at most 7). A file that holds no
/// image at all counts as an empty container. Leaves no image current.
bool isPlausibleD88(D88Image& reader);
