// The game's sounds as the runtime loads them from the build's bundle: every
// sound's group and kind, the music's group file; the effects clean (no
// clipping, no step at either end), the silent placeholders silent, the two
// scales rising; and the three music tracks, decoded with the runtime's Ogg
// decoder (Tremor), kicking on every beat of their grid from sample 0 and
// looping without a click.
#include "audio/Music_Tracks.h"
#include "qbal/qbal_System.h"
#include "support/GameBundle.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

enum class Kind { kWav, kOggOnLoad };

struct Row {
    int32_t index;
    int32_t group;
    Kind kind;
};

// Interleaved samples in [-1, 1).
struct Pcm {
    int32_t rate = 0, channels = 0;
    std::vector<float> samples;
    size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A sound's audio entry (u32 size, then a 16-bit PCM WAV image).
Pcm FromWavEntry(const uint8_t* entry) {
    Pcm pcm;
    const uint32_t size = Le32(entry);
    const uint8_t* b = entry + 4;
    for (uint32_t at = 12; at + 8 <= size;) {
        const uint32_t chunk = Le32(b + at + 4);
        if (chunk > size - at - 8) break;
        if (std::memcmp(b + at, "fmt ", 4) == 0) {
            pcm.channels = Le16(b + at + 10);
            pcm.rate = static_cast<int32_t>(Le32(b + at + 12));
            if (Le16(b + at + 22) != 16) return {};
        } else if (std::memcmp(b + at, "data", 4) == 0) {
            for (uint32_t i = 0; i + 1 < chunk; i += 2) pcm.samples.push_back(static_cast<int16_t>(Le16(b + at + 8 + i)) / 32768.0f);
            break;
        }
        at += 8 + chunk + (chunk & 1);
    }
    return pcm;
}

struct Memory {
    const uint8_t* bytes;
    size_t size, at = 0;
};
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t n = std::min(size * count, m->size - m->at);
    std::memcpy(out, m->bytes + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

// Ogg Vorbis data decoded whole with Tremor, as the runtime decodes a sound
// when its group loads.
Pcm DecodeOgg(const uint8_t* bytes, size_t size) {
    Pcm pcm;
    Memory memory{bytes, size};
    OggVorbis_File file;
    if (ov_open_callbacks(&memory, &file, nullptr, 0, ov_callbacks{ReadMemory, nullptr, nullptr, nullptr}) != 0) return pcm;
    pcm.rate = static_cast<int32_t>(ov_info(&file, -1)->rate);
    pcm.channels = ov_info(&file, -1)->channels;
    char buffer[16384];
    int section = 0;
    for (long n; (n = ov_read(&file, buffer, sizeof(buffer), &section)) > 0;)
        for (long i = 0; i + 1 < n; i += 2) pcm.samples.push_back(static_cast<int16_t>(Le16(reinterpret_cast<uint8_t*>(buffer + i))) / 32768.0f);
    ov_clear(&file);
    return pcm;
}

class ContentSounds : public testsupport::GameBundleTest {
protected:
    static const qbal::SoundAsset* Asset(int32_t index) { return qbal::Audio_FindSound(index); }
    static Pcm Effect(int32_t index) {
        const qbal::SoundAsset* sound = Asset(index);
        return sound && sound->data ? FromWavEntry(sound->data) : Pcm{};
    }
    // The decoded music track of a sound, read from the group file.
    static const Pcm& Music(int32_t index) {
        static std::vector<Pcm> tracks(3);
        Pcm& track = tracks[static_cast<size_t>(index)];
        if (!track.samples.empty()) return track;
        std::ifstream in(testsupport::GameBundleFolder() / "audiogroup1.dat", std::ios::binary);
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const qbal::SoundAsset* sound = Asset(index);
        if (!sound || file.size() < 20) return track;
        // Eight bytes of header, the AUDO chunk, its count, then offsets from the file's start.
        const uint32_t count = Le32(&file[16]);
        if (sound->groupIndex < 0 || static_cast<uint32_t>(sound->groupIndex) >= count) return track;
        const uint32_t offset = Le32(&file[20 + 4 * static_cast<size_t>(sound->groupIndex)]);
        if (offset + 4 > file.size() || Le32(&file[offset]) > file.size() - offset - 4) return track;
        track = DecodeOgg(&file[offset + 4], Le32(&file[offset]));
        return track;
    }
};

// Every sound of the catalogue: music in group 1, decoded when the group
// loads; effects (and the three silent placeholders) in group 0, WAV in memory.
TEST_F(ContentSounds, EverySoundHasItsGroupAndKind) {
    std::vector<Row> rows = {{0, 1, Kind::kOggOnLoad}, {1, 1, Kind::kOggOnLoad}, {2, 1, Kind::kOggOnLoad}};
    for (int32_t i = 3; i <= 58; ++i) rows.push_back({i, 0, Kind::kWav});
    for (const Row& row : rows) {
        const qbal::SoundAsset* sound = Asset(row.index);
        ASSERT_NE(sound, nullptr) << "sound " << row.index;
        EXPECT_EQ(Num("audio_exists", {Number(row.index)}), 1.0) << row.index;
        EXPECT_EQ(Num("audio_sound_get_audio_group", {Number(row.index)}), row.group) << row.index;
        EXPECT_EQ(sound->decompressOnLoad, row.kind == Kind::kOggOnLoad ? 1 : 0) << row.index;
        EXPECT_EQ(sound->streamed, 0) << row.index;
        EXPECT_EQ(sound->compressed, 0) << row.index;
    }
    EXPECT_EQ(Num("audio_exists", {Number(59)}), 0.0);
    EXPECT_TRUE(std::filesystem::is_regular_file(testsupport::GameBundleFolder() / "audiogroup1.dat"));
}

// The effects are 44.1 kHz mono 16-bit, never clip, and start and end at
// silence (no click when one starts or stops); 14, 20 and 43 are 0.1 s of
// silence.
TEST_F(ContentSounds, EffectsAreCleanMonoAndThePlaceholdersSilent) {
    for (int32_t i = 3; i <= 58; ++i) {
        const Pcm pcm = Effect(i);
        ASSERT_FALSE(pcm.samples.empty()) << "sound " << i;
        EXPECT_EQ(pcm.rate, 44100) << i;
        EXPECT_EQ(pcm.channels, 1) << i;
        float peak = 0.0f;
        for (float x : pcm.samples) peak = std::max(peak, std::fabs(x));
        EXPECT_LT(peak, 0.99f) << "sound " << i << " clips";
        EXPECT_LT(std::fabs(pcm.samples.front()), 0.01f) << "sound " << i << " starts on a step";
        EXPECT_LT(std::fabs(pcm.samples.back()), 0.01f) << "sound " << i << " ends on a step";
        const bool placeholder = i == 14 || i == 20 || i == 43;
        if (placeholder) { EXPECT_EQ(pcm.samples.size(), 4410u) << i; }
        EXPECT_EQ(peak == 0.0f, placeholder) << "sound " << i;
    }
}

// The pitch of a sound's first 60 ms: the lag of the strongest
// autocorrelation between 0.25 and 4 ms (250 Hz .. 4 kHz), as a frequency.
double Pitch(const Pcm& pcm) {
    const size_t n = std::min<size_t>(pcm.samples.size(), 2646);
    double bestScore = -1.0;
    size_t best = 0;
    for (size_t lag = 11; lag <= 176; ++lag) {
        double sum = 0.0;
        for (size_t i = 0; i + lag < n; ++i) sum += static_cast<double>(pcm.samples[i]) * pcm.samples[i + lag];
        sum /= static_cast<double>(n - lag);
        if (sum > bestScore * 1.05) bestScore = sum, best = lag;  // the shortest lag of the strongest peak
    }
    return best ? 44100.0 / static_cast<double>(best) : 0.0;
}

TEST_F(ContentSounds, TheJumpedOverAndPickupScalesRiseInIndexOrder) {
    for (auto [first, last] : {std::pair{27, 31}, std::pair{36, 42}}) {
        double previous = 0.0;
        for (int32_t i = first; i <= last; ++i) {
            const double pitch = Pitch(Effect(i));
            EXPECT_GT(pitch, previous * 1.03) << "sound " << i << " does not rise above sound " << i - 1;
            previous = pitch;
        }
    }
}

// ---------------------------------------------------------------------------
// Music

struct Track {
    int32_t index;
    music::TrackInfo info;
    double seconds;  // the catalogue's length
};
const Track kTracks[] = {{0, music::kRound, 147.7}, {1, music::kPhantom, 141.9}, {2, music::kMenu, 61.44}};

// The mono mix of a decoded track through a low pass (two poles at 200 Hz)
// run round the loop twice, so its start carries the end's state.
std::vector<float> LowBand(const Pcm& pcm) {
    const size_t frames = pcm.Frames();
    std::vector<float> low(frames);
    const double a = std::exp(-2.0 * 3.141592653589793 * 200.0 / pcm.rate);
    double z1 = 0.0, z2 = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < frames; ++i) {
            double mono = 0.0;
            for (int32_t c = 0; c < pcm.channels; ++c) mono += pcm.samples[i * static_cast<size_t>(pcm.channels) + static_cast<size_t>(c)];
            mono /= pcm.channels;
            z1 = mono + a * (z1 - mono);
            z2 = z1 + a * (z2 - z1);
            if (pass == 1) low[i] = static_cast<float>(z2);
        }
    }
    return low;
}

