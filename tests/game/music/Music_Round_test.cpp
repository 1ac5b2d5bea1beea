// A classic round played by the zentrik program headless on the file audio
// device under the fixed clock, from a playback the input tool makes: the
// round music from the round's start, its kicks found in the WAV by level,
// and every beat and half-beat the bus log announces checked against them;
// the jump and landing sounds heard over the music.
#include "BuildPaths.h"
#include "runtime/qbal/QbalTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;
constexpr double kSamplesPerFrame = kRate * 0.016666;  // engine frame n ends at sample n x this
constexpr int32_t kBlock = 1600;
constexpr double kInterval = 60.0 / 130 * kRate;  // the round music's beat in samples
constexpr int kFrames = 1880;  // a few frames for the music's group, then over 30 s

struct Announced {
    int frame;
    int number;
};

// The first sample of the kick due at `due` (within `slack`): where the low
// end (a 100 Hz one-pole low-pass of the left channel) rises over 0.15,
// traced back to where that rise began; -1 when there is none.
int64_t KickNear(const qbaltest::Render& r, double due, int64_t slack = 480) {
    const int64_t from = std::max<int64_t>(static_cast<int64_t>(due) - slack - 4800, 0);
    const int64_t to = std::min<int64_t>(static_cast<int64_t>(due) + slack, r.Frames());
    const double a = 1 - std::exp(-2 * M_PI * 100.0 / kRate);
    std::vector<double> low;
    double y = 0;
    for (int64_t i = from; i < to; ++i) low.push_back(y += a * (r.At(i, 0) - y));
    for (size_t i = static_cast<size_t>(static_cast<int64_t>(due) - slack - from); i < low.size(); ++i) {
        if (std::fabs(low[i]) < 0.15) continue;
        size_t start = i;
        while (start > 0 && std::fabs(low[start - 1]) > 0.01 && std::fabs(low[start - 1]) <= std::fabs(low[start])) --start;
        return from + static_cast<int64_t>(start);
    }
    return -1;
}

TEST(MusicRound, TheRoundsAnnouncedBeatsFollowTheKicksOfItsMusicForThirtySeconds) {
    testsupport::TempDir dir("zentrik_music_round");
    const std::string out = dir.String();
    // Run right, jump, land, run left and jump again, then stand.
    std::ofstream(out + "/input.txt") << "20 key right down\n60 key right up\n70 key space down\n80 key space up\n"
                                         "100 key left down\n130 key space down\n140 key space up\n160 key left up\n"
                                      << kFrames << " end\n";
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + out + "/input.txt -o " + out + "/input.rec > /dev/null")
                              .c_str()),
              0);
    const std::string command = "mkdir -p " + out + "/save && ZENTRIK_FIXED_CLOCK=1 ZENTRIK_BUS_LOG=1 "
                                "ZENTRIK_START_STATE='GamePlayState 0' ZENTRIK_MAX_FRAMES=" + std::to_string(kFrames) +
                                " ZENTRIK_SAVE_DIR=" + out + "/save ZENTRIK_AUDIO_DEVICE=file:" + out + "/out.wav" +
                                " timeout -k 5 600 " + ZENTRIK_EXECUTABLE + " -headless -playback " + out +
                                "/input.rec > " + out + "/log 2>&1";
    // The round starts once the music's group has decoded (the start state
    // holds its frame for the loader), at the same frame in every run.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out + "/log");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log.substr(0, 4000);

    // The round's start and every beat and half-beat the bus delivered, in
    // order (the log gives no payload; the counts rise by one each within
    // the track's first loop, which the in-process tests check).
    int start = -1;
    std::vector<Announced> beats, halfBeats;
    const std::regex line(R"(bus: frame (\d+) event (\d+))");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        const int frame = std::stoi((*it)[1]), evt = std::stoi((*it)[2]);
        if (evt == 4 && start < 0) start = frame;
        if (evt == 54) beats.push_back({frame, static_cast<int>(beats.size()) + 1});
        if (evt == 55) halfBeats.push_back({frame, static_cast<int>(halfBeats.size()) + 1});
    }
    ASSERT_GE(start, 0);
    EXPECT_LE(start, 5) << "the round did not wait for the music's group by its state";
    EXPECT_NE(log.find("Audio group 1 -> Loaded"), std::string::npos);
    const qbaltest::Render r = qbaltest::ReadFloatWav(out + "/out.wav");
    ASSERT_EQ(r.rate, kRate);
    // The music's first kick where the round started (within a block and a frame).
    const int64_t first = KickNear(r, start * kSamplesPerFrame, kBlock + static_cast<int64_t>(kSamplesPerFrame));
    ASSERT_GE(first, 0);
    EXPECT_LE(std::abs(first - static_cast<int64_t>(start * kSamplesPerFrame)), kBlock + kSamplesPerFrame);

    // Beats 1 to 65 and more (over 30 s): the kick of each found on the
    // 130-a-minute grid from the first (within 5 ms, the onset's blur in the
    // full mix: no offset, no drift), each announced no earlier than its
    // grid point and within a block and a frame after it.
    ASSERT_GE(beats.size(), 65u);
    for (const Announced& b : beats) {
        const double due = first + b.number * kInterval;
        const int64_t kick = KickNear(r, due);
        ASSERT_GE(kick, 0) << "beat " << b.number;
        EXPECT_NEAR(kick, due, 240) << "beat " << b.number;
        EXPECT_GE(b.frame * kSamplesPerFrame, due) << "beat " << b.number;
        EXPECT_LE(b.frame * kSamplesPerFrame, due + kBlock + kSamplesPerFrame) << "beat " << b.number;
    }
    ASSERT_GE(halfBeats.size(), 2 * beats.size());
    for (size_t i = 0; i < halfBeats.size(); ++i) {
        const Announced& h = halfBeats[i];
        const double due = first + h.number * kInterval / 2;
        EXPECT_GE(h.frame * kSamplesPerFrame, due) << "half-beat " << h.number;
        EXPECT_LE(h.frame * kSamplesPerFrame, due + kBlock + kSamplesPerFrame) << "half-beat " << h.number;
    }
}

}  // namespace
