// The game-data packet: the code buffers, objects with their events,
// scripts, built-in functions and user variables, rooms with creation code
// and time lines, with the code identities later requests refer to.
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_Variable.h"
#include "Code/VMBuffer.h"
#include "Debug/Debug_Commands.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Network.h"
#include "Debug/Debug_Packets.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Layout.h"
#include "Room/Room_Main.h"
#include "Base/GameFile.h"
#include "Runner/Runner_FormInternal.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Main.h"

#include <cstring>

namespace {

constexpr uint32_t kProtocolVersion = 18;
constexpr uint32_t kPlatform = 3;
// Each object carries this many event lists, empty ones included, so a list's position is its
// event type.
constexpr int32_t kEventTypes = 15;

// Answers 0 for null code as well as for code without bytecode, so WriteTimelines can pass its
// result on unchecked.
uint64_t IdentityOf(const CCode* code) {
    return code != nullptr && code->m_pBytecode != nullptr ? Debug_CodeIdentity(code->m_pBytecode->m_bytecode) : 0;
}

// Where the code's first instruction lies in its bytecode: a child function
// starts inside the bytecode it shares with its parent, other codes at 0.
uint32_t EntryOffsetOf(const CCode* code) {
    FormCodeEntry entry;
    return Form_GetCodeEntry(code->m_index, &entry) ? entry.m_parentOffset : 0;
}

// The count goes out before the walk and is not patched afterwards, so g_CodeObjectCount has to
// equal the length of the list. The console line reports what the walk really found.
void WriteCodeBuffers(IBuffer* reply) {
    Buffer_PutU32(reply, static_cast<uint32_t>(g_CodeObjectCount));
    int32_t written = 0;
    for (CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext, ++written) {
        Buffer_PutU32(reply, static_cast<uint32_t>(code->m_index));
        Debug_WriteString(reply, code->m_name);
    }
    DebugConsole->Output("%d code buffers added (%d)\n", written, reply->m_Position);
}

void WriteObjects(IBuffer* reply) {
    // Empty object slots are skipped, so the number of entries is known only at the end: the
    // placeholder keeps its place and Debug_Patch fills it in.
    const int32_t count = Debug_Placeholder(reply);
    uint32_t objects = 0;
    for (int32_t index = 0; index < ObjectCount; ++index) {
        CGameObject* object = Object_Data(index);
        if (object == nullptr) continue;
        ++objects;
        // The index is sent with each entry because skipped slots make position and object index
        // differ.
        Buffer_PutU32(reply, static_cast<uint32_t>(index));
        // Only these six flag bits leave the runtime; whatever else m_flags holds is masked away.
        Buffer_PutU32(reply, object->m_flags & (OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_PERSISTENT |
                                               OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE | OBJECT_MANAGED));
        Buffer_PutU32(reply, static_cast<uint32_t>(object->m_spriteIndex));
        Buffer_PutU32(reply, static_cast<uint32_t>(object->m_maskIndex));
        Buffer_PutU32(reply, static_cast<uint32_t>(object->m_depth));
        Buffer_PutU32(reply, static_cast<uint32_t>(object->m_parentIndex));
        Debug_WriteString(reply, object->m_pName);
        for (int32_t type = 0; type < kEventTypes; ++type) {
            const int32_t events = Debug_Placeholder(reply);
            uint32_t n = 0;
            // The event table is scanned once per type, which groups its entries. With slots of
            // types 3, 0 and 3, list 0 gets one entry, list 3 gets two and the others a count of
            // 0.
            for (int32_t i = 0; i < object->m_events.Capacity(); ++i) {
                const auto& slot = object->m_events.Slot(i);
                if (slot.hash == 0 || slot.v == nullptr || EventKeyType(slot.k) != type) continue;
                const CCode* code = slot.v->m_pCode;
                // Skipping happens before anything is written and before n grows, so the patched
                // count matches the entries that follow it.
                if (code == nullptr) continue;
                Buffer_PutU32(reply, static_cast<uint32_t>(EventKeySubtype(slot.k)));
                Buffer_PutU32(reply, static_cast<uint32_t>(code->m_index));
                Buffer_PutU64(reply, IdentityOf(code));
                Debug_WriteString(reply, code->m_name);
                ++n;
            }
            Debug_Patch(reply, events, n);
        }
    }
    Debug_Patch(reply, count, objects);
}

void WriteScripts(IBuffer* reply) {
    const int32_t count = Debug_Placeholder(reply);
    uint32_t n = 0;
    // One entry per slot of the script table, empty slots too, so that an
    // entry's position is its script id.
    for (int32_t i = 0; i < Script_Main_number; ++i, ++n) {
        const Script_Class* script = Script_Main_scripts != nullptr ? Script_Main_scripts[i] : nullptr;
        const CCode* code = script != nullptr ? script->GetCode() : nullptr;
        if (code != nullptr) {
            // Code without bytecode (run natively) has identity 0.
            const uint64_t identity = IdentityOf(code);
            // The top bit is cleared: index 5 stays 5, while -1 would go out as 0x7FFFFFFF.
            Buffer_PutU32(reply, static_cast<uint32_t>(code->m_index) & 0x7FFFFFFFu);
            Buffer_PutU64(reply, identity);
            // The address of the first instruction: identity 0x1000 with an entry offset of 0x40
            // gives 0x1040. Identity 0 stays 0, so an offset never appears without bytecode to
            // apply it to.
            Buffer_PutU64(reply, identity != 0 ? identity + EntryOffsetOf(code) : 0);
        } else if (script != nullptr && script->m_pCompiled != nullptr) {
            // A compiled script: its code index, no bytecode.
            Buffer_PutU32(reply, static_cast<uint32_t>(script->CodeIndex()) & 0x7FFFFFFFu);
            Buffer_PutU64(reply, 0);
            Buffer_PutU64(reply, 0);
        } else {
            // The marker stands alone here, without the two 64-bit words of the other branches;
            // the name follows in all three cases.
            Buffer_PutU32(reply, DEBUG_MISSING);
        }
        const char* name = Script_Main_names != nullptr ? Script_Main_names[i] : nullptr;
        // The name table wins over the script's own name, which is used when the table or its
        // entry is null.
        Debug_WriteString(reply, name != nullptr ? name : script != nullptr ? script->m_pName : nullptr);
    }
    Debug_Patch(reply, count, n);
}

void WriteFunctions(IBuffer* reply) {
    Buffer_PutU32(reply, static_cast<uint32_t>(g_BuiltinFunctionCount));
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        const char* name = nullptr;
        BuiltinFunction function;
        int argCount;
        GetBuiltinFunction(i, &name, &function, &argCount);
        Debug_WriteString(reply, name);
    }
    // The second list holds the user variables: slot number, then name.
    const int32_t count = Debug_Placeholder(reply);
    const VariableNameList& names = Variable_ActiveUserNames();
    uint32_t n = 0;
    for (int32_t i = 0; i < names.m_count; ++i) {
        const char* name = names.Get(i);
        if (name == nullptr) continue;
        // The slot comes from i and not from n, since null names are skipped. Names {a, null, c}
        // go out as the first user slot and the one two above it, with a count of 2.
        Buffer_PutS32(reply, i + VARIABLE_SLOT_USER);
        Debug_WriteString(reply, name);
        ++n;
    }
    Debug_Patch(reply, count, n);
    // The bound uses m_count, not n, so a named slot behind a gap still lies below it.
    g_DebugKnownNames = VARIABLE_SLOT_USER + names.m_count;
}

