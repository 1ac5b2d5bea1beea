// Runtime errors and the text conversions they share with the interpreter:
// every built-in that rejects its arguments and every failing operator
// reports through RuntimeError_Printf, which raises a QBZKCException
// (VM_ExecException.h) holding the error report: a header naming where the
// error happened (object and event, time line, room creation code or shader
// compilation), the script and its call stack. The error box is shown only
// for an exception nothing catches and for errors before the variable tables
// exist.
#pragma once
#include "Base/Debug_Console.h"
#include <cstdint>

struct RefString;
struct RValue;

// printf-style runtime error, raised as a script exception; the message is cut
// at 1023 bytes. While errors are silenced it only sets g_EvaluationFailed and
// returns. On a thread other than the main thread it is logged and flagged
// (see RuntimeError_OffThreadFlag), never thrown.
void RuntimeError_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a ready-made message (its percent signs are not conversions).
void RuntimeError_Print(const char* message);
// Builds the report and throws it as a QBZKCException, or, when forced or
// before the variable tables exist, shows it and returns.
void RuntimeError_Raise(const char* message, bool abort, bool forceShow);
// Shows a report in the error box (unless boxes are hidden or error messages
// are off), remembers it as the last error and, when aborting (or aborting on
// every error), ends the game. Once a fatal one was shown, nothing more is.
void RuntimeError_Show(const char* text, bool abort);
// Lays a report out for the error box and shows it; returns whether to abort.
bool RuntimeError_FormatBox(const char* text, bool allowContinue);

// Logs an error raised off the main thread and sets the flag below.
void RuntimeError_ReportOffThread(const char* message);
// Set when a runtime error was raised off the main thread (never thrown there).
bool RuntimeError_OffThreadFlag();
void RuntimeError_ClearOffThreadFlag();

// Error state (main thread).
// Silent-error switch: set while the debugger evaluates a watch or a break
// condition; no error is raised while it is on.
extern uint8_t g_SilentErrors;
// Evaluation-failed flag: set by every error reported while errors are silent.
extern uint8_t g_EvaluationFailed;
// Errors silenced for a scope: the switch is set and the flag cleared, and
// both are put back as they were when the scope ends.
struct SilencedErrors {
    uint8_t silent = g_SilentErrors;
    uint8_t failed = g_EvaluationFailed;
    SilencedErrors() {
        g_SilentErrors = 1;
        g_EvaluationFailed = 0;
    }
    ~SilencedErrors() {
        g_SilentErrors = silent;
        g_EvaluationFailed = failed;
    }
    SilencedErrors(const SilencedErrors&) = delete;
    SilencedErrors& operator=(const SilencedErrors&) = delete;
};
// The text of the last error shown (read by error_last), or null.
extern RefString* g_LastErrorText;
extern bool g_ErrorOccurred;
// A fatal error was shown; set once, never cleared.
extern bool g_ErrorFatal;
// The status the process ends with after an exception nothing caught.
extern int32_t g_ExitStatus;

// What the reporter reads of the options chunk and the command line.
struct ErrorOptions {
    bool m_abortOnError = false;      // every shown error ends the game
    bool m_showErrorMessages = true;  // the error box is shown
    bool m_hideErrorBoxes = false;    // a runner mode without any box
};
extern ErrorOptions g_ErrorOptions;

class QBZKCException;
// The top-level handler of an exception nothing caught (event dispatch and
// the runner's entries): the script's unhandled-exception handler runs with
// the exception's value, its result being the exit status; without one the
// report (or the value's text) is shown with status 1. Then no script runs
// any more: under a runner entry the game unwinds to it with
// UnhandledExceptionExit; without one the process ends here.
[[noreturn]] void VM_ReportUnhandledException(const QBZKCException& exception);

// Unwinds the game, after an unhandled exception's report, to the runner
// entry that ends the process. It is not a script exception, so no script
// catch takes it; locks held on the way are released as it passes.
struct UnhandledExceptionExit {
    int32_t m_status;
};
// The runner entries on the main thread's stack that catch it (Run_Entry.h).
extern int32_t g_UnhandledExitCatchers;
// Ends the process after an unhandled exception: the job workers and the
// collector thread stop, and no script runs (no Room End, Game End or Clean
// Up: the game state is broken). Exits with the status.
[[noreturn]] void Runner_ExitAfterUnhandled(int32_t status);

// The error box: its laid-out text and whether it offers to continue.
struct ErrorForm {
    char* m_text = nullptr;
    uint8_t m_allowContinue = 0;
};
extern ErrorForm g_ErrorForm;
void ErrorForm_Init(ErrorForm* form);
// Shows the box through the platform's message display; a shown box always
// answers abort.
bool ErrorForm_Show(ErrorForm* form);

// Text to number. "0x" hexadecimal and "0b" binary prefixes are accepted
// besides decimal and floating-point text. A "0b" prefix, and for the integer
// forms a "0x" prefix, without a digit of its base right after it is a
// failure (no other form is tried; a bool then tries "true" and "false").
// Text after the number is ignored.
bool TryParseReal(const char* text, double* result);
bool TryParseInt32(const char* text, int32_t* result);
bool TryParseInt64(const char* text, int64_t* result);
// A number (true above 0.5), else "true" or "false" in any letter case.
bool TryParseBool(const char* text, bool* result);
// The conversions with a failure report: *failed is cleared on entry and set
// on failure, when report is set the failure is raised as a runtime error.
double StringToReal(const char* text, bool report, bool* failed);
int64_t StringToInt64(const char* text, bool report, bool* failed);
bool StringToBool(const char* text, bool report, bool* failed);

// A console that writes into a growable text (the error report is built in two).
class VMTextBuilder final : public CConsole {
public:
    VMTextBuilder() = default;
    ~VMTextBuilder() override;
    VMTextBuilder(const VMTextBuilder&) = delete;
    VMTextBuilder& operator=(const VMTextBuilder&) = delete;

    int IsEnabled() override { return 1; }
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    // Allocates 102400 bytes and makes the text empty.
    static void Init(VMTextBuilder* builder);

    int32_t m_capacity = 0;
    char* m_text = nullptr;
};
// Formats into a 16384-byte scratch area (longer output is cut) and appends.
void VM_StringAppendF(VMTextBuilder* builder, const char* format, ...) __attribute__((format(printf, 2, 3)));
