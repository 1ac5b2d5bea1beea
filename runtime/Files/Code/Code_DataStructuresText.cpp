// The data-structure text format: value records, the six containers' writers
// and readers, and the compact map text.
//
// Readers take nothing on trust: every count, slot count, grid size and
// array length is checked against the bytes left (a value record takes at
// least 4), a text longer than the bytes left keeps the bytes there are, a
// queue's head and end must lie inside its slots, and arrays nest at most
// DS_TEXT_MAX_DEPTH levels. The values are read aside first, so a refused
// text leaves the container as it was (a map has already been emptied, as
// reading a map always does).
#include "Support/Support_Data_StructuresText.h"

#include "Code/Code_MainArray.h"
#include "Base/Debug_Console.h"
#include "Hash.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Support/Support_Data_StructuresGrid.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresPriority.h"
#include "Support/Support_Data_StructuresQueue.h"
#include "Support/Support_Stream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The smallest value record: its kind word.
constexpr int64_t kMinRecord = 4;

// Markers: the kind's hundreds, then 3 for the current layout.
constexpr int32_t kStackMarker = 100;
constexpr int32_t kQueueMarker = 200;
constexpr int32_t kListMarker = 300;
constexpr int32_t kMapMarker = 400;
constexpr int32_t kPriorityMarker = 500;
constexpr int32_t kGridMarker = 600;
constexpr int32_t kCurrentLayout = 3;

// ---------------------------------------------------------------------------
// Writing

class Writer {
public:
    explicit Writer(CStream* stream) : m_stream(stream) {}

    void Value(const RValue* value, int32_t depth) {
        const int32_t kind = static_cast<int32_t>(value->kind & KIND_MASK);
        if (kind == KIND_ARRAY && (depth >= DS_TEXT_MAX_DEPTH || OnPath(value->pArray))) {
            m_stream->WriteInteger(KIND_UNDEFINED);
            return;
        }
        m_stream->WriteInteger(kind);
        switch (kind) {
        case KIND_NUMBER:
        case KIND_BOOL: m_stream->WriteReal(value->val); break;
        case KIND_STRING: m_stream->WriteString(value->pRefString ? value->pRefString->m_text : nullptr); break;
        case KIND_ARRAY: {
            const RValueArray* array = value->pArray;
            const int32_t count = array ? array->m_length : 0;
            m_stream->WriteInteger(count);
            m_path.push_back(array);
            for (int32_t i = 0; i < count; ++i) Value(&array->m_pArray[i], depth + 1);
            m_path.pop_back();
            break;
        }
        case KIND_PTR:
        case KIND_INT64:
        case KIND_REF: m_stream->WriteLong(value->v64); break;
        case KIND_UNDEFINED: break;
        case KIND_INT32: m_stream->WriteInteger(value->v32); break;
        default:
            LogConsole.Output("Attempting to WriteValue for unsupported type %d\n", static_cast<int32_t>(value->kind));
            break;
        }
    }

private:
    bool OnPath(const RValueArray* array) const {
        if (!array) return false;
        for (const RValueArray* seen : m_path)
            if (seen == array) return true;
        return false;
    }

    CStream* m_stream;
    // The arrays being written, outermost first.
    std::vector<const RValueArray*> m_path;
};

// A stream with the marker written, ready for the header.
struct RecordOut {
    explicit RecordOut(int32_t marker) : stream(0), writer(&stream) { stream.WriteInteger(marker + kCurrentLayout); }
    void Values(const RValue* values, int64_t count) {
        for (int64_t i = 0; i < count; ++i) writer.Value(&values[i], 0);
    }
    void Finish(char** out) { stream.ToHexString(out); }

    CStream stream;
    Writer writer;
};

// ---------------------------------------------------------------------------
// Reading

int64_t BytesLeft(const CStream* stream) {
    const int64_t left = static_cast<int64_t>(stream->GetCapacity()) - stream->GetPosition();
    return left > 0 ? left : 0;
}

class Reader {
public:
    Reader(CStream* stream, int32_t format) : m_stream(stream), m_format(format) {}

    const char* Problem() const { return m_problem; }

    bool Fail(const char* problem) {
        if (!m_problem) m_problem = problem;
        return false;
    }

