// The WebSocket client over a scripted stream (the server's bytes given read
// by read, what the client writes kept): the opening and its accept value,
// answers that refuse, frames in and out, and the bounds.
#include "Base/Debug_Console.h"
#include "Networking/RawWebSocketClient.h"
#include "Timing.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Holds each text the console prints, one entry per hook call. It stands outside the fixture
// because the hook is a plain function pointer, so the lambda set in SetUp can capture nothing.
// Logged searches it, and Reset empties it so that a case can't match a line of the case before.
std::vector<std::string> g_Lines;

// The server's side of the stream: reads handed out one chunk per Read.
struct Wire {
    // Each entry bounds one read: Read never joins two entries, so a test decides where a frame is
    // cut. An entry must not be empty, because a Read of it would return 0, which means the server
    // has closed.
    std::deque<std::string> in;
    std::string out;
    // Write then returns 0, which the client takes as "nothing now" and not as a failure.
    bool full = false;    // the server reads nothing: writes take no byte
    // Counts only once `in` is empty: Read then returns 0 (the end) instead of -1 (nothing yet).
    bool closed = false;  // once the reads are out, the server has closed
    bool lost = false;    // writes fail for good
};

// Plays the network for the client under test. It borrows the Wire, which must outlive the client
// that owns the stream; the tests see to this by declaring the Wire before the client.
class ScriptedStream final : public RawWebSocketClientStream {
public:
    explicit ScriptedStream(Wire* wire) : m_wire(wire) {}
    // Reports a connected stream at once, so the client's first Connect step already writes its
    // request.
    int32_t Connect() override { return 1; }
    int32_t Read(void* buffer, int32_t size) override {
        if (m_wire->in.empty()) return m_wire->closed ? 0 : -1;
        std::string& chunk = m_wire->in.front();
        // A chunk longer than the buffer is handed out over several reads: 10 bytes read with a
        // size of 4 come as 4, 4 and 2.
        const size_t n = std::min(chunk.size(), static_cast<size_t>(size));
        std::memcpy(buffer, chunk.data(), n);
        chunk.erase(0, n);
        if (chunk.empty()) m_wire->in.pop_front();
        return static_cast<int32_t>(n);
    }
    // True after the close as well, so that a client which asks before reading still gets to the
    // Read that returns 0.
    bool HasData() override { return !m_wire->in.empty() || m_wire->closed; }
    int32_t Write(const void* bytes, int32_t size) override {
        // Tested before `full`, because the lost-stream test sets both and expects the failure to
        // win.
        if (m_wire->lost) return -1;
        if (m_wire->full) return 0;
        m_wire->out.append(static_cast<const char*>(bytes), static_cast<size_t>(size));
        return size;
    }

private:
    Wire* m_wire;
};

// A server frame (unmasked) with the opcode and FIN bit.
std::string Frame(int opcode, bool fin, const std::string& payload) {
    // FIN is the top bit and the opcode the low four: a whole text frame starts with 0x81, an
    // unfinished continuation with 0x00.
    std::string out(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
    if (payload.size() < 126) {
        out += static_cast<char>(payload.size());
    } else {
        // 126 announces a length in two bytes, high byte first: 300 is 0x012C and goes out as
        // 0x01, 0x2C. Two bytes reach 65535, so longer frames in these tests are built from
        // LongHeader.
        out += static_cast<char>(126);
        out += static_cast<char>(payload.size() >> 8);
        out += static_cast<char>(payload.size() & 0xFF);
    }
    return out + payload;
}

// A binary frame's header announcing the length in the 64-bit form.
std::string LongHeader(uint64_t declared) {
    // 0x82 is FIN with the binary opcode. Tests that need another kind of frame overwrite this
    // first byte and keep the length.
    std::string out = {static_cast<char>(0x82), 127};
    // Writes the highest byte first: 16777217, or 0x01000001, becomes 0 0 0 0 1 0 0 1. No payload
    // is added, so a test can announce a length whose bytes never come.
    for (int i = 7; i >= 0; --i) out += static_cast<char>(declared >> (8 * i));
    return out;
}

// The accept value of RFC 6455 for the key, made here with OpenSSL's SHA-1
// and base64.
std::string Accept(const std::string& key) {
    // The key goes in as its base64 text, not decoded first.
    const std::string keyed = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(keyed.data()), keyed.size(), digest);
    unsigned char text[64];
    // The 20 digest bytes become 28 characters and a closing NUL, which the conversion to
    // std::string below relies on.
    EVP_EncodeBlock(text, digest, SHA_DIGEST_LENGTH);
    return reinterpret_cast<char*>(text);
}

