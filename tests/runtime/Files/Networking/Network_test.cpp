// Sockets, servers and framing over loopback, seen as a game sees them: the
// built-ins' typed functions, the socket poll and the Other 68 events of an
// instance. Peers the tests play themselves are plain POSIX sockets.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Base/Code_Value.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Network.h"
#include "Hash.h"
#include "MemoryManager.h"
#include "Networking/Network_Table.h"
#include "Networking/RawWebSocketClient.h"
#include "Networking/Sockets/qbSocketM.h"
#include "Networking/qbServer.h"
#include "Networking/qbSocket.h"
#include "Networking/qbSocketRely.h"
#include "Runner/Runner_Form.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Digest.h"
#include "Timing.h"
#include "support/BuiltinCall.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace objtest {
namespace {

// ---------------------------------------------------------------------------
// Unpacking and frames without a network

std::string Framed(const std::string& payload) {
    // The header is three 32-bit words in host byte order: the magic, the header's own size and
    // the payload's length. The third word leaves the header out, so Framed("hello") is 17 bytes
    // long and announces 5.
    std::string out(12, '\0');
    const uint32_t words[3] = {ZKE_MAGIC, ZKE_HEADER_SIZE, static_cast<uint32_t>(payload.size())};
    std::memcpy(out.data(), words, 12);
    return out + payload;
}

// Takes the three words as given, so that tests can announce sizes that do not match what follows.
// With ZKE_DEBUG_MAGIC the third word is a total that counts all that follows the first 12 bytes
// and those 12 too: a total of 44 goes with 32 further bytes.
std::string Header(uint32_t magic, uint32_t header, uint32_t third) {
    std::string out(12, '\0');
    const uint32_t words[3] = {magic, header, third};
    std::memcpy(out.data(), words, 12);
    return out;
}

// What the log said while a capture lived.
std::string s_log;
// The hook is a plain function pointer and carries no state of its own, which is why the text
// lands in a file-level string.
void CaptureLog(const char* text) { s_log += text; }
// Captures must not overlap: a second one would clear the first one's text, and whichever ends
// first takes the hook away from both. The text stays in s_log after the capture ends, until the
// next one begins.
struct LogCapture {
    LogCapture() {
        s_log.clear();
        ConsoleOutputHook = &CaptureLog;
    }
    ~LogCapture() { ConsoleOutputHook = nullptr; }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Counts occurrences in what has been logged so far in this capture. The search resumes one
    // character after each hit, so overlapping matches would count separately.
    static int Count(const std::string& text) {
        int n = 0;
        for (size_t at = s_log.find(text); at != std::string::npos; at = s_log.find(text, at + 1)) ++n;
        return n;
    }
};

// Every packet each read yields, reads given in order.
std::vector<std::string> Unpack(qbSocket& socket, const std::vector<std::string>& reads) {
    std::vector<std::string> packets;
    // Each read is copied because unpacking works through mutable pointers into it. Packets are
    // copied out in turn while that read is still alive.
    for (std::string read : reads) {
        uint8_t* begin = reinterpret_cast<uint8_t*>(read.data());
        uint8_t* end = begin + read.size();
        uint8_t* packet = nullptr;
        int32_t size = 0;
        // One read may hold several packets; begin and end are passed by address so that each call
        // can go on where the last one stopped. The loop ends when the socket has no further whole
        // packet to give.
        while (UnpackZKE(&socket, &begin, &end, &packet, &size)) {
            packets.emplace_back(reinterpret_cast<char*>(packet), static_cast<size_t>(size));
            // A datagram yields at most one packet however long it is, so the next datagram starts
            // with fresh pointers rather than another pass over the same bytes.
            if (Socket_IsDatagram(socket.m_type)) break;
        }
    }
    return packets;
}

TEST(NetworkUnpack, StreamsAndDatagramsAreCutByTheirRules) {
    // Each row gives the reads as they would arrive and the packets expected from them. The limit
    // rows sit on either side of one boundary: an announced payload of SOCKET_PACKET_LIMIT - 12
    // plus the 12 header bytes equals the limit and is waited for, while SOCKET_PACKET_LIMIT - 11
    // comes to one byte more and drops the peer. Datagrams have no such rule, since nothing
    // further can arrive for them, and are handed over whole when their header does not fit.
    struct Case {
        const char* name;
        int32_t type;
        bool raw;
        // Where one read ends and the next begins matters: a header cut after 3 or 6 bytes must be
        // kept for the next read, while stray bytes that cannot begin a header are thrown away at
        // once.
        std::vector<std::string> reads;
        // For a normal packet this is the payload alone; for a debugger packet it is the payload
        // with its header in front.
        std::vector<std::string> packets;
        bool dropsPeer = false;  // nothing after it is unpacked
        int warnings = -1;       // discarding warnings logged, -1 unchecked
    } cases[] = {
        {"a packet in two reads", 0, false, {Framed("hello").substr(0, 7), Framed("hello").substr(7)}, {"hello"}},
        {"two packets in one read", 0, false, {Framed("ab") + Framed("cde")}, {"ab", "cde"}},
        {"a raw stream read is one packet", 0, true, {"anything at all"}, {"anything at all"}},
        {"unframed stream bytes are dropped, what follows is read", 0, false, {"twelve bytes and more", Framed("ok")}, {"ok"}},
        {"fewer than 12 stray bytes are dropped at once, a later packet arrives", 0, false, {"12345", Framed("ok")}, {"ok"}, false, 1},
        {"a stray tail after a packet is dropped, the next packet arrives", 0, false, {Framed("a") + "xy", Framed("b")}, {"a", "b"}, false, 1},
        {"a header cut after 3 bytes waits for the rest", 0, false, {Framed("ok").substr(0, 3), Framed("ok").substr(3)}, {"ok"}, false, 0},
        {"a debugger header cut after 6 bytes waits for the rest", 0, false, {Header(ZKE_DEBUG_MAGIC, 44, 44).substr(0, 6), Header(ZKE_DEBUG_MAGIC, 44, 44).substr(6) + std::string(32, 'd')}, {Header(ZKE_DEBUG_MAGIC, 44, 44) + std::string(32, 'd')}, false, 0},
        {"the magic with a wrong header size is dropped at once", 0, false, {Header(ZKE_MAGIC, 13, 0).substr(0, 8), Framed("ok")}, {"ok"}, false, 1},
        {"a debugger total of 0 is malformed", 0, false, {Header(ZKE_DEBUG_MAGIC, 44, 0), Framed("next")}, {"next"}},
        {"a debugger total below its header is malformed", 0, false, {Header(ZKE_DEBUG_MAGIC, 44, 43) + std::string(40, 'x'), Framed("z")}, {"z"}},
        {"a whole debugger packet comes with its header", 0, false, {Header(ZKE_DEBUG_MAGIC, 44, 44) + std::string(32, 'd')}, {Header(ZKE_DEBUG_MAGIC, 44, 44) + std::string(32, 'd')}},
        {"an announcement of 2^32 - 4 bytes drops the peer", 0, false, {Header(ZKE_MAGIC, 12, 0xFFFFFFFCu) + "tail", Framed("after")}, {}, true},
        {"a packet of the limit, header included, is waited for", 0, false, {Header(ZKE_MAGIC, 12, SOCKET_PACKET_LIMIT - 12)}, {}},
        {"one byte more drops the peer", 0, false, {Header(ZKE_MAGIC, 12, SOCKET_PACKET_LIMIT - 11)}, {}, true},
        {"a debugger total past the limit drops the peer", 0, false, {Header(ZKE_DEBUG_MAGIC, 44, SOCKET_PACKET_LIMIT + 1)}, {}, true},
        {"a WebSocket message's announcement past the limit drops the peer", 6, false, {Header(ZKE_MAGIC, 12, 1u << 30)}, {}, true},
        {"a short unframed datagram arrives whole", 1, false, {"12345"}, {"12345"}},
        {"a datagram promising more arrives whole", 1, false, {Header(ZKE_MAGIC, 12, 100) + "12345678"}, {Header(ZKE_MAGIC, 12, 100) + "12345678"}},
        {"a framed datagram gives its payload", 1, false, {Framed("udp")}, {"udp"}},
        {"an empty datagram payload is one empty packet", 1, false, {""}, {""}},
        {"a datagram announcing past the limit arrives whole", 1, false, {Header(ZKE_MAGIC, 12, 0xFFFFFFFCu) + "x"}, {Header(ZKE_MAGIC, 12, 0xFFFFFFFCu) + "x"}},
    };
    for (const Case& c : cases) {
        // A new socket for each row, because bytes carried over from an unfinished packet live in
        // the socket and would otherwise lead into the next row.
        qbSocket socket(c.type);
        socket.m_raw = c.raw;
        // Begins after the socket exists, so that the count below covers just what unpacking
        // logged for this row.
        LogCapture log;
        EXPECT_EQ(Unpack(socket, c.reads), c.packets) << c.name;
        if (c.warnings >= 0) { EXPECT_EQ(LogCapture::Count("WARNING: Discarding malformed data"), c.warnings) << c.name; }
        // Checked in both directions: rows that merely discard malformed data must leave the peer
        // connected.
        EXPECT_EQ(socket.m_overLimit, c.dropsPeer) << c.name;
        // Asks for an empty carry only where the peer is dropped. For the other rows the length is
        // compared with itself, since a row may rightly end with part of a packet waiting.
        EXPECT_EQ(socket.m_carryLength, c.dropsPeer ? 0 : socket.m_carryLength) << c.name << ": nothing carried";
    }
}

// Growth goes to the larger of the wanted size and twice the old capacity: from 100, a wish for
// 101 gives 200 and a wish for 300 gives 300. A size that already fits changes nothing and still
// counts as success.
TEST(NetworkUnpack, BlocksGrowAtLeastTwofold) {
    struct Row {
        int32_t capacity;
        // Wider than the capacity so that a row can ask for 0x80000000, one more than a signed
        // 32-bit count can hold. Such a request must fail and leave the capacity as it was.
        int64_t wanted;
        bool grows;
        int32_t after;
    } rows[] = {
        {0, 10, true, 10},
        {100, 100, true, 100},
        {100, 101, true, 200},  // a read of one byte more doubles it, not one more copy per read
        {100, 300, true, 300},
        {100, 0x80000000ll, false, 100},  // past what a count holds
    };
    for (const Row& row : rows) {
        uint8_t* block = nullptr;
        int32_t capacity = 0;
        // Builds the starting block through the same function, which works because growing from
        // nothing gives exactly the size asked for, as the first row shows.
        if (row.capacity > 0) { ASSERT_TRUE(Socket_Grow(&block, &capacity, row.capacity)); }
        EXPECT_EQ(Socket_Grow(&block, &capacity, row.wanted), row.grows) << row.capacity << " to " << row.wanted;
        EXPECT_EQ(capacity, row.after) << row.capacity << " to " << row.wanted;
        // The block belongs to the caller, so each row releases its own.
        MemoryManager::Free(block);
    }
}

// Builds a WebSocket frame with a 7-bit or a 16-bit length. There is no 64-bit form here, so
// payloads must stay below 65536 bytes; tests that need a longer length write the header by hand.
std::string Frame(int opcode, bool fin, const std::string& payload, bool mask) {
    std::string out;
    // The top bit of the first byte is FIN and the low four bits are the opcode: a final text
    // frame starts with 0x81, an unfinished one with 0x01.
    out += static_cast<char>((fin ? 0x80 : 0) | opcode);
    const size_t n = payload.size();
    // The mask flag shares its byte with the length, which is why it is combined with the length
    // in both branches.
    const char maskBit = mask ? static_cast<char>(0x80) : 0;
    if (n < 126) {
        out += static_cast<char>(maskBit | static_cast<char>(n));
    } else {
        // A 7-bit length of 126 says that the real length follows in two bytes, high byte first.
        // For 300 these are 0x01 and 0x2C.
        out += static_cast<char>(maskBit | 126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    }
    // A fixed key keeps the frames the same from run to run. Its bytes differ from one another, so
    // unmasking with the wrong position would show in the payload.
    const char key[4] = {0x11, 0x22, 0x33, 0x44};
    if (mask) out.append(key, 4);
    // Byte i is combined with key byte i mod 4. Doing the same again restores it, so 'a' (0x61)
    // goes out as 0x70 and comes back through 0x11.
    for (size_t i = 0; i < n; ++i) out += static_cast<char>(payload[i] ^ (mask ? key[i & 3] : 0));
    return out;
}

// The messages (with "t" or "b" in front) server-side frames yield.
std::vector<std::string> Messages(qbSocket& socket, const std::vector<std::string>& reads, bool* dropped = nullptr) {
    std::vector<std::string> out;
    // As with plain packets, the read is copied because the frame reader moves through it with
    // mutable pointers. State of a message cut between reads stays in the socket.
    for (std::string read : reads) {
        uint8_t* begin = reinterpret_cast<uint8_t*>(read.data());
        uint8_t* end = begin + read.size();
        for (;;) {
            uint8_t* message = nullptr;
            int32_t size = 0;
            bool text = false;
            // One call gives at most one message. Control frames and fragments in between are
            // dealt with inside the call, so what comes back is a joined message or the reason to
            // stop.
            const WsFrames got = socket.ReadWebSocketFrames(&begin, &end, &message, &size, &text);
            // The flag is only ever set here, so it must start out false in the caller.
            if (got == WsFrames::Drop && dropped) *dropped = true;
            // A drop and a want of more bytes both end this read. Later reads in the list are
            // still offered, which is how frames split between two reads are completed.
            if (got != WsFrames::Message) break;
            // The prefix records the kind of message, so that a text frame "abc" gives "tabc" and
            // a binary one "babc" and a mix-up of the two fails the comparison.
            out.push_back((text ? "t" : "b") + std::string(reinterpret_cast<char*>(message), static_cast<size_t>(size)));
        }
    }
    return out;
}

TEST(NetworkWebSocketFrames, ServerSideFramesBecomeMessages) {
    const std::string big(300, 'q');
    // 300 bytes need the 16-bit length, so the masked frame is 2 + 2 + 4 + 300 = 308 bytes.
    // Cutting it after 3 leaves just one of the two length bytes in the first read.
    const std::string bigFrame = Frame(2, true, big, true);
    struct Case {
        const char* name;
        // Masked and unmasked frames both appear here, since the reader takes either. The fragment
        // row marks its kind on the first frame alone; the continuation has opcode 0 and the
        // message still counts as text.
        std::vector<std::string> reads;
        std::vector<std::string> messages;
    } cases[] = {
        {"a text frame", {Frame(1, true, "abc", true)}, {"tabc"}},
        {"a binary frame", {Frame(2, true, "abc", false)}, {"babc"}},
        {"fragments join", {Frame(1, false, "ab", true) + Frame(0, true, "cd", true)}, {"tabcd"}},
        {"a ping is consumed, the data after it read", {Frame(9, true, "p", true) + Frame(2, true, "x", true)}, {"bx"}},
        {"a 126-length header split between reads", {bigFrame.substr(0, 3), bigFrame.substr(3)}, {"b" + big}},
        {"an unknown opcode drops the rest", {Frame(3, true, "?", true) + Frame(2, true, "x", true)}, {}},
    };
    for (const Case& c : cases) {
        // Fragments and half-read headers are kept in the socket, so every row starts with a new
        // one.
        qbSocket socket(eSocketType_ws);
        EXPECT_EQ(Messages(socket, c.reads), c.messages) << c.name;
    }
}

TEST(NetworkWebSocketFrames, FramesPastTheLimitAndLongOrFragmentedControlFramesDropTheClient) {
    // 0x82 is a final binary frame, and 127 with no mask bit says that an 8-byte length follows.
    std::string header = {static_cast<char>(0x82), 127};
    // Appends the length from its highest byte to its lowest, the order the protocol uses. No
    // payload follows, so the announcement alone must be enough to drop the client.
    for (int i = 7; i >= 0; --i) header += static_cast<char>(((SOCKET_WS_LIMIT + 1) >> (8 * i)) & 0xFF);
    // The eight length bytes spell 2^63 - 1, the largest positive signed 64-bit value. Adding a
    // header size to it would overflow, so the limit has to be tested before any such sum.
    std::string huge64 = {static_cast<char>(0x82), 127, 0x7F, static_cast<char>(0xFF), static_cast<char>(0xFF),
                          static_cast<char>(0xFF), static_cast<char>(0xFF), static_cast<char>(0xFF),
                          static_cast<char>(0xFF), static_cast<char>(0xFF)};
    // The control-frame rows follow the WebSocket rule that such frames carry at most 125 bytes
    // and are not fragmented. The 32 KiB ping is cut to its 8 header bytes (2 + 2 length + 4
    // mask), so it must be turned away before any of its payload has come.
    const struct {
        const char* name;
        std::string read;
    } rows[] = {
        {"a frame one byte past the limit", header},
        {"a 64-bit length near 2^63", huge64},
        {"a ping of 126 bytes", Frame(9, true, std::string(126, 'p'), true) + Frame(2, true, "x", true)},
        {"a ping of 32 KiB, only its header in", Frame(9, true, std::string(1u << 15, 'p'), true).substr(0, 8)},
        {"a close of 200 bytes", Frame(8, true, std::string(200, 'c'), true)},
        {"a pong without FIN", Frame(10, false, "", true)},
    };
    for (const auto& row : rows) {
        qbSocket socket(eSocketType_ws);
        bool dropped = false;
        // Nothing may be delivered, not even the valid binary frame that follows the 126-byte ping
        // in the same read.
        EXPECT_TRUE(Messages(socket, {row.read}, &dropped).empty()) << row.name;
        EXPECT_TRUE(dropped) << row.name;
    }
}

TEST(NetworkWebSocketFrames, PongsWaitInAQueueThatStopsAtItsLimit) {
    // Pings of 125 bytes, well past what the queue takes, as one read; a
    // message after them still comes.
    std::string pings;
    // Masked, this ping takes 2 + 4 + 125 = 131 bytes, while the unmasked pong for it takes 127.
    // Pings worth twice the queue's limit therefore call for far more pong bytes than the queue
    // accepts.
    const std::string ping = Frame(9, true, std::string(125, 'p'), true);
    while (pings.size() < 2u * static_cast<size_t>(SOCKET_SEND_QUEUE_LIMIT)) pings += ping;
    // The socket was never connected, so the pongs can go nowhere and pile up where the test can
    // look at them.
    qbSocket socket(eSocketType_ws);
    // The short ping has a read of its own in front of the flood, which puts its pong at the head
    // of the queue. The last frame shows that refused pongs do not stop messages.
    EXPECT_EQ(Messages(socket, {Frame(9, true, "hi", true), pings + Frame(2, true, "after", true)}),
              std::vector<std::string>{"bafter"});
    // Stops the test before the next check reads four bytes from a queue that might be shorter.
    ASSERT_GE(socket.m_outgoingLength, 4);
    // 0x8A is FIN with opcode 10, a pong, and 2 is its unmasked length.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(socket.m_outgoing), 4), std::string("\x8A\x02hi", 4));
    // The limit is compared before a pong is added, so the last one accepted may reach past it by
    // its whole size: 2 header bytes and 125 of payload.
    EXPECT_LE(socket.m_outgoingLength, SOCKET_SEND_QUEUE_LIMIT + 2 + 125);
}

TEST(NetworkWebSocket, UrlsParseOrFail) {
    struct Case {
        const char* text;
        bool secureByDefault;
        int32_t secure;
        const char* host;
        // The port expected after defaults are filled in: 80 for plain and 443 for secure
        // addresses that name none.
        int32_t port;
        // Holds everything from the first slash on, query included, or "/" when there is no slash.
        // A question mark without a slash stays in the host, as the last row shows.
        const char* path;
    } good[] = {
        {"ws://host", false, 0, "host", 80, "/"},
        {"wss://host:8443/chat?x=1", false, 1, "host", 8443, "/chat?x=1"},
        {"host/a", true, 1, "host", 443, "/a"},
        {"ws://host:8080", false, 0, "host", 8080, "/"},
        {"ws://host?x", false, 0, "host?x", 80, "/"},
    };
    for (const Case& c : good) {
        const WebSocketURL url(c.text, c.secureByDefault);
        EXPECT_EQ(url.secure, c.secure) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
    }
    // In turn: another scheme, an empty host, an empty port, a port above 65535 and a port with a
    // letter after its digits. Each must throw rather than fall back on a default.
    for (const char* bad : {"http://host", "ws://:80/", "ws://host:/", "ws://host:70000", "ws://host:80x"})
        EXPECT_THROW(WebSocketURL(bad, false), std::invalid_argument) << bad;
}

TEST(NetworkWebSocket, FrameHeadersGrowWithThePayload) {
    // The header is 2 bytes plus 4 for the mask, so 6 for a payload of 125. From 126 on, 2 length
    // bytes are added for 8, and from 65536 on 8 are added for 14.
    for (const auto& [length, header] : std::vector<std::pair<int32_t, int32_t>>{{125, 6}, {126, 8}, {65536, 14}}) {
        int32_t capacity = 0;
        // With no buffer and a capacity of 0 the call writes nothing, returns false and stores the
        // size it needs in capacity. A payload of 125 asks for 131, and the null payload must not
        // be touched.
        EXPECT_FALSE(WebSocket_WriteFrame(nullptr, &capacity, nullptr, length, true, false));
        EXPECT_EQ(capacity, length + header) << length;
    }
}

TEST(NetworkDump, AHexDumpRowShowsBytesAndLettersOrDigits) {
    // Gathers everything the dump prints, in pieces or as one line, so the row can be compared as
    // a single string.
    struct Capture final : CConsole {
        std::string text;
        // Reports the console as enabled, so that a dump that asks first still prints.
        int IsEnabled() override { return 1; }
        void Output(const char* format, ...) override {
            // Each piece may be up to 255 characters long; vsnprintf cuts anything beyond that.
            char line[256];
            va_list args;
            va_start(args, format);
            std::vsnprintf(line, sizeof line, format, args);
            va_end(args);
            text += line;
        }
    } capture;
    // Two capitals, a space, a small letter and a newline. The space (0x20) and the newline (0x0A)
    // are neither letters nor digits, so both show as dots in the right-hand column.
    const uint8_t bytes[] = {0x41, 0x42, 0x20, 0x63, 0x0A};
    DumpHex(&capture, bytes, 5);
    EXPECT_EQ(capture.text, "00000000 ::  41 42 20 63 0a\t A B . c .\n");
}

// ---------------------------------------------------------------------------
// Over loopback

// A network event as the instance saw it in async_load.
struct Seen {
    // Holds the keys the event's map really had; a key that was missing stays out, which Has can
    // tell apart from a value of 0.
    std::map<std::string, double> numbers;
    std::string ip;
    std::string bytes;  // the buffer's bytes while the event ran
    // The buffer's index is kept as well as its bytes, so a test can check that the buffer no
    // longer exists once the event is over.
    int32_t buffer = -1;
    // A missing key reads as -999, so that comparing it with an expected 0 or 1 fails instead of
    // passing by chance.
    double operator[](const char* key) const {
        auto it = numbers.find(key);
        return it == numbers.end() ? -999 : it->second;
    }
    bool Has(const char* key) const { return numbers.count(key) != 0; }
};

// Time in microseconds, standing still until a test moves it. Resends, acknowledgements and expiry
// can then be tested without waiting for seconds to pass.
int64_t s_clock = 0;
int64_t FixedClock() { return s_clock; }

// Gives every test an instance with a network event and a record of what that event saw. Tests
// start sockets, call Step in one of its forms and read m_events; sockets they open themselves go
// into m_peers to be closed at the end.
struct Network : World {
    void SetUp() override {
        // Set before anything opens a socket, so that the game's sockets stay on loopback. Tests
        // that run in a network namespace take it away again first.
        setenv("ZENTRIK_NETWORK_LOOPBACK", "1", 1);
        World::SetUp();
        Pack::Object object;
        object.name = "o_Net";
        // The object's single event is the network one, so whatever reaches m_events came through
        // that event.
        object.events.push_back(Event(EVENT_OTHER, NETWORK_EVENT_SUBTYPE, CodeA()));
        ASSERT_TRUE(LoadObjects({object}));
        ObjectLists();
        Place(0);
        // Recording happens from inside the event's code, the one moment at which async_load and
        // its buffer can be read.
        m_hooks[0] = [this](CInstance*, CInstance*) { Record(); };
        // Milliseconds. Several tests lower it, and as a global it outlives them, so it is set
        // afresh for each test together with the asynchronous flag.
        g_network_connect_timeout = 3000;
        g_network_async_connect = false;
    }
    void TearDown() override {
        // The game's sockets go first, while the world and its data structures still stand.
        Network_FreeAll();
        // Takes FixedClock out again, or a later test that waits for time to pass would wait on a
        // clock that does not move.
        Timing_SetClock(nullptr);
        for (int fd : m_peers) ::close(fd);
        Async_FreeAll();
        DS_FreeAll();
        World::TearDown();
    }

    void Record() {
        // Only valid while the event runs, since the map is looked up through the global index of
        // the current async_load.
        CDS_Map* map = DS_MapGet(g_AsyncLoadMapIndex);
        // A failed assertion leaves this helper but not the test, which then goes on without the
        // event in m_events.
        ASSERT_NE(map, nullptr);
        Seen seen;
        for (const char* key : {"type", "id", "socket", "port", "other_port", "size", "succeeded", "message_type"}) {
            RValue k;
            RValue_InitString(&k, key);
            // Keys that the event lacks are skipped, which is what lets Has answer whether a key
            // was there.
            if (CHashEntry* entry = map->Find(&k)) seen.numbers[key] = entry->m_value.val;
            // The key string is owned by this pass of the loop and must be released whether or not
            // the map had it.
            RValue_Free(&k);
        }
        RValue k;
        RValue_InitString(&k, "ip");
        if (CHashEntry* entry = map->Find(&k)) seen.ip = testvalues::TextOf(entry->m_value);
        RValue_Free(&k);
        RValue_InitString(&k, "buffer");
        if (CHashEntry* entry = map->Find(&k)) {
            seen.buffer = entry->m_value.v32;
            // Takes the used size rather than stopping at a zero byte, since packets may hold
            // zeros; the 4 MiB test depends on it. The bytes are copied because the buffer does
            // not outlive the event.
            if (IBuffer* b = Buffer_Get(seen.buffer)) seen.bytes.assign(reinterpret_cast<char*>(b->m_pData), b->m_UsedSize);
        }
        RValue_Free(&k);
        m_events.push_back(seen);
    }

    // One game step's socket phase and asynchronous phase.
    void Step() {
        // Polling comes first, so that the events it posts can run in the asynchronous phase of
        // the same step.
        Network_Poll();
        HandleAsync();
    }
    // Steps until the condition holds (bounded; loopback answers at once).
    bool StepUntil(const std::function<bool()>& done) {
        // At most 400 steps with 2 ms of real sleep after each, so a condition that does not come
        // true costs about a second. The sleep uses real time even while FixedClock is installed.
        for (int i = 0; i < 400; ++i) {
            Step();
            // Tested after a step, so at least one step is taken even if the condition already
            // held.
            if (done()) return true;
            usleep(2000);
        }
        return false;
    }
    bool EventCount(size_t n) {
        // Counts from the start of the test or the last clear, and is content with more than n. A
        // test that wants exactly n has to step on and compare the size itself.
        return StepUntil([&] { return m_events.size() >= n; });
    }

    // Servers are opened on port 0, which lets the system choose, so the real port must be asked
    // for. The id must belong to a server, since its server pointer is used unchecked.
    int32_t ServerPort(int32_t id) { return g_SocketTable[id].server->BoundPort(); }

    // A peer of our own, connected to the port on loopback.
    int Peer(int32_t port, int family = AF_INET) {
        // A blocking socket. The system completes the connection from the listener's queue, so
        // connect returns even though the game has not yet taken a step to accept it.
        const int fd = ::socket(family, SOCK_STREAM, 0);
        // Registered at once, so that the descriptor is closed at the end even if a later check
        // fails.
        m_peers.push_back(fd);
        sockaddr_storage to{};
        if (family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&to);
            in->sin_family = AF_INET;
            in->sin_port = htons(static_cast<uint16_t>(port));
            in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        } else {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&to);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(static_cast<uint16_t>(port));
            in6->sin6_addr = in6addr_loopback;
        }
        // The length has to match the family, because the storage behind the pointer is larger
        // than either address.
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6)), 0);
        return fd;
    }
    // n bytes from the peer (stepping the game meanwhile), or what came.
    std::string Read(int fd, size_t n) {
        std::string got;
        StepUntil([&] {
            char chunk[4096];
            // Asks for no more than is still missing, so bytes after the first n stay in the
            // connection for the next Read. After a greeting of 18 bytes, for example, whatever
            // follows is untouched.
            const ssize_t r = ::recv(fd, chunk, std::min(sizeof chunk, n - got.size()), MSG_DONTWAIT);
            if (r > 0) got.append(chunk, static_cast<size_t>(r));
            // Also stops when the other end has closed, so the result can be shorter than n and
            // callers compare its size or contents.
            return got.size() >= n || r == 0;
        });
        return got;
    }
    // Whether the peer's connection was closed by the other end.
    bool Closed(int fd) {
        return StepUntil([&] {
            char c;
            // A result of 0 means an orderly close. Data still waiting is taken one byte per step
            // and does not count as closed, and neither does an empty connection, which gives -1.
            return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
        });
    }
    // Sends in one blocking call with no game steps in between, so it suits only what the
    // connection can hold at once. Larger data goes through SendStepping.
    void Send(int fd, const std::string& bytes) { ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }
    // Sends more than the connection holds at once, stepping the game
    // between sends so that it reads.
    bool SendStepping(int fd, const std::string& bytes) {
        size_t sent = 0;
        return StepUntil([&] {
            // Takes what fits and comes back at once; a full connection gives -1, leaves the
            // position alone and is tried again after the next step.
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT);
            if (n > 0) sent += static_cast<size_t>(n);
            return sent == bytes.size();
        });
    }

    std::string Login() {
        std::string out(16, '\0');
        // The login a client sends after the greeting: two signatures, the login's own size of 16
        // bytes and a zero word.
        const uint32_t words[4] = {ZKE_LOGIN_SIG1, ZKE_LOGIN_SIG2, 16, 0};
        std::memcpy(out.data(), words, 16);
        return out;
    }

    // A buffer holding the text; its index.
    int32_t BufferOf(const std::string& text) {
        // The caller owns the buffer and deletes it by this index.
        const int32_t index = Buffer_Create(static_cast<int32_t>(text.size()), BUFFER_FIXED, 1);
        std::memcpy(Buffer_Get(index)->m_pData, text.data(), text.size());
        // Copying straight into the memory bypasses the buffer's own writing, so its used size has
        // to be set by hand.
        Buffer_Get(index)->m_UsedSize = static_cast<int32_t>(text.size());
        return index;
    }
    int32_t SendPacket(int32_t id, const std::string& text) {
        const int32_t buffer = BufferOf(text);
        // Returns what the call reports as sent, which depends on the kind of socket: 12 more than
        // the text on framed TCP, the text alone on a WebSocket.
        const int32_t result = Network_SendPacket(id, Buffer_Get(buffer)->m_pData, static_cast<int32_t>(text.size()));
        Buffer_Delete(buffer);
        return result;
    }

    // Opens a WebSocket session on the server's port; the peer's socket.
    int WebSocketPeer(int32_t server) {
        const int peer = Peer(ServerPort(server));
        // The request carries a fixed key, so the accept value that must come back is fixed too
        // and can be compared as a literal.
        Send(peer,
             "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        // 129 bytes is the whole reply up to and including its blank line. Reading exactly that
        // much leaves the connection at the first frame, so later reads begin on a frame boundary.
        const std::string reply = Read(peer, 129);
        EXPECT_NE(reply.find("HTTP/1.1 101 Switching Protocols\r\n"), std::string::npos);
        EXPECT_NE(reply.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n"), std::string::npos);
        return peer;
    }
    // A plain UDP socket on 127.0.0.1; its port.
    int UdpPeer(int* port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        m_peers.push_back(fd);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        // The port in the address is 0, so the system picks a free one, which is then read back to
        // tell this sender from others.
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
        *port = ntohs(at.sin_port);
        return fd;
    }
    int32_t BoundPort(int32_t id) {
        // The game's sockets are asked for an IPv6 address, and the port is turned from network to
        // host order. The address starts zeroed, so a failed query gives 0.
        sockaddr_in6 bound{};
        socklen_t length = sizeof bound;
        getsockname(Network_SlotSocket(id)->m_descriptor, reinterpret_cast<sockaddr*>(&bound), &length);
        return ntohs(bound.sin6_port);
    }
    void SendTo(int fd, int32_t port, const std::string& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    }
    // The next datagram within the wait, or "" when none came.
    static std::string Receive(int fd, int waitMs = 2000) {
        // Waits in real time and takes no game steps. Whatever the game is to send must therefore
        // have been sent by a call or a Step before this.
        pollfd ready{fd, POLLIN, 0};
        // No answer and an empty datagram both come back as "", so this cannot tell the two apart.
        if (poll(&ready, 1, waitMs) != 1) return "";
        char bytes[2048];
        const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
        return n > 0 ? std::string(bytes, static_cast<size_t>(n)) : "";
    }

    // Events in the order they ran; tests that go through several cases clear it between them.
    std::vector<Seen> m_events;
    std::vector<int> m_peers;
};

// A reliable-UDP packet of the kind, with its CRC.
std::string Rely(uint8_t kind, uint32_t sequence, const std::string& body) {
    // Bytes 0 to 3 hold the checksum, byte 4 the kind, bytes 8 to 11 the sequence number, and the
    // body starts at 12. Bytes 5 to 7 stay zero.
    std::string packet(12, '\0');
    packet[4] = static_cast<char>(kind);
    std::memcpy(&packet[8], &sequence, 4);
    packet += body;
    // Covers everything from the kind onward, so it has to be worked out after the number and the
    // body are in place. The checksum's own four bytes are left out.
    const uint32_t crc = CRC32_Bytes(packet.data() + 4, packet.size() - 4);
    std::memcpy(&packet[0], &crc, 4);
    return packet;
}
// Numbers as the little-endian words of an acknowledgement.
std::string Words(std::initializer_list<uint32_t> numbers) {
    std::string out;
    // Copies each number as the machine stores it, which is little-endian on the platforms this
    // layout fits. Three numbers give 12 bytes.
    for (uint32_t n : numbers) out.append(reinterpret_cast<const char*>(&n), 4);
    return out;
}

TEST_F(Network, AFramedClientAndServerOfOneProgramConnectTalkAndPart) {
    // Port 0, at most 4 clients and not raw, so both ends go through the greeting, login and
    // answer before the connect event.
    const int32_t server = Network_CreateServer(eSocketType_tcp, 0, 4, false);
    ASSERT_GE(server, 0);
    const int32_t client = Network_CreateSocket(eSocketType_tcp, false, 0);
    // The synchronous connect runs the program's own server while it waits.
    ASSERT_EQ(Network_Connect(3, client, "127.0.0.1", ServerPort(server), false, false), 0);
    ASSERT_TRUE(EventCount(1));
    const Seen connected = m_events[0];
    EXPECT_EQ(connected["type"], NETWORK_EVENT_CONNECT);
    EXPECT_EQ(connected["id"], server);
    EXPECT_EQ(connected["port"], 0) << "the port the server was opened with, not the one the system gave";
    // The id under which the server's side of the connection is reached; sending to it is how the
    // server talks to this one client.
    const int32_t accepted = static_cast<int32_t>(connected["socket"]);
    EXPECT_NE(accepted, client);

    // The result counts the frame's header: 12 + 9 = 21 bytes for nine characters.
    EXPECT_EQ(SendPacket(client, "to server"), 12 + 9);
    EXPECT_EQ(SendPacket(accepted, "to client"), 12 + 9);
    ASSERT_TRUE(EventCount(3));
    std::map<double, std::string> data;
    // The two data events may come in either order, so they are gathered by the id of the
    // receiving socket instead of by position.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(m_events[i]["type"], NETWORK_EVENT_DATA);
        EXPECT_FALSE(m_events[i].Has("message_type"));
        EXPECT_EQ(m_events[i]["size"], 9);
        data[m_events[i]["id"]] = m_events[i].bytes;
        // The event's buffer is gone once the event has run.
        EXPECT_EQ(Buffer_Get(m_events[i].buffer), nullptr);
    }
    EXPECT_EQ(data[accepted], "to server");
    EXPECT_EQ(data[client], "to client");

    // Freeing the client's end closes the connection, and the server learns of it in a later step.
    // The freed socket itself raises no event here; the fourth one is the server's.
    FreeSocket(client);
    ASSERT_TRUE(EventCount(4));
    EXPECT_EQ(m_events[3]["type"], NETWORK_EVENT_DISCONNECT);
    EXPECT_EQ(m_events[3]["socket"], accepted);
    EXPECT_FALSE(g_SocketTable[accepted].inUse);  // its id is free again
}

