// The debugger protocol's reader and writers, values, and the opaque
// identities of structs, arrays and code.
#include "Debug/Debug_Packets.h"

#include "Buffer/IBuffer.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainCodeObject.h"
#include "Base/Code_Value.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecInternal.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Runner/Runner_FormInternal.h"

#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------
// Reader

bool DebugReader::Take(uint32_t n, const uint8_t** out) {
    // The comparison runs in 64 bits, so a request for 4294967295 bytes cannot turn negative and
    // pass. On failure *out and m_at stay as they were.
    if (!m_ok || m_at < 0 || static_cast<uint64_t>(n) > static_cast<uint64_t>(m_size - m_at)) {
        // Once m_ok is false, later reads fail too, even ones that would fit, so a caller may read
        // several fields and test Ok() once at the end.
        m_ok = false;
        return false;
    }
    *out = m_bytes + m_at;
    m_at += static_cast<int32_t>(n);
    return true;
}

bool DebugReader::U32(uint32_t* out) {
    const uint8_t* p;
    if (!Take(4, &p)) return false;
    // Copied instead of read through a cast pointer, because a field can start at any byte offset
    // and may be misaligned.
    std::memcpy(out, p, 4);
    return true;
}

bool DebugReader::S32(int32_t* out) {
    const uint8_t* p;
    if (!Take(4, &p)) return false;
    std::memcpy(out, p, 4);
    return true;
}

bool DebugReader::U64(uint64_t* out) {
    const uint8_t* p;
    if (!Take(8, &p)) return false;
    std::memcpy(out, p, 8);
    return true;
}

bool DebugReader::F64(double* out) {
    const uint8_t* p;
    if (!Take(8, &p)) return false;
    std::memcpy(out, p, 8);
    return true;
}

bool DebugReader::Bytes(uint32_t n, const uint8_t** out) { return Take(n, out); }

bool DebugReader::Text(char** out) {
    uint32_t n;
    const uint8_t* p;
    // The count includes the NUL, so an empty text has n = 1 and n = 0 is refused. U32 succeeded
    // in that case, so m_ok has to be cleared here.
    if (!U32(&n) || n == 0 || !Take(n, &p)) {
        m_ok = false;
        return false;
    }
    const uint32_t length = n - 1;
    auto* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    // With n = 4, three bytes are copied and the fourth, whatever it holds, gives way to the NUL
    // written below.
    std::memcpy(text, p, length);
    text[length] = '\0';
    *out = text;
    return true;
}

bool DebugReader::Count(uint32_t* out, uint32_t entrySize) {
    if (!U32(out)) return false;
    // Multiplied in 64 bits: 0x40000000 entries of 8 bytes would wrap to 0 in 32 bits and pass.
    // *out is filled even when the answer is false.
    if (static_cast<uint64_t>(*out) * entrySize > static_cast<uint64_t>(Remaining())) m_ok = false;
    return m_ok;
}

// ---------------------------------------------------------------------------
// Writers

void Debug_WriteString(IBuffer* reply, const char* text) {
    if (text == nullptr) text = "<null>";
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    // "abc" goes out as 4, its three bytes and the NUL, the form DebugReader::Text reads.
    Buffer_PutU32(reply, length + 1);
    reply->WriteBytes(text, 1, static_cast<int32_t>(length + 1));
}

int32_t Debug_Placeholder(IBuffer* reply) {
    // Taken before the write moves the position. Debug_Patch adds the offset to m_pData only when
    // it runs, so the storage may move in between.
    const int32_t at = reply->m_Position;
    Buffer_PutU32(reply, 0);
    return at;
}

void Debug_Patch(IBuffer* reply, int32_t offset, uint32_t value) {
    if (offset >= 0 && offset + 4 <= reply->m_Size) std::memcpy(reply->m_pData + offset, &value, 4);
}