// Takes the key out of the client's own request, so that the answer can be made to fit it. Returns
// an empty string when the field is absent.
std::string KeyOf(const std::string& request) {
    const std::string field = "Sec-WebSocket-Key: ";
    const size_t at = request.find(field);
    if (at == std::string::npos) return "";
    // The length is the distance to the line's end less the 19 characters of the field: with the
    // field at 100 and the line end at 143, 143 - 100 - 19 = 24.
    return request.substr(at + field.size(), request.find("\r\n", at) - at - field.size());
}

// A client frame cut apart: header size, mask and the unmasked payload.
struct ClientFrame {
    // Kept whole, FIN bit and opcode together, so tests compare it with values such as 0x81 or
    // 0x8A.
    uint8_t first = 0;
    // Counts the mask too, so the payload starts at this offset.
    size_t header = 0;
    std::string mask, payload;
};
// Expects a whole frame at the start of the bytes and ignores what follows it. The sizes of the
// header come out as 6, 8 or 14, depending on the form of the length.
ClientFrame Parse(const std::string& bytes) {
    ClientFrame f;
    f.first = static_cast<uint8_t>(bytes[0]);
    const uint8_t code = static_cast<uint8_t>(bytes[1]) & 0x7F;
    EXPECT_TRUE(static_cast<uint8_t>(bytes[1]) & 0x80) << "client frames are masked";
    uint64_t length = code;
    size_t at = 2;
    // In the 16-bit form the length fills bytes 2 and 3, so the mask moves from offset 2 to 4.
    if (code == 126) length = (static_cast<uint8_t>(bytes[2]) << 8) | static_cast<uint8_t>(bytes[3]), at = 4;
    if (code == 127) {
        length = 0;
        for (int i = 0; i < 8; ++i) length = (length << 8) | static_cast<uint8_t>(bytes[2 + i]);
        at = 10;
    }
    f.mask = bytes.substr(at, 4);
    f.header = at + 4;
    f.payload = bytes.substr(f.header, length);
    // The four mask bytes repeat over the payload, and XOR undoes itself, so applying the mask
    // again gives the plain data.
    for (size_t i = 0; i < f.payload.size(); ++i) f.payload[i] ^= f.mask[i & 3];
    return f;
}

// Runs one client, number 3, over a scripted wire; that number is the one in the expected
// "Socket(3):" lines. A test puts reads into `wire.in`, steps the client with Connect or
// ReceiveMessage, then looks at the messages, at `wire.out` and at the console lines. The wire is
// declared before the client, so it is destroyed after it.
struct WebSocketClient : ::testing::Test {
    ConsoleOutputHookFn savedHook = nullptr;
    Wire wire;
    std::unique_ptr<RawWebSocketClient> client;

    void SetUp() override {
        g_Lines.clear();
        // Saved before it is replaced, so that TearDown can put back the hook that stood before
        // the test.
        savedHook = ConsoleOutputHook;
        ConsoleOutputHook = [](const char* text) { g_Lines.emplace_back(text); };
        Console_SetSystemLog([](const char*) {});
        Reset();
    }
    // A new client on an empty wire.
    void Reset() {
        g_Lines.clear();
        // Assigned in place, so the address that the streams hold stays valid.
        wire = Wire{};
        RawWebSocketClientStream* stream = new ScriptedStream(&wire);
        client = std::make_unique<RawWebSocketClient>(3, WebSocketURL("ws://example.org:8080/chat", false), &stream,
                                                      nullptr);
        // The constructor takes the pointer by address and clears it: the client now owns the
        // stream, and nothing here may delete it.
        EXPECT_EQ(stream, nullptr);
    }
    void TearDown() override {
        // The client goes first, while the wire and the console hook that it could still use are
        // in place.
        client.reset();
        Timing_SetClock(nullptr);
        ConsoleOutputHook = savedHook;
        Console_SetSystemLog(nullptr);
    }
    // The request goes out on the first step, the answer (with the bytes
    // after it) is read on the second.
    int32_t OpenWell(const std::string& after = "") {
        // The first step must find no answer, since the answer depends on the key in the request.
        // Connect returns 0 while the opening is under way, 1 once it is open and 2 when it has
        // failed.
        wire.in.clear();
        EXPECT_EQ(client->Connect(), 0);
        // The lower-case name and the two spaces before the value make every opening here depend
        // on a lenient reading of the header. `after` shares the chunk, so frames can arrive in
        // the same read as the answer.
        wire.in.push_back("HTTP/1.1 101 Switching Protocols\r\nsec-websocket-accept:  " + Accept(KeyOf(wire.out)) +
                          "\r\n\r\n" + after);
        const int32_t result = client->Connect();
        // Drops the request, so that from here `wire.out` holds only what the open client writes.
        wire.out.clear();
        return result;
    }
    // Every message one poll hands out, "t" or "b" in front.
    std::vector<std::string> Poll() {
        std::vector<std::string> out;
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        bool text = false;
        // Each message is copied into a string before the next call, so the result doesn't depend
        // on how long the client keeps its bytes.
        while (client->ReceiveMessage(&bytes, &length, &text))
            out.push_back((text ? "t" : "b") + std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)));
        return out;
    }
    // Every message the client hands out, polled until the wire is read.
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        // Polls at least once even when the wire is empty, because frames that came with the
        // opening wait inside the client. A closed client ends the loop, as it may leave reads on
        // the wire for good.
        do {
            for (std::string& m : Poll()) out.push_back(std::move(m));
        } while (!wire.in.empty() && !client->IsClosed());
        return out;
    }
    bool Logged(const std::string& line) const {
        for (const std::string& l : g_Lines)
            if (l.find(line) != std::string::npos) return true;
        return false;
    }
};