TEST_F(Network, APacketPastTheLimitDropsThePeerLargeOnesUnderItArriveWhole) {
    const int32_t server = Network_CreateServer(eSocketType_tcp, 0, 4, false);
    const int peer = Peer(ServerPort(server));
    // The peer goes through the handshake by hand: 18 bytes of greeting in, 16 of login out, 12 of
    // answer in. Until that is done, no connect event comes.
    EXPECT_EQ(Read(peer, 18).size(), 18u);
    Send(peer, Login());
    EXPECT_EQ(Read(peer, 12).size(), 12u);
    ASSERT_TRUE(EventCount(1));
    // 4 MiB over many reads: one packet.
    std::string big(4u << 20, '\0');
    // A period of 251 does not divide the power-of-two sizes that reads tend to have, so a block
    // lost, repeated or out of place would shift the pattern and show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
    // The 4 MiB and their header exceed what the connection holds, so the game has to read while
    // the peer is still sending.
    ASSERT_TRUE(SendStepping(peer, Framed(big)));
    ASSERT_TRUE(EventCount(2));
    // Compared inside EXPECT_TRUE, so that a mismatch prints the size and not megabytes of data.
    EXPECT_TRUE(m_events[1].bytes == big) << m_events[1].bytes.size() << " bytes";
    // A header announcing past the limit: the client goes as if it had closed.
    Send(peer, Header(ZKE_MAGIC, 12, static_cast<uint32_t>(SOCKET_PACKET_LIMIT)));
    ASSERT_TRUE(EventCount(3));
    EXPECT_EQ(m_events[2]["type"], NETWORK_EVENT_DISCONNECT);
    EXPECT_TRUE(Closed(peer));

    // A socket of the game's own: closed, which its server sees.
    m_events.clear();
    const int32_t client = Network_CreateSocket(eSocketType_tcp, false, 0);
    ASSERT_EQ(Network_Connect(3, client, "127.0.0.1", ServerPort(server), false, false), 0);
    ASSERT_TRUE(EventCount(1));
    const int32_t accepted = static_cast<int32_t>(m_events[0]["socket"]);
    // A debugger header announcing 320 MiB, or 335,544,320 bytes. Only the 12 header bytes are
    // sent, so the socket must go by the announcement.
    const std::string header = Header(ZKE_DEBUG_MAGIC, 44, 320u << 20);
    // The raw send puts no frame of its own in front, so these 12 bytes arrive as a header. A
    // result of 12 shows that nothing was added.
    EXPECT_EQ(Network_SendRaw(accepted, reinterpret_cast<const uint8_t*>(header.data()), 12, 0), 12);
    ASSERT_TRUE(EventCount(2));
    EXPECT_EQ(m_events[1]["type"], NETWORK_EVENT_DISCONNECT);
    EXPECT_EQ(m_events[1]["socket"], accepted);
    // The game still holds the id, so the socket object stays and only its descriptor is gone.
    EXPECT_EQ(Network_SocketOf(client)->m_descriptor, -1);
}

