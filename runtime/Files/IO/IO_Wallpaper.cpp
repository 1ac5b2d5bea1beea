// The live-wallpaper host link and the wallpaper built-ins.
//
// Sections: the link; handling a message; built-ins and variables.
#include "IO/IO_Wallpaper.h"

#include "Code/Code_Function.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_Object.h"

#include "Networking/Network_Table.h"
#include "Networking/qbSocket.h"
#include "Object/Object_Event.h"
#include "Support/Support_Json.h"
#include "Timing.h"
#include "Variable/Variable_BuiltIn.h"

#include <json-c/json.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBufferSize = 65536;
constexpr int32_t kOtherEvent = 7;
constexpr int32_t kConfigUpdateEvent = 79;
constexpr int32_t kSubscriptionUpdateEvent = 81;
constexpr const char* kPing = "{\"type\": \"ping\"}";
constexpr const char* kUnsupported = "LiveWallpaper is not supported on the current platform!\n";

struct NetworkManager {
    std::unique_ptr<qbSocket> socket;
    int64_t lastPing = 0;
};

// The wallpaper state the link would update. Nothing on this platform makes
// a configuration or subscription object or the texts sent on connection
// (the built-ins that would are unsupported), so they stay empty.
struct WallpaperState {
    CObjectBase* config = nullptr;
    CObjectBase* subscriptionData = nullptr;
    const char* defaultConfig = nullptr;
    const char* subscriptions = nullptr;
    const char* connectedText = nullptr;
};

// Kept until the process ends (no destructor runs at exit).
NetworkManager* s_link = nullptr;
WallpaperState s_state;

// The host's socket in the user's runtime folder, or empty with the reason.
// The folder must be the user's own and writable by no one else, and the
// socket the user's too: no other local user can have put a host there.
std::string HostSocket(const char** problem) {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (folder == nullptr || folder[0] != '/') *problem = "XDG_RUNTIME_DIR is not set";
    else if (lstat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) *problem = "XDG_RUNTIME_DIR is not a folder";
    else if (info.st_uid != getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        *problem = "XDG_RUNTIME_DIR is not the user's own";
    else *problem = nullptr;
    if (*problem != nullptr) return std::string();
    std::string path = std::string(folder) + "/" + WALLPAPER_SOCKET;
    if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) *problem = "no host socket";
    else if (info.st_uid != getuid()) *problem = "the socket is not the user's own";
    return *problem != nullptr ? std::string() : path;
}

// Sends every byte the non-blocking socket takes; a socket still being
// connected, or with a full send buffer, gets one moment to catch up. The
// count, or -1 unless every byte went: a packet cut off leaves the host's
// stream out of step, which only a new connection mends.
int32_t SendAll(qbSocket& socket, const uint8_t* bytes, int32_t count) {
    int32_t sent = 0;
    bool waited = false;
    while (sent < count) {
        const int32_t n = socket.Send(bytes + sent, count - sent);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN) && !waited) {
            waited = true;
            pollfd writable{socket.m_descriptor, POLLOUT, 0};
            if (poll(&writable, 1, 50) > 0 && (writable.revents & POLLOUT)) continue;
        }
        break;
    }
    return sent == count ? sent : -1;
}

void Connect(NetworkManager& link) {
    if (link.socket) return;
    const char* problem = nullptr;
    const std::string path = HostSocket(&problem);
    if (path.empty()) {
        LogConsole.Output("Not connecting to the wallpaper host: %s.\n", problem);
        return;
    }
    // A socket of the link's own, outside the socket table.
    auto socket = std::make_unique<qbSocket>(eSocketType_tcp);
    socket->AllocReceiveBuffer(kBufferSize + 1);
    LogConsole.Output("Connecting to %s...\n", path.c_str());
    const bool saved = g_network_async_connect;
    g_network_async_connect = true;
    const int32_t code = socket->ConnectLocal(path.c_str());
    g_network_async_connect = saved;
    if (code < 0) {
        LogConsole.Output("Error connecting socket to %s. Error code: %i, errno: %i!\n", path.c_str(), code, errno);
        return;
    }
    // The socket file could have been swapped after the check: the process
    // that listens must be the user's too.
    if (!socket->PeerIsCurrentUser()) {
        LogConsole.Output("Not connecting to the wallpaper host: %s.\n", "it runs as another user");
        return;
    }
    link.socket = std::move(socket);
}

