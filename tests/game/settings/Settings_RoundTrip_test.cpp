// The settings changed as a player changes them, in the zentrik program run
// headless from the main menu by a playback the input tool makes, on the
// file audio device, and kept: the first run (a fresh save area) sets the
// language, the background, both volumes, the time-up display, the camera
// shake and the score display; the save record holds them; the preview
// sound is heard once at half gain; the second run, in the same save area,
// starts in the language and on the tile chosen, with the music silent, and
// the pages open at the saved values.
#include "game/settings/SettingsTestSupport.h"

#include "BuildPaths.h"
#include "audio/Audio_Effects.h"
#include "runtime/qbal/QbalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using namespace settingstest;
using inputtest::FileText;

constexpr int kRate = 48000;
constexpr double kSamplesPerFrame = kRate * 0.016666;
// The menu appears once the music's group has loaded, in at most 300 frames:
// the script starts after that.
constexpr int kStart = 310;

// The script's actions at frames counted from kStart.
std::string Script(std::initializer_list<std::pair<int, const char*>> actions, int end) {
    std::ostringstream text;
    for (const auto& [frame, action] : actions) text << kStart + frame << ' ' << action << '\n';
    text << kStart + end << " end\n";
    return text.str();
}

// Runs the program headless on the playback in `dir` (save area `dir`/save);
// its log.
std::string RunGame(const std::string& dir, const std::string& script, int frames, const std::string& capture) {
    std::ofstream(dir + "/input.txt") << script;
    EXPECT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + dir + "/input.txt -o " + dir +
                           "/input.rec > /dev/null 2>&1")
                              .c_str()),
              0);
    const std::string command = "mkdir -p " + dir + "/../save " + dir + "/cap && ZENTRIK_FIXED_CLOCK=1 ZENTRIK_BUS_LOG=1 " +
                                "ZENTRIK_START_STATE=MenuState ZENTRIK_MAX_FRAMES=" + std::to_string(kStart + frames) +
                                " ZENTRIK_SAVE_DIR=" + dir + "/../save ZENTRIK_AUDIO_DEVICE=file:" + dir + "/out.wav" +
                                " ZENTRIK_CAPTURE_DIR=" + dir + "/cap ZENTRIK_CAPTURE_FRAMES=" + capture +
                                " timeout -k 5 300 " + ZENTRIK_EXECUTABLE + " -headless -playback " + dir +
                                "/input.rec > " + dir + "/log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return FileText(dir + "/log");
}

// The frame of the first bus message `event` after frame `from` (-1: none).
int EventFrame(const std::string& log, int event, int from = 0) {
    const std::regex line(R"(bus: frame (\d+) event (\d+))");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        if (std::stoi((*it)[2]) == event && std::stoi((*it)[1]) >= from) return std::stoi((*it)[1]);
    return -1;
}

// The loudest sample of both channels over frames [from, to).
double Peak(const qbaltest::Render& r, int from, int to) {
    double peak = 0;
    const int64_t a = static_cast<int64_t>(from * kSamplesPerFrame), b = static_cast<int64_t>(to * kSamplesPerFrame);
    for (int64_t i = std::max<int64_t>(a, 0); i < std::min<int64_t>(b, r.Frames()); ++i)
        for (int32_t c = 0; c < r.channels; ++c) peak = std::max(peak, std::fabs(static_cast<double>(r.At(i, c))));
    return peak;
}

// The loudest sample of a 16-bit WAV image.
double Peak(const std::vector<uint8_t>& wav) {
    double peak = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
        peak = std::max(peak, std::fabs(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8)) / 32768.0));
    return peak;
}

double Number(const std::string& json, const std::string& field) {
    const std::regex number("\"" + field + "\":(-?[0-9.e+-]+)");
    std::smatch m;
    return std::regex_search(json, m, number) ? std::stod(m[1]) : NAN;
}

