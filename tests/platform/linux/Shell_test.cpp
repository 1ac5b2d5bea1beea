// The zentrik executable end to end, headless: help, a missing or damaged
// game data file, a run that ends after N frames, a stop by SIGTERM, and a
// restart with the -exit game file, the game's own start (its launch image
// before the runner loads it). Every run is bounded by a time-out, so a hang
// fails the test instead of stalling the suite.
#include "BuildPaths.h"
#include "Pack_Assembler.h"
#include "Pack_Files.h"
#include "Pack_Image.h"
#include "Pack_Video.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status;
    std::string output;
};

// Writes a small opaque PNG.
void WritePNG(const fs::path& path) {
    fs::create_directories(path.parent_path());
    const std::vector<uint8_t> png = Pack::EncodePNG(Pack::Image(4, 4, 0xFF336699u));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// The first line of the output that holds the text, from the text on.
std::string LineFrom(const std::string& output, const std::string& text) {
    const size_t at = output.find(text);
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class ZentrikRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir / "games");
        m_game = (m_dir / "games" / "game.ios").string();
        const std::string pack = std::string(ZENTRIK_PACK_TOOL) + " --no-content -o " + m_game + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(pack.c_str()), 0);
    }

    // Runs zentrik with the environment and arguments, at most `seconds`
    // (then SIGTERM, or SIGKILL 5 s later); output and error together.
    ProgramRun Zentrik(const std::string& env, const std::string& arguments, int seconds = 60) {
        const fs::path log = m_dir / "run.log";
        const std::string command = "ZENTRIK_SAVE_DIR=" + (m_dir / "save").string() + " " + env + " timeout -k 5 " +
                                    std::to_string(seconds) +
                                    " " + ZENTRIK_CHECKED_EXECUTABLE + " " + arguments + " > " + log.string() + " 2>&1";
        const int raw = std::system(command.c_str());
        std::ifstream in(log);
        std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
    }

    // Runs zentrik until its main loop has started (at most 60 s), then sends
    // SIGTERM: a loaded machine may take seconds to get there.
    // `timeout` passes the TERM on to the program and to its group, so the
    // program gets it twice at once: one request, not a second one.
    ProgramRun ZentrikThenTerm(const std::string& arguments) {
        const std::string log = (m_dir / "run.log").string();
        const std::string command =
            "ZENTRIK_SAVE_DIR=" + (m_dir / "save").string() + " timeout --preserve-status -k 5 60 " +
            ZENTRIK_CHECKED_EXECUTABLE + " " + arguments + " > " + log + " 2>&1 & pid=$!; i=0; " +
            "while [ $i -lt 600 ] && ! grep -q 'Entering main loop.' " + log + "; do sleep 0.1; i=$((i+1)); done; " +
            "kill -TERM $pid; wait $pid";
        const int raw = std::system(command.c_str());
        std::ifstream in(log);
        std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
    }

    testsupport::TempDir m_dir{"zentrik_shell"};
    std::string m_game;
};

TEST_F(ZentrikRun, HelpNamesTheOptions) {
    const ProgramRun run = Zentrik("", "--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("-headless"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("-game"), std::string::npos) << run.output;
    for (const char* setting : {"ZENTRIK_DATE", "ZENTRIK_NETWORK      connected or none", "ZENTRIK_AUDIO_DEVICE sdl, null",
                                "ZENTRIK_AUDIO_CAPTURE  file:PATH"})
        EXPECT_NE(run.output.find(setting), std::string::npos) << setting;
}

TEST_F(ZentrikRun, MissingOrDamagedGameFileFailsOnceWithAClearMessage) {
    const ProgramRun missing = Zentrik("", "-headless -game " + (m_dir / "games" / "none.ios").string());
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_EQ(Count(missing.output, "Unable to find game!!"), 1u) << missing.output;

    // Damaged: the container's size word no longer matches the file, then a cut file.
    const std::string damaged = (m_dir / "games" / "damaged.ios").string();
    for (int variant = 0; variant < 2; ++variant) {
        fs::copy_file(m_game, damaged, fs::copy_options::overwrite_existing);
        if (variant == 0) {
            std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(4);
            file.write("\x01\x00\x00\x00", 4);
        } else {
            fs::resize_file(damaged, fs::file_size(damaged) / 2);
        }
        const ProgramRun run = Zentrik("", "-headless -game " + damaged);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(Count(run.output, "Failed to load the game"), 1u) << run.output;
        EXPECT_EQ(Count(run.output, "InitRunner"), 1u) << run.output;  // no restart
        EXPECT_EQ(Count(run.output, "Entering main loop."), 0u) << run.output;
        EXPECT_EQ(Count(run.output, "Create Window"), 0u) << run.output;
        if (variant == 0) {
            // The size error is a runtime error: its box, logged, before the stop.
            const size_t box = run.output.find("Zentrik: ");
            ASSERT_NE(box, std::string::npos) << run.output;
            const size_t message = run.output.find("Error attempting to load wad file with unexpected size", box);
            EXPECT_NE(message, std::string::npos) << run.output;
            EXPECT_LT(message, run.output.find("Failed to load the game")) << run.output;
        }
    }
}

TEST_F(ZentrikRun, RunsTheGameForTheFramesAskedAndEndsWithStatusZero) {
    const ProgramRun run = Zentrik("ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=5", "-headless -game " + m_game + " level3");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "Entering main loop."), 1u) << run.output;
    EXPECT_NE(run.output.find("CommandLine: -headless -game " + m_game + " level3"), std::string::npos)
        << run.output;
}