    // A count the rest of the record can hold, `each` bytes at least per item.
    bool Fits(int64_t count, int64_t each, const char* what) {
        if (count < 0) return Fail(what);
        if (count > BytesLeft(m_stream) / each) return Fail(what);
        return true;
    }

    bool Value(RValue* cell, int32_t depth) {
        RValue_Free(cell);
        RValue_SetUndefined(cell);
        const int32_t kind = m_stream->ReadInteger();
        bool ok = true;
        switch (m_format) {
        case DS_VALUES_LEGACY: {
            // The kind and the number are not used: the value is the text.
            m_stream->ReadReal();
            ok = Text(cell);
            break;
        }
        case DS_VALUES_OLDEST:
            if (kind == KIND_NUMBER) SetNumber(cell, m_stream->ReadReal(), KIND_NUMBER);
            else if (kind == KIND_STRING) ok = Text(cell);
            else if (kind == KIND_ARRAY) ok = Rows(cell, m_stream->ReadInteger(), depth);
            else ZeroPayload(cell, kind);
            break;
        default: ok = Current(cell, kind, depth); break;
        }
        if (!ok) {
            RValue_Free(cell);
            RValue_SetUndefined(cell);
        }
        cell->flags = 0;
        return ok;
    }

    // Reads count records into a new vector of values (undefined to start).
    bool Values(std::vector<RValue>* values, int64_t count) {
        values->resize(static_cast<size_t>(count));
        for (RValue& value : *values) RValue_SetUndefined(&value);
        for (RValue& value : *values)
            if (!Value(&value, 0)) return false;
        return true;
    }

private:
    static void SetNumber(RValue* cell, double number, uint32_t kind) {
        cell->val = number;
        cell->flags = 0;
        cell->kind = kind;
    }

    // The oldest layout reads no payload for other kinds. Kinds for which
    // a zero payload is a value keep it; the others (structs, methods,
    // accessors, vectors, iterators, unknown words) would point at nothing
    // or could not be written back, so they read as undefined.
    static void ZeroPayload(RValue* cell, int32_t kind) {
        switch (kind) {
        case KIND_NULL:
        case KIND_PTR:
        case KIND_INT32:
        case KIND_INT64:
        case KIND_BOOL:
        case KIND_REF:
            cell->v64 = 0;
            cell->flags = 0;
            cell->kind = static_cast<uint32_t>(kind);
            break;
        default: RValue_SetUndefined(cell); break;
        }
    }

    bool Current(RValue* cell, int32_t kind, int32_t depth) {
        switch (kind) {
        case KIND_NUMBER:
        case KIND_BOOL: SetNumber(cell, m_stream->ReadReal(), static_cast<uint32_t>(kind)); return true;
        case KIND_STRING: return Text(cell);
        case KIND_ARRAY: {
            const int32_t mark = m_stream->ReadInteger();
            if (m_format == DS_VALUES_ROWS && mark != 1) return Rows(cell, mark, depth);
            const int32_t count = m_format == DS_VALUES_ROWS ? m_stream->ReadInteger() : mark;
            return Array(cell, count, depth);
        }
        case KIND_PTR:
        case KIND_INT64:
        case KIND_REF:
            cell->v64 = m_stream->ReadLong();
            cell->kind = static_cast<uint32_t>(kind);
            return true;
        case KIND_UNDEFINED: return true;
        case KIND_INT32:
            cell->v64 = 0;
            cell->v32 = m_stream->ReadInteger();
            cell->kind = KIND_INT32;
            return true;
        default:
            LogConsole.Output("Attempting to ReadValue for unsupported type %d\n", kind);
            return true;
        }
    }

    // A 32-bit length and that many bytes, or as many as the text has left;
    // the value is the text up to its first zero byte (the empty text for
    // length 0). A negative length is refused.
    bool Text(RValue* cell) {
        const int32_t length = m_stream->ReadInteger();
        if (length < 0) return Fail("a text has a negative length");
        const auto take = static_cast<int32_t>(std::min<int64_t>(length, BytesLeft(m_stream)));
        std::vector<char> text(static_cast<size_t>(take) + 1, '\0');
        if (take > 0) m_stream->ReadBytes(text.data(), take);
        RValue_InitString(cell, text.data());
        return true;
    }