void WriteRooms(IBuffer* reply) {
    // Instance names come from the debug file's table, in order across all rooms.
    uint32_t named = 0;
    const int32_t rooms = Room_GetCount();
    // A negative count is sent as 0; cast directly it would become a huge unsigned number while
    // the loop below wrote no rooms.
    Buffer_PutU32(reply, static_cast<uint32_t>(rooms > 0 ? rooms : 0));
    for (int32_t r = 0; r < rooms; ++r) {
        CRoom* room = Room_GetData(r);
        // A null room still gets an entry, so that an entry's position is the room's index.
        Debug_WriteString(reply, room != nullptr ? Room_GetName(r) : nullptr);
        const CCode* creation = room != nullptr ? room->m_pCreationCode : nullptr;
        if (creation == nullptr) {
            // No identity follows the marker here, unlike in WriteTimelines, where one is written
            // either way.
            Buffer_PutU32(reply, DEBUG_MISSING);
        } else {
            Buffer_PutU32(reply, static_cast<uint32_t>(creation->m_index));
            Buffer_PutU64(reply, IdentityOf(creation));
        }
        const int32_t count = Debug_Placeholder(reply);
        uint32_t n = 0;
        // The null test belongs to the loop condition: a null room writes no instances and its
        // count is patched to 0.
        for (int32_t i = 0; room != nullptr && i < room->InstanceRecordCount(); ++i) {
            const uint8_t* record = room->InstanceRecord(i);
            if (record == nullptr) continue;
            int32_t slot, id;
            // The fields are copied out because a raw byte record promises no alignment for a
            // 32-bit read.
            std::memcpy(&slot, record + FormLayout::Room::InstCreationCode, 4);
            std::memcpy(&id, record + FormLayout::Room::InstId, 4);
            const CCode* code = slot >= 0 ? Code_GetCodeObject(slot) : nullptr;
            if (code == nullptr) continue;
            Buffer_PutU32(reply, static_cast<uint32_t>(code->m_index));
            Buffer_PutU64(reply, IdentityOf(code));
            // The counter moves only for instances that have creation code, and it is not reset
            // per room. If room 0 has two such instances they take names 0 and 1, and room 1
            // starts at name 2. A new skip must therefore come before this line or keep the
            // numbering in step.
            Debug_WriteString(reply, DebugInfo_GetInstanceName(named++));
            Buffer_PutU32(reply, static_cast<uint32_t>(id));
            ++n;
        }
        Debug_Patch(reply, count, n);
    }
}

