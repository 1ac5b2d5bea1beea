// zentrik-oggenc: writes Ogg Vorbis clips for the packing tool and the tests:
// tones, chirps and runs of tones (each segment its own frequency, so a
// render shows where a loop jumped), or a 16-bit PCM WAV file encoded as it is.
// It links the Vorbis encoder only: the encoder shares symbol names with the
// runtime's decoder, so it never links the runtime.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One stretch of tone. left feeds channel 0 and right feeds channel 1, so a mono clip uses left
// alone.
struct Segment {
    double left = 440.0;
    double right = 440.0;
    double seconds = 1.0;
};

// Settings gathered by main and read by Synthesise and Encode. The sound source is picked by
// precedence, not by a mode: wav first, then segments, then chirp, then the plain tone. ReadWav
// overwrites rate and channels with the file's values.
struct Options {
    std::string out;
    std::string wav;
    int rate = 44100;
    int channels = 1;
    double seconds = 1.0;
    double amplitude = 0.5;
    double quality = 0.6;
    std::vector<Segment> segments;  // empty: one tone
    double toneLeft = 440.0, toneRight = 440.0;
    bool chirp = false;
    double chirpFrom = 220.0, chirpTo = 880.0;
};

void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: zentrik-oggenc --out FILE.ogg [options]\n"
                 "Writes an Ogg Vorbis clip: a tone (default 440 Hz), a chirp, runs of tones, or a WAV file.\n"
                 "  --rate HZ            sample rate (default 44100)\n"
                 "  --channels 1|2       channel count (default 1)\n"
                 "  --seconds S          length of a tone or chirp (default 1)\n"
                 "  --amplitude A        peak level 0..1 (default 0.5)\n"
                 "  --quality Q          Vorbis quality -0.1..1 (default 0.6)\n"
                 "  --tone HZ[:HZ]       a sine; with two values, left and right differ\n"
                 "  --chirp HZ:HZ        a sine sweeping from the first to the second frequency\n"
                 "  --segments HZ[/HZ]:S,...  tones one after another, each with its own length\n"
                 "  --wav FILE.wav       encode a 16-bit PCM WAV file (rate and channels from the file)\n"
                 "  --help               this text\n");
}

// Parses "A", "A:B" or "A/B". A single number fills both outputs: "440" gives 440 and 440,
// "440:660" gives 440 and 660. The outputs may already be changed when it returns false, so a
// caller must drop them on failure.
bool ParsePair(const char* text, double* a, double* b) {
    char* end = nullptr;
    *a = std::strtod(text, &end);
    // strtod leaves end at the start of the text when it finds no number, which tells a missing
    // number from a real 0.
    if (end == text) return false;
    *b = *a;
    if (*end == ':' || *end == '/') {
        const char* second = end + 1;
        *b = std::strtod(second, &end);
        if (end == second) return false;
    }
    return *end == '\0' || *end == ',' || *end == ':';
}

// Splits at commas and appends one Segment per item: "440:1,440/660:0.5" gives 440 Hz on both
// sides for 1 s, then 440 left and 660 right for 0.5 s. Items before a bad one stay in out, and a
// second call adds to the list.
bool ParseSegments(const std::string& text, std::vector<Segment>* out) {
    size_t at = 0;
    while (at < text.size()) {
        size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(at, comma - at);
        // The last colon marks the length, so the frequency part may itself hold a colon:
        // "440:660:2" is the pair 440 and 660 for 2 seconds.
        const size_t colon = item.rfind(':');
        if (colon == std::string::npos) return false;
        Segment s;
        const std::string hz = item.substr(0, colon);
        if (!ParsePair(hz.c_str(), &s.left, &s.right)) return false;
        s.seconds = std::atof(item.c_str() + colon + 1);
        // atof returns 0 for text that is no number, so this refuses unreadable lengths along with
        // zero and negative ones.
        if (s.seconds <= 0) return false;
        out->push_back(s);
        at = comma + 1;
    }
    return !out->empty();
}