TEST_F(Network, SendsToAClientThatDoesNotReadAreQueuedUpToTheLimitAndArriveInOrder) {
    // A raw server has no handshake, so the connect event comes though the peer sends and reads
    // nothing.
    const int32_t server = Network_CreateServer(eSocketType_tcp, 0, 4, true);
    const int peer = Peer(ServerPort(server));
    ASSERT_TRUE(EventCount(1));
    const int32_t accepted = static_cast<int32_t>(m_events[0]["socket"]);
    // Every send is taken whole, at once, until the queue passes its limit.
    std::string chunk(64u << 10, '\0');
    std::string expected;
    int32_t result = 0;
    // The count is a bound in case no send is refused: 1000 chunks of 64 KiB are 62.5 MiB, more
    // than the system's buffers and the queue are expected to take.
    for (int i = 0; i < 1000 && result >= 0; ++i) {
        // Each chunk is filled with the next letter of the alphabet, so chunks that arrive swapped
        // or twice would make the comparison fail.
        std::memset(chunk.data(), 'a' + i % 26, chunk.size());
        result = Network_SendRaw(accepted, reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<int32_t>(chunk.size()), 0);
        if (result >= 0) {
            ASSERT_EQ(result, static_cast<int32_t>(chunk.size())) << "send " << i;
            // Only accepted chunks count towards what the peer must receive. The refused one must
            // not appear there, not even in part.
            expected += chunk;
        }
    }
    EXPECT_EQ(result, -1);
    const qbSocket* socket = Network_SocketOf(accepted);
    // A send is refused only once the queue is already past the limit, so the one that crosses it
    // is still taken whole. The queue therefore ends above the limit by at most one chunk.
    EXPECT_GT(socket->m_outgoingLength, SOCKET_SEND_QUEUE_LIMIT);
    EXPECT_LE(socket->m_outgoingLength, SOCKET_SEND_QUEUE_LIMIT + static_cast<int32_t>(chunk.size()));
    // Once the peer reads, the game's steps send the rest, in order.
    std::string got;
    // The peer empties its side on every step, which makes room for the game's next poll to send
    // more of the queue.
    ASSERT_TRUE(StepUntil([&] {
        char bytes[65536];
        ssize_t n;
        while ((n = ::recv(peer, bytes, sizeof bytes, MSG_DONTWAIT)) > 0) got.append(bytes, static_cast<size_t>(n));
        return got.size() >= expected.size();
    }));
    EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size() << " bytes";
    EXPECT_EQ(socket->m_outgoingLength, 0);
    // The refusal was for a full queue only: once it is empty, the same socket takes data again,
    // and this goes out behind everything queued before.
    EXPECT_EQ(Network_SendRaw(accepted, reinterpret_cast<const uint8_t*>("ok"), 2, 0), 2);
    EXPECT_EQ(Read(peer, 2), "ok");
}

