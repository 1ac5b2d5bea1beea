// Debugger packets: dispatch by command number, batches, and the query
// commands' replies. Every count, length and identity from a request is
// checked; a short or malformed request gets no reply and one log line.
#include "Debug/Debug_Packets.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Code/VM_Exec.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Network.h"
#include "Debug/Debug_Commands.h"
#include "Debug/Profiler.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Base/Run_Frame.h"
#include "Room/Room_Main.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "Base/GameFile.h"
#include "Support/Support_Data_StructuresGrid.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresPriority.h"
#include "Support/Support_Data_StructuresQueue.h"
#include "Support/Support_Data_StructuresRegistry.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes before a request's arguments: four 32-bit words holding the magic, the number 44, the
// packet's whole size and the command number.
constexpr int32_t kHeader = 16;
constexpr int32_t kWindow = 50;
// Most bytes of one buffer that a single entry of command 16 returns; page numbers in the request
// count in this unit.
constexpr int32_t kPage = 1024;

void Malformed(uint32_t command) { LogConsole.Output("Debugger: malformed request for command %u\n", command); }

// Expects a reply that starts with the magic and a placeholder word at offset 4. The write
// position is the total length, both words included, so it must still stand at the end of the
// reply when this runs.
void Send(DebugSender* sender, IBuffer* reply) {
    Debug_Patch(reply, 4, static_cast<uint32_t>(reply->m_Position));
    Debug_SendRaw(sender ? sender->socket : nullptr, reply->m_pData, reply->m_Position);
}

// ---- status (1)

void CmdStatus(DebugReader& in, IBuffer* reply) {
    uint32_t echo;
    int32_t flags;
    // A short request leaves through the reader's failed state: the handler just returns, and
    // ReplyToCommand then drops the reply. The other handlers here report failure the same way.
    if (!in.U32(&echo) || !in.S32(&flags)) return;
    // The parts from here on are written with no marker between them, so their order is the
    // reply's layout; moving one shifts whatever follows it.
    Buffer_PutU32(reply, WaitingForDebugger ? 1 : 0);
    Buffer_PutU32(reply, echo);
    Debug_WriteSamples(reply);
    Buffer_PutS32(reply, Run_GetFrameRate());
    uint64_t inUse, pooled, peak;
    Debug_GetMemoryFigures(&inUse, &pooled, &peak);
    // The game's memory: the link's own buffers (the reply, the server's
    // receive block, the console text) are left out.
    const uint64_t own = static_cast<uint64_t>(reply->m_Size) + static_cast<uint64_t>(Debug_ServerReceiveBlock()) +
                         g_DebugLink.consoleCapacity;
    // The figures are unsigned, so a plain subtraction would wrap when the link's own buffers
    // exceed the total: 1000 in use against 1200 own gives 0, not a huge number.
    Buffer_PutU32(reply, static_cast<uint32_t>(inUse > own ? inUse - own : 0));
    Buffer_PutU64(reply, pooled);
    Debug_WriteMessages(reply);
    Debug_WriteConsoleText(reply);
    // The two flag bits work in opposite senses: bit 0 set turns the profiler on, bit 1 set turns
    // the frame throttle off. Flags 0 therefore means no profiler and a throttled frame.
    Profiler::SetEnabled((flags & 1) != 0);
    g_DebugLink.frameThrottle = (flags & 2) == 0;
    // The size is asked for first to allocate the block, which is at least 4 bytes even for a
    // smaller answer. What goes into the reply is the count WriteDebugData returns, not this size.
    const int32_t size = Profiler::WriteDebugDataSize();
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(size > 4 ? size : 4), __FILE__, __LINE__, true));
    const int32_t written = Profiler::WriteDebugData(block);
    reply->WriteBytes(block, 1, written);
    MemoryManager::Free(block);
}

// ---- instances (7)

void CmdReadInstances(DebugReader& in, IBuffer* reply) {
    uint32_t n;
    // Count gets the bytes one entry takes, here a single 32-bit id, so the count is checked
    // before the loop, which does not test its own reads.
    if (!in.Count(&n, 4)) return;
    Buffer_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i) {
        int32_t id = 0;
        in.S32(&id);
        Buffer_PutU32(reply, static_cast<uint32_t>(id));
        // Negative ids skip the lookup and count as not found. Such an entry still gets its id and
        // a 0, so the reply holds exactly n entries in request order.
        CInstance* instance = id >= 0 ? Instance_FindById(id) : nullptr;
        if (instance == nullptr) {
            Buffer_PutU32(reply, 0);
            continue;
        }
        Buffer_PutU32(reply, 1);
        Debug_WriteInstance(reply, instance);
    }
}