// Little-endian reads, whatever the host's byte order. The top byte is cast before the shift
// because p[3] promotes to int, and a value of 128 or more shifted by 24 would not fit a signed
// int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads a 16-bit PCM WAV into planar floats.
bool ReadWav(const std::string& path, Options* o, std::vector<std::vector<float>>* planes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4))
        return false;
    int channels = 0, bits = 0, rate = 0;
    // Walks the RIFF chunks from byte 12, just past the "WAVE" tag. A chunk is a 4-byte tag, a
    // 4-byte size and then its data at at + 8; chunks of other kinds are stepped over.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const size_t size = U32(&bytes[at + 4]);
        // A chunk that claims more bytes than the file holds ends the read here, so the sample
        // loop below needs no bounds check of its own.
        if (at + 8 + size > bytes.size()) return false;
        // Within the chunk's data the channel count is at byte 2, the rate at 4 and the bits per
        // sample at 14. That last field ends at byte 16, hence the minimum size.
        if (!std::memcmp(&bytes[at], "fmt ", 4) && size >= 16) {
            channels = U16(&bytes[at + 10]);
            rate = static_cast<int>(U32(&bytes[at + 12]));
            bits = U16(&bytes[at + 22]);
        } else if (!std::memcmp(&bytes[at], "data", 4)) {
            // bits is still 0 when the data chunk comes before the format chunk, so that order is
            // refused too. o stays untouched until this test passes.
            if (bits != 16 || channels < 1 || channels > 2 || rate <= 0) return false;
            o->rate = rate;
            o->channels = channels;
            // The division drops a trailing partial frame: 10 bytes of stereo give 10 / 4 = 2
            // frames.
            const size_t frames = size / (2 * channels);
            planes->assign(channels, std::vector<float>(frames));
            for (size_t i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    (*planes)[c][i] = static_cast<int16_t>(U16(&bytes[at + 8 + (i * channels + c) * 2])) / 32768.0f;
            return true;
        }
        // Chunks are padded to an even length and the size leaves out the pad byte: a size of 5
        // advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

// Fills one plane per channel, all of equal length; Encode relies on that, since it takes the
// frame count from plane 0.
void Synthesise(const Options& o, std::vector<std::vector<float>>* planes) {
    planes->assign(o.channels, {});
    const double tau = 6.283185307179586;
    if (!o.segments.empty()) {
        // The phases live outside the segment loop, so the wave goes on from where the previous
        // segment stopped. Restarting at 0 could put a step in the waveform at a boundary, heard
        // as a click.
        double phase[2] = {0, 0};
        for (const Segment& s : o.segments) {
            const auto frames = static_cast<size_t>(std::llround(s.seconds * o.rate));
            for (int c = 0; c < o.channels; ++c) {
                const double hz = c == 0 ? s.left : s.right;
                for (size_t i = 0; i < frames; ++i) {
                    (*planes)[c].push_back(static_cast<float>(o.amplitude * std::sin(phase[c])));
                    phase[c] += tau * hz / o.rate;
                }
            }
        }
        return;
    }
    const auto frames = static_cast<size_t>(std::llround(o.seconds * o.rate));
    for (int c = 0; c < o.channels; ++c) {
        std::vector<float>& plane = (*planes)[c];
        plane.resize(frames);
        double phase = 0;
        for (size_t i = 0; i < frames; ++i) {
            plane[i] = static_cast<float>(o.amplitude * std::sin(phase));
            double hz = c == 0 ? o.toneLeft : o.toneRight;
            // The sweep is linear in frequency: 220 to 880 over 44100 frames reaches 550 at frame
            // 22050. With no frames the loop does not run, so nothing divides by zero.
            if (o.chirp) hz = o.chirpFrom + (o.chirpTo - o.chirpFrom) * static_cast<double>(i) / frames;
            // Adding a step per sample keeps the pitch right while hz changes. Taking sin(tau * hz
            // * time) with the current hz would overshoot: the default sweep would end near 1540
            // Hz instead of 880.
            phase += tau * hz / o.rate;
        }
    }
}

// Writes the pages the stream has ready. Without flush, libogg holds back a page until enough data
// has gathered; with flush, it also gives out part-filled pages. A short write returns false.
bool WritePages(ogg_stream_state* stream, FILE* out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        if (std::fwrite(page.header, 1, page.header_len, out) != static_cast<size_t>(page.header_len)) return false;
        if (std::fwrite(page.body, 1, page.body_len, out) != static_cast<size_t>(page.body_len)) return false;
    }
    return true;
}

