// Error reports: the header by where the error happened, the script and
// call stack of compiled code, the exception's report struct, the error box
// and its options, and the report of an exception nothing caught.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Function/Function_MathString.h"
#include "Instance/ScriptObject.h"
#include "MainThread.h"
#include "Object/Object_Event.h"
#include "Room/Room_Types.h"
#include "Shader/Shader_Main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kit::Text;
using zk::Value;

namespace {

// SetUp loads a list with one object, so o_Player has index 0. Place takes this index, and a
// report header that names object 0 prints o_Player.
constexpr int32_t kPlayer = 0;

std::vector<std::string> g_log;
void Capture(const char* line) { g_log.emplace_back(line); }

// The whole-array index asks for the member itself, so stacktrace arrives as an array and not as
// one of its elements. The object's pointer is followed without a kind check: callers pass a
// report.
Value Member(const RValue& object, const char* name) {
    Value out;
    Variable_GetValueDirect(object.pObj, kit::KitFixture::SlotOf(name), ARRAY_INDEX_WHOLE, &out, false, false);
    return out;
}

// Anything but an array gives an empty vector, the same as an array of length 0. Elements keep
// their index order, which puts the innermost call of a stacktrace first.
std::vector<std::string> Texts(const RValue& array) {
    std::vector<std::string> out;
    if (KindOf(array) != KIND_ARRAY || !array.pArray) return out;
    for (int32_t i = 0; i < array.pArray->m_length; ++i) out.push_back(Text(array.pArray->m_pArray[i]));
    return out;
}

// A room with an object o_Player whose Step event is compiled code; the
// error state cleared and the system log captured.
struct Reports : objtest::World {
    void SetUp() override {
        World::SetUp();
        Pack::Object player;
        player.name = "o_Player";
        // The event entry carries the code index of a compiled function, so PerformEvent enters
        // compiled code and the error happens below real call frames.
        player.events = {objtest::Event(EVENT_STEP, 0, zkc_Object_o_Player_Step_0_code.CodeIndex())};
        ASSERT_TRUE(LoadObjects({player}));
        // The log is shared by the tests here, so lines of an earlier test must go before
        // capturing starts; several tests check whether it is empty.
        g_log.clear();
        Console_SetSystemLog(&Capture);
        g_ErrorFatal = false;
        g_ErrorOccurred = false;
    }
    // These globals outlive the fixture. A leftover event type, shader name or option set would
    // pick another header or hide the box in a later test.
    void TearDown() override {
        Console_SetSystemLog(nullptr);
        g_EventObject = -1;
        g_EventType = 0;
        g_EventNumber = 0;
        g_ShaderCompiling = {nullptr, false};
        g_ErrorOptions = ErrorOptions{};
        g_ErrorFatal = false;
        World::TearDown();
    }

    // The exception a runtime error raised by the call throws.
    template <class F>
    static Value Raised(F&& call) {
        // Only the script exception is caught, and its value is the report struct or the thrown
        // value. Any other exception passes through to the test framework. A call that returns
        // normally records a failure and yields undefined.
        try {
            call();
        } catch (const QBZKCException& e) {
            return Value(e.GetValue());
        }
        ADD_FAILURE() << "nothing raised";
        return Value::Undefined();
    }

    // Makes the compiled function the script's unhandled-exception handler.
    static void InstallHandler(CompiledScriptFunction handler) {
        // The handler is installed as a script would do it, by calling the builtin found under its
        // name. The assertion leaves just this helper when the name is unknown, not the calling
        // test.
        int id = -1;
        ASSERT_TRUE(FindFunctionId("exception_unhandled_handler", &id));
        Value method = zk::MakeMethod(handler);
        // CallBuiltinByIndex takes an array of pointers to arguments, and the count of 1 matches
        // its single entry.
        RValue* args[] = {&method};
        Value result = Value::Undefined();
        CallBuiltinByIndex(nullptr, nullptr, &result, 1, id, args);
    }
};

}  // namespace

// The Step event calls zkc_Script_hurt, which raises the error. The script member therefore names
// the inner function, while the header names the event and the object that started it all.
TEST_F(Reports, AnErrorInAStepEventNamesTheEventTheScriptAndTheStack) {
    CInstance* player = Place(kPlayer);
    Value e = Raised([&] { PerformEvent(player, player, kPlayer, EVENT_STEP, 0); });
    ASSERT_TRUE(QBZKCException_IsReport(e));
    const std::string message = "abs argument 1 incorrect type (string) expecting a Number (QBGR)";
    EXPECT_EQ(Text(Member(e, "message")), message);
    EXPECT_EQ(Text(Member(e, "longMessage")),
              "ERROR in\naction number 1\nof  Step Event0\nfor object o_Player:\n\n\n" + message + "\n");
    EXPECT_EQ(Text(Member(e, "script")), "zkc_Script_hurt");
    EXPECT_EQ(Member(e, "line").val, 0);
    EXPECT_EQ(Texts(Member(e, "stacktrace")),
              (std::vector<std::string>{"zkc_Script_hurt (line 1)", "zkc_Object_o_Player_Step_0 (line 2)"}));
    // The exception passes through two compiled functions, and both must take their frame off the
    // list on the way out. A frame left behind would appear in the stack of a later error.
    EXPECT_EQ(zk::g_pCallFrames, nullptr);
    // Nothing is shown for an error a script can still catch.
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(g_ErrorOccurred);
}