// ---- structs (8)

void CmdReadStructs(DebugReader& in, IBuffer* reply) {
    uint32_t n;
    if (!in.Count(&n, 8)) return;
    Buffer_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t identity = 0;
        in.U64(&identity);
        Buffer_PutU64(reply, identity);
        // The identity comes from the client and is never used as a pointer directly; one that
        // does not resolve is answered with 0 and no variables.
        CObjectBase* object = Debug_ResolveStruct(identity);
        if (object == nullptr) {
            Buffer_PutU32(reply, 0);
            continue;
        }
        Buffer_PutU32(reply, 1);
        Debug_WriteStructVars(reply, object);
    }
}

// ---- state (11)

void CmdReadState(DebugReader& in, IBuffer* reply) {
    int32_t flags;
    if (!in.S32(&flags)) return;
    Buffer_PutU32(reply, WaitingForDebugger ? 1 : 0);
    // The reply has two forms, told apart by the word just written: the memory figures below are
    // added here only while the game is paused.
    if (!WaitingForDebugger) {
        Debug_WriteRunningState(reply, flags);
        return;
    }
    uint64_t inUse, pooled, peak;
    Debug_GetMemoryFigures(&inUse, &pooled, &peak);
    Buffer_PutU32(reply, static_cast<uint32_t>(inUse));
    Buffer_PutU64(reply, pooled);
    Debug_WriteState(reply, flags);
}

// ---- arrays (12)

void CmdReadArrays(DebugReader& in, IBuffer* reply) {
    uint32_t n;
    if (!in.Count(&n, 12)) return;
    Buffer_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t identity = 0;
        int32_t unused = 0;
        in.U64(&identity);
        // Has no effect on the answer, but must be read to bring the reader to the next 12-byte
        // entry.
        in.S32(&unused);
        Buffer_PutU64(reply, identity);
        RValueArray* array = Debug_ResolveArray(identity);
        // An unresolved identity and an array without storage both count as length 0, so the entry
        // keeps its three words and simply has no values. An array of 3 gives 3, 0, 3 and then
        // three values.
        const int32_t length = array != nullptr && array->m_pArray != nullptr ? array->m_length : 0;
        Buffer_PutU32(reply, static_cast<uint32_t>(length));
        Buffer_PutU32(reply, 0);
        Buffer_PutU32(reply, static_cast<uint32_t>(length));
        for (int32_t e = 0; e < length; ++e) Debug_WriteValue(reply, &array->m_pArray[e]);
    }
}

// ---- data structures (13, 17)

void CmdReadDataStructures(DebugReader& in, IBuffer* reply) {
    uint32_t n;
    if (!in.Count(&n, 12)) return;
    Buffer_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t kind = 0, index = 0;
        int32_t start = 0;
        in.U32(&kind);
        in.U32(&index);
        in.S32(&start);
        Buffer_PutU32(reply, kind);
        Buffer_PutU32(reply, index);
        // The echoed start is never below 0, while Debug_WriteDSWindow gets the number as sent:
        // for -5 the reply says 0 and the call receives -5.
        Buffer_PutU32(reply, static_cast<uint32_t>(start < 0 ? 0 : start));
        Debug_WriteDSWindow(reply, static_cast<int32_t>(kind), static_cast<int32_t>(index), start);
    }
}

// Reads five words and then the new value, whose form depends on the fifth: type 1 is followed by
// text, any other type by a double. The entry is only touched once the whole request has been
// read.
void CmdSetDataStructure(DebugReader& in, IBuffer* reply) {
    uint32_t kind, a, b, c, type;
    if (!in.U32(&kind) || !in.U32(&a) || !in.U32(&b) || !in.U32(&c) || !in.U32(&type)) return;
    RValue value{};
    if (type == 1) {
        char* text;
        if (!in.Text(&text)) return;
        RValue_SetString(&value, text);
        MemoryManager::Free(text);
    } else {
        double number;
        if (!in.F64(&number)) return;
        value.val = number;
        value.kind = KIND_NUMBER;
    }
    const bool set = Debug_SetDSEntry(static_cast<int32_t>(kind), static_cast<int32_t>(a), static_cast<int32_t>(b),
                                      static_cast<int32_t>(c), &value);
    // Released whether or not the entry was set. A refused set is still a valid request and is
    // answered with 0, unlike a short one, which gets no reply.
    RValue_Free(&value);
    Buffer_PutU32(reply, set ? 1 : 0);
}

