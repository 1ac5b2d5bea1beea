// Fuzz target: any bytes as one debugger packet of the logged-in debugger,
// against a small running game. Replies are built and dropped; nothing may
// read or write outside the request, the game's tables or the reply. The
// collector runs after every input, as the game's frame runs it after the
// packets it took, so what a watch made does not pile up from input to input.
#include "Buffer/IBuffer.h"
#include "Code/VM_ExecException.h"
#include "Code/VM_ExecGC.h"
#include "Debug/Debug_Commands.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Network.h"
#include "FuzzSaveWorld.h"
#include "FuzzSupport.h"
#include "Instance/Instance_GC.h"
#include "Run/Run_PlatformReport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void DropReply(const uint8_t*, int32_t) {}
IBuffer* s_reply = nullptr;

void End() {
    Debug_ClearBreakpoints();
    Debug_ResetLinkState();
    delete s_reply;
    fuzz::SaveWorld_End();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Runner_InstallPlatformReporting();
    fuzz::QuietRuntime();
    g_GC.m_enabled = true;  // before the game starts, so that its instances are roots
    if (!fuzz::SaveWorld_Start()) std::abort();
    Debug_SetSendHook(&DropReply);
    s_reply = new CBuffer(1024, BUFFER_GROW, 1);
    std::atexit(&End);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    // An exact-size copy whose length word is the size, so the header passes
    // and the command's own checks are what the bytes meet.
    std::vector<uint8_t> packet(data, data + size);
    if (size >= 12) {
        const uint32_t words[3] = {0xBE11C0DEu, 44, static_cast<uint32_t>(size)};
        std::memcpy(packet.data(), words, sizeof words);
    }
    // Restart and quit change the run's course; they are left to the tests.
    uint32_t command = 0;
    if (size >= 16) std::memcpy(&command, packet.data() + 12, 4);
    if (command == 14 || command == 20) return 0;
    DebugSender sender{nullptr, 0};
    try {
        ProcessDebugPacket(&sender, s_reply, packet.data(), static_cast<int32_t>(packet.size()));
    } catch (const QBZKCException&) {
        // A runtime error a watch raised outside its silent evaluation.
    }
    Debug_ClearBreakpoints();
    Debug_SetPaused(0);
    Debug_ResetLinkState();
    GC_CollectAll();
    return 0;
}
