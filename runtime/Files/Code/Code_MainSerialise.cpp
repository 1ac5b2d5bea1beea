// Value serialisation into bytes and back.
#include "Code/Code_MainSerialise.h"

#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Byte blocks

ByteWriter::~ByteWriter() { MemoryManager::Free(m_data); }

// Keeps m_size at or below m_capacity, so the subtraction cannot wrap. The first block has 64
// bytes and later ones double: with 60 of 64 bytes used, a write of 10 finds 4 free, and 128
// leaves 68, which is enough.
void ByteWriter::WriteBytes(const void* bytes, uint32_t count) {
    if (m_capacity - m_size < count) {
        uint32_t capacity = m_capacity != 0 ? m_capacity : 64;
        while (capacity - m_size < count) capacity *= 2;
        m_data = static_cast<uint8_t*>(MemoryManager::Realloc(m_data, capacity, __FILE__, __LINE__));
        m_capacity = capacity;
    }
    std::memcpy(m_data + m_size, bytes, count);
    m_size += count;
}

// The bytes are copied as they lie in memory, so the byte order is the machine's own; the reader
// copies them back the same way.
void ByteWriter::WriteU32(uint32_t value) { WriteBytes(&value, 4); }
void ByteWriter::WriteS32(int32_t value) { WriteBytes(&value, 4); }
void ByteWriter::WriteF64(double value) { WriteBytes(&value, 8); }
void ByteWriter::WriteU64(uint64_t value) { WriteBytes(&value, 8); }
void ByteWriter::WriteString(const char* text) {
    // A null text becomes a lone zero byte, so ReadString still finds a terminator and gives an
    // empty text.
    if (text == nullptr) text = "";
    WriteBytes(text, static_cast<uint32_t>(std::strlen(text)) + 1);
}

// All or nothing: a short read moves neither the position nor the output. Comparing against the
// remainder avoids the overflow that position plus count could have.
bool ByteReader::Take(void* out, uint32_t count) {
    if (m_size - m_position < count) return false;
    std::memcpy(out, m_data + m_position, count);
    m_position += count;
    return true;
}

bool ByteReader::ReadU32(uint32_t* value) { return Take(value, 4); }
bool ByteReader::ReadS32(int32_t* value) { return Take(value, 4); }
bool ByteReader::ReadF64(double* value) { return Take(value, 8); }
bool ByteReader::ReadU64(uint64_t* value) { return Take(value, 8); }

char* ByteReader::ReadString() {
    const uint8_t* start = m_data + m_position;
    // The search is bounded by the bytes left, so a text without a terminator fails with the
    // position unchanged. For "abc" the length is 3, and 4 bytes are copied and skipped.
    const void* end = std::memchr(start, 0, m_size - m_position);
    if (end == nullptr) return nullptr;
    const uint32_t length = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - start);
    auto* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(text, start, length + 1);
    m_position += length + 1;
    return text;
}

// ---------------------------------------------------------------------------
// Values

