// The network probe: an object that opens a framed TCP server and a UDP
// socket on the ports the environment names (NETPROBE_TCP_PORT,
// NETPROBE_UDP_PORT), connects to the server synchronously and then
// asynchronously, exchanges framed packets both ways and over UDP, and
// parts; every network event it gets is logged as "netprobe: <what>", with
// the sockets named by their part. Each stage waits for the events of the
// one before; the game ends when the last stage is done, or after
// kLastFrame steps ("netprobe: timed out").
#include "Code/ZK_Kit.h"

ZK_BUILTIN_VARIABLE(async_load)
ZK_VARIABLE(mFrame)
ZK_VARIABLE(mStage)
ZK_VARIABLE(mServer)
ZK_VARIABLE(mUdp)
ZK_VARIABLE(mClient)
ZK_VARIABLE(mAsync)
ZK_VARIABLE(mAccepted)
ZK_VARIABLE(mAccepted2)
ZK_VARIABLE(mAsyncDone)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(real)
ZK_FUNCTION(game_end)
ZK_FUNCTION(environment_get_variable)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(buffer_create)
ZK_FUNCTION(buffer_write)
ZK_FUNCTION(buffer_read)
ZK_FUNCTION(buffer_tell)
ZK_FUNCTION(buffer_delete)
ZK_FUNCTION(network_set_config)
ZK_FUNCTION(network_create_server)
ZK_FUNCTION(network_create_socket)
ZK_FUNCTION(network_create_socket_ext)
ZK_FUNCTION(network_connect)
ZK_FUNCTION(network_connect_async)
ZK_FUNCTION(network_send_packet)
ZK_FUNCTION(network_send_udp)
ZK_FUNCTION(network_destroy)

namespace {

constexpr double kLastFrame = 600;
constexpr double kTcp = 0, kUdp = 1;
constexpr double kBufferGrow = 1, kBufferString = 11;
constexpr double kConfigConnectTimeout = 0;
constexpr double kConnect = 1, kDisconnect = 2, kData = 3, kAsyncConnect = 4;

void Say(zk::Call& fn, const zk::Value& what) { fn.call(fun::show_debug_message, ZK_STR("netprobe: ") + what); }

zk::Value Port(zk::Call& fn, const char* name) {
    return fn.call(fun::real, fn.call(fun::environment_get_variable, zk::Value::String(name)));
}

zk::Value Load(zk::Call& fn, const char* key) {
    return fn.call(fun::ds_map_find_value, fn.builtin(var::async_load), zk::Value::String(key));
}

// The part a socket id plays.
zk::Value Part(zk::Call& fn, const zk::Value& id) {
    const double n = id.Real();
    if (n < 0) return ZK_STR("none");
    if (n == zk::Value(fn.self[var::mServer]).Real()) return ZK_STR("server");
    if (n == zk::Value(fn.self[var::mUdp]).Real()) return ZK_STR("udp");
    if (n == zk::Value(fn.self[var::mClient]).Real()) return ZK_STR("client");
    if (n == zk::Value(fn.self[var::mAsync]).Real()) return ZK_STR("async");
    if (n == zk::Value(fn.self[var::mAccepted]).Real()) return ZK_STR("accepted");
    if (n == zk::Value(fn.self[var::mAccepted2]).Real()) return ZK_STR("accepted2");
    return ZK_STR("unknown");
}

// Sends the text (with its terminating zero) as one framed packet; over UDP
// to the probe's own UDP port when udp is set.
zk::Value SendText(zk::Call& fn, const zk::Value& socket, const char* text, bool udp) {
    zk::Value buffer = fn.call(fun::buffer_create, 16.0, kBufferGrow, 1.0);
    fn.call(fun::buffer_write, buffer, kBufferString, zk::Value::String(text));
    zk::Value size = fn.call(fun::buffer_tell, buffer);
    zk::Value sent = udp ? fn.call(fun::network_send_udp, socket, ZK_STR("127.0.0.1"), Port(fn, "NETPROBE_UDP_PORT"),
                                   buffer, size)
                         : fn.call(fun::network_send_packet, socket, buffer, size);
    fn.call(fun::buffer_delete, buffer);
    return sent;
}

}  // namespace

ZK_EVENT(o_net_probe, Create) {
    fn.self[var::mFrame] = 0;
    fn.self[var::mStage] = 0;
    for (const zk::VariableName* id :
         {&var::mServer, &var::mUdp, &var::mClient, &var::mAsync, &var::mAccepted, &var::mAccepted2})
        fn.self[*id] = -1.0;
    fn.self[var::mAsyncDone] = 0;
}

