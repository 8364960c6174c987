// Lists the container and the sector IDs of every track of every image in a
// disk image file, through the installed reader library.
#include <cstdio>

#include <d88_image.h>

int main(int argc, char** argv) {
  static D88Image reader;
  if (argc != 2 || !reader.open(argv[1])) return 1;
  std::printf("container %s\n", containerName(reader.container()));
  for (int image = 0; image < reader.imageCount(); ++image) {
    reader.selectImage(image);
    for (int track = 0; track < 164; ++track) {
      unsigned char ids[4 * 64];
      const int size = reader.readTrackIds(track, ids, sizeof ids);
      if (size == 0) continue;
      std::printf("image %d track %d:", image, track);
      for (int k = 0; k < size; k += 4) {
        std::printf(" %d/%d/%d/%d", ids[k], ids[k + 1], ids[k + 2], ids[k + 3]);
      }
      std::printf("\n");
    }
  }
  return 0;
}