TEST_F(Network, AnAsynchronousConnectEndsInExactlyOneTypeFourEvent) {
    const int32_t server = Network_CreateServer(eSocketType_tcp, 0, 4, false);
    const int32_t raw = Network_CreateServer(eSocketType_tcp, 0, 4, true);
    // Keeping the port bound without listening makes connects to it fail and also stops another
    // program from taking it during the test.
    const int32_t refused = Network_CreateSocket(eSocketType_tcp, true, 0);  // bound, never listening
    sockaddr_in6 bound{};
    socklen_t length = sizeof bound;
    getsockname(g_SocketTable[refused].socket->m_descriptor, reinterpret_cast<sockaddr*>(&bound), &length);
    struct Case {
        const char* name;
        int32_t port;
        bool raw;
        int32_t succeeded;
    } cases[] = {
        {"handshake with a framed server", ServerPort(server), false, 1},
        {"raw connect to a raw server", ServerPort(raw), true, 1},
        {"handshake with a raw server, which never greets", ServerPort(raw), false, 0},
        {"nothing listens", ntohs(bound.sin6_port), false, 0},
    };
    // 300 ms is enough for a handshake on loopback and keeps the row with the silent raw server
    // short.
    g_network_connect_timeout = 300;
    for (const Case& c : cases) {
        m_events.clear();
        const int32_t id = Network_CreateSocket(eSocketType_tcp, false, 0);
        // An asynchronous connect gives back the socket's id at once, even in the rows that will
        // fail; the outcome comes only with the event.
        EXPECT_EQ(Network_Connect(3, id, "127.0.0.1", c.port, c.raw, true), id) << c.name;
        // Steps past the time-out: still one result.
        int64_t until = Timing_Time() + 600000;
        while (Timing_Time() < until) Step();
        // The servers in the same program post connect and disconnect events of their own, so only
        // the type that reports an asynchronous connect is picked out.
        std::vector<Seen> results;
        for (const Seen& s : m_events)
            if (s["type"] == static_cast<double>(NETWORK_EVENT_NONBLOCKING_CONNECT)) results.push_back(s);
        // Stepping went on for twice the time-out, so a second result from a late time-out after a
        // success or a refusal would have shown up here.
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_EQ(results[0]["succeeded"], c.succeeded) << c.name;
        EXPECT_EQ(results[0]["socket"], id) << c.name;
        FreeSocket(id);
    }
}