// ---------------------------------------------------------------------------
// Handling a message

// Replaces the object's "value" member with the value and runs the Other
// event of the subtype on every instance; nothing without an object or when
// the member holds no struct.
void Update(CObjectBase* object, const RValue& value, int32_t subtype) {
    if (object == nullptr) return;
    if (KindOf(value) != KIND_OBJECT) {
        RuntimeError_Printf("Error in LiveWallpaper config update. Expected object as argument.");
        return;
    }
    RValue* member = object->FindVariable("value");
    if (member == nullptr || KindOf(*member) != KIND_OBJECT) return;
    object->SetVarValue("value", &value, 7);
    PerformEventOnAll(kOtherEvent, subtype);
}

std::string StructText(CObjectBase* object) {
    if (object == nullptr) return std::string();
    json_object* tree = Struct_ToJson(object);
    std::string text = tree != nullptr ? json_object_to_json_string(tree) : "{}";
    json_object_put(tree);
    return text;
}

void SendText(const std::string& text) {
    if (!text.empty()) NetworkManager_Send(text.c_str(), static_cast<int32_t>(text.size()));
}

// A value's member, or undefined.
RValue Member(const RValue& value, const char* name) {
    RValue out;
    RValue_SetUndefined(&out);
    if (RValue* cell = value.pObj->FindVariable(name)) out = *cell;
    return out;
}