TEST_F(ZentrikRun, AMalformedDateStopsStartUpWithOneLineNamingTheSetting) {
    for (const char* date : {"2024-13-01T00:00", "yesterday", "2024-02-30T10:00:00"}) {
        const ProgramRun run = Zentrik(std::string("ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=2 ZENTRIK_DATE='") + date + "'",
                                       "-headless -game " + m_game);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(Count(run.output, "ZENTRIK_DATE \"" + std::string(date) + "\""), 1u) << run.output;
        EXPECT_EQ(Count(run.output, "InitRunner"), 0u) << run.output;
    }
    const ProgramRun run =
        Zentrik("ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=2 TZ=UTC ZENTRIK_DATE=2024-12-31T23:59:59", "-headless -game " + m_game);
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(ZentrikRun, SigtermEndsTheRunThroughTheGamesEnd) {
    const ProgramRun run = ZentrikThenTerm("-headless -game " + m_game);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Entering main loop."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("appWillTerminate!"), std::string::npos) << run.output;
}

TEST_F(ZentrikRun, ExitRunsOneFrameThenStartsTheNamedGame) {
    const std::string next = (m_dir / "games" / "next.ios").string();
    fs::copy_file(m_game, next);
    const ProgramRun run =
        Zentrik("ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=4", "-headless -game " + m_game + " -exit " + next);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "InitRunner"), 2u) << run.output;
    EXPECT_NE(run.output.find("CommandLine: -game \"" + next + "\""), std::string::npos) << run.output;
}

TEST_F(ZentrikRun, ASplashVideoInTheBundlePlaysBeforeTheRunnerStarts) {
    // The headless display is 4:3 and wider than tall. The image after the
    // video comes from the same bundle (the -game file's, not the program's).
    const fs::path folder = m_dir / "games" / "h265" / "4x3";
    fs::create_directories(folder);
    ASSERT_TRUE(Pack::WriteVideoClip((folder / "4x3_landscape.mp4").string(), Pack::ColourClip({0x00ff00}, 4, 0)));
    const fs::path after = m_dir / "games" / "postvideosplash" / "qbgpostvideo_launchscreen-landscape.png";
    WritePNG(after);
    const ProgramRun run = Zentrik("ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=3", "-headless -game " + m_game);
    EXPECT_EQ(run.status, 0) << run.output;
    const size_t found = run.output.find("Found video splash directory - enabling flow");
    ASSERT_NE(found, std::string::npos) << run.output;
    EXPECT_LT(found, run.output.find("InitRunner"));
    EXPECT_EQ(LineFrom(run.output, "ES2 rendering "), "ES2 rendering " + after.string()) << run.output;
    EXPECT_LT(run.output.find("ES2 rendering "), run.output.find("InitRunner"));
    EXPECT_EQ(Count(run.output, "Entering main loop."), 1u) << run.output;
}

// The launch image beside the game file: a tablet shows the portrait one on
// the landscape display, a phone the landscape one.
TEST_F(ZentrikRun, ATabletShowsThePortraitLaunchImage) {
    for (const char* name : {"launchscreen.png", "launchscreen-landscape.png"}) WritePNG(m_dir / "games" / name);
    for (const auto& [setting, image] :
         {std::pair{"ZENTRIK_TABLET=1", "launchscreen.png"}, {"ZENTRIK_TABLET=0", "launchscreen-landscape.png"}}) {
        const ProgramRun run =
            Zentrik(std::string("ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=1 ") + setting, "-headless -game " + m_game);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(LineFrom(run.output, "ES2 rendering "), "ES2 rendering " + (m_dir / "games" / image).string())
            << setting;
    }
}