TEST_F(Network, AWebSocketClientConnectsToAFramedServerOfTheSameProgramAndTalks) {
    const int32_t server = Network_CreateServer(eSocketType_ws, 0, 4, false);
    ASSERT_GE(server, 0);
    // The port is part of the address, which is why the connect calls below pass 0 as their port
    // argument.
    const std::string url = "ws://127.0.0.1:" + std::to_string(ServerPort(server)) + "/";
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "network_connect_async" : "network_connect");
        m_events.clear();
        const int32_t client = Network_CreateSocket(eSocketType_ws, false, 0);
        // The two forms differ in what they return on success: 0 when the connection is ready, the
        // id when it has only begun.
        EXPECT_EQ(Network_Connect(3, client, url.c_str(), 0, false, async), async ? client : 0);
        // The pointer leads into m_events and does not survive an event being added. Each use
        // therefore searches again instead of keeping the result across a step.
        const auto find = [&](double type, double id) -> const Seen* {
            for (const Seen& s : m_events)
                if (s["type"] == type && s["id"] == id) return &s;
            return nullptr;
        };
        ASSERT_TRUE(StepUntil([&] { return find(NETWORK_EVENT_CONNECT, server) != nullptr; }));
        if (async) {
            ASSERT_TRUE(StepUntil([&] { return find(NETWORK_EVENT_NONBLOCKING_CONNECT, client) != nullptr; }));
            EXPECT_EQ((*find(NETWORK_EVENT_NONBLOCKING_CONNECT, client))["succeeded"], 1);
        }
        const int32_t accepted = static_cast<int32_t>((*find(NETWORK_EVENT_CONNECT, server))["socket"]);
        // Nine and not 21: on a WebSocket the result leaves out any framing.
        EXPECT_EQ(SendPacket(client, "to server"), 9);
        EXPECT_EQ(SendPacket(accepted, "to client"), 9);
        ASSERT_TRUE(StepUntil([&] { return find(NETWORK_EVENT_DATA, accepted) && find(NETWORK_EVENT_DATA, client); }));
        EXPECT_EQ(find(NETWORK_EVENT_DATA, accepted)->bytes, "to server");
        EXPECT_EQ(find(NETWORK_EVENT_DATA, client)->bytes, "to client");
        FreeSocket(client);
        // Waits for the server to see the client go before the next round clears the events, or
        // this disconnect could turn up among that round's events.
        ASSERT_TRUE(StepUntil([&] { return find(NETWORK_EVENT_DISCONNECT, server) != nullptr; }));
    }
}

TEST_F(Network, ServerClientsAreGreetedLoggedInRefusedOrDropped) {
    // Room for two clients only, so that the third connection further down meets the maximum.
    const int32_t server = Network_CreateServer(eSocketType_tcp, 0, 2, false);
    const int32_t port = ServerPort(server);
    // A greeting, then the login in two pieces, then the answer.
    const int first = Peer(port);
    EXPECT_EQ(Read(first, 18), std::string(ZKE_GREETING, 18));
    // Ten of the sixteen login bytes. The step that follows lets the server read them alone, so it
    // must keep them until the other six arrive.
    Send(first, Login().substr(0, 10));
    Step();
    Send(first, Login().substr(10));
    const std::string answer = Read(first, 12);
    ASSERT_EQ(answer.size(), 12u);
    uint32_t words[3];
    std::memcpy(words, answer.data(), 12);
    EXPECT_EQ(words[0], ZKE_ANSWER_SIG1);
    EXPECT_EQ(words[1], ZKE_ANSWER_SIG2);
    // The answer's third word is its own size in bytes.
    EXPECT_EQ(words[2], 12u);
    ASSERT_TRUE(EventCount(1));
    EXPECT_EQ(m_events[0]["type"], NETWORK_EVENT_CONNECT);
    // The client came over IPv4, but the server names it in the IPv4-mapped IPv6 form.
    EXPECT_EQ(m_events[0].ip, "::ffff:127.0.0.1");
    // A wrong login closes the connection without an event.
    const int wrong = Peer(port);
    EXPECT_EQ(Read(wrong, 18).size(), 18u);
    // The right length with wrong contents, so it is the signatures that are refused and not a
    // short login.
    Send(wrong, std::string(16, 'w'));
    EXPECT_TRUE(Closed(wrong));
    // Past the maximum: "ZK:BYE" and closed.
    const int second = Peer(port);
    // This one is greeted but does not log in, and still takes up a place. With the first client
    // that makes two; the refused login gave its place back.
    EXPECT_EQ(Read(second, 18).size(), 18u);
    const int third = Peer(port);
    EXPECT_EQ(Read(third, 6), "ZK:BYE");
    EXPECT_TRUE(Closed(third));
    // Only the first client ever finished its login. Refused, waiting and turned-away connections
    // raise no connect or disconnect event.
    EXPECT_EQ(m_events.size(), 1u);
}

TEST_F(Network, AClientOnIpv6LoopbackReachesAServerOnIt) {
    const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_loopback;
    // Finds out by trying whether the machine has IPv6 on loopback, and the same socket then
    // serves as the server.
    const bool haveV6 = ::bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 && ::listen(probe, 1) == 0;
    if (!haveV6) {
        ::close(probe);
        GTEST_SKIP() << "no ::1 on this machine";
    }
    socklen_t length = sizeof any;
    getsockname(probe, reinterpret_cast<sockaddr*>(&any), &length);
    const int32_t client = Network_CreateSocket(eSocketType_tcp, false, 0);
    // A raw connect, because the plain listener here would not send a greeting.
    EXPECT_EQ(Network_Connect(3, client, "::1", ntohs(any.sin6_port), true, false), 0);
    // The system has already queued the finished connection, so accept does not wait.
    const int accepted = ::accept(probe, nullptr, nullptr);
    EXPECT_GE(accepted, 0);
    const int32_t buffer = BufferOf("six by");
    EXPECT_EQ(Network_SendRaw(client, Buffer_Get(buffer)->m_pData, 6, 0), 6);
    char got[6] = {};
    // Waits for all six bytes, as a stream may deliver them in pieces.
    EXPECT_EQ(::recv(accepted, got, 6, MSG_WAITALL), 6);
    EXPECT_EQ(std::string(got, 6), "six by");
    ::close(accepted);
    ::close(probe);
}