    // A new array of count elements as the cell's value.
    RValueArray* NewArray(RValue* cell, int32_t count, int32_t depth) {
        if (depth >= DS_TEXT_MAX_DEPTH) {
            Fail("arrays are nested too deep");
            return nullptr;
        }
        if (!Fits(count, kMinRecord, "an array holds more values than the bytes left") || count > ARRAY_MAX_LENGTH) {
            Fail("an array holds more values than the bytes left");
            return nullptr;
        }
        RValueArray* array = Array_New(count);
        Array_SetResult(*cell, array);
        return array;
    }

    bool Array(RValue* cell, int32_t count, int32_t depth) {
        RValueArray* array = NewArray(cell, count, depth);
        if (!array) return false;
        GCContextScope context(array->m_pHolder);
        for (int32_t i = 0; i < count; ++i)
            if (!Value(&array->m_pArray[i], depth + 1)) return false;
        return true;
    }

    // An array of `rows` row arrays, each a count and its records.
    bool Rows(RValue* cell, int32_t rows, int32_t depth) {
        RValueArray* outer = NewArray(cell, rows, depth);
        if (!outer) return false;
        for (int32_t r = 0; r < rows; ++r) {
            RValue row;
            RValue_SetUndefined(&row);
            const bool ok = Array(&row, m_stream->ReadInteger(), depth + 1);
            {
                GCContextScope context(outer->m_pHolder);
                RValue* slot = &outer->m_pArray[r];
                RValue_Free(slot);
                RValue_Copy(slot, &row);
            }
            RValue_Free(&row);
            if (!ok) return false;
        }
        return true;
    }

    CStream* m_stream;
    int32_t m_format;
    const char* m_problem = nullptr;
};

// A decoded text with its marker read and the value format chosen; Ok() is
// false when the marker is not one of the container's three.
struct RecordIn {
    RecordIn(const char* text, int32_t marker, bool legacy) : stream(0), reader(&stream, DS_VALUES_CURRENT) {
        stream.FromHexString(text);
        const int32_t found = stream.ReadInteger();
        const int32_t layout = found - marker;
        ok = layout >= 1 && layout <= 3;
        const int32_t format = legacy ? DS_VALUES_LEGACY
                               : layout == 1 ? DS_VALUES_OLDEST
                               : layout == 2 ? DS_VALUES_ROWS
                                             : DS_VALUES_CURRENT;
        reader = Reader(&stream, format);
    }
    int32_t Int() { return stream.ReadInteger(); }
    bool Refuse(const char** problem) {
        if (problem) *problem = reader.Problem();
        return false;
    }

    CStream stream;
    Reader reader;
    bool ok = false;
};

void ReleaseAll(std::vector<RValue>* values) {
    for (RValue& value : *values) RValue_Free(&value);
    values->clear();
}

// Stores values[i] into cells[i] (cells that hold the number 0), giving the
// container its wrapper when a value needs one, and releases the values.
void StoreAll(std::vector<RValue>* values, RValue* cells, CDS_CollectorWrapper** wrapper, int32_t kind,
              void* container) {
    for (size_t i = 0; i < values->size(); ++i) {
        RValue* value = &(*values)[i];
        DS_WrapperFor(wrapper, kind, container, value);
        DS_StoreCell(&cells[i], value, *wrapper);
    }
    ReleaseAll(values);
}

}  // namespace

void WriteValue(CStream* stream, const RValue* value) { Writer(stream).Value(value, 0); }

bool ReadValue(RValue* cell, CStream* stream, int32_t format, const char** problem) {
    Reader reader(stream, format);
    const bool ok = reader.Value(cell, 0);
    if (problem) *problem = reader.Problem();
    return ok;
}

// ---------------------------------------------------------------------------
// Stack

