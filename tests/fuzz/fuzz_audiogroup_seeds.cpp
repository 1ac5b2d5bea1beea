// Writes the audio-group fuzz target's seed corpus: the group's file as the
// packing tool writes it, with a WAV image and an Ogg clip from the clip
// encoder tool, the same with the WAV everywhere (the Ogg sounds then fail to
// decode), and damaged files (an entry past the end, a count past the
// entry list).
#include "FuzzAudioGroupGame.h"
#include "FuzzSeeds.h"
#include "Pack_Wav.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A tenth of a second of a 440 Hz tone at 22050 Hz.
std::vector<uint8_t> Wav() {
    constexpr uint32_t kFrames = 2205;
    std::vector<uint8_t> wav = Pack::WavHeader(kFrames, 1, 22050);
    for (uint32_t i = 0; i < kFrames; ++i) Pack::AppendWavSample(wav, 0.5f * std::sin(i * 0.1254f));
    return wav;
}

// A clip from the encoder tool, empty when it failed.
std::vector<uint8_t> Ogg(const std::string& dir) {
    const std::string path = dir + "/.clip.ogg";
    const std::string command = std::string("\"") + ZENTRIK_OGGENC_TOOL + "\" --out \"" + path +
                                "\" --rate 11025 --seconds 0.1 --tone 440 > /dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    return bytes;
}

std::string GroupFile(const std::vector<uint8_t>& wav, const std::vector<uint8_t>& ogg) {
    std::vector<uint8_t> file;
    Pack::WriteAudioGroupFile(fuzz::AudioGroupGame(wav, ogg), 1, &file);
    return std::string(file.begin(), file.end());
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "audiogroup", &status);
    if (dir.empty()) return status;
    const std::vector<uint8_t> wav = Wav(), ogg = Ogg(dir);
    const std::string whole = GroupFile(wav, ogg);
    std::string pastEnd = whole;
    pastEnd[23] = 0x7F;  // the first entry's offset past the file
    std::string bigCount = whole;
    bigCount[17] = 0x10;  // a count whose entry list passes the end
    bool ok = !ogg.empty() && fuzz::WriteSeed(dir, "whole", whole);
    ok = fuzz::WriteSeed(dir, "wav-only", GroupFile(wav, wav)) && ok;
    ok = fuzz::WriteSeed(dir, "entry-past-end", pastEnd) && ok;
    ok = fuzz::WriteSeed(dir, "count-past-list", bigCount) && ok;
    return ok ? 0 : 1;
}
