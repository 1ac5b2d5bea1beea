// The network built-ins: sockets and servers in the socket table, the four
// connects, the send paths, name resolution, destroying, time-outs and the
// network settings. Each works under "SocketMutex".
#include "Function/Function_Network.h"

#include "Networking/Network_Table.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "MemoryManager.h"
#include "Networking/Sockets/qbSocketM.h"
#include "Networking/qbServer.h"
#include "Networking/qbSocket.h"
#include "Networking/qbSocketRely.h"
#include "Base/Run_Options.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Gives scripts their sockets as ids, which are indexes into g_SocketTable, each slot holding a
// client socket or a server. The F_ built-ins read the arguments, store a failure result and pass
// plain values to the Network_ functions, which take the SocketLock, look the id up and call the
// qbSocket or qbServer behind it. Whether a socket was connected raw is remembered in m_raw, and
// the packet and raw sends compare themselves with it. Network_InitFunctions must run before
// sockets are made, since it clears the table and registers the built-ins.
enum : int32_t {
    kConfigTimeout = 0,
    kConfigAsyncConnect = 1,
    kConfigReliableOn = 2,
    kConfigReliableOff = 3,
    kConfigNoLinger = 4,
    kConfigWsProtocol = 5,
    kConfigMulticastOn = 6,
    kConfigMulticastOff = 7,
};
// Values of the options argument of network_send_raw. They exclude each other: their sum, 3, is
// refused by F_NetworkSendRaw, and 0 stands for no option given.
enum : int32_t { kSendBinary = 1, kSendText = 2 };
constexpr int32_t kClientReceiveBuffer = 65536;

// The interfaces are read on first need; later calls find them read and do nothing.
void EnsureInterfaces() {
    if (!Network_InterfacesRead()) Network_InitInterfaces();
}

// The bytes of a buffer argument and the size to send: null when the buffer
// does not exist or the size lies outside it.
const uint8_t* BufferBytes(int argc, RValue* args, int index, int32_t size) {
    IBuffer* buffer = Buffer_Get(QBGetRefChecked(argc, args, index, REFTYPE_BUFFER, nullptr, 0, 0));
    // The size may equal the buffer's size but not exceed it: for a 16-byte buffer 16 is accepted
    // and 17 gives null. The senders turn null into a result of -1.
    if (buffer == nullptr || size < 0 || size > buffer->m_Size) return nullptr;
    return buffer->m_pData;
}