TEST_F(Network, EdgesOfTheBuiltIns) {
    using testbuiltins::ErrorOf;
    EXPECT_EQ(ErrorOf([] { Network_CreateServer(0, 0, 55, false); }),
              "Maximum number of clients for server must be less than 54 on this platform");
    EXPECT_EQ(ErrorOf([] { Network_CreateServer(0, 0, 0, false); }), "Maximum number of clients for server cannot be less than 1");
    EXPECT_EQ(ErrorOf([] { Network_CreateSocket(2, false, 0); }), "Error: Bluetooth not yet implemented");
    EXPECT_EQ(ErrorOf([] { Network_Connect(3, 40, "127.0.0.1", 1, false, false); }), "Illegal socket index");
    // This socket is not connected at any point in the test; the calls on it show what happens
    // before any data could go out.
    const int32_t tcp = Network_CreateSocket(eSocketType_tcp, false, 0);
    const int32_t buffer = BufferOf("0123456789");
    const uint8_t* bytes = Buffer_Get(buffer)->m_pData;
    EXPECT_EQ(Network_SendBroadcast(tcp, 9, bytes, 4), -1);
    EXPECT_EQ(ErrorOf([&] { Network_SendRaw(tcp, bytes, 4, 1); }),
              "network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
    // No bytes (a size outside the buffer) send nothing.
    EXPECT_EQ(Network_SendPacket(tcp, nullptr, 11), -1);
    // A nothing-listens synchronous connect fails with -1.
    const int32_t closedPort = [&] {
        const int32_t s = Network_CreateSocket(eSocketType_tcp, true, 0);
        sockaddr_in6 bound{};
        socklen_t length = sizeof bound;
        getsockname(g_SocketTable[s].socket->m_descriptor, reinterpret_cast<sockaddr*>(&bound), &length);
        return static_cast<int32_t>(ntohs(bound.sin6_port));
    }();
    EXPECT_EQ(Network_Connect(3, tcp, "127.0.0.1", closedPort, true, false), -1);
    // A host that cannot be resolved (a label past 63 characters fails before
    // any query) keeps the resolver's error positive: a datagram to it gives
    // -1, not the failed-send -2.
    const std::string unresolvable(70, 'a');
    const int32_t udp = Network_CreateSocket(eSocketType_udp, false, 0);
    EXPECT_EQ(Network_SendUdp(udp, unresolvable.c_str(), 9, buffer, bytes, 4, false), -1);
    EXPECT_GT(Network_LastError, 0);
    EXPECT_EQ(Network_Connect(3, tcp, unresolvable.c_str(), 9, false, false), -1);
    // The 65th socket is refused; a freed id is taken again.
    std::vector<int32_t> ids;
    // The loop below ends on the first error. Its text is checked afterwards, so a failure for
    // another reason does not pass for a full table.
    std::string error;
    while (error.empty()) error = ErrorOf([&] { ids.push_back(Network_CreateSocket(eSocketType_tcp, false, 0)); });
    EXPECT_EQ(error, "Cannot allocate any more sockets");
    // The table is full here, so the freed slot is the only one the next socket can get, whichever
    // id is chosen.
    FreeSocket(7);
    EXPECT_EQ(Network_CreateSocket(eSocketType_tcp, false, 0), 7);
}

TEST_F(Network, CallsThatFailEarlyStillLogWhatTheyFailedOn) {
    // The socket keeps the port bound without listening, so nothing answers there.
    const int32_t closedPort = BoundPort(Network_CreateSocket(eSocketType_tcp, true, 0));
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        // The first two rows report the same system error, a bad file descriptor, once by its name
        // and once by its number 9.
        std::string logged;
    } cases[] = {
        {"a connect of a socket that gets no descriptor",
         [&] { return Network_Connect(3, Network_CreateSocket(3, false, 0), "127.0.0.1", closedPort, true, false); },
         "Connection to 127.0.0.1 failed: Bad file descriptor\n"},
        {"a bound socket of a kind that gets no descriptor", [] { return Network_CreateSocket(4, true, 0); },
         "Error: Socket -1 Can't bind port 0 -- 9\n"},
        {"a framed send with no bytes on a raw socket",
         [] {
             const int32_t id = Network_CreateSocket(eSocketType_tcp, false, 0);
             // Marks the socket raw directly, without a connection. The warning must be logged
             // even though the missing bytes make the send fail.
             Network_SlotSocket(id)->m_raw = true;
             return Network_SendPacket(id, nullptr, 11);
         },
         "WARNING: network_send_packet() called on RAW socket - you appear to be mixing raw/non-raw APIs.\n"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.call(), -1) << c.name;
        // Exactly one occurrence: neither silent nor logged twice on the way out. The full log is
        // printed when the count is off.
        EXPECT_EQ(LogCapture::Count(c.logged), 1) << c.name << ", the log: " << s_log;
    }
}

TEST_F(Network, ReliableUdpTakesANewPeersFirstPacketNumberedZeroAndNamesUnknownKinds) {
    // The state about peers and pending packets is shared by the whole program, so it is cleared
    // before the test and again after it.
    RELY_Reset();
    // The bytes with a checksum of their own.
    const auto sealed = [](std::string packet) {
        // Gives a hand-made packet a valid checksum, so that it is turned away for its kind or
        // size and not as damaged by a wrong sum.
        const uint32_t crc = CRC32_Bytes(packet.data() + 4, packet.size() - 4);
        std::memcpy(&packet[0], &crc, 4);
        return packet;
    };
    // Ten bytes reach past the kind at byte 4 but end inside the sequence number, which takes
    // bytes 8 to 11.
    std::string shortUnknown(10, '\0');
    shortUnknown[4] = 7;
    const struct {
        const char* name;
        std::string packet;
        int32_t payloadAt;  // -1: consumed
        std::string logged;  // "" for nothing
    } rows[] = {
        {"a new peer's first packet, numbered 0", Rely(RELY_KIND_DATA, 0, "zero"), RELY_HEADER_SIZE, ""},
        {"the same packet again", Rely(RELY_KIND_DATA, 0, "zero"), -1, "Already received packet 0 from 10.0.0.9:7\n"},
        {"an unknown kind", Rely(7, 1, "x"), -1, "RELY: malformed packet from 10.0.0.9:7 (unknown type).  discarding!\n"},
        {"an unknown kind shorter than a data header", sealed(shortUnknown), -1,
         "RELY: malformed packet from 10.0.0.9:7 (unknown type).  discarding!\n"},
        {"fewer bytes than any header", sealed(std::string(7, '\0')), -1, "RELY: damaged packet of 7 bytes from 10.0.0.9:7, discarding!\n"},
    };
    // The rows share one sender and run in order without a reset between them. The second is a
    // repeat only because the first was taken in.
    for (const auto& row : rows) {
        std::string bytes = row.packet;
        LogCapture log;
        uint8_t* datagram = reinterpret_cast<uint8_t*>(bytes.data());
        // On success this points into the datagram itself, just behind the header, and null means
        // that nothing is left for the game. The test compares the offset, not the text.
        uint8_t* payload = RELY_Receive(0, datagram, static_cast<int32_t>(bytes.size()), "10.0.0.9", 7);
        EXPECT_EQ(payload == nullptr ? -1 : static_cast<int32_t>(payload - datagram), row.payloadAt) << row.name;
        if (row.logged.empty()) {
            // The log must be empty here: number 0 from an unknown sender is a proper first packet
            // and not a repeat.
            EXPECT_EQ(s_log, "") << row.name;
        } else {
            EXPECT_EQ(LogCapture::Count(row.logged), 1) << row.name << ", the log: " << s_log;
        }
    }
    RELY_Reset();
}

TEST_F(Network, ASynchronousWebSocketOpenGivesUpWhenTheTimeOutIsReached) {
    // A raw server posts its connect event once the opening is answered.
    const int32_t server = Network_CreateServer(eSocketType_ws, 0, 4, true);
    ASSERT_GE(server, 0);
    const std::string url = "ws://127.0.0.1:" + std::to_string(ServerPort(server)) + "/";
    // A time-out of 0 is reached as the open begins: no opening request goes
    // out, so the server sees a client come and go without a session.
    g_network_connect_timeout = 0;
    const int32_t client = Network_CreateSocket(eSocketType_ws, false, 0);
    LogCapture log;
    // The connect on the network works and the WebSocket opening after it fails, yet the caller
    // gets the same -1 as for a refused connection.
    EXPECT_EQ(Network_Connect(3, client, url.c_str(), 0, true, false), -1);
    EXPECT_EQ(LogCapture::Count("Waiting for synchronous connection"), 1) << "the connect itself went through: " << s_log;
    // The server posts no event for a client without a session, so its log line is the only sign
    // that it noticed the client leave.
    ASSERT_TRUE(StepUntil([] { return LogCapture::Count(") Disconnected: ") == 1; }));
    EXPECT_EQ(LogCapture::Count("WebSocket handshake completed"), 0) << s_log;
    for (const Seen& seen : m_events) EXPECT_NE(seen["type"], NETWORK_EVENT_CONNECT);
}

