// Rounds played to their game-over screens from input playbacks made by the
// input tool. The zentrik program, headless on the file audio device under
// the fixed clock, plays a classic round (run, jumps, a scoring landing, a
// time pickup, the hit), restarts it from the game-over screen, loses the
// second round, opens the leaderboard (not signed in) and quits to the menu;
// the bus log, save.dat, captured frames and the WAV are checked. Each of
// the three modes is chosen from the menu and played to its game-over
// screen. The same
// playback drives a phantom round of the bundle packed with the cheat object
// (nothing saved, nothing announced), and in the process the phantom and
// barrage rounds, each recording into its own members; a new best of twelve
// rains confetti over the real game-over screen.
#include "BuildPaths.h"
#include "game/entities/EntitiesTestSupport.h"
#include "game/support/GameHarness.h"
#include "runtime/qbal/QbalTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::GameHarness;
using zk::Value;

// The playback: round 1 jumps twice, double-jumps, passes over a saw and
// lands on it (a score), runs left and jumps into the time pickup, then
// runs right and jumps into a saw; restart (Space) once the options have
// slid in; round 2 runs left and jumps into a saw; Down to the leaderboard
// (Space: the not-signed-in notice, two seconds), Down to quit, Space.
constexpr const char* kPlayback =
    "10 key space down\n38 key space up\n48 key space down\n60 key space up\n64 key left down\n78 key left up\n"
    "97 key space down\n111 key space up\n124 key space down\n135 key space up\n144 key right down\n"
    "165 key right up\n166 key left down\n206 key left up\n190 key space down\n202 key space up\n"
    "245 key right down\n270 key right up\n275 key space down\n285 key space up\n450 press space\n"
    "510 key left down\n530 key left up\n540 key space down\n550 key space up\n"
    "770 press down\n780 press space\n910 press down\n930 press space\n";
constexpr int kFrames = 980;

constexpr int32_t kRate = 48000;
constexpr double kSamplesPerFrame = kRate * 0.016666;
constexpr int32_t kBlock = 1600;
constexpr double kBeat = 60.0 / 130 * kRate;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The playback file of kPlayback, ending at `frames`, in the folder.
std::string MakePlayback(const std::string& folder, int frames) {
    std::ofstream(folder + "/input.txt") << kPlayback << frames << " end\n";
    const std::string rec = folder + "/input.rec";
    EXPECT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + folder + "/input.txt -o " + rec + " > /dev/null").c_str()),
              0);
    return rec;
}

struct ChildRun {
    std::string log;
    std::vector<std::pair<int, int>> bus;  // (frame, event), beats and noise left out
    // The events as "frame:event " for the ids asked for.
    std::string Events(std::initializer_list<int> ids) const {
        std::string out;
        for (auto [frame, evt] : bus)
            if (std::find(ids.begin(), ids.end(), evt) != ids.end())
                out += std::to_string(frame) + ":" + std::to_string(evt) + " ";
        return out;
    }
    int First(int evt, int after = -1) const {
        for (auto [frame, id] : bus)
            if (id == evt && frame > after) return frame;
        return -1;
    }
};

ChildRun Play(const std::string& out, const std::string& options, const std::string& settings) {
    const std::string command = "mkdir -p " + out + "/save " + out + "/frames && ZENTRIK_FIXED_CLOCK=1 ZENTRIK_BUS_LOG=1 " +
                                settings + " ZENTRIK_SAVE_DIR=" + out + "/save ZENTRIK_CAPTURE_DIR=" + out +
                                "/frames timeout -k 5 300 " + ZENTRIK_EXECUTABLE + " -headless " + options + " > " + out +
                                "/log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    ChildRun run;
    run.log = ReadFile(out + "/log");
    const std::regex line(R"(bus: frame (\d+) event (\d+))");
    for (std::sregex_iterator it(run.log.begin(), run.log.end(), line), end; it != end; ++it)
        run.bus.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return run;
}

// Pixels of a captured frame (RGBA, top row first) that pass a test, in rows [y0, y1).
int Count(const std::string& file, int y0, int y1, const std::function<bool(int, int, int)>& test) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return -1;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return -1;
    int n = 0;
    for (size_t y = y0; y < std::min<size_t>(y1, png.height); ++y)
        for (size_t x = 0; x < png.width; ++x) {
            const uint8_t* p = &rgba[(y * png.width + x) * 4];
            n += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    return n;
}
bool Yellow(int r, int g, int b) { return r > 200 && g > 200 && b < 100; }

