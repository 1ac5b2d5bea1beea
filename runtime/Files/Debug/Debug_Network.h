// What servers opened for the debugger link call into it.
#pragma once
#include <cstdint>

class IBuffer;
class qbSocket;

// The sender of a debugger packet.
struct DebugSender {
    qbSocket* socket;
    uint8_t flag;
};

// One whole debugger packet (44-byte header form) of a debugger client.
void ProcessDebugPacket(DebugSender* sender, IBuffer* buffer, const uint8_t* packet, int32_t size);
void Debug_SetConnected(int32_t flag);
void Debug_ResetSession();
void Debug_SetPaused(int32_t flag);
void DebuggerDestroyIPSocket();