void Handle(const char* payload, int32_t length) {
    RValue message;
    RValue_SetUndefined(&message);
    if (!JSON_ParseText(&message, payload)) {
        LogConsole.Output("NetworkManager::Process, processing message of %i bytes: %s.\n", length, "(not JSON)");
        RuntimeError_Printf("JSON parse error of packet.");
        return;
    }
    // The value is held by this frame until the message is handled.
    struct Release {
        RValue* v;
        ~Release() { RValue_Free(v); }
    } release{&message};
    if (KindOf(message) != KIND_OBJECT) {
        LogConsole.Output("NetworkManager::Process, processing message of %i bytes: %s.\n", length, "(no object)");
        RuntimeError_Printf("Unsupported structure of packet.");
        return;
    }
    const RValue type = Member(message, "type");
    const RValue value = Member(message, "value");
    const bool typed = KindOf(type) == KIND_STRING && type.pRefString && type.pRefString->m_text;
    // Only the message's type goes to the log: its values may carry the
    // player's subscription data.
    LogConsole.Output("NetworkManager::Process, processing message of %i bytes: %s.\n", length,
                      typed ? type.pRefString->m_text : "(no type)");
    if (!typed) return;
    const std::string kind = type.pRefString->m_text;
    if (kind == "config_update") {
        Update(s_state.config, value, kConfigUpdateEvent);
    } else if (kind == "config_reset") {
        RValue defaults;
        RValue_SetUndefined(&defaults);
        if (!JSON_ParseText(&defaults, s_state.defaultConfig)) {
            RuntimeError_Printf("JSON parse error of LiveWallpaper config update.");
            return;
        }
        Update(s_state.config, defaults, kConfigUpdateEvent);
        RValue_Free(&defaults);
        SendText(StructText(s_state.config));
    } else if (kind == "connected") {
        if (KindOf(value) != KIND_UNDEFINED && KindOf(value) != KIND_UNSET) Update(s_state.config, value, kConfigUpdateEvent);
        if (s_state.subscriptions) SendText(s_state.subscriptions);
        SendText(StructText(s_state.config));
        if (s_state.connectedText) SendText(s_state.connectedText);
    } else if (kind == "subscription_data") {
        Update(s_state.subscriptionData, value, kSubscriptionUpdateEvent);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The link

void Wallpaper_InitNetwork() {
    Wallpaper_Shutdown();
    s_link = new NetworkManager();
    Connect(*s_link);
}

void Wallpaper_Shutdown() {
    delete s_link;
    s_link = nullptr;
}

bool NetworkManager_Connected() { return s_link != nullptr && s_link->socket != nullptr; }

int32_t NetworkManager_Send(const char* payload, int32_t length) {
    if (!NetworkManager_Connected()) return -1;
    if (length < 0 || length > WALLPAPER_MAX_SENT_PAYLOAD) {
        LogConsole.Output("Packet of %i bytes is too large to send.\n", length);
        return -1;
    }
    std::vector<uint8_t> packet(4 + static_cast<size_t>(length));
    std::memcpy(packet.data(), &length, 4);
    std::memcpy(packet.data() + 4, payload, static_cast<size_t>(length));
    const int32_t result = SendAll(*s_link->socket, packet.data(), static_cast<int32_t>(packet.size()));
    if (result < 0) LogConsole.Output("Error sending packet. Error code: %i!\n", result);
    return result;
}

void NetworkManager_Process() {
    if (!s_link) return;
    NetworkManager& link = *s_link;
    const int64_t now = Timing_Time();
    if (now - link.lastPing >= WALLPAPER_PING_INTERVAL) {
        link.lastPing = now;
        Connect(link);
        if (link.socket && NetworkManager_Send(kPing, static_cast<int32_t>(std::strlen(kPing))) < 0) {
            link.socket.reset();
            return;
        }
    }
    if (!link.socket || link.socket->BytesAvailable() <= 0) return;

    // This pass's bytes; a packet not whole when the pass ends is dropped.
    std::vector<uint8_t> pending;
    bool dropping = false;
    for (;;) {
        const int32_t count = link.socket ? link.socket->Recv(link.socket->m_receive, kBufferSize, MSG_DONTWAIT) : -1;
        LogConsole.Output("NetworkManager::Process, read %i bytes.\n", count);
        if (count <= 0) break;
        if (dropping) continue;
        const uint8_t* bytes = link.socket->m_receive;
        pending.insert(pending.end(), bytes, bytes + count);
        while (pending.size() >= 4) {
            int32_t length;
            std::memcpy(&length, pending.data(), 4);
            // A length no packet can have: nothing after it can be trusted
            // to start a packet, so the rest of the pass is dropped.
            if (length < 0 || length > WALLPAPER_MAX_PAYLOAD) {
                LogConsole.Output("NetworkManager::Process, packet length %i is not valid; %i bytes dropped.\n",
                                  length, static_cast<int32_t>(pending.size()));
                pending.clear();
                dropping = true;
                break;
            }
            if (pending.size() < 4 + static_cast<uint64_t>(length)) break;
            const std::string payload(reinterpret_cast<const char*>(pending.data()) + 4, static_cast<size_t>(length));
            pending.erase(pending.begin(), pending.begin() + 4 + length);
            Handle(payload.c_str(), length);
        }
    }
}

// ---------------------------------------------------------------------------
// Built-ins and variables

namespace {

void F_WallpaperUnsupported(RValue&, CInstance*, CInstance*, int, RValue*) { LogConsole.Output("%s", kUnsupported); }

bool GetUnsupported(CInstance*, int32_t, RValue*) {
    LogConsole.Output("%s", kUnsupported);
    return false;
}

}  // namespace

void Wallpaper_InitFunctions() {
    RegisterBuiltinFunction("wallpaper_set_config", F_WallpaperUnsupported, 1);
    RegisterBuiltinFunction("wallpaper_set_subscriptions", F_WallpaperUnsupported, 1);
}

void Wallpaper_RegisterVariables() {
    Variable_BuiltIn_Add("wallpaper_config", GetUnsupported, nullptr, false);
    Variable_BuiltIn_Add("wallpaper_subscription_data", GetUnsupported, nullptr, false);
}