void Debug_WriteValue(IBuffer* reply, const RValue* value) {
    // The whole kind word is sent, but the payload is chosen by its low 28 bits. The payload has
    // no length of its own, so the receiver must derive its size from the kind.
    Buffer_PutU32(reply, value->kind);
    switch (value->kind & 0x0FFFFFFFu) {
    case KIND_NUMBER:
    case KIND_BOOL: Buffer_PutF64(reply, value->val); break;
    case KIND_STRING:
        Debug_WriteString(reply, value->pRefString != nullptr ? value->pRefString->m_text : nullptr);
        break;
    case KIND_ARRAY: Buffer_PutU64(reply, value->pArray != nullptr ? Debug_ArrayIdentity(value->pArray) : 0); break;
    case KIND_PTR: Buffer_PutU64(reply, 0); break;
    case KIND_INT64: Buffer_PutU64(reply, static_cast<uint64_t>(value->v64)); break;
    case KIND_REF: Buffer_PutU64(reply, static_cast<uint64_t>(value->v64)); break;
    case KIND_OBJECT:
        // A null object still sends both fields as zeros, so an object payload keeps its 12 bytes.
        Buffer_PutU64(reply, value->pObj != nullptr ? Debug_StructIdentity(value->pObj) : 0);
        Buffer_PutS32(reply, value->pObj != nullptr ? value->pObj->m_objectKind : 0);
        break;
    case KIND_INT32: Buffer_PutS32(reply, value->v32); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Struct identities

uint64_t Debug_StructIdentity(const CObjectBase* object) {
    if (object->m_handle < 0) return 0;
    // Handle 5 with stamp 2 gives 0x0000000200000005.
    return (static_cast<uint64_t>(object->m_creationCycle) << 32) | static_cast<uint32_t>(object->m_handle);
}

CObjectBase* Debug_ResolveStruct(uint64_t identity) {
    const uint32_t handle = static_cast<uint32_t>(identity);
    const GCObjectTable& table = g_GCObjectTable;
    if (identity == 0 || handle >= static_cast<uint32_t>(table.m_capacity) || table.m_slots == nullptr) return nullptr;
    CObjectBase* object = table.m_slots[handle];
    if (object == nullptr || !object->IsAlive() || object->m_handle != static_cast<int32_t>(handle)) return nullptr;
    // A slot can be filled again after its object dies. The stamp comparison refuses an old
    // identity when the slot's new object carries a different stamp.
    if (object->m_creationCycle != static_cast<uint32_t>(identity >> 32)) return nullptr;
    if (object->m_objectKind < 0 || object->m_objectKind >= 30) return nullptr;
    return object;
}

// ---------------------------------------------------------------------------
// Array identities

namespace {
// An entry's position plus one is its identity, so entries must not be removed or reordered one at
// a time.
struct HeldArray {
    RValueArray* array;
    CObjectBase* holder;
    bool rooted;  // the table made the holder a root
};
std::vector<HeldArray>& HeldArrays() {
    static std::vector<HeldArray> held;
    return held;
}
}  // namespace

uint64_t Debug_ArrayIdentity(RValueArray* array) {
    auto& held = HeldArrays();
    for (size_t i = 0; i < held.size(); ++i)
        if (held[i].array == array) return i + 1;
    CObjectBase* holder = array->m_pHolder;
    bool rooted = false;
    // A holder that is already a root is left alone and marked not rooted, so that releasing the
    // table does not remove a root made elsewhere.
    if (holder != nullptr && g_pGCRootSet != nullptr && !g_pGCRootSet->m_set->Contains(holder)) {
        GC_AddRoot(holder);
        rooted = true;
    }
    held.push_back({array, holder, rooted});
    return held.size();
}

RValueArray* Debug_ResolveArray(uint64_t identity) {
    auto& held = HeldArrays();
    if (identity == 0 || identity > held.size()) return nullptr;
    return held[identity - 1].array;
}

void Debug_ReleaseArrays() {
    auto& held = HeldArrays();
    for (HeldArray& entry : held)
        if (entry.rooted && g_pGCRootSet != nullptr) g_pGCRootSet->m_set->Remove(entry.holder);
    // Numbering starts again at 1 after this, so an identity given out earlier must not be used
    // any more: it could resolve to a different array.
    held.clear();
}

// ---------------------------------------------------------------------------
// Code identities

namespace {
// The bytecode block of a code entry of the game data.
bool EntryBlock(int32_t index, const uint8_t** start, uint32_t* length) {
    FormCodeEntry entry;
    if (index < 0 || index >= g_CodeCount || !Form_GetCodeEntry(index, &entry) || entry.m_bytecode == nullptr) return false;
    *start = entry.m_bytecode;
    *length = entry.m_length;
    return true;
}
}  // namespace

uint64_t Debug_CodeIdentity(const uint8_t* bytecode) {
    if (bytecode == nullptr) return 0;
    // The first entry whose block holds the address: a child function's
    // bytes lie inside its parent's block, so both share the parent's number.
    for (int32_t index = 0; index < g_CodeCount; ++index) {
        const uint8_t* start;
        uint32_t length;
        // An entry without bytecode is passed over but keeps its index, so numbers stay tied to
        // positions in the game data.
        if (!EntryBlock(index, &start, &length)) continue;
        // The end is exclusive. An address 16 bytes into the block of entry 2 gives number 3 and
        // offset 16: 0x0000000300000010.
        if (bytecode >= start && bytecode < start + length)
            return (static_cast<uint64_t>(index + 1) << 32) | static_cast<uint32_t>(bytecode - start);
    }
    return 0;
}

uint8_t* Debug_ResolveCode(uint64_t identity) {
    const uint64_t number = identity >> 32;
    const uint32_t offset = static_cast<uint32_t>(identity);
    const uint8_t* start;
    uint32_t length;
    if (number == 0 || number > static_cast<uint64_t>(g_CodeCount) ||
        !EntryBlock(static_cast<int32_t>(number - 1), &start, &length))
        return nullptr;
    if ((offset & 3) != 0 || offset >= length) return nullptr;
    // Only an instruction start: walk the block (a breakpoint word stands for its saved one).
    uint32_t at = 0;
    // Instructions of 4, 8 and 4 bytes start at 0, 4 and 12. Asking for offset 8 leaves the walk
    // at 12, which differs from 8, so the answer is null.
    while (at < offset && at + 4 <= length) {
        uint32_t word;
        std::memcpy(&word, start + at, 4);
        // Without the saved word the length would be that of the break word, and every later start
        // could be misjudged.
        if (word == kVMBreakWord) VM_BreakpointSavedWord(start + at, &word);
        at += VM_InstructionLength(word);
    }
    if (at != offset || offset + 4 > length) return nullptr;
    return const_cast<uint8_t*>(start + offset);
}
