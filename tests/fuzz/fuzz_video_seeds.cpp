// Writes the video fuzz target's seed corpus: short clips from the packing
// tool's encoder (pictures only, with a sound track, with the index before
// the pictures, of an odd size), and one cut short.
#include "FuzzSeeds.h"
#include "Pack_Video.h"

#include <string>
#include <vector>

namespace {

std::string Clip(Pack::VideoClip clip) {
    const std::vector<uint8_t> bytes = Pack::EncodeVideoClip(clip);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "video", &status);
    if (dir.empty()) return status;
    Pack::VideoClip pictures = Pack::ColourClip({0xFF0000, 0x00FF00}, 2, 0);
    pictures.width = 16;
    pictures.height = 8;
    Pack::VideoClip sound = Pack::ColourClip({0x0000FF}, 3, 440);
    sound.width = 8;
    sound.height = 8;
    Pack::VideoClip faststart = pictures;
    faststart.faststart = true;
    Pack::VideoClip odd = Pack::ColourClip({0xFFFF00, 0x00FFFF}, 2, 0);
    odd.width = 17;
    odd.height = 9;
    const std::string plain = Clip(pictures);
    bool ok = !plain.empty() && fuzz::WriteSeed(dir, "pictures", plain);
    const std::string withSound = Clip(sound);
    ok = !withSound.empty() && fuzz::WriteSeed(dir, "sound", withSound) && ok;
    ok = fuzz::WriteSeed(dir, "faststart", Clip(faststart)) && ok;
    ok = fuzz::WriteSeed(dir, "odd", Clip(odd)) && ok;
    ok = fuzz::WriteSeed(dir, "cut", plain.substr(0, plain.size() * 2 / 3)) && ok;
    return ok ? 0 : 1;
}
