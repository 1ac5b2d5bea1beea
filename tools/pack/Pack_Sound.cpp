// Sounds beside the data file: the Ogg files of streamed sounds, and the
// audio listing and audition file written for people. Sections: stream
// files, decoding for the listing, the report.
#include "Pack_Content.h"
#include "Pack_Game.h"
#include "Pack_Wav.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Pack {

// ---------------------------------------------------------------------------
// Stream files

std::vector<StreamFile> StreamFiles(const Game& game) {
    // The result keeps the order of game.sounds, and sounds that share a file name each get an
    // entry.
    std::vector<StreamFile> files;
    for (const Sound& sound : game.sounds)
        if (sound.present && sound.kind == Sound::kOggStreamed && !sound.fileName.empty() && !sound.data.empty())
            files.push_back({sound.fileName, sound.data});
    return files;
}

// ---------------------------------------------------------------------------
// Decoding for the listing

namespace {

// A sound's samples as floats, interleaved.
struct Pcm {
    // A rate or channel count of 0 means that no format was found; Seconds() then answers 0
    // instead of dividing by zero.
    int32_t rate = 0;
    int32_t channels = 0;
    std::vector<float> samples;
    // samples counts every channel, so 88200 samples in 2 channels at 44100 Hz last 1 second.
    double Seconds() const { return rate > 0 && channels > 0 ? static_cast<double>(samples.size()) / channels / rate : 0.0; }
};

// The top byte is widened to unsigned before its shift, since a value of 0x80 or more would
// otherwise run into the sign bit of an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A 16-bit PCM WAV image (the packing step has checked its layout).
Pcm FromWav(const std::vector<uint8_t>& b) {
    Pcm pcm;
    // Chunks begin after the 12-byte RIFF header, and each has a 4-byte name, a 4-byte size and
    // its body. The loop condition keeps the subtraction in the next check from going below zero.
    for (size_t at = 12; at + 8 <= b.size();) {
        const size_t size = Le32(&b[at + 4]);
        if (size > b.size() - at - 8) break;
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) {
            // The offsets count from the chunk's start: the body begins at 8, with the channel
            // count 2 bytes into it and the rate 4 bytes into it.
            pcm.channels = Le16(&b[at + 10]);
            pcm.rate = static_cast<int32_t>(Le32(&b[at + 12]));
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            // Dividing by 32768 maps samples to -1 up to just under 1, so 16384 becomes 0.5. An
            // odd last byte is left out. The walk ends after this chunk, so the format has to come
            // before it.
            for (size_t i = 0; i + 1 < size; i += 2)
                pcm.samples.push_back(static_cast<int16_t>(Le16(&b[at + 8 + i])) / 32768.0f);
            break;
        }
        // Bodies of odd size are followed by a padding byte: a size of 5 moves on by 14.
        at += 8 + size + (size & 1);
    }
    return pcm;
}

// A read position over bytes owned by the caller, which must outlive the decoder. ReadMemory keeps
// `at` from passing the end.
struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

// Follows fread: it answers the number of whole items, and 0 at the end of the data tells the
// decoder that the stream is over.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto* file = static_cast<MemoryFile*>(source);
    const size_t n = std::min(size * count, file->bytes->size() - file->at);
    std::memcpy(out, file->bytes->data() + file->at, n);
    file->at += n;
    return size ? n / size : 0;
}

// Ogg Vorbis data decoded with the runtime's decoder; empty when it fails.
Pcm FromOgg(const std::vector<uint8_t>& bytes) {
    Pcm pcm;
    MemoryFile file{&bytes};
    OggVorbis_File decoder;
    // Without a seek callback the decoder treats the data as a stream and only reads forward,
    // which is enough for one pass. There is nothing to close, as the bytes are in memory.
    const ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
    // Rate and channels are still 0 here, so an undecodable sound is listed with a length of 0 and
    // as silent.
    if (ov_open_callbacks(&file, &decoder, nullptr, 0, callbacks) != 0) return pcm;
    if (const vorbis_info* info = ov_info(&decoder, -1)) {
        pcm.rate = static_cast<int32_t>(info->rate);
        pcm.channels = info->channels;
    }
    char buffer[8192];
    int section = 0;
    // ov_read answers a byte count, 0 at the end and a negative value on an error. Both end the
    // loop, and samples decoded before an error are kept.
    for (long n; (n = ov_read(&decoder, buffer, sizeof(buffer), &section)) > 0;)
        for (long i = 0; i + 1 < n; i += 2)
            pcm.samples.push_back(static_cast<int16_t>(Le16(reinterpret_cast<uint8_t*>(buffer + i))) / 32768.0f);
    ov_clear(&decoder);
    return pcm;
}

