// Writes the audio fuzz target's seed corpus: WAV images of each format the
// mixer reads (with a chunk before the data and an odd-sized one), and short
// Ogg Vorbis clips from the clip encoder tool, for the whole decode and for
// streams with and without a loop.
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void U16(std::string* out, uint32_t v) {
    out->push_back(static_cast<char>(v));
    out->push_back(static_cast<char>(v >> 8));
}
void U32(std::string* out, uint32_t v) {
    U16(out, v & 0xFFFF);
    U16(out, v >> 16);
}

// A RIFF/WAVE image of PCM frames: a ramp over the frames, an extra chunk
// before the data when asked.
std::string Wav(uint32_t rate, uint32_t channels, uint32_t bits, uint32_t frames, bool extraChunk) {
    std::string data;
    for (uint32_t i = 0; i < frames * channels; ++i) {
        if (bits == 8) data.push_back(static_cast<char>(i * 7));
        else U16(&data, i * 1000);
    }
    std::string body = "WAVEfmt ";
    U32(&body, 16);
    U16(&body, 1);
    U16(&body, channels);
    U32(&body, rate);
    U32(&body, rate * channels * bits / 8);
    U16(&body, channels * bits / 8);
    U16(&body, bits);
    if (extraChunk) {
        body += "LIST";
        U32(&body, 3);
        body += "abc";
        body.push_back('\0');  // the pad byte of an odd chunk
    }
    body += "data";
    U32(&body, static_cast<uint32_t>(data.size()));
    body += data;
    std::string image = "RIFF";
    U32(&image, static_cast<uint32_t>(body.size()));
    return image + body;
}

// A clip from the encoder tool, empty when it failed.
std::string Clip(const std::string& dir, const std::string& options) {
    const std::string path = dir + "/.clip.ogg";
    const std::string command =
        std::string("\"") + ZENTRIK_OGGENC_TOOL + "\" --out \"" + path + "\" " + options + " > /dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "audio", &status);
    if (dir.empty()) return status;
    const std::string wav(1, '\0');
    bool ok = fuzz::WriteSeed(dir, "wav-mono8", wav + Wav(8000, 1, 8, 16, false));
    ok = fuzz::WriteSeed(dir, "wav-stereo16", wav + Wav(22050, 2, 16, 8, true)) && ok;
    struct {
        const char* name;
        const char* options;
    } clips[] = {
        {"ogg-mono", "--rate 8000 --seconds 0.1 --tone 440"},
        {"ogg-stereo", "--rate 11025 --channels 2 --seconds 0.15 --tone 300:600"},
    };
    for (const auto& clip : clips) {
        const std::string bytes = Clip(dir, clip.options);
        ok = !bytes.empty() && ok;
        const std::string name = clip.name;
        ok = fuzz::WriteSeed(dir, name + "-whole", std::string(1, '\1') + bytes) && ok;
        ok = fuzz::WriteSeed(dir, name + "-stream", std::string(1, '\2') + bytes) && ok;
        // Looping from 0.05 s to 0.1 s: bit 2, start 1 (bits 3-4), end 2 (bits 5-7).
        ok = fuzz::WriteSeed(dir, name + "-loop", std::string(1, static_cast<char>(2 | 4 | 1 << 3 | 2 << 5)) + bytes) && ok;
    }
    return ok ? 0 : 1;
}
