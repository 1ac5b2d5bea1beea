// A game whose object events and scripts are bytecode only, written by the
// packing tool's writer and its assembler, run headless by the program
// without its compiled game: object events, scripts calling scripts and
// built-ins and a built-in calling a script, with over an object's
// instances, all instances and a struct, a child function starting inside
// its parent's bytes, try and catch of a thrown value, a
// deep recursion growing the value stack, and a runtime error's report
// naming the bytecode's source line; scripts assigning to their arguments
// through built-ins; a damaged Create event refused at load,
// an endless recursion ended by the runtime error, and a second SIGTERM or
// SIGINT ending a program stuck in a script.
#include "BuildPaths.h"
#include "Object/Object_Class.h"
#include "Pack_Assembler.h"
#include "Pack_Files.h"
#include "Pack_Game.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <vector>

namespace {

std::string Lines(std::string text) {
    for (char& c : text)
        if (c == '|') c = '\n';
    return text;
}

// try { body } catch (e) { handler }: the caught value is in local.e.
std::string TryCatch(const std::string& body, const std::string& handler, const std::string& tag) {
    return "push.i -1|conv.i.v|push.i @" + tag + "|conv.i.v|call.i @@try_hook@@ 2|popz.v|" + body +
           "call.i @@try_unhook@@ 0|popz.v|b after_" + tag + "|" + tag + ":|pop.v.v local.e|"
           "call.i @@finish_catch@@ 0|popz.v|" + handler + "after_" + tag + ":|";
}

// show_debug_message(prefix + string(value on top)).
std::string Show(const std::string& prefix) {
    return "call.i string 1|pop.v.v local.shown|push.s \"" + prefix + "\"|conv.s.v|push.v local.shown|add.v.v|"
           "call.i show_debug_message 1|popz.v|";
}

struct BytecodeGame : ::testing::Test {
    int32_t Add(const std::string& name, const std::string& text, Pack::AssembledLines* lines = nullptr) {
        int32_t index = -1;
        std::string error;
        EXPECT_TRUE(Pack::Assemble(Lines(text), name, &m_game, &index, &error, lines)) << error;
        return index;
    }
    // The game: one room with one instance of o_main, whose Create event is
    // the code entry given; written as game.ios.
    void WriteOneObjectGame(int32_t create) {
        Pack::Object main;
        main.name = "o_main";
        main.events = {{EVENT_CREATE, 0, create}};
        WriteObjectGame(main);
    }
    // The same with the object given.
    void WriteObjectGame(const Pack::Object& main) {
        m_game.objects = {main};
        Pack::Room room;
        room.name = "r_main";
        room.instances = {{0, 0, 0, 100001}};
        m_game.rooms = {room};
        m_game.header.roomOrder = {0};
        m_game.header.lastInstanceId = 100010;
        std::string error;
        ASSERT_TRUE(Pack::WriteGameFiles(m_game, (m_dir / "game.ios").string(), &error)) << error;
    }
    // The shell command that runs a program on game.ios, bytecode only, with
    // the options given after the game's, its output and errors to the log.
    std::string GameCommand(const std::string& program, const std::string& log, const std::string& options = "") const {
        return "cd " + m_dir.Path().string() + " && ZENTRIK_BYTECODE_ONLY=1 ZENTRIK_FIXED_CLOCK=1 ZENTRIK_SAVE_DIR=" +
               (m_dir / "save").string() + " " + program + " -headless -noaudio -game game.ios" + options + " > " +
               log + " 2>&1";
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    Pack::Game m_game;
    testsupport::TempDir m_dir{"zentrik_bytecode_game"};
};

TEST_F(BytecodeGame, RunsHeadlessWithoutTheCompiledGame) {
    // Scripts: a recursion, a thrower and a division by zero on source line 2.
    const int32_t depth = Add("s_depth", ".args 1|push.v arg.argument0|push.d 0|set.d.v eq|bf rec|"
                                         "push.d 0|conv.d.v|ret.v|rec:|push.v arg.argument0|push.d 1|sub.d.v|"
                                         "call.i s_depth 1|push.d 1|add.d.v|ret.v");
    const int32_t thrower = Add("s_thrower", "push.s \"boom\"|conv.s.v|call.i @@throw@@ 1|popz.v|exit.i");
    const int32_t fails = Add("s_fails", "push.i 1|push.i 0|div.i.i|ret.i");
    // s_inner shares s_outer's bytes and starts past its branch.
    const int32_t outer = Add("s_outer", "b after|push.d 2|conv.d.v|ret.v|after:|push.d 1|conv.d.v|ret.v");
    Pack::Code inner;
    inner.name = "s_inner";
    inner.parent = outer;
    inner.offsetInParent = 4;
    m_game.code.push_back(inner);
    const int32_t innerIndex = static_cast<int32_t>(m_game.code.size()) - 1;
    m_game.scripts = {{"s_depth", depth},   {"s_thrower", thrower},  {"s_fails", fails},
                      {"s_outer", outer},   {"s_inner", innerIndex}};
    Pack::DebugInfo debug;
    Pack::AddLines(fails, {{0, 0, 8, 9}, "a = 1;\nb = a / 0;\n"}, &debug);

    const int32_t otherCreate = Add("o_other_Create", "push.d 10|pop.v.d self.hp");
    std::string create =
        // Deep recursion, and a built-in calling a script.
        "push.d 3000|conv.d.v|call.i s_depth 1|" + Show("depth ") +
        "push.d 5|conv.d.v|push.i 100000|conv.i.v|call.i script_execute 2|" + Show("execute ") +
        "call.i s_outer 0|" + Show("outer ") + "call.i s_inner 0|" + Show("inner ") +
        // with over the instances of object 1, then over a struct.
        "push.d 0|pop.v.d global.total|push.i 1|conv.i.v|pushenv end1|body1:|push.v self.hp|push.d 1|add.d.v|"
        "pop.v.v self.hp|push.g global.total|push.v self.hp|add.v.v|pop.v.v global.total|popenv body1|end1:|"
        "push.g global.total|" + Show("hp total ") +
        // with (all): every instance once.
        "push.d 0|pop.v.d global.seen|push.i -3|conv.i.v|pushenv end3|body3:|push.g global.seen|push.d 1|add.d.v|"
        "pop.v.v global.seen|popenv body3|end3:|push.g global.seen|" + Show("all ") +
        "call.i @@NewObject@@ 0|pop.v.v local.s|push.v local.s|pushenv end2 object|body2:|push.d 7|pop.v.d self.k|"
        "popenv body2|end2:|push.v local.s|push.v stack.k|" + Show("struct k ") +
        // A thrown value caught.
        TryCatch("call.i s_thrower 0|popz.v|", "push.v local.e|" + Show("caught "), "c1") +
        "push.d 0|pop.v.d self.n";
    const int32_t mainCreate = Add("o_main_Create", create);
    // Step: on the third frame a runtime error is caught and reported, then the game ends.
    const int32_t mainStep = Add(
        "o_main_Step", "push.v self.n|push.d 1|add.d.v|pop.v.v self.n|push.v self.n|push.d 3|set.d.v eq|bf done|" +
                           TryCatch("call.i s_fails 0|popz.v|",
                                    "push.v local.e|push.i 0|push.v stack.stacktrace[]|" + Show("error at "), "c2") +
                           "call.i game_end 0|popz.v|done:");

    Pack::Object main;
    main.name = "o_main";
    main.events = {{EVENT_CREATE, 0, mainCreate}, {EVENT_STEP, 0, mainStep}};
    Pack::Object other;
    other.name = "o_other";
    other.events = {{EVENT_CREATE, 0, otherCreate}};
    m_game.objects = {main, other};
    Pack::Room room;
    room.name = "r_main";
    room.instances = {{0, 0, 1, 100001}, {10, 0, 1, 100002}, {20, 0, 0, 100003}};
    m_game.rooms = {room};
    m_game.header.roomOrder = {0};
    m_game.header.lastInstanceId = 100010;

    std::string error;
    const std::string file = (m_dir / "game.ios").string();
    ASSERT_TRUE(Pack::WriteGameFiles(m_game, file, &error)) << error;
    std::vector<uint8_t> bytes;
    Pack::WriteDebugFile(debug, &bytes);
    std::ofstream((m_dir / "game.qbdebug").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const std::string log = (m_dir / "log").string();
    const std::string command = "cd " + m_dir.Path().string() + " && ZENTRIK_BYTECODE_ONLY=1 ZENTRIK_FIXED_CLOCK=1 "
                                "ZENTRIK_SAVE_DIR=" + (m_dir / "save").string() + " timeout -k 5 120 " +
                                ZENTRIK_EXECUTABLE + " -headless -noaudio -game game.ios > " + log + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    for (const char* line : {"depth 3000", "execute 5", "outer 1", "inner 2", "hp total 22", "all 3", "struct k 7", "caught boom",
                             "error at s_fails (line 2)"}) {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << text.substr(0, text.find("ERROR: LeakSanitizer"));
        if (found != std::string::npos) at = found;
    }
}

// A data file whose Create event calls, through built-ins, scripts that
// assign to their arguments: script_execute of one that then throws, caught
// there (try { script_execute(s, "o" + "ld") } catch (e) {}), and
// array_foreach with a callback that assigns its element, after which the
// array's cell is read. The sanitized program ends normally with both.
TEST_F(BytecodeGame, ScriptsAssigningTheirArgumentsLeaveTheCallersValuesWhole) {
    Add("s_assign_throws", ".args 1|push.s \"new\"|conv.s.v|pop.v.v arg.argument0|push.s \"boom\"|conv.s.v|"
                           "call.i @@throw@@ 1|popz.v|exit.i");
    Add("s_assign", ".args 2|push.s \"x\"|conv.s.v|pop.v.v arg.argument0|exit.i");
    m_game.scripts = {{"s_assign_throws", 0}, {"s_assign", 1}};
    const std::string old = "push.s \"o\"|conv.s.v|push.s \"ld\"|conv.s.v|add.v.v|";
    const int32_t create = Add(
        "o_main_Create",
        TryCatch(old + "push.i 100000|conv.i.v|call.i script_execute 2|popz.v|", "push.v local.e|" + Show("caught "),
                 "c1") +
            old + "push.d 1|conv.d.v|call.i array_create 2|pop.v.v local.a|"
            "push.i 100001|conv.i.v|push.v local.a|call.i array_foreach 2|popz.v|"
            "push.d 0|conv.d.v|push.v local.a|call.i array_get 2|" + Show("cell ") +
            "call.i game_end 0|popz.v");
    WriteOneObjectGame(create);
    const std::string log = (m_dir / "log").string();
    const int status =
        std::system(GameCommand(std::string("timeout -k 5 120 ") + ZENTRIK_CHECKED_EXECUTABLE, log).c_str());
    const std::string text = Read(log);
    EXPECT_EQ(status, 0) << text;
    // The catch gets the value thrown inside the call.
    const size_t caught = text.find("caught ");
    EXPECT_NE(caught, std::string::npos) << text;
    EXPECT_NE(text.find("caught boom", caught == std::string::npos ? 0 : caught), std::string::npos) << text;
    EXPECT_EQ(text.find("Unable to find a handler"), std::string::npos) << text;
    EXPECT_NE(text.find("cell old", caught == std::string::npos ? 0 : caught), std::string::npos) << text;
}

// Started with -oldexec the program runs no game code: the Create event's
// line is missing from a three-frame run that has it without the option.
TEST_F(BytecodeGame, OldExecRunsNoGameCode) {
    WriteOneObjectGame(Add("o_main_Create", "push.s \"create ran\"|conv.s.v|call.i show_debug_message 1|popz.v"));
    const std::string log = (m_dir / "log").string();
    for (const char* options : {"", " -oldexec"}) {
        const std::string program = std::string("ZENTRIK_MAX_FRAMES=3 timeout -k 5 120 ") + ZENTRIK_EXECUTABLE;
        const int status = std::system(GameCommand(program, log, options).c_str());
        const std::string text = Read(log);
        EXPECT_EQ(status, 0) << options << "\n" << text;
        EXPECT_EQ(text.find("create ran") != std::string::npos, options[0] == '\0') << options << "\n" << text;
    }
}

// A data file whose object's Create event takes from the value stack more
// than anything put there is refused at load, before any code runs: the
// program reports the damaged file and ends without a crash. So is one with
// a child function (at the offset given) that does so from its own start,
// or that starts inside an operand.
TEST_F(BytecodeGame, ACreateEventThatBreaksTheValueStackIsRefused) {
    const struct {
        const char* create;
        uint32_t child;
    } cases[] = {{"dup.v 32767", 0},
                 {"push.d 1|conv.d.v|dup.v 1100|dup.v 2047 15", 0},
                 {"b after|popz.v|ret.v|after:", 4},
                 {"push.d 1|conv.d.v|popz.v", 8}};
    for (const auto& [create, child] : cases) {
        m_game = Pack::Game();
        Pack::Object main;
        main.name = "o_main";
        main.events = {{EVENT_CREATE, 0, Add("o_main_Create", create)}};
        if (child != 0) {
            Pack::Code code;
            code.name = "s_child";
            code.parent = main.events[0].codeIndex;
            code.offsetInParent = child;
            m_game.code.push_back(code);
            m_game.scripts = {{"s_child", static_cast<int32_t>(m_game.code.size()) - 1}};
        }
        WriteObjectGame(main);
        const std::string log = (m_dir / "log").string();
        const std::string command = "cd " + m_dir.Path().string() + " && ZENTRIK_BYTECODE_ONLY=1 ZENTRIK_FIXED_CLOCK=1 "
                                    "ZENTRIK_SAVE_DIR=" + (m_dir / "save").string() + " timeout -k 5 120 " +
                                    ZENTRIK_EXECUTABLE + " -headless -noaudio -game game.ios > " + log + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 124) << create << ": status " << status << "\n" << text;
        EXPECT_NE(text.find("Damaged game file: code o_main_Create: the instruction at "), std::string::npos)
            << create << "\n" << text;
    }
}

// A data file whose script calls itself without end: the program ends with
// the runtime error naming the script, whether its calls nest in the
// interpreter's frame or through a built-in (each an entry on the C stack),
// in the optimised program and in the sanitized one (whose frames are
// larger: the C stack must not run out before the error).
TEST_F(BytecodeGame, AnEndlessRecursionEndsTheProgramWithTheRuntimeError) {
    Add("s_forever", "call.i s_forever 0|ret.v");
    Add("s_through", "push.i 100001|conv.i.v|call.i script_execute 1|ret.v");
    m_game.scripts = {{"s_forever", 0}, {"s_through", 1}};
    const int32_t inFrame = Add("o_main_Create", "call.i s_forever 0|popz.v");
    const int32_t throughBuiltin = Add("o_main_Create2", "call.i s_through 0|popz.v");
    const std::string log = (m_dir / "log").string();
    for (const char* program : {ZENTRIK_EXECUTABLE, ZENTRIK_CHECKED_EXECUTABLE}) {
        for (const auto& [create, script] : {std::pair{inFrame, "s_forever"}, std::pair{throughBuiltin, "s_through"}}) {
            WriteOneObjectGame(create);
            const int status = std::system(GameCommand(std::string("timeout -k 5 120 ") + program, log).c_str());
            const std::string text = Read(log);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << program << " " << script << ": " << status
                                                                         << "\n" << text;
            EXPECT_NE(text.find(std::string("Stopped ") + script + ": script calls nest too deep ("), std::string::npos)
                << program << "\n" << text;
        }
    }
}

// A data file whose Create event loops without end: the first SIGTERM (or
// Ctrl-C's SIGINT) cannot end the frame, the second ends the process at
// once, by the signal.
TEST_F(BytecodeGame, ASecondStopSignalEndsAProgramStuckInAScript) {
    WriteOneObjectGame(Add("o_main_Create", "push.s \"looping\"|conv.s.v|call.i show_debug_message 1|popz.v|top:|b top"));
    const std::string log = (m_dir / "log").string();
    // Each wait (for a line of the log, for the end) is bounded: 60 s.
    const auto waitFor = [](const std::string& condition) {
        return "i=0; while [ $i -lt 600 ] && " + condition + "; do sleep 0.1; i=$((i+1)); done; ";
    };
    for (const auto& [signal, name] : {std::pair{SIGTERM, "TERM"}, std::pair{SIGINT, "INT"}}) {
        const std::string send = std::string("kill -") + name + " $pid; ";
        const std::string command = GameCommand(ZENTRIK_CHECKED_EXECUTABLE, log) + " & pid=$!; " +
                                    waitFor("! grep -q looping " + log) + send +
                                    waitFor("! grep -q 'zentrik: stopping' " + log) + "sleep 0.5; " + send +
                                    waitFor("kill -0 $pid 2>/dev/null") + "kill -KILL $pid 2>/dev/null; wait $pid";
        const int status = std::system(command.c_str());
        const std::string text = Read(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << name << ": " << status << "\n" << text;
        EXPECT_NE(text.find("zentrik: the game did not stop; ending now"), std::string::npos) << name << "\n" << text;
    }
}

}  // namespace
