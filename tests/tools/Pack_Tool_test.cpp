// The zentrik-pack command: help, writing the compiled game's data file, and
// checking files with the runtime's loader (exit 1 with the problem).
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string output;
};

// Runs the tool with the arguments; its standard output and error together.
ToolRun Tool(const std::string& arguments, const fs::path& scratch) {
    const fs::path log = scratch / "tool.log";
    const std::string command = std::string(ZENTRIK_PACK_TOOL) + " " + arguments + " > " + log.string() + " 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in(log);
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

class PackTool : public ::testing::Test {
protected:
    testsupport::TempDir m_dir{"zentrik_pack"};
};

TEST_F(PackTool, HelpNamesTheOptions) {
    const ToolRun run = Tool("--help", m_dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("--output"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--check"), std::string::npos) << run.output;
    EXPECT_EQ(Tool("--frobnicate", m_dir).status, 2);
}

TEST_F(PackTool, WritesTheGamesFileWhichLoadsAndADamagedCopyFails) {
    const fs::path game = m_dir / "game.ios";
    ASSERT_EQ(Tool("-o " + game.string(), m_dir).status, 0);
    ASSERT_TRUE(fs::exists(game));
    const ToolRun sound = Tool("--check " + game.string(), m_dir);
    EXPECT_EQ(sound.status, 0) << sound.output;

    // The container's size word no longer matches the file.
    std::fstream file(game, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4);
    const uint32_t wrong = 12345;
    file.write(reinterpret_cast<const char*>(&wrong), 4);
    file.close();
    const ToolRun damaged = Tool("--check " + game.string(), m_dir);
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.output.find("unexpected size"), std::string::npos) << damaged.output;

    EXPECT_EQ(Tool("--check " + (m_dir / "absent.ios").string(), m_dir).status, 1);
}

}  // namespace