TEST_F(WebSocketClient, TheOpeningRequestCarriesARandomKeyAndTheAnswerMustAcceptIt) {
    // Checks the test's own Accept before the client's function, since the answers of the other
    // tests are built with it.
    EXPECT_EQ(Accept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");  // RFC 6455's example
    EXPECT_EQ(WebSocket_AcceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    ASSERT_EQ(OpenWell(), 1);
    EXPECT_TRUE(wire.out.empty());
    struct Case {
        const char* name;
        bool wrong, missing;
        int32_t result;
        const char* line;
    } cases[] = {
        {"a wrong accept value", true, false, 2, "Sec-WebSocket-Accept value is wrong"},
        {"no accept value", false, true, 2, "Sec-WebSocket-Accept value is missing"},
    };
    // Each case has its own wire and client. The console lines are not cleared in between, which
    // does no harm as the two cases expect different ones.
    for (const Case& c : cases) {
        Wire w;
        RawWebSocketClientStream* stream = new ScriptedStream(&w);
        RawWebSocketClient other(4, WebSocketURL("ws://host/", false), &stream, "chat");
        ASSERT_EQ(other.Connect(), 0);
        const std::string request = w.out;
        // The 40 characters are 16 for the request line, 12 for the Host line and 12 for the next
        // field's name. Host carries no port because the URL names none.
        EXPECT_EQ(request.substr(0, 40), "GET / HTTP/1.1\r\nHost: host\r\nUser-Agent: ");
        EXPECT_NE(request.find("Sec-WebSocket-Protocol: chat\r\n"), std::string::npos);
        const std::string key = KeyOf(request);
        unsigned char decoded[32];
        // 16 bytes need six base64 groups of four characters, the last one padded.
        EXPECT_EQ(key.size(), 24u);
        EXPECT_EQ(EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(key.data()), 24), 18);  // 16 + padding
        EXPECT_NE(key, KeyOf(wire.out)) << "keys repeat";
        std::string answer = "HTTP/1.1 101 Switching Protocols\r\n";
        // The wrong value is a well-formed accept value for another key, so only the comparison
        // can refuse it.
        if (!c.missing) answer += "Sec-WebSocket-Accept: " + (c.wrong ? Accept(key + "x") : Accept(key)) + "\r\n";
        w.in.push_back(answer + "\r\n");
        EXPECT_EQ(other.Connect(), c.result) << c.name;
        EXPECT_TRUE(Logged(c.line)) << c.name;
        // Nothing is left to read at this point, so the 2 comes from a state that the client has
        // kept.
        EXPECT_EQ(other.Connect(), 2) << c.name << ": a refused opening stays refused";
    }
}

TEST_F(WebSocketClient, AnAnswerOtherThanAnOpeningIsLoggedWithItsBodyAndFails) {
    ASSERT_EQ(client->Connect(), 0);
    // Two of the five announced body bytes, so the client has to keep waiting. The next read
    // brings the other three.
    wire.in.push_back("HTTP/1.1 403 Forbidden\r\ncontent-length: 5\r\n\r\nno");
    EXPECT_EQ(client->Connect(), 0) << "the body is not all in";
    wire.in.push_back("pe\n");
    EXPECT_EQ(client->Connect(), 2);
    EXPECT_TRUE(Logged("Socket(3): HTTP/1.1 403 Forbidden\n"));
    EXPECT_TRUE(Logged("Socket(3): nope\n"));

    // An answer that never ends its header is cut at 1 MiB.
    Wire w;
    RawWebSocketClientStream* stream = new ScriptedStream(&w);
    RawWebSocketClient other(5, WebSocketURL("ws://host/", false), &stream, nullptr);
    ASSERT_EQ(other.Connect(), 0);
    // 20 bytes of status line and field name before 1048576 of filler make 1048596, just past the
    // limit, with no blank line to end the header.
    w.in.push_back("HTTP/1.1 200 OK\r\nX: " + std::string(1u << 20, 'x'));
    int32_t result = 0;
    // One step may read only a part of the answer. The bound of 40 ends the test if the client
    // never gives up.
    for (int i = 0; i < 40 && result == 0; ++i) result = other.Connect();
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(other.IsClosed());
    EXPECT_TRUE(Logged("Socket(5): WebSocket opening answer of"));
}

// Upper or lower case and spaces around the colon are accepted; a leading space, a tab, a trailing
// space, a sign or a longer name are not. A line that is not accepted doesn't fail the answer, it
// only leaves the body without a known end.
TEST_F(WebSocketClient, OnlyAContentLengthOfTheExactFormEndsARefusingAnswerEarly) {
    struct Case {
        const char* line;
        bool length;  // taken as the body's length: the answer ends with the body
    } cases[] = {
        {"content-length: 5", true},
        {"Content-Length:5", true},
        {"CONTENT-LENGTH  :  5", true},
        {" Content-Length: 5", false},
        {"Content-Length:\t5", false},
        {"Content-Length\t: 5", false},
        {"Content-Length: 5 ", false},
        {"Content-Length: +5", false},
        {"X-Content-Length: 5", false},
    };
    for (const Case& c : cases) {
        Reset();
        ASSERT_EQ(client->Connect(), 0);
        wire.in.push_back(std::string("HTTP/1.1 403 Forbidden\r\n") + c.line + "\r\n\r\nnope\n");
        // The whole body is already in for every case, so a 0 here means that the client did not
        // take the length.
        EXPECT_EQ(client->Connect(), c.length ? 2 : 0) << c.line;
        // Without a length the answer ends when the server closes.
        wire.closed = true;
        EXPECT_EQ(client->Connect(), 2) << c.line;
        EXPECT_TRUE(Logged("Socket(3): HTTP/1.1 403 Forbidden\n")) << c.line;
        EXPECT_TRUE(Logged("Socket(3): nope\n")) << c.line;
        EXPECT_FALSE(Logged("Socket(3): \n")) << c.line << ": no empty line after the body's last";
    }
}

TEST_F(WebSocketClient, AStreamLostOnWriteClosesTheClientAndItsSendsFail) {
    ASSERT_EQ(OpenWell(), 1);
    wire.full = true;
    EXPECT_TRUE(client->SendMessage("a", 1, true)) << "a stream that takes nothing now has not failed";
    EXPECT_FALSE(client->IsClosed());
    wire.lost = true;
    EXPECT_FALSE(client->SendMessage("b", 1, true));
    EXPECT_TRUE(client->IsClosed());
    EXPECT_TRUE(Logged("Socket(3): WebSocket write failed, closing.\n"));
    // The stream would work again, yet the client stays closed: "c" is refused, and the "a" left
    // waiting from before is never written.
    wire.lost = wire.full = false;
    EXPECT_FALSE(client->SendMessage("c", 1, true));
    EXPECT_TRUE(Poll().empty());
    EXPECT_TRUE(wire.out.empty());
}

TEST_F(WebSocketClient, ServerFramesBecomeMessagesOrCloseTheClient) {
    struct Case {
        const char* name;
        std::string withOpening;           // read together with the 101 answer
        // One entry per read, and the client is polled after each of them, so a message handed out
        // too early or twice would show up.
        std::vector<std::string> later;    // reads after it, one each
        // In the form Poll gives, "t" or "b" and then the data. Strings with a zero byte are built
        // with an explicit length, as a literal would end at that byte.
        std::vector<std::string> messages;
        bool closed;
        const char* line;
    } cases[] = {
        {"a frame in the opening's read", Frame(1, true, "hi"), {}, {"thi"}, false, nullptr},
        {"text and binary", "", {Frame(2, true, std::string("\0\1", 2)) + Frame(1, true, "x")}, {std::string("b\0\1", 3), "tx"}, false, nullptr},
        {"a fragmented message is handed out once", "", {Frame(1, false, "ab"), Frame(0, false, "cd"), Frame(0, true, "ef")}, {"tabcdef"}, false, nullptr},
        {"a frame in pieces", "", {Frame(2, true, std::string(300, 'q')).substr(0, 3), Frame(2, true, std::string(300, 'q')).substr(3)}, {"b" + std::string(300, 'q')}, false, nullptr},
        {"an unknown opcode is skipped", "", {Frame(3, true, "zz") + Frame(1, true, "ok")}, {"tok"}, false, "Unknown WebSocket opcode 3"},
        {"a close with a code", "", {Frame(8, true, "\x03\xE9") + Frame(1, true, "late")}, {}, true, "WebSocket connection closed, error code 1001.\n"},
        {"a close without one", "", {Frame(8, true, "")}, {}, true, "WebSocket connection closed, no error.\n"},
        {"a frame over 16 MiB", "", {LongHeader((16u << 20) + 1)}, {}, true, "WebSocket frame of 16777217 bytes is over the limit"},
        {"a length that would wrap", "", {LongHeader(~0ull) + "abcd"}, {}, true, "WebSocket frame of 18446744073709551615 bytes"},
        {"a ping of 125 bytes is answered", "", {Frame(9, true, std::string(125, 'p')) + Frame(1, true, "ok")}, {"tok"}, false, nullptr},
        {"a ping of 126 bytes", "", {Frame(9, true, std::string(126, 'p')) + Frame(1, true, "late")}, {}, true, "WebSocket control frame (opcode 9) of 126 bytes, closing"},
        {"a ping of 1 MiB, only its header in", "", {LongHeader(1u << 20).replace(0, 1, 1, '\x89')}, {}, true, "control frame (opcode 9) of 1048576 bytes"},
        {"a close of 200 bytes", "", {Frame(8, true, std::string(200, 'c'))}, {}, true, "control frame (opcode 8) of 200 bytes"},
        {"a ping without FIN", "", {Frame(9, false, "p") + Frame(1, true, "late")}, {}, true, "control frame (opcode 9) of 1 bytes without FIN"},
    };
    // The closing cases put a "late" frame in the same read where they can, to show that nothing
    // after the close is handed out. In the wrapping case, 18446744073709551615 plus the 10 header
    // bytes would come to 9 in 64 bits, less than the 14 bytes in hand, so a plain sum would call
    // the frame complete.
    for (const Case& c : cases) {
        Reset();
        ASSERT_EQ(OpenWell(c.withOpening), 1) << c.name;
        std::vector<std::string> got;
        for (const std::string& read : c.later) {
            wire.in.push_back(read);
            for (const std::string& m : Messages()) got.push_back(m);
        }
        // Needed for cases without later reads: a frame that came with the opening is handed out
        // only here.
        for (const std::string& m : Messages()) got.push_back(m);
        EXPECT_EQ(got, c.messages) << c.name;
        EXPECT_EQ(client->IsClosed(), c.closed) << c.name;
        if (c.line) { EXPECT_TRUE(Logged(c.line)) << c.name; }
    }
}

TEST_F(WebSocketClient, AMessageOverTheLimitAcrossFramesClosesTheClient) {
    ASSERT_EQ(OpenWell(), 1);
    // Neither frame breaks the limit by itself: 8388608 and 8388609 bytes add up to 16777217, one
    // more than 16 MiB, so only the running total can refuse the message.
    const std::string half(8u << 20, 'h');
    // An empty unfinished binary frame opens the message. The 0x00 written over the long header's
    // first byte makes the next frame a continuation without FIN.
    wire.in.push_back(Frame(2, false, "") + LongHeader(half.size()).replace(0, 1, 1, '\x00') + half);
    // 0x80 is a continuation with FIN, the frame that would complete the message.
    wire.in.push_back(LongHeader(half.size() + 1).replace(0, 1, 1, '\x80') + half + "!");
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(client->IsClosed());
    EXPECT_TRUE(Logged("WebSocket message of 16777217 bytes is over the limit"));
}

TEST_F(WebSocketClient, APingIsAnsweredByAMaskedPongEchoingItsData) {
    ASSERT_EQ(OpenWell(), 1);
    wire.in.push_back(Frame(9, true, "abc"));
    EXPECT_TRUE(Messages().empty());
    // Two header bytes, four of mask and three of data.
    ASSERT_EQ(wire.out.size(), 2u + 4u + 3u);
    const ClientFrame pong = Parse(wire.out);
    // FIN with opcode 10, the pong.
    EXPECT_EQ(pong.first, 0x8A);
    EXPECT_EQ(pong.payload, "abc");
}

TEST_F(WebSocketClient, APollReadsAtMostItsLimitAndUnreadPongsAndMessagesStopAtTheirs) {
    ASSERT_EQ(OpenWell(), 1);
    // A server that reads nothing sends two MiB of pings, then a message.
    wire.full = true;
    // 127 bytes on the wire; the masked pong to it takes 2 + 4 + 125 = 131.
    const std::string ping = Frame(9, true, std::string(125, 'p'));
    std::string pings;
    while (pings.size() < 64u << 10) pings += ping;
    size_t sent = 0;
    // 517 pings make a chunk of 65659 bytes, and 32 chunks the first total past 2 MiB, 2101088.
    for (; sent < 2u << 20; sent += pings.size()) wire.in.push_back(pings);
    wire.in.push_back(Frame(1, true, "after"));
    // One poll reads its limit and leaves the rest for later polls.
    EXPECT_TRUE(Poll().empty());
    size_t left = 0;
    for (const std::string& read : wire.in) left += read.size();
    // The limit is allowed to be overrun by up to one chunk, hence the extra `pings.size()`.
    EXPECT_GE(left, sent - WEBSOCKET_POLL_READ_LIMIT - pings.size());
    EXPECT_EQ(Messages(), std::vector<std::string>{"tafter"});
    // Pongs that found no room were dropped without failing the connection.
    EXPECT_FALSE(client->IsClosed());
    // Only the pongs up to their limit waited; the server reads them now.
    wire.full = false;
    EXPECT_TRUE(Poll().empty());
    EXPECT_GT(wire.out.size(), 0u);
    // The limit may be passed by the one pong that was added last, 131 bytes.
    EXPECT_LE(wire.out.size(), WEBSOCKET_PONG_LIMIT + 2 + 4 + 125);
    // Messages the server does not read are refused past their limit.
    wire.out.clear();
    wire.full = true;
    const std::string big(1u << 20, 'm');
    int taken = 0;
    while (taken < 16 && client->SendMessage(big.data(), static_cast<int32_t>(big.size()), false)) ++taken;
    // Each message waits with a 14-byte header, 1048590 bytes. Three come to 3145770, still below
    // 4194304; four come to 4194360, which is 56 over.
    EXPECT_EQ(taken, 4);  // the fifth finds more than 4 MiB waiting
    EXPECT_TRUE(Logged("wait unsent, refusing a WebSocket message"));
    wire.full = false;
    EXPECT_TRUE(Poll().empty());
    // A refused message leaves no partial frame behind: exactly the accepted ones come out, each
    // whole.
    EXPECT_EQ(wire.out.size(), static_cast<size_t>(taken) * (big.size() + 14));
}

TEST_F(WebSocketClient, ClientFramesGrowTheirHeaderAndAreMaskedAnewEachTime) {
    ASSERT_EQ(OpenWell(), 1);
    // With the clock standing still, masks made from the time alone would repeat.
    Timing_SetClock([]() -> int64_t { return 1000; });  // every frame in one microsecond
    // The last length of the short form, then the first of the 16-bit and of the 64-bit form: 2 +
    // 4, 4 + 4 and 10 + 4 header bytes.
    for (const auto& [length, header] : std::vector<std::pair<size_t, size_t>>{{125, 6}, {126, 8}, {65536, 14}}) {
        const std::string message(length, 'm');
        std::vector<ClientFrame> frames;
        for (int i = 0; i < 2; ++i) {
            wire.out.clear();
            // The first round sends text and the second binary, hence 0x81 and 0x82 below.
            ASSERT_TRUE(client->SendMessage(message.data(), static_cast<int32_t>(length), i == 0));
            frames.push_back(Parse(wire.out));
            EXPECT_EQ(wire.out.size(), header + length);
        }
        EXPECT_EQ(frames[0].first, 0x81);
        EXPECT_EQ(frames[1].first, 0x82);
        EXPECT_EQ(frames[0].header, header);
        EXPECT_EQ(frames[0].payload, message);
        EXPECT_EQ(frames[1].payload, message);
        EXPECT_NE(frames[0].mask, frames[1].mask) << length;
    }
}

}  // namespace