// A member of the one-line JSON record (NaN when missing).
double Member(const std::string& record, const std::string& name) {
    const std::regex member("\"" + name + R"(\":(-?[0-9.]+))");
    std::smatch m;
    return std::regex_search(record, m, member) ? std::stod(m[1]) : NAN;
}

// The round music's low end: a 100 Hz one-pole low-pass of the left channel.
std::vector<double> LowEnd(const qbaltest::Render& r) {
    std::vector<double> low(static_cast<size_t>(r.Frames()));
    const double a = 1 - std::exp(-2 * M_PI * 100.0 / kRate);
    double y = 0;
    for (int64_t i = 0; i < r.Frames(); ++i) low[static_cast<size_t>(i)] = y += a * (r.At(i, 0) - y);
    return low;
}
double Peak(const std::vector<double>& v, double from, double to) {
    double peak = 0;
    for (auto i = static_cast<int64_t>(std::max(from, 0.0)); i < static_cast<int64_t>(std::min<double>(to, v.size())); ++i)
        peak = std::max(peak, std::fabs(v[static_cast<size_t>(i)]));
    return peak;
}
// The high end's level (RMS of the first difference) over samples [from, to).
double HighLevel(const qbaltest::Render& r, double first, double last) {
    const auto from = static_cast<int64_t>(first), to = static_cast<int64_t>(last);
    double sum = 0;
    for (int64_t i = std::max<int64_t>(from, 1); i < std::min(to, r.Frames()); ++i) {
        const double d = r.At(i, 0) - r.At(i - 1, 0);
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(std::max<int64_t>(to - from, 1)));
}