namespace {

void Serialise(const RValue* value, ValueWriter* writer, int32_t depth) {
    const uint32_t kind = KindOf(*value);
    // At the limit only a kind word is written, one the reader takes without payload, so the
    // stream stays in step. Only arrays recurse, so only they are tested.
    if (kind == KIND_ARRAY && depth >= SERIALISE_MAX_DEPTH) {
        writer->WriteU32(KIND_UNDEFINED);
        return;
    }
    writer->WriteU32(value->kind);
    switch (kind) {
    case KIND_NUMBER:
    case KIND_BOOL: writer->WriteF64(value->val); break;
    case KIND_STRING:
        writer->WriteString(value->pRefString != nullptr ? value->pRefString->m_text : nullptr);
        break;
    case KIND_ARRAY: {
        // An array value without a record is written as an empty array, so
        // that a reader finds the length it expects.
        const RValueArray* array = value->pArray;
        const int32_t length = array != nullptr ? array->m_length : 0;
        writer->WriteS32(length);
        for (int32_t i = 0; i < length; ++i) Serialise(&array->m_pArray[i], writer, depth + 1);
        break;
    }
    case KIND_PTR:
    case KIND_INT64:
    case KIND_REF: writer->WriteU64(static_cast<uint64_t>(value->v64)); break;
    case KIND_INT32: writer->WriteS32(value->v32); break;
    // The other kinds are their kind word alone. Deserialise must then read no payload for them
    // either, or everything after would be misread.
    default: break;
    }
}

// The smallest number of bytes a serialised value takes: its kind word.
constexpr uint64_t kMinValueSize = 4;

// Kinds without a payload set only the kind word, so value must arrive with its payload cleared;
// RValue_Deserialise does that for the outermost value.
bool Deserialise(RValue* value, ValueReader* reader, int32_t depth) {
    uint32_t kind;
    if (!reader->ReadU32(&kind)) return false;
    switch (kind) {
    case KIND_NUMBER:
    case KIND_BOOL: {
        double number;
        if (!reader->ReadF64(&number)) return false;
        value->val = number;
        value->kind = kind;
        return true;
    }
    case KIND_STRING: {
        char* text = reader->ReadString();
        if (text == nullptr) return false;
        RValue_InitString(value, text);
        // ReadString's copy belongs to the caller and is released once the string value has been
        // built.
        MemoryManager::Free(text);
        return true;
    }
    case KIND_ARRAY: {
        int32_t length;
        if (!reader->ReadS32(&length)) return false;
        // Checked before allocating, so a damaged length cannot ask for a huge block: with 40
        // bytes left at most 10 elements fit, and a length of 1000000 is refused. The negative
        // test comes first because the cast would turn such a length into a large one.
        if (depth >= SERIALISE_MAX_DEPTH || length < 0 ||
            static_cast<uint64_t>(length) > reader->Remaining() / kMinValueSize || length > ARRAY_MAX_LENGTH)
            return false;
        RValueArray* array = RValueArray_Create();
        // Attached before any element is read, so that if one fails RValue_Deserialise can reach
        // the outermost array through the value and free it.
        value->pArray = array;
        value->kind = KIND_ARRAY;
        if (length > 0) {
            array->m_pArray = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * static_cast<size_t>(length),
                                                                        __FILE__, __LINE__, true));
            array->m_length = length;
            array->m_capacity = length;
        }
        for (int32_t i = 0; i < length; ++i) {
            RValue* element = &array->m_pArray[i];
            // Cases such as the numbers write only payload and kind, so the flags word has to be
            // set here.
            element->flags = 0;
            if (!Deserialise(element, reader, depth + 1)) {
                RValue_SetUndefined(element);
                return false;
            }
        }
        return true;
    }
    case KIND_PTR:
    case KIND_INT64:
    case KIND_REF: {
        uint64_t payload;
        if (!reader->ReadU64(&payload)) return false;
        value->v64 = static_cast<int64_t>(payload);
        value->kind = kind;
        return true;
    }
    case KIND_INT32: {
        int32_t payload;
        if (!reader->ReadS32(&payload)) return false;
        // v32 covers half of the payload; clearing v64 first leaves the other half zero.
        value->v64 = 0;
        value->v32 = payload;
        value->kind = kind;
        return true;
    }
    case KIND_UNDEFINED:
    case KIND_NULL:
    case KIND_UNSET: value->kind = kind; return true;
    // A struct is written without its object and reads back as a null
    // struct (which prints "null" and is refused where a struct is read).
    case KIND_OBJECT: value->kind = kind; return true;
    // The vector, accessor and iterator kinds' payloads are pointers that
    // nothing else leaves null: they read back as undefined.
    case KIND_VEC3:
    case KIND_VEC4:
    case KIND_VEC44:
    case KIND_ACCESSOR:
    case KIND_ITERATOR: value->kind = KIND_UNDEFINED; return true;
    // The payload size of an unknown kind is unknown too, so it cannot be skipped and the whole
    // read fails.
    default: return false;
    }
}

}  // namespace

void RValue_Serialise(const RValue* value, ValueWriter* writer) { Serialise(value, writer, 0); }

bool RValue_Deserialise(RValue* value, ValueReader* reader) {
    // Saved because Deserialise may go through helpers that set the whole value; it is put back on
    // success and failure alike.
    const uint32_t flags = value->flags;
    value->v64 = 0;
    value->kind = KIND_UNDEFINED;
    const bool ok = Deserialise(value, reader, 0);
    if (!ok) {
        // Releases whatever part was built before the failure, then leaves a clean undefined.
        RValue_Free(value);
        value->v64 = 0;
        value->kind = KIND_UNDEFINED;
    }
    value->flags = flags;
    return ok;
}
