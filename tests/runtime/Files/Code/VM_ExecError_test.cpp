/*
 * Raises errors by each of the runtime's routes and checks where they end up: thrown as a script
 * exception, reduced to a flag when silenced, logged from another thread, or shown in a box. The
 * fixture marks the main thread, captures the system log and resets the global error state, on
 * which the route taken depends. Further tests check the box's text layout, the growing text
 * builder and the parsing of strings to numbers and booleans. The parsers come in two layers: the
 * TryParse functions return success or failure, while the StringTo functions set a flag and raise
 * an error if asked.
 */
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "MainThread.h"
#include "Object/Object_Event.h"
#include "Room/Room_Types.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_log;
// The log hook is a plain function pointer and cannot carry a fixture, so the captured lines go to
// a global.
void Capture(const char* line) { g_log.emplace_back(line); }

struct ErrorFixture : ::testing::Test {
    void SetUp() override {
        // An error on a thread that is not marked as the main one is logged and not thrown, so the
        // tests that expect an exception depend on this call.
        Thread_MarkMainThread();
        g_log.clear();
        Console_SetSystemLog(&Capture);
        // While this is above zero errors do not throw, so a value left by another test would make
        // the exception tests fail.
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        g_ErrorFatal = false;
        g_ErrorOccurred = false;
        // No event runs: reports get the dispatcher's idle header.
        g_EventObject = -1;
        g_EventType = 0;
        g_EventNumber = 0;
    }
    void TearDown() override {
        Console_SetSystemLog(nullptr);
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        g_ErrorFatal = false;
        NewRoom = -1;  // a fatal error asked to end the game
    }
};

}  // namespace

TEST_F(ErrorFixture, PrintfRaisesAScriptException) {
    try {
        RuntimeError_Printf("bad %s %d", "thing", 7);
        FAIL() << "no exception";
    } catch (const QBZKCException& e) {
        EXPECT_STREQ(e.Message(), "bad thing 7");
        EXPECT_STREQ(e.what(), "bad thing 7");
        EXPECT_STREQ(e.Script(), "unknown");
        EXPECT_EQ(e.Line(), 0);
    }
    // RuntimeError_Print takes its text literally: the %s has no argument and must come out
    // unchanged. The check also shows that the script exception can be caught as
    // std::runtime_error.
    EXPECT_THROW(RuntimeError_Print("100% sure %s"), std::runtime_error);
    try {
        RuntimeError_Print("100% sure %s");
    } catch (const QBZKCException& e) {
        EXPECT_STREQ(e.Message(), "100% sure %s");
    }
}

TEST_F(ErrorFixture, LongMessagesAreCutAt1023Bytes) {
    // The text is far longer than the limit. What remains is its first 1023 characters, which with
    // the closing zero fill 1024 bytes.
    std::string text(5000, 'm');
    try {
        RuntimeError_Printf("%s", text.c_str());
        FAIL() << "no exception";
    } catch (const QBZKCException& e) {
        EXPECT_EQ(std::string(e.Message()), std::string(1023, 'm'));
    }
}

TEST_F(ErrorFixture, SilencedErrorsOnlySetTheFailedFlag) {
    g_SilentErrors = 1;
    EXPECT_NO_THROW(RuntimeError_Printf("quiet %d", 1));
    EXPECT_EQ(g_EvaluationFailed, 1);
    // Cleared between the two calls, so that the second check proves RuntimeError_Print sets the
    // flag by itself.
    g_EvaluationFailed = 0;
    EXPECT_NO_THROW(RuntimeError_Print("quiet"));
    EXPECT_EQ(g_EvaluationFailed, 1);
    EXPECT_TRUE(g_log.empty());
}

// An interpreter error sets the failed flag whether it is raised (and caught
// by the script) or silenced.
TEST_F(ErrorFixture, InterpreterErrorsSetTheFailedFlagLoudOrSilent) {
    // The flag is already set when the exception arrives, so code that catches it can still see
    // that the evaluation failed.
    EXPECT_THROW(VM_Error(nullptr, "DoDiv :: Divide by zero"), QBZKCException);
    EXPECT_EQ(g_EvaluationFailed, 1);
    g_EvaluationFailed = 0;
    g_SilentErrors = 1;
    EXPECT_NO_THROW(VM_Error(nullptr, "DoDiv :: Divide by zero"));
    EXPECT_EQ(g_EvaluationFailed, 1);
}