// No event runs here: the rows write the current-event globals by hand. A shader name selects the
// shader header, with the flag choosing vertex (false) or fragment (true).
TEST_F(Reports, TheHeaderFollowsWhatWasRunning) {
    struct Row {
        // The meaning of number and object depends on type. For type 2, number 4 is the alarm; for
        // 100000, 30 is the time step and object 2 is looked up as a time line. Object 99 is
        // beyond the single loaded object, hence the undefined name.
        int32_t type, number, object;  // the current-event state
        ShaderCompileState shader;
        const char* longMessage;
    } rows[] = {
        {0, 0, 99, {}, "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\nbad\n"},
        {2, 4, kPlayer, {}, "ERROR in\naction number 1\nof Alarm Event for alarm 4\nfor object o_Player:\n\n\nbad\n"},
        {100000, 30, 2, {}, "ERROR in\naction number 1\nat time step30\nof time line <undefined>:\n\n\nbad\n"},
        {-1, 0, -1, {"sh_Glow", false}, "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_Glow\n\n\nbad\n\n"},
        {-1, 0, -1, {"sh_Glow", true}, "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_Glow\n\n\nbad\n\n"},
        {-2, 0, -1, {}, "FATAL ERROR in Room Creation Code for room <undefined>\n\n\nbad\n\n"},
    };
    for (const Row& row : rows) {
        // All four globals are written for each row because nothing resets them in between. The
        // fragment shader of the fifth row would otherwise still choose the header of the sixth.
        g_EventType = row.type;
        g_EventNumber = row.number;
        g_EventObject = row.object;
        g_ShaderCompiling = row.shader;
        Value e = Raised([] { RuntimeError_Printf("%s", "bad"); });
        EXPECT_EQ(Text(Member(e, "longMessage")), row.longMessage);
        // Outside compiled code there is no script and no stack.
        EXPECT_EQ(Text(Member(e, "script")), "unknown");
        EXPECT_TRUE(Texts(Member(e, "stacktrace")).empty());
    }
}

TEST_F(Reports, TheReportStructPrintsItsMembers) {
    Value e = Raised([] { RuntimeError_Print("no good"); });
    ASSERT_EQ(e.Kind(), KIND_OBJECT);
    // The report shares its class name and toString through a prototype, and that prototype has
    // none of its own, so a lookup ends there.
    CObjectBase* prototype = e.pObj->m_prototype;
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->m_objectKind, OBJECT_KIND_PROTOTYPE);
    EXPECT_STREQ(prototype->m_class, "[[QBZKCException]]");
    EXPECT_EQ(prototype->m_prototype, nullptr);
    EXPECT_EQ(prototype->m_getOwnProperty, JS_DefaultGetOwnProperty);
    RValue* toString = prototype->FindOwnVar(SlotOf("toString"));
    ASSERT_NE(toString, nullptr);
    // The kind is asserted before the cast below, since the object pointer means something only
    // for an object value.
    ASSERT_EQ(KindOf(*toString), KIND_OBJECT);
    EXPECT_EQ(static_cast<CMethodObject*>(toString->pObj)->m_native, JS_Object_ToString);

    // string(e): the struct text form with every member.
    Value text = Value::Undefined();
    // Here the arguments are a plain array of values, so the address of e serves as an array of
    // one, unlike the pointer array that CallBuiltinByIndex takes.
    F_String(text, nullptr, nullptr, 1, &e);
    const std::string printed = Text(text);
    EXPECT_EQ(printed.front(), '{');
    // Members are searched for one by one, so their order in the text is left open. For
    // longMessage just the name is looked for, as its text has several lines.
    for (const char* member : {"message : \"no good\"", "longMessage : ", "script : \"unknown\"", "line : 0",
                               "stacktrace : [  ]"})
        EXPECT_NE(printed.find(member), std::string::npos) << member << " in " << printed;
}