TEST(ModesEndToEnd, AClassicRoundIsPlayedRestartedLostAndQuitByPlayback) {
    testsupport::TempDir dir("zentrik_modes_e2e");
    const std::string out = dir.String();
    const std::string rec = MakePlayback(out, kFrames);
    const ChildRun run = Play(out, "-playback " + rec,
                         "ZENTRIK_START_STATE='GamePlayState 0' ZENTRIK_MAX_FRAMES=" + std::to_string(kFrames) +
                             " ZENTRIK_CAPTURE_FRAMES=198,204,385,445,920 ZENTRIK_AUDIO_DEVICE=file:" + out + "/out.wav");
    EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log.substr(0, 4000);

    // Round 1: start, a scoring landing, the time pickup, the hit, the fall
    // with the score announced; the restart's wipe and round 2 of the same
    // mode; its hit and fall (score 0: nothing announced); the leaderboard
    // (63) and the quit (28, 29) to the menu (2).
    EXPECT_EQ(run.Events({2, 4, 10, 13, 14, 16, 28, 29, 61, 63}),
              "3:4 165:10 216:16 297:13 329:14 329:61 451:28 495:4 619:13 651:14 781:63 931:28 931:29 954:2 ");

    // save.dat: one line of JSON with both classic rounds, the best of 1 and
    // a tenth of a ticket; the other modes untouched.
    const std::string record = ReadFile(out + "/save/save.dat");
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.find('\n'), std::string::npos);
    EXPECT_EQ(Member(record, "totalDeaths"), 2);
    EXPECT_EQ(Member(record, "totalSaws"), 1);
    EXPECT_EQ(Member(record, "highscore"), 1);
    EXPECT_EQ(Member(record, "tickets"), 10.1);
    EXPECT_EQ(Member(record, "phantomTotalDeaths"), 0);
    EXPECT_EQ(Member(record, "barrageTotalDeaths"), 0);

    // The beat bars (0xC7CFC4) rise over the far scenery on the beat of
    // frame 197 and sink by frame 204.
    const std::string frames = out + "/frames/";
    auto bar = [](int r, int g, int b) { return std::abs(r - 196) + std::abs(g - 207) + std::abs(b - 199) < 6; };
    const int risen = Count(frames + "frame_000198.png", 0, 720, bar);
    EXPECT_GT(risen, 3000);
    EXPECT_LT(Count(frames + "frame_000204.png", 0, 720, bar), risen);

    // Frames: 0.93 s after the fall nothing of the screen has grown in; at
    // 1.93 s the labels, score, rank, corners and the highlighted "RESTART"
    // show; after two Downs in round 2's screen "QUIT" is the highlighted one.
    EXPECT_EQ(Count(frames + "frame_000385.png", 0, 720, Yellow), 0);
    EXPECT_GT(Count(frames + "frame_000445.png", 80, 130, Yellow), 300);   // "SCORE"
    EXPECT_GT(Count(frames + "frame_000445.png", 300, 350, Yellow), 300);  // "RANK"
    EXPECT_GT(Count(frames + "frame_000445.png", 470, 520, Yellow), 1000); // "RESTART"
    EXPECT_GT(Count(frames + "frame_000445.png", 0, 60, Yellow), 200);     // the ticket corners
    EXPECT_EQ(Count(frames + "frame_000920.png", 470, 520, Yellow), 0);
    EXPECT_GT(Count(frames + "frame_000920.png", 600, 660, Yellow), 300);

    // The WAV: the round music's kicks on its grid from round 1's start, on
    // through the restart; none of it later than two blocks after the quit
    // (its next kick falls before the menu's music starts), while the
    // confirm sound still plays there.
    const qbaltest::Render r = qbaltest::ReadFloatWav(out + "/out.wav");
    ASSERT_EQ(r.rate, kRate);
    const std::vector<double> low = LowEnd(r);
    const double start = 3 * kSamplesPerFrame, quit = 931 * kSamplesPerFrame, menu = 954 * kSamplesPerFrame;
    for (int beat : {0, 2, 16, 20, 28})
        EXPECT_GT(Peak(low, start + beat * kBeat, start + beat * kBeat + kBlock), 0.15) << "beat " << beat;
    const double next = start + std::ceil((quit - start) / kBeat) * kBeat;
    ASSERT_LT(next + kBlock, menu - 2 * kBlock);
    EXPECT_LT(Peak(low, quit + 2 * kBlock, menu - 2 * kBlock), 0.05) << "the round music plays on after the quit";
    EXPECT_GT(HighLevel(r, quit + 2 * kBlock, menu - 2 * kBlock), 0.002) << "no confirm sound";

    // The loud effects over the music: the scoring landing and the hit each
    // start in their frame's block, well above the music's high end at the
    // same place of the beat one and two beats before.
    for (auto [frame, what] : std::vector<std::pair<int, const char*>>{{165, "scoring landing"}, {297, "hit"}}) {
        const double at = frame * kSamplesPerFrame, span = 4 * kSamplesPerFrame;
        const double music = std::max(HighLevel(r, at - kBeat, at - kBeat + span), HighLevel(r, at - 2 * kBeat, at - 2 * kBeat + span));
        EXPECT_GT(HighLevel(r, at, at + span), 3 * music) << what;
    }
}