TEST(HarnessSettingsRoundTrip, SettingsChangedInOneRunAreKeptForTheNext) {
    testsupport::TempDir root("zentrik_settings_trip");
    const std::string one = root.String() + "/one", two = root.String() + "/two";
    std::filesystem::create_directories(one);
    std::filesystem::create_directories(two);
    // Window pixels (3 a view unit): the top slider's knob at full (408, 192),
    // the second volume slider's (408, 387); the tracks run from 132 to 408.
    const std::string script = Script(
        {
            {0, "press down"}, {3, "press down"}, {6, "press down"}, {9, "press down"}, {12, "press space"},  // settings
            {20, "press down"}, {23, "press down"}, {26, "press down"}, {29, "press down"}, {32, "press down"},
            {35, "press down"}, {38, "press space"},                                    // language
            {44, "press up"}, {47, "press up"}, {50, "press space"}, {54, "press space"},  // background, twice
            {60, "press up"}, {63, "press up"}, {66, "press up"}, {69, "press up"}, {72, "press space"},  // volumes
            {80, "drag 408 192 0 192 8"},     // music to the left end
            {110, "drag 408 387 270 387 8"},  // sound effects to the middle
            {150, "press backspace"},
            {156, "press down"}, {159, "press space"},                       // gameplay
            {165, "press down"}, {168, "press down"}, {171, "press space"},  // time-up display off
            {177, "press up"}, {180, "press up"}, {183, "press space"},      // camera
            {190, "drag 408 192 201 192 8"},                                 // a quarter
            {205, "press backspace"},
            {211, "press down"}, {214, "press space"},  // score display
            {220, "press down"}, {223, "press space"},  // position and size
            {230, "drag 270 84 450 84 8"},              // x offset to the right end
            {245, "press backspace"},
            {251, "press up"}, {254, "press space"},  // hidden
            {260, "press backspace"}, {266, "press backspace"}, {272, "press backspace"},
        },
        280);
    const std::string log = RunGame(one, script, 280, "360,400,500,540");
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log.substr(0, 3000);

    const std::string saved = FileText(root.String() + "/save/save.dat");
    EXPECT_EQ(Number(saved, "locale"), 1) << saved;
    EXPECT_EQ(Number(saved, "backgroundIndex"), 1);
    EXPECT_EQ(Number(saved, "playMusic"), 0);
    EXPECT_NEAR(Number(saved, "playSfx"), 0.5, 0.02);
    EXPECT_NE(saved.find("\"timeupDisplay\":false"), std::string::npos);
    EXPECT_NEAR(Number(saved, "camShakeAmt"), 0.25, 0.02);
    EXPECT_NE(saved.find("\"scoreDisplay\":false"), std::string::npos);
    EXPECT_EQ(Number(saved, "scoreDisplayOffsetX"), 70);

    // The music group silent from the end of its drag on; the preview sound
    // once, on release, at half the gain of its own image (a centred mono
    // voice reaches each side at cos 45 degrees). The file device runs up to
    // a block (two frames) ahead of the frame that logs a message.
    if (log.find("the music did not load") != std::string::npos) GTEST_SKIP() << "no music to silence";
    const qbaltest::Render wav = qbaltest::ReadFloatWav(one + "/out.wav");
    ASSERT_EQ(wav.rate, kRate);
    const int dragStart = EventFrame(log, 56, kStart + 80);
    int dragEnd = dragStart;
    for (int f = dragStart; f >= 0 && f < kStart + 110; f = EventFrame(log, 56, f + 1)) dragEnd = f;
    ASSERT_GT(dragStart, 0);
    EXPECT_GT(Peak(wav, dragStart - 20, dragStart - 2), 0.05) << "the menu music before";
    EXPECT_LT(Peak(wav, dragEnd + 1, kStart + 108), 1e-4) << "silence after";
    EXPECT_EQ(inputtest::Count(log, " event 57 "), 1u);
    const int preview = EventFrame(log, 57);
    ASSERT_GT(preview, 0);
    const double ratio = Peak(wav, preview - 4, preview + 30) / Peak(sfx::PageTurn());
    EXPECT_NEAR(ratio, 0.5 * std::cos(M_PI / 4), 0.03) << "peak ratio to the sound's own";

    // The second run, in the same save area: the menu in the language and on
    // the tile chosen, the music group silent, each page at the saved values.
    {
        const std::string device = "file:" + two + "/out.wav";
        const std::string saves = root.String() + "/save";
        GameHarness game({{"ZENTRIK_START_STATE", "MenuState"},
                          {"ZENTRIK_SAVE_DIR", saves.c_str()},
                          {"ZENTRIK_AUDIO_DEVICE", device.c_str()}});
        ASSERT_TRUE(game.Started()) << game.Error();
        Game s{game};
        for (int i = 0; i < 400 && s.TopName() != "MenuState"; ++i) game.Frames(1);
        game.Frames(30);
        ASSERT_EQ(s.TopName(), "MenuState");
        const Value menu = s.Top();
        EXPECT_EQ(s.game.Member(s.game.Global("textManager"), "mLocale").Real(), 1);
        EXPECT_EQ(Text(s.game.Member(s.game.Call("ds_list_find_value",
                                                 {s.game.Member(s.game.Member(menu, "mUIContainer"), "elements"),
                                                  Value(0.0)}),
                                     "mText")),
                  "JOGAR");
        const Value tiles = s.game.Member(s.game.Call("array_get", {s.game.Global("backgrounds"), Value(0.0)}),
                                          "checkeredSprites");
        EXPECT_EQ(s.game.Global("backgroundTile").Real(), zk::At(tiles, 1).Real()) << "LIME";
        EXPECT_EQ(s.game.Call("audio_group_get_gain", {Value(1.0)}).Real(), 0);
        // The pages open at the saved values.
        auto progress = [&](const Value& page, const char* slider) {
            return s.game.Member(s.game.Member(page, slider), "mProgress").Real();
        };
        const Value settings = s.OpenSettings();
        s.Choose(settings, 0);
        EXPECT_EQ(progress(s.Top(), "mMusicVolSlider"), 0);
        EXPECT_NEAR(progress(s.Top(), "mSfxVolSlider"), 0.5, 0.02);
        s.Step({kBackspace});
        s.Choose(settings, 1);
        const Value gameplay = s.Top();
        EXPECT_EQ(s.Label(gameplay, 2), "AVISO DE TEMPO: OFF");
        s.Choose(gameplay, 0);
        EXPECT_NEAR(progress(s.Top(), "mCamShakeSlider"), 0.25, 0.02);
        s.Step({kBackspace});
        s.Choose(gameplay, 1);
        const Value score = s.Top();
        EXPECT_EQ(s.Label(score, 0), "VISIBILIDADE: OFF");
        s.Choose(score, 1);
        EXPECT_EQ(progress(s.Top(), "mPosXSlider"), 1);
    }
}

}  // namespace