// The stages: 0 opens and connects synchronously; 1 sends once the server
// has its client; 3 connects asynchronously; 4 sends over UDP once both ends
// of that connect have their event; 6 parts; 8 ends the game.
ZK_EVENT(o_net_probe, Step) {
    fn.self[var::mFrame] += 1.0;
    const double stage = zk::Value(fn.self[var::mStage]).Real();
    if (stage == 0) {
        fn.call(fun::network_set_config, kConfigConnectTimeout, 2000.0);
        fn.self[var::mServer] = fn.call(fun::network_create_server, kTcp, Port(fn, "NETPROBE_TCP_PORT"), 4.0);
        fn.self[var::mUdp] = fn.call(fun::network_create_socket_ext, kUdp, Port(fn, "NETPROBE_UDP_PORT"));
        fn.self[var::mClient] = fn.call(fun::network_create_socket, kTcp);
        Say(fn, ZK_STR("opened server ") + fn.call(fun::string, 0.0 <= fn.self[var::mServer]) + ZK_STR(" udp ") +
                    fn.call(fun::string, 0.0 <= fn.self[var::mUdp]));
        Say(fn, ZK_STR("connect ") + fn.call(fun::string, fn.call(fun::network_connect, fn.self[var::mClient],
                                                                    ZK_STR("127.0.0.1"),
                                                                    Port(fn, "NETPROBE_TCP_PORT"))));
        fn.self[var::mStage] = 1;
    } else if (stage == 1 && 0.0 <= fn.self[var::mAccepted]) {
        Say(fn, ZK_STR("client sends ") + fn.call(fun::string, SendText(fn, fn.self[var::mClient], "ping", false)));
        fn.self[var::mStage] = 2;
    } else if (stage == 3) {
        fn.self[var::mAsync] = fn.call(fun::network_create_socket, kTcp);
        const zk::Value result = fn.call(fun::network_connect_async, fn.self[var::mAsync], ZK_STR("127.0.0.1"),
                                         Port(fn, "NETPROBE_TCP_PORT"));
        Say(fn, ZK_STR("connect async gives its socket ") + fn.call(fun::string, result == fn.self[var::mAsync]));
        fn.self[var::mStage] = 4;
    } else if (stage == 4 && fn.self[var::mAsyncDone] == 1.0 && 0.0 <= fn.self[var::mAccepted2]) {
        Say(fn, ZK_STR("udp sends ") + fn.call(fun::string, SendText(fn, fn.self[var::mUdp], "over udp", true)));
        fn.self[var::mStage] = 5;
    } else if (stage == 6) {
        Say(fn, ZK_STR("client leaves"));
        fn.call(fun::network_destroy, fn.self[var::mClient]);
        fn.self[var::mStage] = 7;
    } else if (stage == 8) {
        for (const zk::VariableName* id : {&var::mAsync, &var::mUdp, &var::mServer})
            fn.call(fun::network_destroy, fn.self[*id]);
        Say(fn, ZK_STR("done"));
        fn.call(fun::game_end);
    }
    if (kLastFrame <= fn.self[var::mFrame]) {
        Say(fn, ZK_STR("timed out"));
        fn.call(fun::game_end);
    }
}

// Every network event, in the order it came.
ZK_EVENT(o_net_probe, AsyncNetworking) {
    const double type = Load(fn, "type").Real();
    zk::Value id = Load(fn, "id");
    if (type == kConnect) {
        zk::Value socket = Load(fn, "socket");
        if (zk::Value(fn.self[var::mAccepted]).Real() < 0) fn.self[var::mAccepted] = socket;
        else fn.self[var::mAccepted2] = socket;
        Say(fn, ZK_STR("connect at ") + Part(fn, id) + ZK_STR(" of ") + Part(fn, socket));
    } else if (type == kDisconnect) {
        Say(fn, ZK_STR("disconnect at ") + Part(fn, id) + ZK_STR(" of ") + Part(fn, Load(fn, "socket")));
        if (fn.self[var::mStage] == 7.0) fn.self[var::mStage] = 8;
    } else if (type == kData) {
        zk::Value text = fn.call(fun::buffer_read, Load(fn, "buffer"), kBufferString);
        Say(fn, ZK_STR("data at ") + Part(fn, id) + ZK_STR(" size ") + fn.call(fun::string, Load(fn, "size")) +
                    ZK_STR(" ") + text);
        if (text == ZK_STR("ping")) {
            Say(fn, ZK_STR("accepted answers ") + fn.call(fun::string, SendText(fn, id, "pong", false)));
        } else if (text == ZK_STR("pong") && fn.self[var::mStage] == 2.0) {
            fn.self[var::mStage] = 3;
        } else if (text == ZK_STR("over udp") && fn.self[var::mStage] == 5.0) {
            fn.self[var::mStage] = 6;
        }
    } else if (type == kAsyncConnect) {
        fn.self[var::mAsyncDone] = 1;
        Say(fn, ZK_STR("async connect at ") + Part(fn, id) + ZK_STR(" succeeded ") +
                    fn.call(fun::string, Load(fn, "succeeded")));
    } else {
        Say(fn, ZK_STR("unknown event ") + fn.call(fun::string, type));
    }
}
