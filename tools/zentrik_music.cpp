// zentrik-music: renders one of the game's music tracks to a stereo 16-bit
// WAV file, which the build then encodes to Ogg Vorbis with zentrik-oggenc.
#include "Audio_Synth.h"
#include "Music_Songs.h"
#include "Music_Tracks.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Goes to stdout when asked for and to stderr after a mistake, so that errors don't mix with
// normal output.
void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: zentrik-music --track NAME --wav OUT.wav\n"
                 "Renders a music track of the game as a seamless stereo loop.\n"
                 "Tracks:");
    // Taken from the same table that main checks names against, so the list shows just the names
    // it accepts.
    for (const music::TrackInfo& track : music::kTracks)
        std::fprintf(to, " %s (%g BPM, %d measures)", track.name, track.bpm, track.measures);
    std::fprintf(to, "\n");
}

// Any name other than the first two gives the menu track, so main must check the name first. A
// track added to kTracks needs its own branch here, or it would be accepted and rendered as the
// menu.
synth::Stereo Render(const std::string& name) {
    if (name == music::kRound.name) return music::RenderRound();
    if (name == music::kPhantom.name) return music::RenderPhantom();
    return music::RenderMenu();
}

// Writes the whole file beside its place, then renames it there.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // The close stands first so that it also runs after a failed write. It can fail itself, when
    // the last buffered bytes don't reach the disk.
    ok = std::fclose(out) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string track, wav;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        // An option without a value falls through to the error below.
        if ((arg == "--track" || arg == "--wav") && i + 1 < argc) {
            (arg == "--track" ? track : wav) = argv[++i];
            continue;
        }
        std::fprintf(stderr, "zentrik-music: unknown option %s\n", arg.c_str());
        Usage(stderr);
        return 2;
    }
    bool known = false;
    for (const music::TrackInfo& info : music::kTracks) known = known || track == info.name;
    // Covers a missing --track too, as an empty name matches no track.
    if (!known || wav.empty()) {
        Usage(stderr);
        return 2;
    }
    try {
        const synth::Stereo loop = Render(track);
        // Rendering is complete before the file is opened, so an exception there leaves an earlier
        // WAV as it was.
        if (!Write(wav, synth::WavImage(loop))) {
            std::fprintf(stderr, "zentrik-music: cannot write %s\n", wav.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zentrik-music: %s: %s\n", track.c_str(), e.what());
        return 1;
    }
    return 0;
}
