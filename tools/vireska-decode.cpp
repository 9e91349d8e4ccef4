// vireska-decode IN OUT.ppm: loads a picture with the program's own loading
// code and writes the working picture as binary PPM (red, green, blue). On
// failure prints the program's error text to stderr and exits 1.
#include "Bitmap.h"
#include "PictureFile.h"

#include <cstdio>
#include <exception>
#include <vector>

using namespace vireska;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vireska-decode IN OUT.ppm\n");
        return 2;
    }
    try {
        Bitmap picture(PixelFormat::Bgr24);
        if (ReadPictureFile(argv[1], picture) == PictureKind::Unsupported) {
            std::fprintf(stderr, "%s\n", kUnsupportedPictureText);
            return 1;
        }
        std::FILE* out = std::fopen(argv[2], "wb");
        if (!out) {
            std::perror(argv[2]);
            return 1;
        }
        std::fprintf(out, "P6\n%d %d\n255\n", picture.Width(), picture.Height());
        std::vector<unsigned char> row(std::size_t(picture.Width()) * 3);
        for (int y = 0; y < picture.Height(); ++y) {
            const unsigned char* bgr = picture.ScanLine(y);
            for (std::size_t i = 0; i < row.size(); i += 3) {
                row[i] = bgr[i + 2];
                row[i + 1] = bgr[i + 1];
                row[i + 2] = bgr[i];
            }
            std::fwrite(row.data(), 1, row.size(), out);
        }
        if (std::fclose(out) != 0) {
            std::perror(argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