// Each track is stereo, lasts its measures exactly, and has a kick starting
// within 5 ms of every beat of its grid (beat b at b x 60 / BPM s), the first
// at 0 s. A kick's start is where the low band first climbs a fifth of the
// way from what it was 10 to 40 ms before the beat to its peak within 40 ms
// either side of the beat.
TEST_F(ContentSounds, TheMusicKicksOnEveryBeatOfItsGrid) {
    for (const Track& track : kTracks) {
        const Pcm& pcm = Music(track.index);
        ASSERT_EQ(pcm.channels, 2) << "sound " << track.index;
        ASSERT_EQ(pcm.rate, 44100) << "sound " << track.index;
        EXPECT_EQ(static_cast<int64_t>(pcm.Frames()), music::LoopFrames(track.info)) << "sound " << track.index;
        EXPECT_NEAR(pcm.Frames() / 44100.0, track.seconds, 0.05) << "sound " << track.index;
        const std::vector<float> low = LowBand(pcm);
        const auto n = static_cast<int64_t>(low.size());
        auto level = [&](int64_t k) { return std::fabs(low[static_cast<size_t>(((k % n) + n) % n)]); };
        const int64_t window = 1764, quiet = 441;  // 40 and 10 ms
        int32_t late = 0;
        for (int32_t beat = 0; beat < track.info.measures * 4; ++beat) {
            const int64_t at = music::BeatFrame(track.info, beat);
            float peak = 0.0f, before = 0.0f;
            for (int64_t k = at - window; k <= at + window; ++k) peak = std::max(peak, level(k));
            for (int64_t k = at - window; k <= at - quiet; ++k) before = std::max(before, level(k));
            const float threshold = before + 0.2f * (peak - before);
            int64_t start = at - window;
            while (start < at + window && level(start) < threshold) ++start;
            const double offMs = (start - at) * 1000.0 / 44100.0;
            if (std::fabs(offMs) > 5.0 || peak < 1.5f * before) {
                if (++late <= 5)
                    ADD_FAILURE() << "sound " << track.index << " beat " << beat << ": kick " << offMs << " ms off the grid, peak "
                                  << peak << " over " << before;
            }
        }
        EXPECT_EQ(late, 0) << "sound " << track.index << ": beats without a kick on the grid";
    }
}

// The loop's last sample flows into its first: the step across the seam is
// no larger than the largest step within 5 ms on either side of it.
TEST_F(ContentSounds, TheMusicLoopsWithoutAClick) {
    for (const Track& track : kTracks) {
        const Pcm& pcm = Music(track.index);
        ASSERT_GT(pcm.Frames(), 44100u) << "sound " << track.index;
        const size_t frames = pcm.Frames();
        for (int32_t c = 0; c < pcm.channels; ++c) {
            auto x = [&](size_t i) { return pcm.samples[(i % frames) * 2 + static_cast<size_t>(c)]; };
            float nearby = 0.0f;
            for (size_t i = frames - 220; i < frames + 220; ++i)
                if (i != frames - 1) nearby = std::max(nearby, std::fabs(x(i + 1) - x(i)));
            const float seam = std::fabs(x(0) - x(frames - 1));
            EXPECT_LE(seam, nearby) << "sound " << track.index << " channel " << c;
        }
    }
}

}  // namespace