// ---- buffers (16)

void CmdReadBuffers(DebugReader& in, IBuffer* reply, int32_t requestIndex) {
    uint32_t n;
    if (!in.Count(&n, 8)) return;
    Buffer_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i) {
        int32_t index = 0;
        uint32_t page = 0;
        in.S32(&index);
        in.U32(&page);
        Buffer_PutU32(reply, static_cast<uint32_t>(index));
        // The request itself sits in the buffer table while it is handled; its index is reported
        // as missing so that the client sees only the game's buffers.
        IBuffer* buffer = index == requestIndex ? nullptr : Buffer_Get(index);
        if (buffer == nullptr) {
            Buffer_PutU32(reply, DEBUG_MISSING);
            continue;
        }
        const int64_t size = buffer->m_Size;
        // Widened before multiplying, since a large page number times 1024 does not fit in 32
        // bits.
        int64_t offset = static_cast<int64_t>(page) * kPage;
        // A page past the end falls back to the last one holding data. With 2500 bytes, page 9
        // (offset 9216) becomes offset 2048 and count 452; with exactly 2048 bytes it becomes
        // 1024, a full page. An empty buffer gives offset 0 and count 0.
        if (offset >= size) offset = size > 0 ? (size - 1) / kPage * kPage : 0;
        const int64_t count = std::clamp<int64_t>(size - offset, 0, kPage);
        Buffer_PutU32(reply, static_cast<uint32_t>(size));
        Buffer_PutU32(reply, static_cast<uint32_t>(buffer->m_Type));
        Buffer_PutU32(reply, static_cast<uint32_t>(buffer->m_Alignment));
        Buffer_PutU32(reply, static_cast<uint32_t>(buffer->m_Position));
        Buffer_PutU32(reply, static_cast<uint32_t>(offset));
        Buffer_PutU32(reply, static_cast<uint32_t>(count));
        if (count > 0) reply->WriteBytes(buffer->m_pData + offset, 1, static_cast<int32_t>(count));
    }
}

// ---- surfaces (18)

void CmdReadSurfaces(DebugReader& in, IBuffer* reply) {
    uint32_t n;
    if (!in.Count(&n, 8)) return;
    Buffer_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = 0, which = 0;
        in.U32(&id);
        in.U32(&which);
        Debug_WriteSurfacePixels(reply, static_cast<int32_t>(id), which != 0);
    }
}

}  // namespace

// Runs one command's reader; false when the request was short or malformed.
bool Debug_ReadCommand(uint32_t command, IBuffer* reply, DebugReader& in, int32_t requestIndex) {
    // Command 19 has no case here, so a batch inside a batch is logged as unknown instead of
    // recursing.
    switch (command) {
    case 1: CmdStatus(in, reply); break;
    case 7: CmdReadInstances(in, reply); break;
    case 8: CmdReadStructs(in, reply); break;
    case 10: Debug_CmdEvaluateWatches(in, reply); break;
    case 11: CmdReadState(in, reply); break;
    case 12: CmdReadArrays(in, reply); break;
    case 13: CmdReadDataStructures(in, reply); break;
    // Reached for an entry of a batch; ProcessDebugPacket answers a command 15 sent on its own.
    case 15: Buffer_PutU32(reply, DEBUG_MISSING); break;
    case 16: CmdReadBuffers(in, reply, requestIndex); break;
    case 17: CmdSetDataStructure(in, reply); break;
    case 18: CmdReadSurfaces(in, reply); break;
    default: LogConsole.Output("Debug_ReadCommand: unknown command %u\n", command); break;
    }
    return in.Ok();
}

