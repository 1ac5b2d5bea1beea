// Runtime errors raised from anywhere (the report they raise is built in
// VM_ExecErrorReport.cpp), the error state and the text-to-number
// conversions.
#include "Base/VM_ExecError.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Carries a runtime error from wherever it is raised to where it can be handled, turns script text
// into numbers, and builds text piece by piece. An error off the main thread is only logged and
// flagged; in silent mode it only sets g_EvaluationFailed; otherwise it goes to
// RuntimeError_Raise, which throws a script exception or shows the error. The TryParse functions
// report success as a bool, and the StringTo functions wrap the same parsing and can raise an
// error on failure. The text builder appends formatted pieces to one growing managed block.
uint8_t g_SilentErrors = 0;
uint8_t g_EvaluationFailed = 0;
RefString* g_LastErrorText = nullptr;
bool g_ErrorOccurred = false;
bool g_ErrorFatal = false;
int32_t g_ExitStatus = 0;
ErrorOptions g_ErrorOptions;

namespace {
std::atomic<bool> g_OffThreadError{false};
}  // namespace

// Script data belongs to the main thread: an error raised elsewhere (a job
// worker, the allocator on another thread) cannot unwind a script.
void RuntimeError_ReportOffThread(const char* message) {
    LogConsole.Output("ERROR (off main thread): %s\n", message ? message : "");
    g_OffThreadError.store(true);
}

bool RuntimeError_OffThreadFlag() { return g_OffThreadError.load(); }
void RuntimeError_ClearOffThreadFlag() { g_OffThreadError.store(false); }

void RuntimeError_Printf(const char* format, ...) {
    char text[1024];
    va_list args;
    // The thread is checked before the silent flag, so another thread neither reads that flag nor
    // reaches the code that throws.
    if (!Thread_IsMainThread()) {
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        RuntimeError_ReportOffThread(text);
        return;
    }
    // A silent error returns normally to its caller, so code after a failed check still runs;
    // g_EvaluationFailed is the only trace left.
    if (g_SilentErrors) {
        g_EvaluationFailed = 1;
        return;
    }
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (g_SilentErrors) return;
    // This throws once the variable names exist; before that it shows the error and returns. The
    // text was cut to 1023 characters by the buffer above.
    RuntimeError_Raise(text, true, false);
}

void RuntimeError_Print(const char* message) {
    if (!Thread_IsMainThread()) {
        RuntimeError_ReportOffThread(message);
        return;
    }
    if (g_SilentErrors) {
        g_EvaluationFailed = 1;
        return;
    }
    // Passed on without the 1024-byte buffer, so a long message is not cut here.
    RuntimeError_Raise(message, true, false);
}

// ---------------------------------------------------------------------------
// Text to number

