// The script exception: what a runtime error throws and a script's try block
// catches. It carries the error message, the script it happened in and the line.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

class QBZKCException : public std::runtime_error {
public:
    QBZKCException(const char* message, const char* script, int32_t line)
        : std::runtime_error(message ? message : ""), m_script(script ? script : ""), m_line(line) {}

    const char* Message() const noexcept { return what(); }
    const char* Script() const noexcept { return m_script.c_str(); }
    int32_t Line() const noexcept { return m_line; }

private:
    std::string m_script;
    int32_t m_line;
};
