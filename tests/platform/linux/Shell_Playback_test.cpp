// Input playback end to end on the input probe game (it reports each frame
// and the input it sees): a session recorded from SDL events pushed inside
// the running program on the offscreen video driver (zentrik_record_session)
// plays back under `zentrik_probes -headless -playback` to the same log frame
// for frame; clicks in that window shown scaled reach the frame's points; a
// script made by zentrik-input plays back to the input it describes; a
// damaged playback file gives one clear message and the run still ends
// normally.
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ProbeLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind("probe: ", 0) == 0) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

class InputPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir / "games");
        m_game = (m_dir / "games" / "game.ios").string();
        const std::string pack =
            std::string(ZENTRIK_PROBE_PACK_TOOL) + " --input-probe -o " + m_game + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(pack.c_str()), 0);
        setenv("ZENTRIK_SAVE_DIR", (m_dir / "save").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZENTRIK_SAVE_DIR");
    }

    // zentrik_probes -headless with the fixed clock and the playback file; the
    // exit status and everything it printed.
    std::pair<int, std::string> Playback(const std::string& file) {
        const std::string log = (m_dir / "playback.log").string();
        const std::string command = "ZENTRIK_FIXED_CLOCK=1 timeout -k 5 120 " + std::string(ZENTRIK_PROBE_EXECUTABLE) +
                                    " -headless -game " + m_game + " -playback " + file + " > " + log + " 2>&1";
        const int raw = std::system(command.c_str());
        std::ifstream in(log);
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
    }

    testsupport::TempDir m_dir{"zentrik_playback"};
    std::string m_game;
};