void CDS_Stack::WriteToString(char** out) const {
    RecordOut record(kStackMarker);
    record.stream.WriteInteger(m_count);
    record.Values(m_values, m_count);
    record.Finish(out);
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy, const char** problem) {
    if (problem) *problem = nullptr;
    RecordIn in(text, kStackMarker, legacy);
    if (!in.ok) return false;
    const int32_t count = in.Int();
    std::vector<RValue> values;
    if (!in.reader.Fits(count, kMinRecord, "the count is larger than the bytes left") ||
        !in.reader.Values(&values, count)) {
        ReleaseAll(&values);
        return in.Refuse(problem);
    }
    Clear();
    if (count > 0) {
        if (!DS_ResizeCells(&m_values, 0, count)) {
            ReleaseAll(&values);
            return false;
        }
        m_capacity = count;
    }
    StoreAll(&values, m_values, &m_wrapper, DS_KIND_STACK, this);
    m_count = count;
    return true;
}

// ---------------------------------------------------------------------------
// Queue

void CDS_Queue::WriteToString(char** out) const {
    RecordOut record(kQueueMarker);
    record.stream.WriteInteger(m_end);
    record.stream.WriteInteger(m_head);
    record.stream.WriteInteger(m_capacity);
    record.Values(m_values, m_capacity);
    record.Finish(out);
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy, const char** problem) {
    if (problem) *problem = nullptr;
    RecordIn in(text, kQueueMarker, legacy);
    if (!in.ok) return false;
    const int32_t end = in.Int();
    const int32_t head = in.Int();
    const int32_t slots = in.Int();
    std::vector<RValue> values;
    bool ok = in.reader.Fits(slots, kMinRecord, "the slot count is larger than the bytes left");
    if (ok && !(head >= 0 && head <= end && end <= slots))
        ok = in.reader.Fail("the head and end do not lie inside the slots");
    if (!ok || !in.reader.Values(&values, slots)) {
        ReleaseAll(&values);
        return in.Refuse(problem);
    }
    // The slots outside head to end keep what the text holds, except texts
    // and arrays: an enqueue stores into such a slot without releasing it,
    // so they become the number 0, as dequeuing leaves a slot.
    for (int32_t i = 0; i < slots; ++i) {
        RValue* value = &values[static_cast<size_t>(i)];
        if ((i >= head && i < end) || !KindIsOwning(value->kind)) continue;
        RValue_Free(value);
        DS_ZeroCell(value);
    }
    Clear();
    if (!DS_ResizeCells(&m_values, 0, slots)) {
        ReleaseAll(&values);
        return false;
    }
    m_capacity = slots;
    StoreAll(&values, m_values, &m_wrapper, DS_KIND_QUEUE, this);
    m_end = end;
    m_head = head;
    return true;
}

// ---------------------------------------------------------------------------
// List

void CDS_List::WriteToString(char** out) const {
    RecordOut record(kListMarker);
    record.stream.WriteInteger(m_count);
    record.Values(m_values, m_count);
    record.Finish(out);
}

bool CDS_List::ReadFromString(const char* text, bool legacy, const char** problem) {
    if (problem) *problem = nullptr;
    RecordIn in(text, kListMarker, legacy);
    if (!in.ok) return false;
    const int32_t count = in.Int();
    std::vector<RValue> values;
    if (!in.reader.Fits(count, kMinRecord, "the count is larger than the bytes left") ||
        !in.reader.Values(&values, count)) {
        ReleaseAll(&values);
        return in.Refuse(problem);
    }
    Clear();
    if (!Reserve(count)) {
        ReleaseAll(&values);
        return false;
    }
    StoreAll(&values, m_values, &m_wrapper, DS_KIND_LIST, this);
    m_count = count;
    return true;
}

// ---------------------------------------------------------------------------
// Priority queue

void CDS_Priority::WriteToString(char** out) const {
    RecordOut record(kPriorityMarker);
    record.stream.WriteInteger(m_count);
    record.Values(m_priorities, m_count);
    record.Values(m_values, m_count);
    record.Finish(out);
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy, const char** problem) {
    if (problem) *problem = nullptr;
    RecordIn in(text, kPriorityMarker, legacy);
    if (!in.ok) return false;
    const int32_t count = in.Int();
    std::vector<RValue> priorities, values;
    if (!in.reader.Fits(count, 2 * kMinRecord, "the count is larger than the bytes left") ||
        !in.reader.Values(&priorities, count) || !in.reader.Values(&values, count)) {
        ReleaseAll(&priorities);
        ReleaseAll(&values);
        return in.Refuse(problem);
    }
    Clear();
    if (count > 0) {
        if (!DS_ResizeCells(&m_priorities, 0, count) || !DS_ResizeCells(&m_values, 0, count)) {
            ReleaseAll(&priorities);
            ReleaseAll(&values);
            Clear();
            return false;
        }
        m_priorityCapacity = m_valueCapacity = count;
    }
    StoreAll(&priorities, m_priorities, &m_wrapper, DS_KIND_PRIORITY, this);
    StoreAll(&values, m_values, &m_wrapper, DS_KIND_PRIORITY, this);
    m_count = count;
    return true;
}