// The device kind is known before the runner reads the game's options: on a
// tablet, options asking for half-size textures there ("halfipad1Textures"
// -1) load the 4 x 4 page at 2 x 2; a phone loads it whole. The room's
// creation code loads the page with the texture messages on.
TEST_F(ZentrikRun, ATabletLoadsHalfSizeTexturesWhenTheOptionsAskForThem) {
    Pack::Game game;
    Pack::Texture page;
    page.flags = 1;  // may be scaled
    page.width = page.height = 4;
    page.data = Pack::EncodePNG(Pack::Image(4, 4, 0xFF336699u));
    game.textures = {page};
    game.pageEntries = {{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}};
    Pack::Sprite sprite;
    sprite.name = "spr_page";
    sprite.width = sprite.height = 4;
    sprite.frames = {0};
    game.sprites = {sprite};
    int32_t code = -1;
    std::string error;
    ASSERT_TRUE(Pack::Assemble("push.d 2\nconv.d.v\ncall.i texture_debug_messages 1\npopz.v\n"
                               "push.d 0\nconv.d.v\ncall.i sprite_prefetch 1\npopz.v\n",
                               "r_first_Create", &game, &code, &error))
        << error;
    Pack::Room room;
    room.name = "r_first";
    room.creationCode = code;
    game.rooms = {room};
    game.header.roomOrder = {0};
    const std::string file = (m_dir / "games" / "pages.ios").string();
    ASSERT_TRUE(Pack::WriteGameFiles(game, file, &error)) << error;
    std::ofstream(m_dir / "games" / "options.ini") << "[tvOS]\nhalfipad1Textures=-1\n";
    for (const auto& [setting, size] :
         {std::pair{"ZENTRIK_TABLET=1", "Width: 2, Height 2"}, {"ZENTRIK_TABLET=0", "Width: 4, Height 4"}}) {
        const ProgramRun run = Zentrik(std::string("ZENTRIK_BYTECODE_ONLY=1 ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=2 ") +
                                           setting,
                                       "-headless -noaudio -game " + file);
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string unpacked = LineFrom(run.output, "Texture unpacked - ");
        EXPECT_NE(unpacked.find(size), std::string::npos) << setting << ": " << unpacked;
    }
}

// get_timer counts from the runner's start: not the launch ticks before it,
// nor, after an -exit restart, the game before. The room's creation code
// shows it.
TEST_F(ZentrikRun, TheTimerStartsWithTheRunner) {
    Pack::Game game;
    int32_t code = -1;
    std::string error;
    ASSERT_TRUE(Pack::Assemble("call.i get_timer 0\ncall.i string 1\npop.v.v local.t\npush.s \"timer \"\n"
                               "conv.s.v\npush.v local.t\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n",
                               "r_first_Create", &game, &code, &error))
        << error;
    Pack::Room room;
    room.name = "r_first";
    room.creationCode = code;
    game.rooms = {room};
    game.header.roomOrder = {0};
    const std::string first = (m_dir / "games" / "timer.ios").string();
    const std::string next = (m_dir / "games" / "timer_next.ios").string();
    ASSERT_TRUE(Pack::WriteGameFiles(game, first, &error)) << error;
    ASSERT_TRUE(Pack::WriteGameFiles(game, next, &error)) << error;
    const ProgramRun run = Zentrik("ZENTRIK_BYTECODE_ONLY=1 ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=4",
                                   "-headless -noaudio -game " + first + " -exit " + next);
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(Count(run.output, "timer "), 2u) << run.output;
    for (size_t at = run.output.find("timer "); at != std::string::npos; at = run.output.find("timer ", at + 1))
        EXPECT_LT(std::atof(run.output.c_str() + at + 6), 16666) << run.output.substr(at, 20);
}

// The game's own bundle: the window's first frame is the launch image, drawn
// before the runner starts loading the game; the ticks of its start that
// present no frame (the first engine frame, each room change) are logged
// once, not each time.
TEST_F(ZentrikRun, TheGameShowsItsLaunchImageBeforeLoadingAndLogsAnUnpresentedTickOnce) {
    const ProgramRun run = Zentrik("ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=400 ZENTRIK_TARGET=phone", "-headless -noaudio", 180);
    EXPECT_EQ(run.status, 0) << run.output;
    const size_t shown = run.output.find("ES2 rendering ");
    ASSERT_NE(shown, std::string::npos) << run.output;
    EXPECT_LT(run.output.find("/launchscreen", shown), run.output.find('\n', shown)) << run.output.substr(shown, 200);
    EXPECT_LT(shown, run.output.find("InitRunner"));
    EXPECT_EQ(Count(run.output, "Process state called with no flip so not presenting"), 1u) << run.output;
}

}  // namespace