TEST_F(InputPlayback, ARecordedSessionPlaysBackFrameForFrame) {
    const std::string record = (m_dir / "session.rec").string();
    const std::string log = (m_dir / "recorded.log").string();
    const std::string command = "ZENTRIK_FIXED_CLOCK=1 timeout -k 5 120 " + std::string(ZENTRIK_RECORD_SESSION) +
                                " -game " + m_game + " -record " + record + " > " + log + " 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in(log);
    const std::string recordedOutput((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << recordedOutput;
    const std::vector<std::string> recorded = ProbeLines(recordedOutput);
    // The session reached the game: the key and its text, the minus as an
    // any-key press, the click and the drag.
    const std::string text = Join(recorded);
    for (const char* want : {"key pressed, last key 65 (frame 3)", "A held (frame 4)", "key pressed, last key 65 (frame 7)",
                             "text \"a-\" (frame 7)", "mouse pressed", "tap at", "drag start", "drag end",
                             "step (frame 89)"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;

    // The codeless-key flags are not recorded: the minus plays back as its
    // text alone, without its any-key press and release.
    std::vector<std::string> expected;
    for (const std::string& line : recorded)
        if (line != "probe: key pressed, last key 65 (frame 7)" && line != "probe: key released (frame 8)")
            expected.push_back(line);
    EXPECT_EQ(expected.size() + 2, recorded.size()) << text;

    const auto [status, output] = Playback(record);
    EXPECT_EQ(status, 0) << output;
    const std::vector<std::string> played = ProbeLines(output);
    EXPECT_EQ(Join(played), Join(expected));
}

TEST_F(InputPlayback, ClicksInAPhoneWindowShownScaledLandOnTheFramePointUnderThem) {
    // The 800 x 480 frame in a 1600 x 1200 window: shown at 1600 x 960, 120
    // down. The window's centre is the frame's; (400, 360) is (200, 120).
    const std::string log = (m_dir / "scaled.log").string();
    const std::string command = "ZENTRIK_FIXED_CLOCK=1 timeout -k 5 120 " + std::string(ZENTRIK_RECORD_SESSION) +
                                " --scaled-session -game " + m_game + " > " + log + " 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << output;
    const std::string text = Join(ProbeLines(output));
    for (const char* want : {"probe: mouse pressed at 400,240 (frame 5)", "probe: mouse pressed at 200,120 (frame 40)"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST_F(InputPlayback, AScriptPlaysBackTheInputItDescribes) {
    const std::string script = (m_dir / "input.txt").string();
    std::ofstream(script) << "# a key, a tilde (no key types it), an underscore, a tap and a drag\n"
                             "5 press A\n"
                             "8 type b~\n"
                             "12 type _\n"
                             "20 tap 100 120\n"
                             "50 drag 200 200 320 200 6\n"
                             "90 end\n";
    const std::string file = (m_dir / "input.rec").string();
    const std::string command = std::string(ZENTRIK_INPUT_TOOL) + " " + script + " -o " + file + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(fs::file_size(file), 90u * 5146u);
    const auto [status, output] = Playback(file);
    EXPECT_EQ(status, 0) << output;
    const std::vector<std::string> expected = {
        "probe: key pressed, last key 65 (frame 5)",
        "probe: text \"a\" (frame 5)",
        "probe: A held (frame 5)",
        "probe: key released (frame 6)",
        "probe: key pressed, last key 66 (frame 8)",
        "probe: text \"ab~\" (frame 8)",  // the tilde has no key: text alone
        "probe: key released (frame 9)",
        "probe: key pressed, last key 189 (frame 12)",  // the underscore on the minus key
        "probe: text \"ab~_\" (frame 12)",
        "probe: key released (frame 13)",
        "probe: mouse pressed at 100,120 (frame 20)",
        "probe: mouse held at 100,120 (frame 20)",
        "probe: tap at 100,120 (frame 21)",
        "probe: mouse released at 100,120 (frame 21)",
        "probe: mouse pressed at 200,200 (frame 50)",
        "probe: mouse held at 200,200 (frame 50)",
        "probe: drag start at 200,200 (frame 51)",
        "probe: mouse held at 220,200 (frame 51)",
    };
    std::vector<std::string> events;
    for (const std::string& line : ProbeLines(output))
        if (line.rfind("probe: step", 0) != 0) events.push_back(line);
    ASSERT_GE(events.size(), expected.size()) << Join(events);
    EXPECT_EQ(Join(std::vector<std::string>(events.begin(), events.begin() + static_cast<long>(expected.size()))),
              Join(expected));
    EXPECT_EQ(events.back(), "probe: mouse released at 320,200 (frame 57)");
}

TEST_F(InputPlayback, DialogsAreAnsweredFromTheAnswersFileInQueueOrder) {
    const std::string script = (m_dir / "dialogs.txt").string();
    std::ofstream(script) << "# key D opens a question and a text dialog\n"
                             "5 press D\n"
                             "30 end\n";
    const std::string file = (m_dir / "dialogs.rec").string();
    const std::string command = std::string(ZENTRIK_INPUT_TOOL) + " " + script + " -o " + file + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(file + ".answers") << "Yes\nAda Lovelace\n";
    const auto [status, output] = Playback(file);
    EXPECT_EQ(status, 0) << output;
    std::vector<std::string> dialogs;
    for (const std::string& line : ProbeLines(output))
        if (line.rfind("probe: dialog", 0) == 0) dialogs.push_back(line);
    // Both dialogs open at frame 5; each answer's event comes a step after
    // its dialog was shown, the text dialog only after the question's event.
    EXPECT_EQ(Join(dialogs), Join({"probe: dialog question status 1 result 1 (frame 6)",
                                   "probe: dialog text status 1 result Ada Lovelace (frame 7)"}))
        << output;

    // Without answers left, the dialogs are cancelled.
    std::filesystem::remove(file + ".answers");
    const auto [again, cancelled] = Playback(file);
    EXPECT_EQ(again, 0) << cancelled;
    dialogs.clear();
    for (const std::string& line : ProbeLines(cancelled))
        if (line.rfind("probe: dialog", 0) == 0) dialogs.push_back(line.substr(0, line.find(" (frame")));
    EXPECT_EQ(Join(dialogs), Join({"probe: dialog question status 0 result 0", "probe: dialog text status 0 result "}))
        << cancelled;
}

TEST_F(InputPlayback, DamagedPlaybackFilesGiveOneClearMessage) {
    const std::string script = (m_dir / "input.txt").string();
    std::ofstream(script) << "2 press A\n10 end\n";
    const std::string file = (m_dir / "cut.rec").string();
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + script + " -o " + file + " > /dev/null").c_str()), 0);
    fs::resize_file(file, 3 * 5146 + 1000);  // three frames and a piece
    const auto [status, output] = Playback(file);
    EXPECT_EQ(status, 0) << output;
    size_t n = 0;
    for (size_t at = output.find("is damaged"); at != std::string::npos; at = output.find("is damaged", at + 1)) ++n;
    EXPECT_EQ(n, 1u) << output;
    // The whole frames still play; then the last one's held key stays held.
    EXPECT_NE(output.find("probe: key pressed, last key 65 (frame 2)"), std::string::npos) << output;
    EXPECT_NE(output.find("probe: A held (frame 89)"), std::string::npos);
}

TEST(InputTool, ABadScriptLineIsNamedAndNothingIsWritten) {
    const testsupport::TempDir dir{"zentrik_input"};
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"3 key Q sideways\n", "input.txt:1: a key goes 'down' or 'up'"},
        {"# fine\n4 jump\n", "input.txt:2: unknown action 'jump'"},
        {"1 move 3 4\n", "input.txt:1: a move or release without a touch down"},
        {"x press A\n", "input.txt:1: a line starts with its frame number"},
        {"2 touch 1 2\n3 touch 5 6\n", "input.txt:2: a touch while the last one is down"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "input.txt") << c.script;
        const std::string command = std::string(ZENTRIK_INPUT_TOOL) + " " + (dir / "input.txt").string() + " -o " +
                                    (dir / "out.rec").string() + " 2> " + (dir / "err.txt").string();
        const int raw = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << c.script;
        std::ifstream err(dir / "err.txt");
        const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(dir / "out.rec"));
    }
    const int help = std::system((std::string(ZENTRIK_INPUT_TOOL) + " --help > /dev/null").c_str());
    EXPECT_EQ(WIFEXITED(help) ? WEXITSTATUS(help) : -1, 0);
}

}  // namespace