// The range test must come first, since it guards the table accesses after it.
bool IsServer(int32_t id) {
    return id >= 0 && id < NETWORK_MAX_SOCKETS && g_SocketTable[id].inUse && g_SocketTable[id].server != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sockets and servers

int32_t Network_CreateSocket(int32_t type, bool bind, int32_t port) {
    EnsureInterfaces();
    if (type == eSocketType_bluetooth) {
        RuntimeError_Printf("Error: Bluetooth not yet implemented");
        return -1;
    }
    const int32_t id = Network_AllocSocket();
    if (id < 0) {
        RuntimeError_Printf("Cannot allocate any more sockets");
        return -1;
    }
    SocketLock lock;
    auto* socket = new qbSocket(type);
    // The socket goes into its slot before it is created and bound, so FreeSocket can clean up by
    // id if the bind fails.
    g_SocketTable[id].socket = socket;
    socket->m_id = id;
    socket->AllocReceiveBuffer(kClientReceiveBuffer);
    if (!bind) {
        // Without a bind, only datagram sockets of a type up to 5 are created at once; the others
        // get their id and buffer here with no Create call.
        if (Socket_IsDatagram(type) && type <= 5) socket->Create();
        return id;
    }
    socket->Create();
    // Type 3 is created but not bound, so the port has no effect for it.
    if (type != 3) {
        sockaddr_in6 address;
        Network_BindAddress(&address, port, false);
        // A socket left without a descriptor fails its bind too, with the
        // bind's log line.
        if (socket->Bind(&address, sizeof address) != 0) {
            // A failed bind frees the slot along with the socket, so the id is not lost to later
            // calls.
            FreeSocket(id);
            return -1;
        }
    }
    return id;
}

int32_t Network_CreateServer(int32_t type, int32_t port, int32_t maxClients, bool raw) {
    EnsureInterfaces();
    // Accepted counts run from 1 up to and including kDefaultMaxClients; this test and the next
    // reject what lies on either side.
    if (maxClients >= qbServer::kDefaultMaxClients + 1) {
        RuntimeError_Printf("Maximum number of clients for server must be less than %d on this platform",
                            qbServer::kDefaultMaxClients);
        return -1;
    }
    if (maxClients <= 0) {
        RuntimeError_Printf("Maximum number of clients for server cannot be less than 1");
        return -1;
    }
    if (type == eSocketType_bluetooth) {
        RuntimeError_Printf("Error: Bluetooth not yet implemented");
        return -1;
    }
    if (type == eSocketType_wss) {
        RuntimeError_Printf("Error: WSS not yet implemented");
        return -1;
    }
    // Held from taking the slot until the server has its id, so other code under the lock does not
    // see a half-made server.
    SocketLock lock;
    const int32_t id = Network_AllocSocket();
    if (id < 0) {
        RuntimeError_Printf("Cannot allocate anymore sockets");
        return -1;
    }
    auto* server = new qbServer(raw);
    g_SocketTable[id].server = server;
    if (server->Open(type, port, maxClients, false) != 0) {
        delete server;
        // Allocation had marked the slot as taken. Resetting it by hand after the delete makes it
        // available again and leaves no pointer to the deleted server.
        g_SocketTable[id] = SocketSlot{false, false, nullptr, nullptr};
        return -1;
    }
    // The id is set only once the server is open, so a server that failed to open never gets one.
    server->SetId(id);
    return id;
}

// ---------------------------------------------------------------------------
// Connecting

// raw: no handshake; async: the outcome arrives as a type-4 event and the
// result is the id.
int32_t Network_Connect(int argc, int32_t id, const char* host, int32_t port, bool raw, bool async) {
    EnsureInterfaces();
    // Only connects with a handshake check the argument count; a wrong count gives 0 there, while
    // a bad socket id below gives -1.
    if (!raw && argc != 3) {
        RuntimeError_Printf("Illegal argument count");
        return raw ? -1 : 0;
    }
    SocketLock lock;
    qbSocket* socket = Network_SocketOf(id);
    if (socket == nullptr) {
        RuntimeError_Printf("Illegal socket index");
        return -1;
    }
    // Remembered for the sends: Network_SendPacket and Network_SendRaw log a warning when a stream
    // socket is used with the other family of calls.
    socket->m_raw = raw;
    if (!async) {
        // Only a raw connect on a socket that is not a WebSocket goes straight to Connect. A raw
        // WebSocket still takes ConnectWrap, with the handshake argument off.
        if (raw && !Socket_IsWebSocket(socket->m_type)) return socket->Connect(host, port);
        return socket->ConnectWrap(host, port, !raw);
    }
    // ConnectWrap gets no async argument, so the global setting is switched on just for this call
    // and then put back. The lock is held throughout, and F_NetworkSetConfig changes the same
    // setting under that lock.
    const bool saved = g_network_async_connect;
    g_network_async_connect = true;
    const int32_t result = socket->ConnectWrap(host, port, !raw);
    g_network_async_connect = saved;
    // The script gets the id so that it can match the later event: for socket 3, a ConnectWrap
    // result of 0 is returned as 3, and a negative one as -1.
    return result >= 0 ? id : -1;
}

// ---------------------------------------------------------------------------
// Sending

int32_t Network_SendPacket(int32_t id, const uint8_t* bytes, int32_t size) {
    SocketLock lock;
    qbSocket* socket = Network_SocketOf(id);
    if (socket == nullptr) return -1;
    // Mixing the two families is only reported in the log; the packet is still sent. Datagram
    // sockets are not checked.
    if (Socket_IsStream(socket->m_type) && socket->m_raw)
        LogConsole.Output("WARNING: network_send_packet() called on RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    if (bytes == nullptr) return -1;
    // The third argument marks a framed packet and the fourth a text message, so packets travel as
    // framed binary. Network_SendRaw passes false for the third.
    if (Socket_IsWebSocket(socket->m_type)) return socket->SendWebSocket(bytes, size, true, false);
    return socket->SendPacket(bytes, size);
}

int32_t Network_SendRaw(int32_t id, const uint8_t* bytes, int32_t size, int32_t options) {
    SocketLock lock;
    qbSocket* socket = Network_SocketOf(id);
    if (socket == nullptr) return -1;
    if (Socket_IsStream(socket->m_type) && !socket->m_raw)
        LogConsole.Output("WARNING: network_send_raw() called on NON-RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    if (bytes == nullptr) return -1;
    // The binary and text options choose a WebSocket message type, so they are errors on other
    // sockets. With no option, the bytes go out there as they are.
    if (!Socket_IsWebSocket(socket->m_type)) {
        if (options == kSendBinary) {
            RuntimeError_Printf("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
            return -1;
        }
        if (options == kSendText) {
            RuntimeError_Printf("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
            return -1;
        }
        return socket->Send(bytes, size);
    }
    // Only the text option makes a text message; with no option the bytes are sent as binary.
    return socket->SendWebSocket(bytes, size, false, options == kSendText);
}

int32_t Network_SendUdp(int32_t id, const char* host, int32_t port, int32_t buffer, const uint8_t* bytes, int32_t size,
                        bool framed) {
    SocketLock lock;
    qbSocket* socket = Network_SlotSocket(id);
    if (socket == nullptr || bytes == nullptr) return -1;
    // The reliable layer takes the buffer's id instead of its bytes, which is why both are passed
    // in. It is used only for framed sends from a client socket's slot; a raw send bypasses it
    // even when m_reliable is set. Indexing the table is fine here because the lookup above has
    // already accepted the id.
    if (framed && g_SocketTable[id].socket != nullptr && socket->m_reliable) return RELY_Send(id, host, port, buffer, size);
    return socket->SendUDP(host, port, bytes, size, framed);
}

int32_t Network_SendBroadcast(int32_t id, int32_t port, const uint8_t* bytes, int32_t size) {
    SocketLock lock;
    qbSocket* socket = Network_SlotSocket(id);
    if (socket == nullptr) {
        LogConsole.Output("network_send_broadcast - invalid socket ID specified (%d)\n", id);
        return -1;
    }
    // Broadcasting exists only for datagrams, so stream sockets are refused with a log line
    // instead of a script error.
    if (Socket_IsStream(socket->m_type)) {
        LogConsole.Output("network_send_broadcast - can only send broadcast on UDP sockets\n");
        return -1;
    }
    if (bytes == nullptr) return -1;
    const int32_t r = socket->SendBroadcast(port, bytes, size);
    // On success the answer is the size the script asked for, not the count from the socket: a
    // 10-byte broadcast gives 10. Negative codes are passed on unchanged.
    return r < 0 ? r : size;
}

// ---------------------------------------------------------------------------
// Settings

int32_t Network_SetTimeout(int32_t id, int32_t readMs, int32_t writeMs) {
    // An id without a socket gives 0, not the -1 used by the send functions.
    if (Network_SlotSocket(id) == nullptr) return 0;
    SocketLock lock;
    return Network_SlotSocket(id)->SetTimeouts(readMs, writeMs);
}

namespace {

void F_NetworkCreateSocket(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The failure value is stored before the arguments are read, so the result is defined even if
    // reading one of them cuts the call short. The other built-ins here that return a number do
    // the same.
    Result_SetReal(result, -1);
    Result_SetReal(result, Network_CreateSocket(QBGetInt32(argc, args, 0), false, 0));
}

void F_NetworkCreateSocketExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    Result_SetReal(result, Network_CreateSocket(QBGetInt32(argc, args, 0), true, QBGetInt32(argc, args, 1)));
}

// Shared by the plain and the raw variant, which differ only in the flag handed on to qbServer.
void CreateServer(RValue& result, int argc, RValue* args, bool raw) {
    Result_SetReal(result, -1);
    Result_SetReal(result, Network_CreateServer(QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1),
                                                QBGetInt32(argc, args, 2), raw));
}
void F_NetworkCreateServer(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { CreateServer(r, argc, args, false); }
void F_NetworkCreateServerRaw(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { CreateServer(r, argc, args, true); }

void Connect(RValue& result, int argc, RValue* args, bool raw, bool async) {
    // The starting value depends on the variant: the blocking connect with a handshake starts from
    // 0, the raw and async ones from -1.
    Result_SetReal(result, raw || async ? -1 : 0);
    const int32_t id = QBGetInt32(argc, args, 0);
    const char* host = QBGetString(argc, args, 1);
    Result_SetReal(result, Network_Connect(argc, id, host, QBGetInt32(argc, args, 2), raw, async));
}
void F_NetworkConnect(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { Connect(r, argc, args, false, false); }
void F_NetworkConnectAsync(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { Connect(r, argc, args, false, true); }
void F_NetworkConnectRaw(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { Connect(r, argc, args, true, false); }
void F_NetworkConnectRawAsync(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { Connect(r, argc, args, true, true); }

void F_NetworkSendPacket(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    // The size is read first because BufferBytes checks it against the buffer before giving out a
    // pointer.
    const int32_t size = QBGetInt32(argc, args, 2);
    Result_SetReal(result, Network_SendPacket(QBGetInt32(argc, args, 0), BufferBytes(argc, args, 1, size), size));
}

void F_NetworkSendRaw(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const int32_t options = argc >= 4 ? QBGetInt32(argc, args, 3) : 0;
    // 1 + 2 = 3 means both options were combined and gets its own message; larger values are
    // rejected just below as unknown.
    if (options == kSendBinary + kSendText) {
        RuntimeError_Printf("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
        return;
    }
    if (options > kSendBinary + kSendText) {
        RuntimeError_Printf("network_send_raw() - Invalid 'options' parameter");
        return;
    }
    const int32_t id = QBGetInt32(argc, args, 0);
    // An id outside the table ends the call with the -1 stored above and no error message.
    if (id < 0 || id >= NETWORK_MAX_SOCKETS) return;
    const int32_t size = QBGetInt32(argc, args, 2);
    Result_SetReal(result, Network_SendRaw(id, BufferBytes(argc, args, 1, size), size, options));
}

void SendUdp(RValue& result, int argc, RValue* args, bool framed) {
    Result_SetReal(result, -1);
    const int32_t id = QBGetInt32(argc, args, 0);
    const char* host = QBGetString(argc, args, 1);
    const int32_t port = QBGetInt32(argc, args, 2);
    // The id is kept as well as the bytes, because the reliable path in Network_SendUdp needs the
    // buffer itself. BufferBytes still checks the size for both paths.
    const int32_t buffer = QBGetRefChecked(argc, args, 3, REFTYPE_BUFFER, nullptr, 0, 0);
    const int32_t size = QBGetInt32(argc, args, 4);
    Result_SetReal(result, Network_SendUdp(id, host, port, buffer, BufferBytes(argc, args, 3, size), size, framed));
}
void F_NetworkSendUdp(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { SendUdp(r, argc, args, true); }
void F_NetworkSendUdpRaw(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { SendUdp(r, argc, args, false); }

void F_NetworkSendBroadcast(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    EnsureInterfaces();
    const int32_t id = QBGetInt32(argc, args, 0);
    const int32_t port = QBGetInt32(argc, args, 1);
    const int32_t buffer = QBGetRefChecked(argc, args, 2, REFTYPE_BUFFER, nullptr, 0, 0);
    // Here an unknown buffer raises a script error, whereas a size outside an existing buffer only
    // leads to -1 further down.
    if (Buffer_Get(buffer) == nullptr) {
        RuntimeError_Printf("Illegal Buffer ID");
        return;
    }
    const int32_t size = QBGetInt32(argc, args, 3);
    Result_SetReal(result, Network_SendBroadcast(id, port, BufferBytes(argc, args, 2, size), size));
}

void F_NetworkResolve(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    EnsureInterfaces();
    char* text = Network_ResolveToString(QBGetString(argc, args, 0));
    // A null answer is replaced so that RValue_SetString gets a real string. The text must be
    // freed after this call and not before, since the result is made from it.
    RValue_SetString(&result, text != nullptr ? text : "");
    MemoryManager::Free(text);
}

void F_NetworkDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) { FreeSocket(QBGetInt32(argc, args, 0)); }

void F_NetworkSetTimeout(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    Result_SetReal(result, Network_SetTimeout(QBGetInt32(argc, args, 0), QBGetInt32(argc, args, 1),
                                              QBGetInt32(argc, args, 2)));
}

// The first two options change settings shared by the sockets and take a value as their second
// argument. The others take a socket id there and act on that socket alone. The result stays 0
// except for the linger option, which returns the socket's own answer.
void F_NetworkSetConfig(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    const int32_t option = QBGetInt32(argc, args, 0);
    SocketLock lock;
    if (option == kConfigTimeout) {
        g_network_connect_timeout = QBGetInt32(argc, args, 1);
        return;
    }
    if (option == kConfigAsyncConnect) {
        g_network_async_connect = QBGetBool(argc, args, 1);
        return;
    }
    // The unknown options are sorted out before argument 1 is read as a socket id, so 8 gives this
    // error whatever follows it.
    if (option < kConfigTimeout || option > kConfigMulticastOff) {
        RuntimeError_Printf("network_set_config : unknown parameter");
        return;
    }
    const int32_t id = QBGetInt32(argc, args, 1);
    qbSocket* socket = Network_SlotSocket(id);
    if (socket == nullptr) return;
    // Network_SlotSocket answers for servers too, so the options meant only for client sockets
    // need this separate test.
    const bool server = IsServer(id);
    switch (option) {
        case kConfigReliableOn:
        case kConfigReliableOff:
            if (server) {
                RuntimeError_Printf(option == kConfigReliableOn
                                        ? "unable to enable reliable UDP on a server it must be a socket"
                                        : "unable to disable reliable UDP on a server it must be a socket");
                return;
            }
            // One assignment serves both cases: the flag becomes true for the on option and false
            // for the off option.
            socket->m_reliable = option == kConfigReliableOn;
            return;
        case kConfigNoLinger: Result_SetReal(result, socket->DisableLinger()); return;
        case kConfigWsProtocol: {
            if (server) {
                RuntimeError_Printf("unable to set WS Protocol on a server it must be a socket");
                return;
            }
            MemoryManager::Free(socket->m_wsProtocol);
            // The socket owns its protocol string, so the old one is freed and the argument is
            // duplicated; the script's string need not outlive the call.
            socket->m_wsProtocol = MemoryManager::StrDup(QBGetString(argc, args, 2));
            return;
        }
        // Only the two multicast options can get here, because 0 and 1 returned earlier, 2 to 5
        // have their own cases and the range test removed the rest.
        default: socket->SetMulticast(option == kConfigMulticastOn); return;
    }
}

}  // namespace

void Network_InitFunctions() {
    {
        SocketLock lock;
        // The slots are overwritten without freeing what they point to, so this belongs at
        // start-up, before sockets exist. The inner block releases the lock before the
        // registrations.
        for (SocketSlot& slot : g_SocketTable) slot = SocketSlot{false, false, nullptr, nullptr};
    }
    g_NetworkDebug = g_RunnerOptions.networkDebug;
    RegisterBuiltinFunction("network_create_socket", F_NetworkCreateSocket, 1);
    RegisterBuiltinFunction("network_create_socket_ext", F_NetworkCreateSocketExt, 2);
    RegisterBuiltinFunction("network_create_server", F_NetworkCreateServer, 3);
    RegisterBuiltinFunction("network_create_server_raw", F_NetworkCreateServerRaw, 3);
    RegisterBuiltinFunction("network_connect", F_NetworkConnect, 3);
    RegisterBuiltinFunction("network_connect_async", F_NetworkConnectAsync, 3);
    RegisterBuiltinFunction("network_connect_raw", F_NetworkConnectRaw, 3);
    RegisterBuiltinFunction("network_connect_raw_async", F_NetworkConnectRawAsync, 3);
    RegisterBuiltinFunction("network_send_packet", F_NetworkSendPacket, 3);
    RegisterBuiltinFunction("network_send_raw", F_NetworkSendRaw, 3);
    RegisterBuiltinFunction("network_send_broadcast", F_NetworkSendBroadcast, 3);
    RegisterBuiltinFunction("network_send_udp", F_NetworkSendUdp, 5);
    RegisterBuiltinFunction("network_send_udp_raw", F_NetworkSendUdpRaw, 5);
    RegisterBuiltinFunction("network_resolve", F_NetworkResolve, 1);
    RegisterBuiltinFunction("network_destroy", F_NetworkDestroy, 1);
    RegisterBuiltinFunction("network_set_timeout", F_NetworkSetTimeout, 3);
    // Registered with -1 because the number of arguments depends on the option: a time-out takes
    // two, the WebSocket protocol three.
    RegisterBuiltinFunction("network_set_config", F_NetworkSetConfig, -1);
}