// Each mode as a player reaches it: from the menu, PLAY, the mode selection
// turned to the mode (Right), CONFIRM; the player stands until a saw hits
// and the game-over screen comes with its score. The bus names the mode
// highlighted, the round's start, the hit, the fall and the save; save.dat
// counts the death in the mode's own member; a frame 2.5 s after the fall
// shows the yellow "SCORE" and "RESTART" with the mode's own decoration
// (phantom's ghosts, barrage's red saws) beside the label.
TEST(ModesEndToEnd, EachModeIsChosenFromTheMenuAndPlayedToItsGameOverScreen) {
    struct Mode {
        const char* name;
        int turns;
        const char* events;  // 32 PLAY, 37/38 the mode highlighted, 3 leaving the menus, 4, 13, 14, 84
        int fall;
        const char* deaths;
        int ghosts, redSaws;  // at least (0: none at all) in the label's rows
    };
    const Mode modes[] = {
        {"classic", 0, "1:84 21:32 61:3 105:4 267:13 299:14 299:84 ", 299, "totalDeaths", 0, 0},
        {"phantom", 1, "1:84 21:32 36:37 61:3 105:4 459:13 491:14 491:84 ", 491, "phantomTotalDeaths", 600, 0},
        {"barrage", 2, "1:84 21:32 36:37 46:38 61:3 105:4 445:13 477:14 477:84 ", 477, "barrageTotalDeaths", 0, 600},
    };
    auto ghost = [](int r, int g, int b) { return std::abs(r - 0xCC) <= 8 && std::abs(g - 0xC9) <= 8 && std::abs(b - 0xDC) <= 8; };
    auto red = [](int r, int g, int b) { return std::abs(r - 0xC8) <= 10 && std::abs(g - 0x46) <= 10 && std::abs(b - 0x30) <= 10; };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        testsupport::TempDir dir((std::string("zentrik_modes_menu_") + m.name).c_str());
        const std::string out = dir.String();
        std::filesystem::create_directories(out + "/save");
        std::ofstream(out + "/save/save.dat") << R"({"version":4,"playedTutorial":true,"unlockedModes":7})";
        std::string script = "20 press space\n";
        for (int i = 0; i < m.turns; ++i) script += std::to_string(35 + 10 * i) + " press right\n";
        const int shown = m.fall + 150, frames = shown + 2;
        std::ofstream(out + "/input.txt") << script << "60 press space\n" << frames << " end\n";
        ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + out + "/input.txt -o " + out + "/input.rec > /dev/null").c_str()), 0);
        const ChildRun run = Play(out, "-noaudio -playback " + out + "/input.rec",
                                  "ZENTRIK_START_STATE=MenuState ZENTRIK_MAX_FRAMES=" + std::to_string(frames) +
                                      " ZENTRIK_CAPTURE_FRAMES=" + std::to_string(shown));
        EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log.substr(0, 4000);
        EXPECT_EQ(run.Events({3, 4, 13, 14, 32, 37, 38, 84}), m.events);

        const std::string record = ReadFile(out + "/save/save.dat");
        for (const char* member : {"totalDeaths", "phantomTotalDeaths", "barrageTotalDeaths"})
            EXPECT_EQ(Member(record, member), std::string(member) == m.deaths ? 1 : 0) << member << " " << record;

        const std::string frame = out + "/frames/frame_" + std::string(6 - std::to_string(shown).size(), '0') +
                                  std::to_string(shown) + ".png";
        EXPECT_GT(Count(frame, 80, 130, Yellow), 300);   // "SCORE"
        EXPECT_GT(Count(frame, 470, 520, Yellow), 1000); // "RESTART"
        const int ghosts = Count(frame, 70, 140, ghost), redSaws = Count(frame, 80, 130, red);
        EXPECT_GE(ghosts, m.ghosts);
        EXPECT_GE(redSaws, m.redSaws);
        if (m.ghosts == 0) { EXPECT_EQ(ghosts, 0); }
        if (m.redSaws == 0) { EXPECT_EQ(redSaws, 0); }
    }
}

TEST(ModesEndToEnd, WithTheCheatObjectAPhantomRoundEndsWithNothingSavedOrAnnounced) {
    testsupport::TempDir dir("zentrik_modes_e2e_cheats");
    const std::string out = dir.String();
    ASSERT_EQ(std::system((std::string(ZENTRIK_PACK_TOOL) + " --cheats -o " + out + "/game.ios > /dev/null").c_str()), 0);
    const std::string rec = MakePlayback(out, 400);
    const ChildRun run = Play(out, "-noaudio -playback " + rec + " -game " + out + "/game.ios",
                         "ZENTRIK_START_STATE='GamePlayState 1' ZENTRIK_MAX_FRAMES=400");
    EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log.substr(0, 4000);
    // Scored, glitched, hit and fallen: the game-over screen came, but
    // without the score's announcement (61) or a save (84).
    EXPECT_EQ(run.Events({4, 5, 10, 13, 14, 61, 84}), "2:4 165:10 165:5 339:13 371:14 ");
    EXPECT_FALSE(std::ifstream(out + "/save/save.dat").good());
}

// ---- In the process

std::string Stack(GameHarness& game) {
    const Value states = game.Member(game.Global("gameStateManager"), "mStates");
    std::string names;
    const int32_t n = game.Call("ds_list_size", {states}).Int();
    for (int32_t i = 0; i < n; ++i) {
        names += entitiestest::Text(game.Call("instanceof", {game.Call("ds_list_find_value", {states, Value(i * 1.0)})})) + " ";
    }
    return names;
}