const char* KindName(uint32_t kind) {
    switch (kind) {
        case Sound::kOggStreamed: return "ogg-streamed";
        case Sound::kWav: return "wav";
        case Sound::kOggOnLoad: return "ogg-on-load";
        default: return "ogg";
    }
}

// Full scale 1.0 gives 0.0 and 0.5 gives -6.0. Silence has no logarithm, so it is shown as -200.0.
std::string Decibels(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value > 0.0 ? 20.0 * std::log10(value) : -200.0);
    return text;
}

// Writes to a temporary name beside the target and renames it into place, so a write found to have
// failed leaves an earlier file untouched.
bool WriteWhole(const std::filesystem::path& path, const void* data, size_t size) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

constexpr int32_t kAuditionRate = 44100;
constexpr double kAuditionGap = 0.35;  // seconds of silence after each sound

}  // namespace

// ---------------------------------------------------------------------------
// The report

bool WriteAudioReport(const Content& content, const Game& game, const std::string& dir, std::string* error) {
    // The error code isn't checked here; a folder that could not be made shows up when WriteWhole
    // fails below.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string listing =
        "index  name                  group  kind          length    peak dBFS  rms dBFS  tempo    measures\n";
    std::vector<float> audition;
    // Sorts pointers, because content is const and its entries keep their own order.
    std::vector<const Entry<SoundProps>*> entries;
    for (const Entry<SoundProps>& entry : content.sounds) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->index < b->index; });
    for (const Entry<SoundProps>* at : entries) {
        const Entry<SoundProps>& entry = *at;
        // Entries without a sound in the game are left out of both the listing and the audition.
        if (entry.index < 0 || static_cast<size_t>(entry.index) >= game.sounds.size()) continue;
        const Sound& sound = game.sounds[static_cast<size_t>(entry.index)];
        const Pcm pcm = sound.kind == Sound::kWav ? FromWav(sound.data) : FromOgg(sound.data);
        // Peak and rms run over the samples of all channels together. Samples 0.5 and -0.5 give
        // 0.5 for both, listed as -6.0.
        double peak = 0.0, sum = 0.0;
        for (float x : pcm.samples) {
            peak = std::max(peak, static_cast<double>(std::fabs(x)));
            sum += static_cast<double>(x) * x;
        }
        const double rms = pcm.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(pcm.samples.size()));
        char line[256];
        std::snprintf(line, sizeof(line), "%5d  %-20s  %5d  %-12s  %7.3f s  %9s  %8s", entry.index, entry.name.c_str(),
                      sound.group, KindName(sound.kind), pcm.Seconds(), Decibels(peak).c_str(), Decibels(rms).c_str());
        listing += line;
        if (entry.props.tempo > 0.0f) {
            std::snprintf(line, sizeof(line), "  %3g BPM  %d", static_cast<double>(entry.props.tempo), entry.props.measures);
            listing += line;
        }
        listing += '\n';
        // The audition: WAV sounds at the audition's rate, each side mixed to one.
        if (sound.kind != Sound::kWav || pcm.rate != kAuditionRate || pcm.channels < 1) continue;
        // Steps by one sample per channel and stops at the last complete group. Dividing the sum
        // by the channel count keeps the mix within range: 0.5 and -0.25 become 0.125.
        for (size_t i = 0; i + static_cast<size_t>(pcm.channels) <= pcm.samples.size(); i += static_cast<size_t>(pcm.channels)) {
            float mixed = 0.0f;
            for (int32_t c = 0; c < pcm.channels; ++c) mixed += pcm.samples[i + static_cast<size_t>(c)];
            audition.push_back(mixed / static_cast<float>(pcm.channels));
        }
        audition.insert(audition.end(), static_cast<size_t>(kAuditionGap * kAuditionRate), 0.0f);
    }
    // The header needs the total sample count, so the WAV is built only once every sound has been
    // collected.
    std::vector<uint8_t> wav = WavHeader(static_cast<uint32_t>(audition.size()), 1, kAuditionRate);
    for (float v : audition) AppendWavSample(wav, v);
    const std::filesystem::path folder(dir);
    if (!WriteWhole(folder / "audio.txt", listing.data(), listing.size()) ||
        !WriteWhole(folder / "audition.wav", wav.data(), wav.size())) {
        *error = "cannot write the audio listing in " + dir;
        return false;
    }
    return true;
}

}  // namespace Pack
