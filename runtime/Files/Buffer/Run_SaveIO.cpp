// Typed writes and checked reads of saved games.
#include "Buffer/Run_SaveIO.h"

#include "Code/Code_MainConvert.h"
#include "MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void SaveOut::Put(int32_t type, RValue* value) {
    // Failure is sticky: a later successful write does not clear it, so callers can write
    // everything and ask Failed() once.
    if (m_buffer->Write(type, value) != BUFFER_WRITE_OK) m_failed = true;
}

void SaveOut::S32(int32_t value) { m_values.WriteS32(value); }
void SaveOut::U32(uint32_t value) { m_values.WriteU32(value); }
void SaveOut::F64(double value) { m_values.WriteF64(value); }

void SaveOut::F32(float value) {
    RValue v;
    v.val = value;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    Put(BUFFER_F32, &v);
}

void SaveOut::Text(const char* text) {
    if (m_buffer->WriteString(text) != BUFFER_WRITE_OK) m_failed = true;
}

bool SaveIn::Fail(const char* format, ...) {
    // Later faults are usually consequences of the first, which therefore stays.
    if (!m_fault.empty()) return false;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Ok() tests for an empty fault, so an empty message must be replaced or the failure would go
    // unseen.
    m_fault = text[0] != '\0' ? text : "damaged";
    return false;
}

int64_t SaveIn::Left() const {
    // Measured to m_Size, not to the used size.
    const int64_t left = static_cast<int64_t>(m_buffer->m_Size) - m_buffer->m_Position;
    return left > 0 ? left : 0;
}

bool SaveIn::Get(int32_t type, const char* what, RValue* out) {
    RValue_SetUndefined(out);
    // After a fault the buffer is not touched again, so its position stays put.
    if (!Ok()) return false;
    if (m_buffer->Read(type, out) != 0) return Fail("it ends inside %s", what);
    return true;
}

int32_t SaveIn::S32(const char* what) {
    RValue v;
    if (!Get(BUFFER_S32, what, &v)) return 0;
    // Both an integer and a real result from the buffer are accepted.
    return KindOf(v) == KIND_INT32 ? v.v32 : static_cast<int32_t>(RValue_ToReal(&v));
}

uint32_t SaveIn::U32(const char* what) {
    RValue v;
    if (!Get(BUFFER_U32, what, &v)) return 0;
    return KindOf(v) == KIND_INT64 ? static_cast<uint32_t>(v.v64) : static_cast<uint32_t>(RValue_ToReal(&v));
}

float SaveIn::F32(const char* what) {
    RValue v;
    if (!Get(BUFFER_F32, what, &v)) return 0.0f;
    return static_cast<float>(v.val);
}

double SaveIn::F64(const char* what) {
    RValue v;
    if (!Get(BUFFER_F64, what, &v)) return 0.0;
    return v.val;
}

std::string SaveIn::Text(const char* what, bool* present) {
    if (present) *present = false;
    if (!Ok()) return {};
    char* text = m_buffer->ReadString();
    if (!text) {
        Fail("it ends inside %s", what);
        return {};
    }
    // The string takes its own copy, so the buffer's block can be freed at once.
    std::string out(text);
    MemoryManager::Free(text);
    // An empty text counts as present; only the mark does not.
    if (present) *present = out != SAVE_NULL_TEXT;
    return out;
}

int32_t SaveIn::Count(const char* what, int64_t minBytes) {
    const int32_t count = S32(what);
    if (!Ok()) return 0;
    if (count < 0) return Fail("%s is %d", what, count), 0;
    // With 100 bytes left and minBytes 8, up to 12 items pass and 13 is a fault. Dividing avoids
    // the overflow that count * minBytes could cause.
    if (minBytes > 0 && count > Left() / minBytes)
        return Fail("%s %d does not fit in the %lld bytes left", what, count, static_cast<long long>(Left())), 0;
    return count;
}