void WriteTimelines(IBuffer* reply) {
    const int32_t lines = Timeline_Count();
    Buffer_PutU32(reply, static_cast<uint32_t>(lines > 0 ? lines : 0));
    for (int32_t t = 0; t < lines; ++t) {
        CTimeline* line = Timeline_GetData(t);
        Debug_WriteString(reply, line != nullptr ? Timeline_GetName(t) : nullptr);
        const int32_t moments = line != nullptr ? line->GetMomentCount() : 0;
        // A null time line writes 0 moments but keeps its entry, so positions stay equal to time
        // line indices.
        Buffer_PutU32(reply, static_cast<uint32_t>(moments));
        for (int32_t m = 0; m < moments; ++m) {
            Buffer_PutU32(reply, static_cast<uint32_t>(line->GetMomentTime(m)));
            // The lowest bit tells the two kinds of entry apart, so it has to be tested before the
            // value is used as a pointer.
            const uintptr_t entry = line->GetEvent(m);
            // Odd entries name a script; others are event records with code.
            const CCode* code = entry != 0 && (entry & 1) == 0 ? reinterpret_cast<const CEvent*>(entry)->m_pCode : nullptr;
            Buffer_PutU32(reply, code != nullptr ? static_cast<uint32_t>(code->m_index) : DEBUG_MISSING);
            // Written for script entries and empty ones too, as 0, so every moment has the same
            // size.
            Buffer_PutU64(reply, IdentityOf(code));
        }
    }
}

}  // namespace

// Rewrites the buffer from its start, so earlier contents are lost. Each section opens with a tag
// whose bytes spell its name from the high byte down, and the sections must keep this order
// because nothing in the packet says where the next one starts.
void Debug_SendGameData(DebugSender* sender, IBuffer* reply) {
    reply->Seek(0, 0);
    Buffer_PutU32(reply, DEBUG_MAGIC);
    // Holds the place of the packet's size, at byte offset 4 right after the magic.
    Buffer_PutU32(reply, 0);
    Buffer_PutU32(reply, 2);
    Buffer_PutU32(reply, 0x5645525Fu);  // VER_
    Buffer_PutU32(reply, kProtocolVersion);
    Buffer_PutU32(reply, kPlatform);
    Buffer_PutU32(reply, 0x434F4445u);  // CODE
    WriteCodeBuffers(reply);
    Buffer_PutU32(reply, 0x4F424A5Fu);  // OBJ_
    WriteObjects(reply);
    Buffer_PutU32(reply, 0x53435254u);  // SCRT
    WriteScripts(reply);
    Buffer_PutU32(reply, 0x46554E43u);  // FUNC
    WriteFunctions(reply);
    Buffer_PutU32(reply, 0x43434F44u);  // CCOD
    WriteRooms(reply);
    Buffer_PutU32(reply, 0x544D4C4Eu);  // TMLN
    WriteTimelines(reply);
    // Has to follow the last section, since only then is the write position the size of the whole
    // packet.
    Debug_Patch(reply, 4, static_cast<uint32_t>(reply->m_Position));
    // Without a sender the socket is null, and Debug_SendRaw then delivers the packet only if a
    // send hook is set.
    Debug_SendRaw(sender != nullptr ? sender->socket : nullptr, reply->m_pData, reply->m_Position);
}