TEST_F(ErrorFixture, ErrorsOffTheMainThreadAreLoggedAndFlaggedNeverThrown) {
    // The flag stays set until it is cleared, so an earlier test could otherwise satisfy the check
    // below.
    RuntimeError_ClearOffThreadFlag();
    bool threw = false;
    std::thread worker([&threw] {
        // An exception that leaves a thread's function ends the whole process, so it is caught
        // here and reported through threw.
        try {
            RuntimeError_Printf("worker %d", 3);
            // This line is reached only if the error before it returned normally; the two log
            // entries prove that both calls did.
            RuntimeError_Print("worker plain");
        } catch (...) {
            threw = true;
        }
    });
    // The worker writes threw and g_log without a lock. Joining it first is what makes reading
    // them here well defined.
    worker.join();
    EXPECT_FALSE(threw);
    EXPECT_TRUE(RuntimeError_OffThreadFlag());
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], "ERROR (off main thread): worker 3");
    EXPECT_EQ(g_log[1], "ERROR (off main thread): worker plain");
    RuntimeError_ClearOffThreadFlag();
    EXPECT_FALSE(RuntimeError_OffThreadFlag());
}

TEST_F(ErrorFixture, TheBoxLaysOutLineBreaksAndTabs) {
    EXPECT_TRUE(RuntimeError_FormatBox("a\r\nb\tc", true));
    // The box starts with a rule of 43 underscores. The tab after the single character b becomes
    // seven spaces, which puts c in column 8 counted from 0.
    std::string expected = "\r\n" + std::string(43, '_') + "\r\n" + "a\r\n" + "b       c";
    EXPECT_EQ(std::string(g_ErrorForm.m_text), expected);
    EXPECT_EQ(g_ErrorForm.m_allowContinue, 1);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], "Zentrik: " + expected);  // the message box's log line

    // Two line feeds in a row become one line break, and a lone carriage return counts as a break
    // too, so x, y and z end up on three lines.
    RuntimeError_FormatBox("x\n\ny\rz", false);
    EXPECT_EQ(std::string(g_ErrorForm.m_text), "\r\n" + std::string(43, '_') + "\r\nx\r\ny\r\nz");
    EXPECT_EQ(g_ErrorForm.m_allowContinue, 0);
}

TEST_F(ErrorFixture, AShownErrorIsRememberedAndAFatalOneEndsAllLaterBoxes) {
    RuntimeError_Raise("start-up failed", true, true);  // shown, not thrown
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_TRUE(g_ErrorFatal);
    ASSERT_NE(g_LastErrorText, nullptr);
    // The report: the header of where it happened (no event runs: the
    // dispatcher's initial state), then the message.
    const std::string report = "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\nstart-up failed\n";
    EXPECT_EQ(g_LastErrorText->m_text, report);
    EXPECT_EQ(g_log.size(), 1u);

    // After a fatal error a further one adds no log line and does not replace the remembered text,
    // so the first cause stays readable.
    RuntimeError_Show("second", true);
    EXPECT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_LastErrorText->m_text, report);
}

TEST_F(ErrorFixture, TextBuilderAppendsAndGrows) {
    VMTextBuilder builder;
    // Init gives the builder its buffer and an empty text, and has to come before the first
    // append.
    VMTextBuilder::Init(&builder);
    EXPECT_EQ(builder.m_capacity, 102400);
    EXPECT_STREQ(builder.m_text, "");
    builder.Output("%s=%d;", "a", 1);
    VM_StringAppendF(&builder, "%s", "b");
    EXPECT_STREQ(builder.m_text, "a=1;b");

    std::string big(20000, 'z');  // cut at 16383 per append
    // Six appends make 5 + 6 * 16383 = 98303 characters, which still fit in 102400. The seventh
    // makes 114686 and forces the buffer to grow with the text kept.
    for (int i = 0; i < 7; ++i) VM_StringAppendF(&builder, "%s", big.c_str());
    EXPECT_EQ(std::strlen(builder.m_text), 5u + 7u * 16383u);
    EXPECT_GE(builder.m_capacity, static_cast<int32_t>(5 + 7 * 16383 + 2));
    EXPECT_EQ(builder.m_text[5 + 7 * 16383 - 1], 'z');
}