TEST(HarnessModesEndToEnd, PhantomAndBarrageRoundsFromThePlaybackRecordIntoTheirOwnMembers) {
    testsupport::TempDir dir("zentrik_modes_e2e_rounds");
    const std::string rec = MakePlayback(dir.String(), 400);
    struct Case {
        const char* start;
        const char* deaths;
        const char* saws;
        const char* highscore;
        double best, tickets;
        bool announced;
    };
    // Both are hit before a scoring landing: a death, no saw, no ticket, no
    // announcement; the bests stay at their defaults.
    for (const Case& c : {Case{"GamePlayState 1", "phantomTotalDeaths", "phantomTotalSaws", "phantomHighscore", 0, 10, false},
                          Case{"GamePlayState 2", "barrageTotalDeaths", "barrageTotalSaws", "barrageHighscore", 1, 10, false}}) {
        SCOPED_TRACE(c.start);
        const std::string save = dir.String() + "/" + c.start[14];
        std::filesystem::create_directories(save);
        GameHarness game({{"ZENTRIK_START_STATE", c.start}, {"ZENTRIK_BUS_LOG", "1"}, {"ZENTRIK_SAVE_DIR", save.c_str()}},
                         "-noaudio -playback " + rec);
        ASSERT_TRUE(game.Started()) << game.Error();
        for (int i = 0; i < 400 && Stack(game) != "GamePlayState GameOverState "; ++i) game.Frames();
        EXPECT_EQ(Stack(game), "GamePlayState GameOverState ");
        game.Frames(2);
        EXPECT_EQ(game.Log().find(" event 14 ") != std::string::npos, true);
        EXPECT_EQ(game.Log().find(" event 61 ") != std::string::npos, c.announced);
        const std::string record = ReadFile(save + "/save.dat");
        EXPECT_EQ(Member(record, c.deaths), 1) << record;
        EXPECT_EQ(Member(record, c.saws), c.announced ? 1 : 0);
        EXPECT_EQ(Member(record, c.highscore), c.best);
        EXPECT_EQ(Member(record, "tickets"), c.tickets);
        EXPECT_EQ(Member(record, "totalDeaths"), 0);
    }
}

}  // namespace

namespace {

// Pixels near a confetti colour the game-over screen has nowhere else:
// orange, mint and light blue pieces.
int ConfettiPixels(const GameHarness::Frame& frame) {
    int n = 0;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            const uint8_t* p = frame.At(x, y);
            for (const int* c : {(const int[]){209, 127, 48}, (const int[]){131, 240, 220}, (const int[]){117, 161, 236}})
                n += std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]) < 24 ? 1 : 0;
        }
    return n;
}

TEST(HarnessModesEndToEnd, ANewBestOfTwelveRainsConfettiOverTheRealGameOverScreen) {
    GameHarness game({{"ZENTRIK_START_STATE", "GamePlayState 0"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    for (int i = 0; i < 20 && Stack(game) != "GamePlayState "; ++i) game.Frames();
    ASSERT_EQ(Stack(game), "GamePlayState ");
    const Value states = game.Member(game.Global("gameStateManager"), "mStates");
    entitiestest::Set(game, game.Call("ds_list_find_value", {states, Value(0.0)}), "mScore", Value(12.0));
    // The standing player is hit; the game-over screen comes over the round.
    for (int i = 0; i < 400 && Stack(game) != "GamePlayState GameOverState "; ++i) game.Frames();
    ASSERT_EQ(Stack(game), "GamePlayState GameOverState ");
    EXPECT_EQ(ConfettiPixels(game.Capture()), 0);
    // Waves of pieces fall in from the top: more of them each second.
    std::vector<int> seen;
    for (int second = 0; second < 4; ++second) {
        game.Frames(60);
        seen.push_back(ConfettiPixels(game.Capture()));
    }
    EXPECT_GT(seen[1], seen[0]);
    EXPECT_GT(seen[3], 500);
    // Under them "NEW" over the highscore label, in yellow (dimmed by
    // the round's frame read back in the process: no green of the room).
    const GameHarness::Frame frame = game.Capture();
    int yellow = 0;
    for (int32_t y = 45; y < 120; ++y)
        for (int32_t x = 180; x < 360; ++x) {
            const uint8_t* p = frame.At(x, y);
            yellow += p[0] > 120 && p[1] > 150 && p[2] < 80 ? 1 : 0;
        }
    EXPECT_GT(yellow, 200);
    const Value save = game.Global("saveData");
    EXPECT_EQ(game.Member(save, "highscore").Real(), 12);
}

}  // namespace