// An empty option list means the defaults, with which a box is shown. In the fourth row neither a
// box nor the abort argument asks for an end, so g_ErrorFatal stays false and NewRoom stays -1.
TEST_F(Reports, TheBoxAndItsOptions) {
    struct Row {
        const char* label;
        ErrorOptions options;
        bool abort;
        bool boxShown;
        bool fatal;
    } rows[] = {
        {"an aborting error", {}, true, true, true},
        {"a shown box always answers abort", {}, false, true, true},
        {"abort on every error, no messages", {true, false, false}, false, false, true},
        {"boxes hidden", {false, true, true}, false, false, false},
        {"boxes hidden, aborting", {false, true, true}, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        g_log.clear();
        // A fatal error suppresses later boxes, so without this reset the first row would leave
        // the second with an empty log.
        g_ErrorFatal = false;
        NewRoom = -1;
        g_ErrorOptions = row.options;
        RuntimeError_Show("broken", row.abort);
        EXPECT_EQ(!g_log.empty(), row.boxShown);
        EXPECT_EQ(g_ErrorFatal, row.fatal);
        EXPECT_EQ(NewRoom, row.fatal ? -400 : -1);  // -400 ends the game
        ASSERT_NE(g_LastErrorText, nullptr);
        // The last error text is expected in the rows with hidden boxes too. RuntimeError_Show
        // keeps the text as given, with no header around it.
        EXPECT_STREQ(g_LastErrorText->m_text, "broken");
        EXPECT_TRUE(g_ErrorOccurred);
    }
}

// An error before the game data made the variable tables is shown, not
// thrown, and ends the game.
TEST(ReportsBeforeTheTables, AnErrorIsShownAndEndsTheGame) {
    Thread_MarkMainThread();
    // The tables may exist from earlier tests, so they are freed first, and the assertion below
    // makes sure the error really meets the state without a name map.
    Variable_FreeTables();
    Code_Variable_StaticInit();
    ASSERT_FALSE(Variable_NameMapExists());
    g_log.clear();
    Console_SetSystemLog(&Capture);
    g_ErrorFatal = false;
    g_ErrorOptions = ErrorOptions{};
    const int32_t room = NewRoom;
    // Starting from -1 shows that the -400 checked below was set by this error. The earlier value
    // is put back at the end.
    NewRoom = -1;
    bool thrown = false;
    try {
        RuntimeError_Printf("too early %d", 7);
    } catch (const QBZKCException&) {
        thrown = true;
    }
    EXPECT_FALSE(thrown);
    EXPECT_FALSE(g_log.empty());
    EXPECT_EQ(NewRoom, -400);
    ASSERT_NE(g_LastErrorText, nullptr);
    // The text is searched, not compared whole, because a report may carry a header around the
    // message.
    EXPECT_NE(std::string(g_LastErrorText->m_text).find("too early 7"), std::string::npos);

    Console_SetSystemLog(nullptr);
    g_ErrorFatal = false;
    NewRoom = room;
    // Tests that run later in this process need the variable tables that were freed above.
    Variable_InitTables(8, 8);
}

// ---------------------------------------------------------------------------
// Exceptions nothing caught

using ReportsDeathTest = Reports;

TEST_F(ReportsDeathTest, AnUncaughtReportIsShownFramedWithItsStackAndEndsWithStatusOne) {
    // In this style the child process starts the test program anew and runs this test from its
    // beginning up to the exit statement, so all the set-up before it must work a second time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Console_SetSystemLog(nullptr);  // the child writes to stderr
    CInstance* player = Place(kPlayer);
    const QBZKCException exception(Raised([&] { PerformEvent(player, player, kPlayer, EVENT_STEP, 0); }));
    // The pattern is a regular expression, hence the escaped parentheses and 92 counted hash
    // signs. It also shows that the report's plain line feeds are written as carriage return and
    // line feed.
    EXPECT_EXIT(VM_ReportUnhandledException(exception), ::testing::ExitedWithCode(1),
                "#{92}\r\nERROR in\r\naction number 1\r\nof  Step Event0\r\nfor object o_Player:.*#{92}\r\n"
                "zkc_Script_hurt \\(line 1\\)\r\nzkc_Object_o_Player_Step_0 \\(line 2\\)");
}

TEST_F(ReportsDeathTest, AnUncaughtValueIsShownAsItsText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Console_SetSystemLog(nullptr);
    // A thrown string is no report struct, so it has no header or stack to print, and its own text
    // is what must appear.
    const QBZKCException thrown(Value::String("out of cheese"));
    EXPECT_EXIT(VM_ReportUnhandledException(thrown), ::testing::ExitedWithCode(1), "out of cheese");
}

TEST_F(ReportsDeathTest, TheScriptsHandlerDecidesTheExitStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Console_SetSystemLog(nullptr);
    const QBZKCException e(Raised([] { RuntimeError_Print("handled"); }));
    // The handler is installed inside the statement, so it exists only in the child process. The
    // parent stays without one, and the second check starts fresh with its own handler.
    EXPECT_EXIT(
        {
            InstallHandler(zkc_Script_exit_three);
            VM_ReportUnhandledException(e);
        },
        ::testing::ExitedWithCode(3), "");
    // A handler that fails has its own error reported instead.
    EXPECT_EXIT(
        {
            InstallHandler(zkc_Script_failing_handler);
            VM_ReportUnhandledException(e);
        },
        ::testing::ExitedWithCode(1), "abs argument 1 incorrect type \\(string\\)");
}
