// Progress kept across runs of the program: headless runs on one save area
// write "save.dat" once, as one line of JSON, and load it again quietly;
// a damaged file, or one naming the record's methods, does not stop the
// program.
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

struct ProgramRun {
    int status;
    std::string output;
};

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The program's own game, packed beside its bundled font.
std::string Game() { return (std::filesystem::path(ZENTRIK_BUNDLE_FONT).parent_path() / "game.ios").string(); }

ProgramRun Zentrik(const testsupport::TempDir& dir, const std::string& settings = "ZENTRIK_MAX_FRAMES=20") {
    const std::string log = (dir.Path() / "run.log").string();
    const std::string command = "ZENTRIK_FIXED_CLOCK=1 " + settings + " ZENTRIK_DATE=2024-10-31T12:00:00" +
                                " ZENTRIK_SAVE_DIR=" + (dir.Path() / "save").string() + " timeout -k 5 120 " +
                                ZENTRIK_EXECUTABLE + " -headless -noaudio -game " + Game() + " > " + log + " 2>&1";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(log)};
}

TEST(ProgressionProgram, TheFirstRunWritesOneLineOfJsonAndTheNextLoadsItQuietly) {
    testsupport::TempDir dir("zentrik-progression");
    std::filesystem::create_directories(dir.Path() / "save");
    // A Japanese device: the new record's locale 9, written as an integer.
    const ProgramRun first = Zentrik(dir, "LC_ALL=ja_JP.UTF-8 ZENTRIK_MAX_FRAMES=20");
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string saved = Read(dir.Path() / "save" / "save.dat");
    EXPECT_EQ(saved.find('\n'), std::string::npos) << saved;
    const size_t locale = saved.find("\"locale\":9");
    EXPECT_TRUE(locale != std::string::npos && saved.find_first_of(",}", locale) == locale + 10) << saved;
    EXPECT_NE(saved.find("\"sessionCount\":1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"unlockedCharacters\":[0]"), std::string::npos) << saved;
    const ProgramRun second = Zentrik(dir);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output.find("save record:"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("save.dat "), std::string::npos) << second.output;
    // A cut file: the program starts, the file lies beside.
    std::ofstream(dir.Path() / "save" / "save.dat") << saved.substr(0, saved.size() / 2);
    const ProgramRun third = Zentrik(dir);
    ASSERT_EQ(third.status, 0) << third.output;
    EXPECT_NE(third.output.find("moved aside to save.dat.bad"), std::string::npos) << third.output;
    EXPECT_EQ(Read(dir.Path() / "save" / "save.dat.bad"), saved.substr(0, saved.size() / 2));
}

// A file naming the record's methods: were they taken, the start-up's save
// would call 131 (game_end) as a function and end the run at once.
TEST(ProgressionProgram, AFileNamingTheRecordsMethodsLoadsItsDataAndTheRunGoesOn) {
    testsupport::TempDir dir("zentrik-progression");
    std::filesystem::create_directories(dir.Path() / "save");
    std::filesystem::create_directories(dir.Path() / "frames");
    std::ofstream(dir.Path() / "save" / "save.dat")
        << R"({"version":4,"tickets":25,"SaveToFile":131,"LoadFromFile":132})";
    const ProgramRun run = Zentrik(dir, "ZENTRIK_MAX_FRAMES=31 ZENTRIK_CAPTURE_FRAMES=30 ZENTRIK_CAPTURE_DIR=" +
                                            (dir.Path() / "frames").string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "frames" / "frame_000030.png")) << run.output;
    // The first launch saved what it loaded, without the methods' names.
    const std::string saved = Read(dir.Path() / "save" / "save.dat");
    EXPECT_NE(saved.find("\"tickets\":25"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"sessionCount\":1"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("SaveToFile"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("LoadFromFile"), std::string::npos) << saved;
}

}  // namespace
