// The typed functions behind the network built-ins (C++ and tests call them
// directly); each raises the built-in's errors.
#pragma once
#include <cstdint>

// A socket in the lowest free slot; with bind, its descriptor bound to the
// port. Its id, or -1.
int32_t Network_CreateSocket(int32_t type, bool bind, int32_t port);
// A server in the lowest free slot; its id, or -1.
int32_t Network_CreateServer(int32_t type, int32_t port, int32_t maxClients, bool raw);
// The four connects; argc is the built-in's argument count.
int32_t Network_Connect(int argc, int32_t id, const char* host, int32_t port, bool raw, bool async);
// The send paths; null bytes (no buffer, or a size outside it) send nothing
// and give -1.
int32_t Network_SendPacket(int32_t id, const uint8_t* bytes, int32_t size);
int32_t Network_SendRaw(int32_t id, const uint8_t* bytes, int32_t size, int32_t options);
int32_t Network_SendUdp(int32_t id, const char* host, int32_t port, int32_t buffer, const uint8_t* bytes, int32_t size,
                        bool framed);
int32_t Network_SendBroadcast(int32_t id, int32_t port, const uint8_t* bytes, int32_t size);
int32_t Network_SetTimeout(int32_t id, int32_t readMs, int32_t writeMs);