TEST(TextConversion, ParsesTheAcceptedForms) {
    // Each text has an expected outcome for each target type. For \"ref 12\" a real reads 12 while
    // an integer fails; \"-3.75\" gives the integer -3, cut toward zero, and the boolean false.
    struct Case {
        const char* text;
        bool realOk;
        double real;
        bool int64Ok;
        int64_t int64;
        bool boolOk;
        bool boolean;
    } cases[] = {
        {"0b101", true, 5, true, 5, true, true},
        // A prefix with no digit of its base right after it fails; a real
        // reads "0x" as string-to-double does (the leading "0").
        {"0b", false, 0, false, 0, false, false},
        {"0b2", false, 0, false, 0, false, false},
        {"0b-1", false, 0, false, 0, false, false},
        {"0b 1", false, 0, false, 0, false, false},
        {"0x", true, 0, false, 0, true, false},
        {"0x-1F", true, 0, false, 0, true, false},
        {"0x 1F", true, 0, false, 0, true, false},
        {"0b1x", true, 1, true, 1, true, true},
        {"ref 12", true, 12, false, 0, true, true},
        {"0x1F", true, 31, true, 31, true, true},
        {"12abc", true, 12, true, 12, true, true},
        {"-3.75", true, -3.75, true, -3, true, false},
        {"0.4", true, 0.4, true, 0, true, false},
        {"TrUe", false, 0, false, 0, true, true},
        {"FALSE", false, 0, false, 0, true, false},
        {"maybe", false, 0, false, 0, false, false},
        {"", false, 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        double real = -1;
        EXPECT_EQ(TryParseReal(c.text, &real), c.realOk) << c.text;
        // On failure the real is set to 0, overwriting the -1 put in before. This differs from the
        // boolean, which keeps its old value.
        EXPECT_EQ(real, c.realOk ? c.real : 0.0) << c.text;

        int64_t i64 = -1;
        EXPECT_EQ(TryParseInt64(c.text, &i64), c.int64Ok) << c.text;
        if (c.int64Ok) {
            EXPECT_EQ(i64, c.int64) << c.text;
        }

        int32_t i32 = -1;
        // The 32-bit parser accepts and rejects the same texts as the 64-bit one, so it shares
        // that column.
        EXPECT_EQ(TryParseInt32(c.text, &i32), c.int64Ok) << c.text;
        if (c.int64Ok) {
            EXPECT_EQ(i32, static_cast<int32_t>(c.int64)) << c.text;
        }

        bool b = true;
        EXPECT_EQ(TryParseBool(c.text, &b), c.boolOk) << c.text;
        EXPECT_EQ(b, c.boolOk ? c.boolean : true) << c.text;  // unchanged on failure
    }

    // The text is 2 to the power 32 plus 7. It is accepted, and only the low 32 bits are kept,
    // which leaves 7.
    int32_t cut = 0;
    EXPECT_TRUE(TryParseInt32("0x100000007", &cut));
    EXPECT_EQ(cut, 7);
    bool b = false;
    EXPECT_TRUE(TryParseBool("0b10", &b));
    EXPECT_TRUE(b);
}

TEST_F(ErrorFixture, FailedConversionsSetTheFlagAndReportWhenAsked) {
    struct Case {
        const char* text;
        int which;  // 0 real, 1 int64, 2 bool
        const char* message;
    } cases[] = {
        {"abc", 0, "unable to convert string \"abc\" to float"},
        {"ref 12", 1, "unable to convert string \"ref 12\" to int64"},
        {"maybe", 2, "unable to convert string \"maybe\" to bool"},
    };
    for (const Case& c : cases) {
        // The converted value is dropped, as these cases test just the flag and the error. Going
        // through one lambda lets a single table serve all three types.
        auto convert = [&](bool report, bool* failed) {
            if (c.which == 0) StringToReal(c.text, report, failed);
            else if (c.which == 1) StringToInt64(c.text, report, failed);
            else StringToBool(c.text, report, failed);
        };
        bool failed = false;
        // Without reporting, a failure must return normally and show itself in the flag alone; an
        // exception here would leave the test.
        convert(false, &failed);
        EXPECT_TRUE(failed) << c.text;
        try {
            convert(true, &failed);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const QBZKCException& e) {
            EXPECT_STREQ(e.Message(), c.message);
        }
    }

    // The flag starts as true to prove that a successful conversion clears it and does not merely
    // leave it alone.
    bool failed = true;
    EXPECT_EQ(StringToReal("2.5", true, &failed), 2.5);
    EXPECT_FALSE(failed);
    failed = true;
    EXPECT_EQ(StringToInt64("0x10", true, &failed), 16);
    EXPECT_FALSE(failed);
    failed = true;
    EXPECT_TRUE(StringToBool("true", true, &failed));
    EXPECT_FALSE(failed);
}