namespace {

// Only the lower-case letter counts. An empty text stops at text[0], so text[1] is not read past
// the terminator.
inline bool HasPrefix(const char* text, char letter) { return text[0] == '0' && text[1] == letter; }

// After a prefix only digits of its base are read (strtoll would also take
// blanks and a sign there): a prefix with no such digit after it is a failure.
bool DigitFollowsPrefix(const char* digits, int base) {
    const char c = digits[0];
    if (base == 2) return c == '0' || c == '1';
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Reads an integer: "0x" and hexadecimal digits, "0b" and binary digits, else
// decimal (64 bits, strtoll); false when no digit was read.
bool ParseInteger(const char* text, int64_t* result) {
    int base = 10;
    const char* digits = text;
    if (HasPrefix(text, 'x')) {
        base = 16;
        digits = text + 2;
    } else if (HasPrefix(text, 'b')) {
        base = 2;
        digits = text + 2;
    }
    if (base != 10 && !DigitFollowsPrefix(digits, base)) {
        *result = 0;
        return false;
    }
    char* end = nullptr;
    // Reading stops at the first character that is no digit and the rest is ignored: "12abc" gives
    // 12 and "0x1F" gives 31. A number beyond 64 bits is held at the nearest limit and still
    // counts as read.
    long long value = std::strtoll(digits, &end, base);
    *result = value;
    return end != digits;
}

}  // namespace

bool TryParseReal(const char* text, double* result) {
    char* end = nullptr;
    // Binary must be taken first: strtod reads hexadecimal itself but would stop at the "b" and
    // give 0 for "0b101", which here gives 5.
    if (HasPrefix(text, 'b')) {
        const bool read = DigitFollowsPrefix(text + 2, 2);
        *result = read ? static_cast<double>(std::strtoll(text + 2, &end, 2)) : 0.0;
        return read;
    }
    double value = std::strtod(text, &end);
    if (end != text) {
        *result = value;
        return true;
    }
    // The text form of a reference, "ref " and a number, reads as that number: "ref 42" gives 42.
    if (std::strncmp(text, "ref ", 4) == 0) {
        value = std::strtod(text + 4, &end);
        *result = value;
        return end != text + 4;
    }
    *result = value;
    return false;
}

bool TryParseInt32(const char* text, int32_t* result) {
    int64_t value = 0;
    bool read = ParseInteger(text, &value);
    *result = static_cast<int32_t>(value);
    // Success means that digits were read, not that the value fits: the cast keeps the low 32
    // bits.
    return read;
}

bool TryParseInt64(const char* text, int64_t* result) { return ParseInteger(text, result); }

bool TryParseBool(const char* text, bool* result) {
    double value = 0.0;
    // Numbers come before the words, with the limit above one half: "0.5" is false and "0.6" is
    // true.
    if (TryParseReal(text, &value)) {
        *result = value > 0.5;
        return true;
    }
    if (strcasecmp(text, "true") == 0) {
        *result = true;
        return true;
    }
    if (strcasecmp(text, "false") == 0) {
        *result = false;
        return true;
    }
    // Unlike the number parsers, this leaves *result untouched on failure.
    return false;
}

double StringToReal(const char* text, bool report, bool* failed) {
    *failed = false;
    double value = 0.0;
    if (TryParseReal(text, &value)) return value;
    *failed = true;
    // The failure flag is set before this call because the raise may throw and never come back.
    if (report) RuntimeError_Printf("unable to convert string \"%s\" to float", text);
    return value;
}

int64_t StringToInt64(const char* text, bool report, bool* failed) {
    *failed = false;
    int64_t value = 0;
    if (ParseInteger(text, &value)) return value;
    *failed = true;
    if (report) RuntimeError_Printf("unable to convert string \"%s\" to int64", text);
    return value;
}

bool StringToBool(const char* text, bool report, bool* failed) {
    *failed = false;
    bool value = false;
    if (TryParseBool(text, &value)) return value;
    *failed = true;
    if (report) RuntimeError_Printf("unable to convert string \"%s\" to bool", text);
    return false;
}

// ---------------------------------------------------------------------------
// Text builder

namespace {

void AppendFormatted(VMTextBuilder* builder, const char* format, va_list args) {
    static constexpr int kScratch = 16384;
    char scratch[kScratch];
    int written = std::vsnprintf(scratch, kScratch, format, args);
    // A formatting failure leaves the builder as it was.
    if (written < 0) return;
    // vsnprintf returns the full length even when it cuts the text, so the count is limited to
    // what scratch holds; one call adds at most 16383 characters.
    if (written >= kScratch) written = kScratch - 1;
    size_t length = builder->m_text ? std::strlen(builder->m_text) : 0;
    // With capacity 102400, length 102000 and 500 new characters, 102502 passes the limit and the
    // capacity becomes 103924.
    if (length + static_cast<size_t>(written) + 2 >= static_cast<size_t>(builder->m_capacity)) {
        builder->m_capacity += written + 1024;
        // Noted before the reallocation, after which m_text no longer tells whether the block is
        // new.
        bool fresh = builder->m_text == nullptr;
        builder->m_text = static_cast<char*>(MM_REALLOC(builder->m_text, static_cast<size_t>(builder->m_capacity)));
        if (fresh) builder->m_text[0] = '\0';
    }
    // The extra byte is the terminator, which the next append needs to find the end with strlen.
    std::memcpy(builder->m_text + length, scratch, static_cast<size_t>(written) + 1);
}

}  // namespace

VMTextBuilder::~VMTextBuilder() { MM_FREE(m_text); }

void VMTextBuilder::Init(VMTextBuilder* builder) {
    // Frees the previous text, so a builder can be started again.
    MM_FREE(builder->m_text);
    builder->m_capacity = 102400;
    builder->m_text = static_cast<char*>(MM_ALLOC(102400));
    builder->m_text[0] = '\0';
}

void VMTextBuilder::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatted(this, format, args);
    va_end(args);
}

void VM_StringAppendF(VMTextBuilder* builder, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatted(builder, format, args);
    va_end(args);
}
