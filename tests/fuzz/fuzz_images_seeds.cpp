// Writes the image fuzz target's seed corpus with the writer's encoders:
// every encoding and PNG colour type, small images.
#include "Pack_Image.h"

#include "MemoryManager.h"

#include <cstdio>
#include <filesystem>
#include <png.h>
#include <string>
#include <vector>

namespace {

// Returns true only if every byte was written and the close succeeded. The fclose call stands
// before "&& ok" so that the file is closed after a short write too.
bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Colours every third diagonal by column, clears the rest of the main diagonal to 0 and leaves the
// background elsewhere. At (3,3) the sum 6 divides by 3, so the pixel is coloured; at (1,1) it is
// 0. The x * 8 term stays within its byte up to x = 31.
Pack::Image Picture(int32_t w, int32_t h) {
    Pack::Image image(w, h, 0xFF202020);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if ((x + y) % 3 == 0) image.Set(x, y, 0xFF0000FFu + static_cast<uint32_t>(x * 8) * 0x100u);
            else if (x == y) image.Set(x, y, 0);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_images_seeds DIRECTORY\n");
        return 2;
    }
    MemoryManager::Init();
    const std::string dir = argv[1];
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    const Pack::Image picture = Picture(12, 9);
    Pack::Image opaque = picture;
    // Byte 3 of each four is alpha; the grey and RGB colour types used below have no alpha
    // channel.
    for (size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
    bool ok = Save(dir + "/png-rgba", Pack::EncodePNG(picture));
    // Save stands before "&& ok", so one failure does not skip the later files.
    ok = Save(dir + "/png-interlaced", Pack::EncodePNG(picture, 8, PNG_COLOR_TYPE_RGBA, true)) && ok;
    ok = Save(dir + "/png-grey-2", Pack::EncodePNG(opaque, 2, PNG_COLOR_TYPE_GRAY)) && ok;
    ok = Save(dir + "/png-rgb-16", Pack::EncodePNG(opaque, 16, PNG_COLOR_TYPE_RGB)) && ok;
    // Twelve column colours, the background and the cleared pixel make 14 values, within the 16 a
    // 4-bit palette can hold.
    ok = Save(dir + "/png-palette", Pack::EncodePNG(picture, 4, PNG_COLOR_TYPE_PALETTE)) && ok;
    ok = Save(dir + "/qoif", Pack::EncodeQOIF(picture)) && ok;
    ok = Save(dir + "/qoif-packed", Pack::EncodeQOIF(picture, true)) && ok;
    ok = Save(dir + "/jpeg", Pack::EncodeJPEG(picture)) && ok;
    ok = Save(dir + "/jpeg-grey", Pack::EncodeJPEG(picture, 50, true)) && ok;
    ok = Save(dir + "/gif", Pack::EncodeGIF(picture, 3, 16, 12, 2, 1)) && ok;
    return ok ? 0 : 1;
}