// ---------------------------------------------------------------------------
// Grid

void CDS_Grid::WriteToString(char** out) const {
    RecordOut record(kGridMarker);
    record.stream.WriteInteger(m_width);
    record.stream.WriteInteger(m_height);
    // Column by column: x outer, y inner. A grid with an empty side has no
    // cells to walk, however long the other side.
    if (CellCount() > 0)
        for (int32_t x = 0; x < m_width; ++x)
            for (int32_t y = 0; y < m_height; ++y) record.writer.Value(Cell(x, y), 0);
    record.Finish(out);
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy, const char** problem) {
    if (problem) *problem = nullptr;
    RecordIn in(text, kGridMarker, legacy);
    if (!in.ok) return false;
    // A text that ends inside the size reads the missing sides as 0: a grid
    // with an empty side has no cells, however long the other.
    const int32_t width = in.Int();
    const int32_t height = in.Int();
    const int64_t cells = width > 0 && height > 0 ? static_cast<int64_t>(width) * height : 0;
    std::vector<RValue> values;
    bool ok = width >= 0 && height >= 0 && SizeAllowed(width, height);
    if (!ok) in.reader.Fail("the grid size is not a size a grid can have");
    ok = ok && in.reader.Fits(cells, kMinRecord, "the grid has more cells than the bytes left");
    if (!ok || !in.reader.Values(&values, cells)) {
        ReleaseAll(&values);
        return in.Refuse(problem);
    }
    SetSize(width, height);
    // The records come column by column; cell (x, y) is x + y * width. The
    // walk goes over the records read, never over a declared side: a grid
    // with an empty side has none, however long the other side.
    for (size_t i = 0; i < values.size(); ++i) {
        RValue* value = &values[i];
        const auto x = static_cast<int32_t>(static_cast<int64_t>(i) / height);
        const auto y = static_cast<int32_t>(static_cast<int64_t>(i) % height);
        DS_WrapperFor(&m_wrapper, DS_KIND_GRID, this, value);
        DS_StoreCell(Cell(x, y), value, m_wrapper);
    }
    ReleaseAll(&values);
    return true;
}

// ---------------------------------------------------------------------------
// Map

namespace {

// Keys that hash by the address of what they name: their buckets differ from
// run to run and from one read of a text to the next, and their records do
// not carry that address.
bool KeyHashesByAddress(const RValue* key) {
    switch (key->kind & KIND_MASK) {
    case KIND_ARRAY:
    case KIND_VEC3:
    case KIND_OBJECT:
    case KIND_VEC4:
    case KIND_VEC44:
    case KIND_ACCESSOR: return true;
    default: return false;
    }
}

// The bytes of one value record.
std::string RecordBytes(const RValue* value) {
    CStream stream;
    Writer(&stream).Value(value, 0);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetPosition()));
}

}  // namespace

// The pairs come in the map's iteration order, except those whose key hashes
// by address: they follow the others, ordered by their key's record bytes and
// then their value's, so that the same map always writes the same text.
void CDS_Map::WriteToString(char** out) const {
    RecordOut record(kMapMarker);
    record.stream.WriteInteger(Size());
    std::vector<std::pair<std::string, std::string>> byAddress;
    for (CHashNode* node = m_hash->First(); node; node = m_hash->Next(node)) {
        const CHashEntry* entry = node->Entry();
        if (KeyHashesByAddress(&entry->m_key)) {
            byAddress.emplace_back(RecordBytes(&entry->m_key), RecordBytes(&entry->m_value));
            continue;
        }
        record.writer.Value(&entry->m_key, 0);
        record.writer.Value(&entry->m_value, 0);
    }
    std::sort(byAddress.begin(), byAddress.end());
    for (const auto& [key, value] : byAddress) {
        record.stream.WriteBytes(key.data(), static_cast<int32_t>(key.size()));
        record.stream.WriteBytes(value.data(), static_cast<int32_t>(value.size()));
    }
    record.Finish(out);
}