TEST_F(Network, AnEmptyDatagramIsConsumedAndTheNextIsDelivered) {
    const int32_t id = Network_CreateSocket(eSocketType_udp, true, 0);
    sockaddr_in6 bound{};
    socklen_t length = sizeof bound;
    getsockname(g_SocketTable[id].socket->m_descriptor, reinterpret_cast<sockaddr*>(&bound), &length);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    m_peers.push_back(fd);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Copied as it stands, because both fields hold the port in network order.
    to.sin_port = bound.sin6_port;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::sendto(fd, "", 0, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // Then a small datagram and one near the largest IPv4 carries.
    const std::string big(65000, 'b');
    for (const std::string& payload : {std::string("after"), big}) {
        const std::string framed = Framed(payload);
        ASSERT_EQ(::sendto(fd, framed.data(), framed.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(framed.size()));
    }
    ASSERT_TRUE(EventCount(2));
    EXPECT_EQ(m_events[0].bytes, "after");
    EXPECT_EQ(m_events[0].ip, "127.0.0.1");
    EXPECT_EQ(m_events[1].bytes, big);
    // Further steps, to show that the empty datagram does not raise an event late and that none of
    // the others is delivered twice.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(m_events.size(), 2u);
}

TEST_F(Network, AForgedAcknowledgementLeavesTheEntryWhichIsResent) {
    Timing_SetClock(FixedClock);
    s_clock = 1000000;
    RELY_Reset();
    const int32_t sender = Network_CreateSocket(eSocketType_udp, true, 0);
    // Turns on the resending of unacknowledged packets for this socket.
    g_SocketTable[sender].socket->m_reliable = true;
    // The receiver: a plain socket of the test.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    m_peers.push_back(fd);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t length = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    const int32_t buffer = BufferOf("0123456789");
    // Sent to a host name, while the acknowledgement will come from a numeric address, so the two
    // have to be matched after the name is resolved. The result is the 10 bytes of payload without
    // the header.
    EXPECT_EQ(Network_SendUdp(sender, "localhost", ntohs(at.sin_port), buffer, Buffer_Get(buffer)->m_pData, 10, true), 10);
    char packet[64];
    // 12 bytes of header and 10 of payload.
    ASSERT_EQ(::recv(fd, packet, sizeof packet, 0), 22);
    uint32_t sequence;
    std::memcpy(&sequence, packet + 8, 4);
    // After a reset the numbering starts at 1.
    EXPECT_EQ(sequence, 1u);
    // An acknowledgement of it from another port (a stray or a forgery).
    const int forger = ::socket(AF_INET, SOCK_DGRAM, 0);
    m_peers.push_back(forger);
    // A header and one acknowledged number, 16 bytes in all.
    std::string ack(16, '\0');
    ack[4] = RELY_KIND_ACK;
    // The acknowledgement's own number, apart from the number it acknowledges, which goes into the
    // body at byte 12.
    const uint32_t ackSequence = 77;
    std::memcpy(&ack[8], &ackSequence, 4);
    std::memcpy(&ack[12], &sequence, 4);
    const uint32_t crc = CRC32_Bytes(ack.data() + 4, 12);
    std::memcpy(&ack[0], &crc, 4);
    sockaddr_in6 senderAt{};
    length = sizeof senderAt;
    getsockname(g_SocketTable[sender].socket->m_descriptor, reinterpret_cast<sockaddr*>(&senderAt), &length);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = senderAt.sin6_port;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::sendto(forger, ack.data(), ack.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 16);
    for (int i = 0; i < 5; ++i) Step();
    // The number and the checksum were right but the port was not. An entry is only cancelled by
    // the address it was sent to.
    EXPECT_EQ(RELY_PendingCount(), 1);
    // Three seconds on, the packet goes again.
    s_clock += 3100000;
    Step();
    pollfd ready{fd, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 2000), 1);
    ASSERT_EQ(::recv(fd, packet, sizeof packet, 0), 22);
    std::memcpy(&sequence, packet + 8, 4);
    // The resend keeps the original number, which is how a receiver can recognise a repeat.
    EXPECT_EQ(sequence, 1u);
    // The real acknowledgement, from the receiver's own port, cancels it
    // (the acknowledgement sent to the forger is not kept).
    EXPECT_EQ(RELY_PendingCount(), 1);
    // The very same bytes as before; only the port they come from is different.
    ASSERT_EQ(::sendto(fd, ack.data(), ack.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 16);
    EXPECT_TRUE(StepUntil([&] { return RELY_PendingCount() == 0; }));
    Buffer_Delete(buffer);
}

TEST_F(Network, AWebSocketFrameOverTheLimitDropsItsClient) {
    const int32_t server = Network_CreateServer(eSocketType_ws, 0, 4, true);
    const int peer = WebSocketPeer(server);
    ASSERT_TRUE(EventCount(1));
    EXPECT_EQ(m_events[0]["type"], NETWORK_EVENT_CONNECT);
    Send(peer, Frame(1, true, "abc", true));
    ASSERT_TRUE(EventCount(2));
    EXPECT_EQ(m_events[1].bytes, "abc");
    // Text messages are reported as 2; the continuation test shows binary ones as 1.
    EXPECT_EQ(m_events[1]["message_type"], 2.0);
    // A masked binary frame whose length bytes spell 0x10000001, or 268,435,457, followed by four
    // mask bytes. No payload is sent, so the client must be dropped on the header alone.
    std::string huge = {static_cast<char>(0x82), static_cast<char>(0x80 | 127), 0, 0, 0, 0, 0x10, 0, 0, 1, 1, 2, 3, 4};
    Send(peer, huge);
    ASSERT_TRUE(EventCount(3));
    EXPECT_EQ(m_events[2]["type"], NETWORK_EVENT_DISCONNECT);
    EXPECT_TRUE(Closed(peer));
}

TEST_F(Network, ALongPingDropsItsWebSocketClient) {
    const int32_t server = Network_CreateServer(eSocketType_ws, 0, 4, true);
    const int peer = WebSocketPeer(server);
    ASSERT_TRUE(EventCount(1));
    Send(peer, Frame(9, true, std::string(125, 'p'), true));
    // The longest ping allowed is answered in full: 2 header bytes and 125 of payload, without a
    // mask.
    EXPECT_EQ(Read(peer, 127).size(), 127u);
    // One byte more than a control frame may carry, which ends the session instead of bringing a
    // pong.
    Send(peer, Frame(9, true, std::string(126, 'p'), true));
    ASSERT_TRUE(EventCount(2));
    EXPECT_EQ(m_events[1]["type"], NETWORK_EVENT_DISCONNECT);
    EXPECT_TRUE(Closed(peer));
}

TEST_F(Network, AWebSocketServerAnswersPingsAndJoinsContinuationFrames) {
    const int32_t server = Network_CreateServer(eSocketType_ws, 0, 4, true);
    const int peer = WebSocketPeer(server);
    ASSERT_TRUE(EventCount(1));
    // A ping is answered at once by an unmasked pong of its payload.
    Send(peer, Frame(9, true, "hi", true));
    EXPECT_EQ(Read(peer, 4), std::string("\x8A\x02hi", 4));
    // One message in three frames written apart, a ping between two of them.
    Send(peer, Frame(2, false, "ab", true));
    // Lets the server read the first frame by itself, so the fragments have to be kept between
    // steps.
    Step();
    Send(peer, Frame(9, true, "", true) + Frame(0, false, "cd", true));
    Step();
    Send(peer, Frame(0, true, "ef", true));
    ASSERT_TRUE(EventCount(2));
    EXPECT_EQ(m_events[1].bytes, "abcdef");
    // The kind comes from the first frame, here binary; the frames that continue it carry opcode
    // 0.
    EXPECT_EQ(m_events[1]["message_type"], 1.0);
    // The empty ping in the middle of the message still gets its pong, with a length of 0.
    EXPECT_EQ(Read(peer, 2), std::string("\x8A\x00", 2));
    for (int i = 0; i < 5; ++i) Step();
    // Three frames and a ping make one event; none of the fragments is delivered by itself.
    EXPECT_EQ(m_events.size(), 2u);
}

TEST_F(Network, AUdpServerTellsItsSendersApart) {
    const int32_t server = Network_CreateServer(eSocketType_udp, 0, 4, false);
    ASSERT_GE(server, 0);
    int portA = 0, portB = 0;
    const int a = UdpPeer(&portA), b = UdpPeer(&portB);
    SendTo(a, BoundPort(server), Framed("from a"));
    // Waiting after each send fixes the order of the events, which datagrams from different
    // sockets would not otherwise promise.
    ASSERT_TRUE(EventCount(1));
    SendTo(b, BoundPort(server), Framed("from b"));
    ASSERT_TRUE(EventCount(2));
    SendTo(a, BoundPort(server), "unframed a");
    ASSERT_TRUE(EventCount(3));
    const struct {
        const char* bytes;
        int port;
    } rows[] = {{"from a", portA}, {"from b", portB}, {"unframed a", portA}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_events[i]["type"], NETWORK_EVENT_DATA) << i;
        EXPECT_EQ(m_events[i].bytes, rows[i].bytes) << i;
        // For a UDP server the event's port is the sender's, and together with the address it is
        // what tells the senders apart.
        EXPECT_EQ(m_events[i]["port"], rows[i].port) << i;
        EXPECT_EQ(m_events[i].ip, "127.0.0.1") << i;
    }
}

TEST_F(Network, AHandshakeNeedsTheExactGreetingAndAnswer) {
    const std::string greeting(ZKE_GREETING, ZKE_GREETING_SIZE);
    struct Case {
        const char* name;
        std::string greeting;
        // Left at zero in the last row, where the connection ends before an answer would be sent.
        uint32_t answer[3];
        int32_t succeeded;
    } cases[] = {
        {"the right greeting and answer", greeting, {ZKE_ANSWER_SIG1, ZKE_ANSWER_SIG2, 12}, 1},
        {"a wrong first answer signature", greeting, {ZKE_ANSWER_SIG1 ^ 1u, ZKE_ANSWER_SIG2, 12}, 0},
        {"a wrong second answer signature", greeting, {ZKE_ANSWER_SIG1, ZKE_ANSWER_SIG2 + 1u, 12}, 0},
        {"a wrong answer size", greeting, {ZKE_ANSWER_SIG1, ZKE_ANSWER_SIG2, 16}, 0},
        {"a wrong greeting", std::string(ZKE_GREETING_SIZE, 'g'), {}, 0},
    };
    // The test plays the server itself here, so it can answer with bytes that a real server of the
    // game would not send.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    m_peers.push_back(listener);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    for (const Case& c : cases) {
        m_events.clear();
        const int32_t id = Network_CreateSocket(eSocketType_tcp, false, 0);
        ASSERT_EQ(Network_Connect(3, id, "127.0.0.1", ntohs(at.sin_port), false, true), id) << c.name;
        int server = -1;
        // Accepts between steps, because the game's asynchronous connect may only go on while it
        // is polled. The poll with no wait keeps accept from blocking.
        ASSERT_TRUE(StepUntil([&] {
            pollfd ready{listener, POLLIN, 0};
            return poll(&ready, 1, 0) == 1 && (server = ::accept(listener, nullptr, nullptr)) >= 0;
        })) << c.name;
        m_peers.push_back(server);
        Send(server, c.greeting);
        // The client logs in only after the exact greeting. Waiting for a login in the other row
        // would use up the whole bounded wait.
        if (c.greeting == greeting) {
            EXPECT_EQ(Read(server, 16), Login()) << c.name;
            Send(server, std::string(reinterpret_cast<const char*>(c.answer), 12));
        }
        ASSERT_TRUE(EventCount(1)) << c.name;
        EXPECT_EQ(m_events[0]["type"], NETWORK_EVENT_NONBLOCKING_CONNECT) << c.name;
        // Changing a single bit of the first signature, or the size from 12 to 16, is enough for
        // the connect to report failure.
        EXPECT_EQ(m_events[0]["succeeded"], c.succeeded) << c.name;
        FreeSocket(id);
    }
}

TEST_F(Network, AConnectToAFullBacklogTimesOutWithMinusFive) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    m_peers.push_back(listener);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // The smallest backlog, so that very few connections that nobody accepts are enough to fill
    // the queue.
    ASSERT_EQ(::listen(listener, 0), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    // Connections nobody accepts fill the queue; later handshakes get no answer.
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, because the connects that find the queue full would otherwise hold up the
        // test itself.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        m_peers.push_back(fd);
        ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    }
    g_network_connect_timeout = 300;
    const int32_t id = Network_CreateSocket(eSocketType_tcp, false, 0);
    // A time-out has its own result, apart from the -1 of a refused connection.
    EXPECT_EQ(Network_Connect(3, id, "127.0.0.1", ntohs(at.sin_port), true, false), -5);
}

TEST_F(Network, ReliableUdpNumbersItsPacketsDropsRepeatsAndAcknowledgesASecondLater) {
    Timing_SetClock(FixedClock);
    s_clock = 1000000;
    RELY_Reset();
    const int32_t game = Network_CreateSocket(eSocketType_udp, true, 0);
    Network_SlotSocket(game)->m_reliable = true;
    int port = 0;
    const int peer = UdpPeer(&port);
    // The game's packets go out numbered from 1.
    const int32_t buffer = BufferOf("abc");
    for (uint32_t n : {1u, 2u, 3u}) {
        EXPECT_EQ(Network_SendUdp(game, "127.0.0.1", port, buffer, Buffer_Get(buffer)->m_pData, 3, true), 3);
        // Compares the whole datagram with a packet built by hand, so the number, the kind, the
        // zero bytes and the checksum are all checked.
        EXPECT_EQ(Receive(peer), Rely(RELY_KIND_DATA, n, "abc")) << n;
    }
    Buffer_Delete(buffer);
    // The peer's: each number is delivered once.
    const std::pair<uint32_t, const char*> sent[] = {{10, "x"}, {11, "y"}, {11, "y"}, {12, "z"}};
    for (const auto& [n, body] : sent) SendTo(peer, BoundPort(game), Rely(RELY_KIND_DATA, n, body));
    ASSERT_TRUE(EventCount(3));
    // Gives the repeat time to come through as a fourth event, if it were going to.
    for (int i = 0; i < 5; ++i) Step();
    ASSERT_EQ(m_events.size(), 3u);
    EXPECT_EQ(m_events[0].bytes + m_events[1].bytes + m_events[2].bytes, "xyz");
    // Nothing is acknowledged within the first second; then all three at once.
    EXPECT_EQ(Receive(peer, 50), "");
    // 1.1 seconds, past the one-second delay with which acknowledgements are gathered.
    s_clock += 1100000;
    Step();
    const std::string ack = Receive(peer);
    // A 12-byte header and three 4-byte numbers, so the repeated 11 is listed once.
    ASSERT_EQ(ack.size(), 24u);
    uint32_t ackSequence = 0;
    // The acknowledgement carries a number of its own that the test does not fix in advance. It is
    // read here, and the later ones are checked as one and two above it.
    std::memcpy(&ackSequence, ack.data() + 8, 4);
    EXPECT_EQ(ack, Rely(RELY_KIND_ACK, ackSequence, Words({10, 11, 12})));
    // The peer's acknowledgement of 1-3 ends their resends; the game's own
    // acknowledgement is sent once and never again.
    SendTo(peer, BoundPort(game), Rely(RELY_KIND_ACK, 40, Words({1, 2, 3})));
    EXPECT_TRUE(StepUntil([] { return RELY_PendingCount() == 0; }));
    s_clock += 1100000;
    Step();
    EXPECT_EQ(Receive(peer), Rely(RELY_KIND_ACK, ackSequence + 1, Words({40})));  // the peer's, acknowledged
    // Longer than the resend time, so an acknowledgement wrongly kept for resending, or one of the
    // packets 1 to 3, would show up now.
    s_clock += 3100000;
    Step();
    EXPECT_EQ(Receive(peer, 50), "");
    // A packet that comes again (its acknowledgement was lost) is not
    // delivered again but acknowledged again, with the next one.
    SendTo(peer, BoundPort(game), Rely(RELY_KIND_DATA, 11, "y"));
    SendTo(peer, BoundPort(game), Rely(RELY_KIND_DATA, 13, "w"));
    ASSERT_TRUE(EventCount(4));
    s_clock += 1100000;
    Step();
    EXPECT_EQ(Receive(peer), Rely(RELY_KIND_ACK, ackSequence + 2, Words({11, 13})));
    for (int i = 0; i < 5; ++i) Step();
    ASSERT_EQ(m_events.size(), 4u);
    EXPECT_EQ(m_events[3].bytes, "w");
}

