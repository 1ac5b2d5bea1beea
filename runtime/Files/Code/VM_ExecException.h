// The script exception: what a runtime error raises, what compiled code
// throws for a script's throw, and what a try block catches. It holds one
// value. A runtime error's value is a struct of class "QBZKCException" with
// the members "message", "longMessage" (the report), "script", "line" and
// "stacktrace" (an array of frame texts, innermost first), whose prototype
// gives it the struct text form; a thrown value is held as it is.
#pragma once
#include "Base/Code_Value.h"

#include <cstdint>
#include <stdexcept>
#include <string>

class CInstance;

class QBZKCException : public std::runtime_error {
public:
    // A runtime error's report. Self and other are not used; the stack texts
    // are managed blocks, each freed here once copied.
    QBZKCException(CInstance* self, CInstance* other, const char* message, const char* longMessage,
                   const char* script, int32_t line, char** stack, int32_t stackCount);
    // A report of native code: the message is its long message too; no stack.
    QBZKCException(const char* message, const char* script, int32_t line);
    // A value a script throws.
    explicit QBZKCException(const RValue& value);
    QBZKCException(const QBZKCException& other);
    QBZKCException& operator=(const QBZKCException&) = delete;
    ~QBZKCException() override;

    // The held value; compiled catch blocks read the thrown value here.
    const RValue& GetValue() const noexcept { return m_value; }
    // The report's "message" (a thrown string: its text; other values: empty).
    const char* Message() const noexcept { return what(); }
    // The report's "script" and "line" ("" and 0 for other values).
    const char* Script() const noexcept { return m_script.c_str(); }
    int32_t Line() const noexcept { return m_line; }

private:
    RValue m_value;
    std::string m_script;
    int32_t m_line = 0;
};

// True for a struct of class "QBZKCException" (a runtime error's report).
bool QBZKCException_IsReport(const RValue& value);
// A member text of a report ("" when the value has no such string member).
std::string QBZKCException_MemberText(const RValue& value, const char* name);