namespace {

int UpperHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One field of the compact map text, characters [begin, end): a number (at
// most 16 digits, the double's bytes from the most significant down) or a
// text (two digits per byte). False for anything else.
bool CompactField(const char* begin, const char* end, bool isText, RValue* out) {
    const size_t digits = static_cast<size_t>(end - begin);
    for (const char* c = begin; c < end; ++c)
        if (UpperHexDigit(*c) < 0) return false;
    if (!isText) {
        if (digits > 16) return false;
        uint64_t bits = 0;
        for (size_t i = 0; i < digits; ++i) bits |= static_cast<uint64_t>(UpperHexDigit(begin[i])) << (60 - 4 * i);
        double number;
        std::memcpy(&number, &bits, sizeof number);
        out->val = number;
        out->flags = 0;
        out->kind = KIND_NUMBER;
        return true;
    }
    if (digits % 2 != 0) return false;
    std::vector<char> text(digits / 2 + 1, '\0');
    for (size_t i = 0; i < digits / 2; ++i)
        text[i] = static_cast<char>(UpperHexDigit(begin[2 * i]) << 4 | UpperHexDigit(begin[2 * i + 1]));
    RValue_InitString(out, text.data());
    return true;
}

bool IsCompactSeparator(char c) { return c == ',' || c == ':'; }

struct CompactEntry {
    RValue key;
    RValue value;
};

void ReleaseEntries(std::vector<CompactEntry>* entries) {
    for (CompactEntry& entry : *entries) {
        RValue_Free(&entry.key);
        RValue_Free(&entry.value);
    }
    entries->clear();
}

// Reads every entry of the compact text; false (nothing kept) when the text
// ends inside an entry or a field is not what its flag says.
bool ReadCompact(const char* text, std::vector<CompactEntry>* entries) {
    const char* end = text + std::strlen(text);
    const char* at = text;
    while (at < end) {
        const char flag = at[0];
        // The flag, then one skipped character (the colon of the first entry).
        if (end - at < 2) return false;
        at += 2;
        const char* keyBegin = at;
        while (at < end && !IsCompactSeparator(*at)) ++at;
        if (at == end) return false;
        const char* keyEnd = at++;
        const char* valueBegin = at;
        while (at < end && !IsCompactSeparator(*at)) ++at;
        const char* valueEnd = at;
        if (at < end) ++at;
        CompactEntry entry;
        RValue_SetUndefined(&entry.key);
        RValue_SetUndefined(&entry.value);
        const bool ok = CompactField(keyBegin, keyEnd, (flag & 1) != 0, &entry.key) &&
                        CompactField(valueBegin, valueEnd, (flag & 2) != 0, &entry.value);
        entries->push_back(entry);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool CDS_Map::ReadFromString(const char* text, const char** problem) {
    if (problem) *problem = nullptr;
    Clear();
    if (!text || text[0] == '\0' || text[1] == '\0') return false;
    if (text[1] == ':') {
        std::vector<CompactEntry> entries;
        if (!ReadCompact(text, &entries)) {
            ReleaseEntries(&entries);
            if (problem) *problem = "an entry of the compact text is damaged";
            return false;
        }
        // Appended as they come, without looking for an equal key: a key
        // given twice is stored twice and lookups find the first.
        for (CompactEntry& entry : entries) AppendEntry(DS_MapKeyHash(&entry.key), &entry.key, &entry.value);
        ReleaseEntries(&entries);
        return true;
    }
    RecordIn in(text, kMapMarker, false);
    if (!in.ok) return false;
    const int32_t count = in.Int();
    std::vector<RValue> pairs;
    if (!in.reader.Fits(count, 2 * kMinRecord, "the count is larger than the bytes left") ||
        !in.reader.Values(&pairs, 2 * static_cast<int64_t>(count))) {
        ReleaseAll(&pairs);
        return in.Refuse(problem);
    }
    // The map's add rule: the first value of a key stays.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) Add(&pairs[i], &pairs[i + 1]);
    ReleaseAll(&pairs);
    return true;
}