TEST_F(Network, ReliableUdpKnowsABoundedNumberOfSendersAndForgetsSilentOnes) {
    Timing_SetClock(FixedClock);
    s_clock = 1000000;
    RELY_Reset();
    const int32_t game = Network_CreateSocket(eSocketType_udp, true, 0);
    Network_SlotSocket(game)->m_reliable = true;
    // More senders than the list holds, one packet each: every packet is
    // delivered, and the list stays at its bound.
    const int senders = RELY_MAX_PEERS + 44;
    std::vector<int> fds;
    for (int i = 0; i < senders; ++i) {
        int port = 0;
        fds.push_back(UdpPeer(&port));
        // Each sender uses number 1, which is no repeat because numbers are kept per sender.
        SendTo(fds.back(), BoundPort(game), Rely(RELY_KIND_DATA, 1, "p"));
        // Every 64 datagrams the game is given time to read them, since unread ones could overflow
        // the socket's receive buffer and be lost.
        if (i % 64 == 63) { ASSERT_TRUE(EventCount(static_cast<size_t>(i + 1))); }
        s_clock += 1000;  // each heard a little later than the one before
    }
    ASSERT_TRUE(EventCount(static_cast<size_t>(senders)));
    EXPECT_EQ(RELY_PeerCount(), RELY_MAX_PEERS);
    // The first ones made room; each had its packet acknowledged as it went.
    EXPECT_EQ(Receive(fds[0]).substr(12), Words({1}));
    // One sender keeps talking; the silent ones are forgotten after a minute.
    s_clock += 30000000;
    SendTo(fds.back(), BoundPort(game), Rely(RELY_KIND_DATA, 2, "q"));
    ASSERT_TRUE(EventCount(static_cast<size_t>(senders + 1)));
    // The silent senders have now been quiet for the 30 seconds above and this stretch, one second
    // over the expiry. The one that spoke in between has been quiet for 29 seconds less than the
    // expiry and stays.
    s_clock += (RELY_PEER_EXPIRY - 30) * 1000000ll + 1000000;
    Step();
    EXPECT_EQ(RELY_PeerCount(), 1);
    s_clock += RELY_PEER_EXPIRY * 1000000ll;
    Step();
    EXPECT_EQ(RELY_PeerCount(), 0);
}

TEST_F(Network, BroadcastIsRefusedUnlessTheGameEnablesIt) {
    // Set explicitly because it is a global, which another test turns on.
    g_BroadcastEnabled = false;
    const int32_t udp = Network_CreateSocket(eSocketType_udp, true, 0);
    const int32_t buffer = BufferOf("hello");
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Network_SendBroadcast(udp, 9, Buffer_Get(buffer)->m_pData, 5); }),
              "Attempted to send broadcast packet, but broadcast networking is not enabled in game options");
    Buffer_Delete(buffer);
}

// Broadcast, multicast and sockets bound to every address reach past
// loopback, so such tests run only in a network namespace of their own
// (loopback and one virtual interface, a dummy where the kernel has that
// type, else one end of a veth pair): the test runs itself again inside it.
// Sets inside when the caller is in there and goes on; outside, the run in
// the namespace is the test's outcome.
void InNamespace(bool* inside) {
    *inside = std::getenv("ZENTRIK_TEST_NETNS") != nullptr;
    // The run inside the namespace finds the variable that the outer run put into its environment
    // and carries on with the test proper.
    if (*inside) {
        // The namespace holds nothing else, so sockets bind every address.
        unsetenv("ZENTRIK_NETWORK_LOOPBACK");
        return;
    }
    // Tries an empty namespace first, so a machine that does not allow them skips the test instead
    // of failing it. The skip leaves only this helper, so callers must still look at inside and
    // return.
    if (std::system("unshare -rn true > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "network namespaces cannot be made here (unshare -rn failed)";
    char self[4096] = {};
    // readlink does not end the path with a zero byte. The array starts zeroed and its last byte
    // is held back, which ends the string.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Exit code 77 is kept for interfaces that could not be set up. The sharding variables are
    // removed because the inner run has just this one test and a shard might leave it out.
    // Duplicate address detection is turned off before zk0 is made, so that its IPv6 address can
    // be used at once.
    const std::string command =
        "unshare -rn sh -c '"
        "{ ip link set lo up && echo 0 > /proc/sys/net/ipv6/conf/default/accept_dad && "
        "{ ip link add zk0 type dummy 2>/dev/null || "
        "{ ip link add zk0 type veth peer name zk1 && ip link set zk1 up; }; } && "
        "ip link set zk0 up && ip addr add 10.77.0.1/24 dev zk0 && ip route add default dev zk0; } "
        "> /dev/null 2>&1 || exit 77; "
        "exec env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX ZENTRIK_TEST_NETNS=1 " +
        std::string(self) + " --gtest_filter=" + info->test_suite_name() + "." + info->name() + "' 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char chunk[512];
    // Reads until the child closes its output. Waiting for its end first could block both sides
    // once the pipe was full.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, child)) > 0;) output.append(chunk, n);
    const int status = pclose(child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "the namespace's interfaces could not be set up (needs ip with dummy or veth links)";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // An exit code of 0 also comes from a run in which the filter matched nothing or the test was
    // skipped, so the summary line must say that one test passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// Datagrams from 127.0.0.1, ::1 and 127.0.0.1 again: each event names its
// own sender.
TEST_F(Network, EachDatagramEventNamesItsSendersAddress) {
    bool inside = false;
    InNamespace(&inside);
    // Outside the namespace the outcome is already settled, by a skip or by the inner run.
    if (!inside) return;
    const int32_t id = Network_CreateSocket(eSocketType_udp, true, 0);
    const int32_t port = BoundPort(id);
    const int v4 = ::socket(AF_INET, SOCK_DGRAM, 0), v6 = ::socket(AF_INET6, SOCK_DGRAM, 0);
    m_peers.push_back(v4);
    m_peers.push_back(v6);
    sockaddr_in6 to6{};
    to6.sin6_family = AF_INET6;
    to6.sin6_port = htons(static_cast<uint16_t>(port));
    to6.sin6_addr = in6addr_loopback;
    const std::string framed = Framed("x");
    const char* expected[] = {"127.0.0.1", "::1", "127.0.0.1"};
    for (size_t i = 0; i < 3; ++i) {
        // The IPv6 sender comes between two IPv4 ones, so an address left over from the datagram
        // before would be seen in either direction.
        if (i == 1)
            ASSERT_EQ(::sendto(v6, framed.data(), framed.size(), 0, reinterpret_cast<sockaddr*>(&to6), sizeof to6),
                      static_cast<ssize_t>(framed.size()));
        else
            SendTo(v4, port, framed);
        ASSERT_TRUE(EventCount(i + 1)) << i;
        EXPECT_EQ(m_events[i].ip, expected[i]) << i;
    }
}

TEST_F(Network, BroadcastAndMulticastReachListenersInsideANetworkNamespace) {
    bool inside = false;
    InNamespace(&inside);
    if (!inside) return;
    g_BroadcastEnabled = true;
    const int v4 = ::socket(AF_INET, SOCK_DGRAM, 0), v6 = ::socket(AF_INET6, SOCK_DGRAM, 0);
    m_peers.push_back(v4);
    m_peers.push_back(v6);
    sockaddr_in any4{};
    any4.sin_family = AF_INET;
    socklen_t length = sizeof any4;
    ASSERT_EQ(::bind(v4, reinterpret_cast<sockaddr*>(&any4), sizeof any4), 0);
    getsockname(v4, reinterpret_cast<sockaddr*>(&any4), &length);
    const int on = 1;
    // Must come before the bind. Without it the IPv6 socket would also claim the port for IPv4,
    // where the other listener already has it, and IPv4 broadcasts could not be told apart.
    setsockopt(v6, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_in6 any6{};
    any6.sin6_family = AF_INET6;
    // Both listeners share one port, so a single broadcast call can reach either.
    any6.sin6_port = any4.sin_port;
    ASSERT_EQ(::bind(v6, reinterpret_cast<sockaddr*>(&any6), sizeof any6), 0);
    const int32_t port = ntohs(any4.sin_port);

    const int32_t udp = Network_CreateSocket(eSocketType_udp, true, 0);
    const int32_t buffer = BufferOf("beacon");
    // The result is the payload's length, and the bytes arrive without a header in front.
    EXPECT_EQ(Network_SendBroadcast(udp, port, Buffer_Get(buffer)->m_pData, 6), 6);
    EXPECT_EQ(Receive(v4), "beacon");
    // A short wait, since nothing is expected to come.
    EXPECT_EQ(Receive(v6, 200), "");  // broadcast alone reaches IPv4 listeners only
    Network_SlotSocket(udp)->SetMulticast(true);
    EXPECT_EQ(Network_SendBroadcast(udp, port, Buffer_Get(buffer)->m_pData, 6), 6);
    EXPECT_EQ(Receive(v6), "beacon");  // to all nodes on each interface
    Buffer_Delete(buffer);
}

}  // namespace
}  // namespace objtest