namespace {

// Builds the whole reply before sending any of it, for a single command or a batch. Arguments are
// read from the packet itself, not from the copy.
void ReplyToCommand(uint32_t command, DebugSender* sender, IBuffer* reply, const uint8_t* packet, int32_t size) {
    // The request as a buffer of the table, so that a buffer read can tell it apart.
    auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(size), __FILE__, __LINE__, false));
    std::memcpy(copy, packet, static_cast<size_t>(size));
    const int32_t requestIndex = Buffer_CreateFromMemory(copy, size, true, 1, 1);
    reply->Seek(0, 0);
    Buffer_PutU32(reply, DEBUG_MAGIC);
    // Placeholder for the total size, which Send fills in.
    Buffer_PutU32(reply, 0);
    Buffer_PutU32(reply, command);
    DebugReader in(packet, size, kHeader);
    bool ok = true;
    if (command == 19) {
        uint32_t n;
        // Each sub-command takes at least its own number.
        ok = in.Count(&n, 4);
        if (ok) Buffer_PutU32(reply, n);
        // All sub-commands share one reader, each starting where the previous one stopped. The
        // first failure ends the loop and costs the whole batch its reply, including parts already
        // written.
        for (uint32_t i = 0; ok && i < n; ++i) {
            uint32_t sub;
            ok = in.U32(&sub);
            if (!ok) break;
            Buffer_PutU32(reply, sub);
            ok = Debug_ReadCommand(sub, reply, in, requestIndex);
        }
    } else {
        ok = Debug_ReadCommand(command, reply, in, requestIndex);
    }
    // Runs before the result is tested, so a malformed request releases its copy too. The copy
    // goes through its table entry if it got one, otherwise directly, never both.
    if (requestIndex >= 0) Buffer_Delete(requestIndex);
    else MemoryManager::Free(copy);
    if (!ok) {
        Malformed(command);
        return;
    }
    Send(sender, reply);
}

}  // namespace

void ProcessDebugPacket(DebugSender* sender, IBuffer* reply, const uint8_t* packet, int32_t size) {
    uint32_t words[4];
    if (packet == nullptr || size < kHeader) {
        LogConsole.Output("Debugger: short packet of %d bytes\n", size);
        return;
    }
    // Copied out because the packet pointer need not be aligned for 32-bit reads; the length test
    // above guarantees the 16 bytes.
    std::memcpy(words, packet, sizeof words);
    // The stated size must match exactly, so a packet with trailing bytes is refused as well as a
    // cut one. The second word must be 44, yet arguments are read from offset 16.
    if (words[0] != DEBUG_MAGIC || words[1] != 44 || words[2] != static_cast<uint32_t>(size)) {
        LogConsole.Output("Debugger: malformed packet header\n");
        return;
    }
    const uint32_t command = words[3];
    DebugLink& link = g_DebugLink;
    switch (command) {
    case 2: Debug_SendGameData(sender, reply); break;
    case 3: Debug_SetPaused(1); break;
    case 4: Debug_SetPaused(0); break;
    case 6: {
        DebugReader in(packet, size, kHeader);
        uint32_t kind;
        if (!in.U32(&kind)) {
            Malformed(command);
            break;
        }
        Debug_BeginStep(static_cast<int32_t>(kind));
        break;
    }
    case 9: Debug_SetBreakpoints(packet, size); break;
    case 14:
        // Breakpoints are suspended and taken out before the restart is requested and a paused
        // game let go, so that it does not stop at one of them on its way.
        g_VMBreakpointsSuspended = true;
        VM_RemoveBreakpoints();
        Command_RestartGame();
        if (WaitingForDebugger) Debug_SetPaused(0);
        break;
    case 15: {
        reply->Seek(0, 0);
        Buffer_PutU32(reply, DEBUG_MAGIC);
        // This reply is always four words, so its size is written at once and Send's patching is
        // not needed.
        Buffer_PutU32(reply, 16);
        Buffer_PutU32(reply, 15);
        Buffer_PutU32(reply, DEBUG_MISSING);
        Debug_SendRaw(sender ? sender->socket : nullptr, reply->m_pData, 16);
        break;
    }
    case 20:
        // Only records the wish; nothing is shut down from inside the packet handler.
        link.quitRequested = true;
        LogConsole.Output("Got Debugger quit command\n");
        break;
    case 21: {
        // Unlike the query replies this one carries no command word: the file follows the magic
        // and size directly. A 100-byte file makes 108 bytes; without a file a single 0 follows,
        // 12 bytes in all.
        reply->Seek(0, 0);
        Buffer_PutU32(reply, DEBUG_MAGIC);
        Buffer_PutU32(reply, 0);
        int32_t length = 0;
        const uint8_t* file = DebugInfo_GetFile(&length);
        if (file != nullptr && length > 0) reply->WriteBytes(file, 1, length);
        else Buffer_PutU32(reply, 0);
        LogConsole.Output("Debug_SendQBDebug: packet size %d\n", reply->m_Position);
        Send(sender, reply);
        break;
    }
    case 1:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 16:
    case 17:
    case 18:
    case 19: ReplyToCommand(command, sender, reply, packet, size); break;
    default: LogConsole.Output("ProcessDebugPacket called with unknown command %u\n", command); break;
    }
}
