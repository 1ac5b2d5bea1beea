// Saves interrupted at any moment: a copy of the running game (forked)
// saves in a tight loop, `tickets` counting up, and reports each finished
// save on a pipe; it is killed with SIGKILL after seeded random delays.
// After every kill "save.dat" parses, holds at least the last reported
// count and loads without a line, whatever temporary files lie beside it.
// A save folder the game may not write to and a file-size limit leave the
// old file and log one line.
#include "game/progression/ProgressionTestSupport.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

using namespace progressiontest;

// Runs body(fd) in a forked copy of this process, which reports on fd.
pid_t Fork(const std::function<void(int)>& body, int* readEnd) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    *readEnd = fds[0];
    return pid;
}

// Every whole 8-byte number the child wrote, the last one or `none`.
int64_t LastReported(int fd, int64_t none) {
    int64_t last = none, value = 0;
    while (read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) last = value;
    close(fd);
    return last;
}

struct HarnessProgressionSaveLoop : ::testing::Test {
    TempDir dir;
    std::string start = StartSetting();
    GameHarness game{{{"ZENTRIK_START_STATE", start.c_str()}, {"ZENTRIK_SAVE_DIR", dir.path.c_str()}}, "-noaudio"};
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
    }
    void SetTickets(double n) { entitiestest::Set(game, Save(game), "tickets", Value(n)); }
    // The lines logged since `before`, of those that name a save problem.
    size_t Problems(const std::string& log) {
        return Count(log, "save record: ") + Count(log, "moved aside") + Count(log, "Unable to write file");
    }
};

// A fork of the whole game costs tens of milliseconds under the sanitizers:
// the rounds are as many as a few seconds allow.
constexpr int kRounds = 60;

TEST_F(HarnessProgressionSaveLoop, AKilledSaveLeavesAWholeFileNoOlderThanTheLastReported) {
    SetTickets(0);
    SaveRecord(Save(game), false);
    std::mt19937 random(81);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    int64_t reported = 0;
    int kills = 0, partWay = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int64_t first = reported + 1;
        int fd = -1;
        const pid_t pid = Fork(
            [&](int out) {
                for (int64_t n = first;; ++n) {
                    SetTickets(static_cast<double>(n));
                    SaveRecord(Save(game), false);
                    if (write(out, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(1);
                }
            },
            &fd);
        ASSERT_GT(pid, 0);
        // The first round waits for a finished save, so the loop is known to
        // save however slow the machine is; the others kill at random.
        int64_t firstSave = 0;
        if (round == 0) { ASSERT_EQ(read(fd, &firstSave, sizeof firstSave), static_cast<ssize_t>(sizeof firstSave)); }
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        kills += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        reported = LastReported(fd, std::max(reported, firstSave));

        const std::string text = dir.Read("save.dat");
        const Value parsed = game.Call("json_parse", {Value::String(text.c_str())});
        ASSERT_TRUE(static_cast<bool>(game.Call("is_struct", {parsed}))) << round << ": " << text;
        const double saved = game.Member(parsed, "tickets").Real();
        ASSERT_GE(saved, static_cast<double>(reported)) << round;
        partWay += saved > static_cast<double>(reported);  // killed after the rename, before the report
        reported = static_cast<int64_t>(saved);

        const std::string before = game.Log();
        const Value record = Keep(game, entitiestest::New(zkc_Script_GameSaveData_code));
        LoadRecord(record);
        EXPECT_EQ(game.Member(record, "tickets").Real(), saved) << round;
        ASSERT_EQ(Problems(game.Log().substr(before.size())), 0u) << game.Log().substr(before.size());
    }
    EXPECT_EQ(kills, kRounds);
    EXPECT_GT(reported, 0);
    std::printf("save loop: %d kills, %lld saves reported, %d killed between the rename and the report\n", kills,
                static_cast<long long>(reported), partWay);
}

TEST_F(HarnessProgressionSaveLoop, AFolderThatRefusesWritesOrAFileSizeLimitKeepTheOldFile) {
    SetTickets(7);
    SaveRecord(Save(game), false);
    const std::string old = dir.Read("save.dat");
    struct Case {
        const char* what;
        std::function<void()> limit;
    } cases[] = {
        {"read-only folder",
         [&] {
             // the file layer writes as an ordinary user, which the folder refuses
             chmod(dir.path.c_str(), 0555);
             if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
         }},
        {"file-size limit",
         [&] {
             signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{16, 16};
             setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    for (const Case& c : cases) {
        int fd = -1;
        const pid_t pid = Fork(
            [&](int out) {
                c.limit();
                const size_t before = game.Log().size();
                SetTickets(99);
                SaveRecord(Save(game), false);
                const int64_t lines = static_cast<int64_t>(Problems(game.Log().substr(before)));
                if (write(out, &lines, sizeof lines) != static_cast<ssize_t>(sizeof lines)) _exit(1);
            },
            &fd);
        ASSERT_GT(pid, 0);
        int status = 0;
        waitpid(pid, &status, 0);
        chmod(dir.path.c_str(), 0755);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << " " << status;
        EXPECT_EQ(LastReported(fd, -1), 1) << c.what;
        EXPECT_EQ(dir.Read("save.dat"), old) << c.what;
    }
}

}  // namespace
