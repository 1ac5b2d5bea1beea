// Typed writes and checked reads of saved games. Every value goes through
// the buffer's typed access at its position (s32, u32, f32, f64, text).
// Reading stops at the first fault: later reads answer 0 and the first
// fault's text is kept for the warning.
#pragma once
#include "Buffer/IBuffer.h"

#include <cstdint>
#include <string>

class SaveOut {
public:
    explicit SaveOut(IBuffer* buffer) : m_buffer(buffer), m_values(buffer) {}
    void S32(int32_t value);
    void U32(uint32_t value);
    void F32(float value);
    void F64(double value);
    void Bool(bool value) { S32(value ? 1 : 0); }
    // A null text is written as the buffer writes a null text.
    void Text(const char* text);
    // Serialised values (instance records, globals) go through this writer.
    ValueWriter* Values() { return &m_values; }
    // Notes the outcome of a block written elsewhere.
    void Note(bool written) { m_failed = m_failed || !written; }
    // Some write did not fit.
    bool Failed() const { return m_failed || m_values.Failed(); }
    IBuffer* Buffer() const { return m_buffer; }

private:
    void Put(int32_t type, RValue* value);
    IBuffer* m_buffer;
    BufferValueWriter m_values;
    bool m_failed = false;
};

class SaveIn {
public:
    explicit SaveIn(IBuffer* buffer) : m_buffer(buffer), m_values(buffer) {}
    bool Ok() const { return m_fault.empty(); }
    const std::string& Fault() const { return m_fault; }
    // Records the first fault; always false.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // `what` names the value in the fault of a cut-short read.
    int32_t S32(const char* what);
    uint32_t U32(const char* what);
    float F32(const char* what);
    double F64(const char* what);
    bool Bool(const char* what) { return S32(what) != 0; }
    // The text read; `present` is false when it is the null-text mark.
    std::string Text(const char* what, bool* present = nullptr);
    // A count of items each taking at least minBytes: negative counts and
    // counts the bytes left cannot hold are faults (0 is answered).
    int32_t Count(const char* what, int64_t minBytes);
    int64_t Left() const;

    ValueReader* Values() { return &m_values; }
    IBuffer* Buffer() const { return m_buffer; }

private:
    bool Get(int32_t type, const char* what, RValue* out);
    IBuffer* m_buffer;
    BufferValueReader m_values;
    std::string m_fault;
};

// The text IBuffer::WriteString writes for a null text.
constexpr char SAVE_NULL_TEXT[] = "\x04";