// Encodes into a temporary file beside the target and renames it at the end, so a failed run
// leaves no half-written clip under the final name. planes must hold at least o.channels planes.
// False covers refused encoder settings as well as file errors.
bool Encode(const Options& o, const std::vector<std::vector<float>>& planes) {
    const std::string temporary = o.out + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, o.channels, o.rate, static_cast<float>(o.quality)) != 0) {
        std::fclose(out);
        std::remove(temporary.c_str());
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "zentrik-oggenc");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5a454e54);  // a fixed serial number: the same input gives the same file
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The three header packets must come first, and the flush closes their last page so that audio
    // starts on a fresh one, as Ogg Vorbis requires.
    bool ok = WritePages(&stream, out, true);
    const size_t frames = planes.empty() ? 0 : planes[0].size();
    size_t at = 0;
    bool ended = false;
    while (ok && !ended) {
        // Feeds at most 1024 frames a turn: 2500 frames go in as 1024, 1024, 452 and then 0.
        const size_t n = frames - at < 1024 ? frames - at : 1024;
        // A count of 0 tells the encoder that the input has ended; it then releases its remaining
        // blocks and marks the last packet. An empty clip gets here on the first turn.
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (int c = 0; c < o.channels; ++c) std::memcpy(buffer[c], planes[c].data() + at, n * sizeof(float));
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // After a failed write the inner loops still drain the encoder, but nothing more
                // is written and the outer loop stops.
                ok = ok && WritePages(&stream, out, false);
                if (packet.e_o_s) ended = true;
            }
        }
        if (n == 0) ended = true;
    }
    ok = ok && WritePages(&stream, out, true);
    // Torn down in reverse order of set-up, because the block refers to the dsp state and that
    // refers to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // fclose stands first so that it runs even after a failure. Buffered data may reach the disk
    // only here, so its result counts too.
    ok = std::fclose(out) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), o.out.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. A missing value ends the program with status 2, as other usage errors do; failed
        // reads and writes give 1.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zentrik-oggenc: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--out") {
            o.out = value();
        } else if (a == "--wav") {
            o.wav = value();
        } else if (a == "--rate") {
            o.rate = std::atoi(value());
        } else if (a == "--channels") {
            o.channels = std::atoi(value());
        } else if (a == "--seconds") {
            o.seconds = std::atof(value());
        } else if (a == "--amplitude") {
            o.amplitude = std::atof(value());
        } else if (a == "--quality") {
            o.quality = std::atof(value());
        } else if (a == "--tone") {
            if (!ParsePair(value(), &o.toneLeft, &o.toneRight)) {
                std::fprintf(stderr, "zentrik-oggenc: --tone takes HZ or HZ:HZ\n");
                return 2;
            }
        } else if (a == "--chirp") {
            if (!ParsePair(value(), &o.chirpFrom, &o.chirpTo)) {
                std::fprintf(stderr, "zentrik-oggenc: --chirp takes HZ:HZ\n");
                return 2;
            }
            o.chirp = true;
        } else if (a == "--segments") {
            if (!ParseSegments(value(), &o.segments)) {
                std::fprintf(stderr, "zentrik-oggenc: --segments takes HZ[/HZ]:SECONDS,...\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "zentrik-oggenc: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if (o.out.empty()) {
        Usage(stderr);
        return 2;
    }
    std::vector<std::vector<float>> planes;
    // A WAV file wins over the tone options, and amplitude is not applied to it. ReadWav makes its
    // own checks, so the limits below concern synthesised clips.
    if (!o.wav.empty()) {
        if (!ReadWav(o.wav, &o, &planes)) {
            std::fprintf(stderr, "zentrik-oggenc: %s is not a mono or stereo 16-bit PCM WAV file\n", o.wav.c_str());
            return 1;
        }
    } else {
        if (o.channels < 1 || o.channels > 2 || o.rate < 8000 || o.rate > 192000 || o.seconds < 0) {
            std::fprintf(stderr, "zentrik-oggenc: channels must be 1 or 2, the rate 8000..192000 Hz\n");
            return 2;
        }
        Synthesise(o, &planes);
    }
    if (!Encode(o, planes)) {
        std::fprintf(stderr, "zentrik-oggenc: could not write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}
