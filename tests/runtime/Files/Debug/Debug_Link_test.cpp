// The debugger link: the token and the listening server, the message queue
// and console text, packets with their checks, the status, restart, batches,
// buffer pages, data structure windows, breakpoints over checked code
// identities, steps across a pause, watches and the game-data packet.
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainObject.h"
#include "Base/VM_ExecError.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance_ObjectPool.h"
#include "Instance/Instance_Types.h"
#include "Code/VMBuffer.h"
#include "Code/VM_ExecCompiled.h"
#include "Code/VM_ExecInternal.h"
#include "Debug/Debug_Commands.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Network.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Debug/Debug_Packets.h"
#include "Debug/Profiler.h"
#include "Base/GameFile.h"
#include "Runner/Runner_FormCompiled.h"
#include "Networking/qbServer.h"
#include "Run/Run_StartUp.h"
#include "Sprite/Sprite_Class.h"
#include "Timing.h"
#include "Support/Support_Data_StructuresGrid.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresPriority.h"
#include "Support/Support_Data_StructuresQueue.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "runtime/Files/Code/VM_ExecTestSupport.h"

#include <arpa/inet.h>
#include <map>
#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One entry for each call of the send hook, in the order of the calls. It is shared by the whole
// file, so SetUp and Send both clear it; a reply that is needed later must be copied out first.
std::vector<std::vector<uint8_t>> g_sent;

// Matches the plain function type of the send hook, which is why it writes to a global. It copies
// the bytes, so a captured packet stays as it was when the reply buffer is written again.
void CaptureSend(const uint8_t* bytes, int32_t size) { g_sent.emplace_back(bytes, bytes + size); }

// Little-endian request and reply bytes.
struct Bytes {
    // The setters return the object, so a request reads as one chain in wire order. Raw copies the
    // host's memory as it lies, so the bytes come out little-endian because the host is.
    std::vector<uint8_t> b;
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& U64(uint64_t v) { return Raw(&v, 8); }
    Bytes& F64(double v) { return Raw(&v, 8); }
    // The length word counts the closing zero: "hp" becomes the word 3, then h, p and 0, seven
    // bytes in all. Reader::Text undoes the same layout.
    Bytes& Text(const std::string& t) {
        U32(static_cast<uint32_t>(t.size() + 1));
        Raw(t.data(), t.size());
        return Raw("", 1);
    }
    Bytes& Raw(const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
};

// The header is four words, and the third holds the size of the whole packet, header included: a
// status request with two words of data is 16 + 8 = 24 bytes. Replies carry a shorter header,
// whose second word is the size.
std::vector<uint8_t> Packet(uint32_t command, const Bytes& data = {}) {
    Bytes p;
    p.U32(0xBE11C0DEu).U32(44).U32(static_cast<uint32_t>(16 + data.b.size())).U32(command);
    p.b.insert(p.b.end(), data.b.begin(), data.b.end());
    return p.b;
}

// A packet padded to the stream framing's smallest debugger packet (44 bytes).
std::vector<uint8_t> Padded(std::vector<uint8_t> packet) {
    // Growing fills with zeros, so a 16 byte ping becomes 44 bytes with 28 zeros behind its
    // command. The length word at byte 8 must then be written again, since a packet whose length
    // word disagrees with its size gets no reply.
    if (packet.size() < 44) packet.resize(44);
    const uint32_t total = static_cast<uint32_t>(packet.size());
    std::memcpy(packet.data() + 8, &total, 4);
    return packet;
}

// The first n bytes of a packet.
std::vector<uint8_t> Cut(std::vector<uint8_t> packet, size_t n) {
    // The length word is left as it was, so the cut packet still announces its full size.
    packet.resize(n);
    return packet;
}

// Walks a reply from front to back. It holds a reference, not a copy, so the vector read must
// outlive the reader.
struct Reader {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    // Each getter asks at() for the last byte it needs and steps back from there. A reply that is
    // too short thus throws std::out_of_range and fails the test instead of reading past the end.
    // With 6 bytes left over from position 0, U64 asks for byte 7 and throws.
    uint16_t U16() { uint16_t v; std::memcpy(&v, &b.at(at + 1) - 1, 2); at += 2; return v; }
    uint32_t U32() { uint32_t v; std::memcpy(&v, &b.at(at + 3) - 3, 4); at += 4; return v; }
    uint64_t U64() { uint64_t v; std::memcpy(&v, &b.at(at + 7) - 7, 8); at += 8; return v; }
    double F64() { double v; std::memcpy(&v, &b.at(at + 7) - 7, 8); at += 8; return v; }
    float F32() { float v; std::memcpy(&v, &b.at(at + 3) - 3, 4); at += 4; return v; }
    std::string Text() {
        const uint32_t n = U32();
        // The length counts the closing zero, so one character less goes into the string while the
        // position moves over all n bytes.
        std::string t(reinterpret_cast<const char*>(&b.at(at)), n - 1);
        at += n;
        return t;
    }
};

class DebuggerLink : public vmtest::Harness {
protected:
    // The harness comes up first. The link is emptied before the hook is set, so each test starts
    // with no messages, samples, console text or debugger from the test before it.
    void SetUp() override {
        vmtest::Harness::SetUp();
        g_sent.clear();
        Debug_ResetLinkState();
        Debug_SetSendHook(&CaptureSend);
        m_reply = new CBuffer(256, BUFFER_GROW, 1);
    }
    // Undoes SetUp in reverse: the link is cleaned while the harness still stands, and the harness
    // goes last.
    void TearDown() override {
        Debug_ClearBreakpoints();
        Debug_ReleaseWatchContext();  // as the game's end does
        Debug_SetSendHook(nullptr);
        Debug_ResetLinkState();
        delete m_reply;
        vmtest::Harness::TearDown();
    }
    // Sends one packet; the replies it caused.
    std::vector<std::vector<uint8_t>> Send(const std::vector<uint8_t>& packet) {
        // Clearing first means the result holds just what this packet caused. An empty result
        // means that the packet was refused or is one that has no reply.
        g_sent.clear();
        // The sender names no socket; the replies reach the test through the hook.
        DebugSender sender{nullptr, 0};
        ProcessDebugPacket(&sender, m_reply, packet.data(), static_cast<int32_t>(packet.size()));
        return g_sent;
    }
    // The one reply of a packet, after its three header words.
    std::vector<uint8_t> Reply(const std::vector<uint8_t>& packet) {
        // Checks the count without ending the test, so on no reply it returns an empty vector and
        // the caller's first read throws.
        auto replies = Send(packet);
        EXPECT_EQ(replies.size(), 1u);
        if (replies.empty()) return {};
        Reader r{replies[0]};
        EXPECT_EQ(r.U32(), 0xBE11C0DEu);
        EXPECT_EQ(r.U32(), replies[0].size());
        // Eight bytes are dropped, the magic word and the size. The first word of the result is
        // therefore the command number, and a caller that skips command, count and id starts at
        // byte 12.
        return std::vector<uint8_t>(replies[0].begin() + 8, replies[0].end());
    }
    // Owned by the fixture, made in SetUp and deleted in TearDown. Send passes it as the buffer
    // for replies, and some tests write records into it directly; these must seek to 0 if a reply
    // was written before.
    IBuffer* m_reply = nullptr;
};

// ---------------------------------------------------------------------------
// Messages and console text

TEST_F(DebuggerLink, MessagesAreCutQueuedToTheLimitAndDrainedByStatus) {
    // 600 characters go in and 511 are kept, which leaves room for the closing zero in a 512 byte
    // text.
    Debug_PostMessage(DEBUG_MSG_SCRIPT, "%s", std::string(600, 'a').c_str());
    // Starts at 1 because the long message already holds the first place. After the loop the queue
    // is exactly full, which is not yet an overflow; the next message is dropped and sets the
    // flag, while the count stays.
    for (int i = 1; i < DEBUG_MAX_MESSAGES; ++i) Debug_PostMessage(DEBUG_MSG_FLOW, "m%d", i);
    EXPECT_FALSE(g_DebugLink.messageOverflow);
    Debug_PostMessage(DEBUG_MSG_FLOW, "lost");
    EXPECT_TRUE(g_DebugLink.messageOverflow);
    EXPECT_EQ(g_DebugLink.messageCount, DEBUG_MAX_MESSAGES);
    EXPECT_EQ(std::strlen(g_DebugLink.messages[0].text), 511u);

    // The first word of a status request is an echo that comes back unchanged, so the debugger can
    // match the reply to its request. 77 is just a number that is easy to recognise.
    const auto reply = Reply(Packet(1, Bytes().U32(77).U32(0)));
    Reader r{reply};
    EXPECT_EQ(r.U32(), 1u);   // command
    EXPECT_EQ(r.U32(), 0u);   // running
    EXPECT_EQ(r.U32(), 77u);  // echo
    // Writing the status empties the queue and lifts the overflow flag together, so the message
    // posted next is taken again as the first.
    EXPECT_EQ(g_DebugLink.messageCount, 0);
    EXPECT_FALSE(g_DebugLink.messageOverflow);
    Debug_PostMessage(DEBUG_MSG_SURFACE, "Free surface (id %i)", 3);
    EXPECT_EQ(g_DebugLink.messageCount, 1);
}

// A status reply up to its console text.
struct Status {
    // Holds the fields that the tests compare; the rest of the reply is walked over. Each message
    // is its category and its text.
    int32_t fps = 0;
    uint32_t inUse = 0;
    std::vector<std::pair<uint16_t, std::string>> messages;
};
// Reads in wire order, so a field added to the status reply must be added here too, or each read
// after it is out of step.
Status ReadStatus(const std::vector<uint8_t>& reply) {
    Reader r{reply};
    Status status;
    EXPECT_EQ(r.U32(), 1u);  // command
    r.U32();                 // paused
    r.U32();                 // echo
    // The count is read before the position is added to, an order C++17 guarantees for a compound
    // assignment. With two samples the position goes from 12 to 16 for the count and then 8
    // further, to 24.
    r.at += 4 * r.U32();     // samples
    status.fps = static_cast<int32_t>(r.U32());
    status.inUse = r.U32();
    r.U64();  // pooled
    // The message count and each category are 16 bits wide, unlike the 32 bit counts elsewhere in
    // the replies.
    for (uint16_t n = r.U16(); n > 0; --n) {
        const uint16_t category = r.U16();
        status.messages.emplace_back(category, r.Text());
    }
    return status;
}

// The status tells the measured frame rate, not the set speed, and the
// game's memory without the link's own buffers: the console text block
// made between two replies leaves the figure where it was.
TEST_F(DebuggerLink, StatusTellsTheMeasuredRateAndTheGamesMemory) {
    const int32_t rate = g_FrameTiming.fps;
    g_FrameTiming.fps = 37;
    // The two rates must differ, or the check for 37 below could not tell the measured rate from
    // the set one.
    ASSERT_NE(FrameClock_GetFPS(), 37.0);
    const auto status = [&] { return ReadStatus(Reply(Packet(1, Bytes().U32(0).U32(0)))); };
    // This first reply is thrown away: whatever memory it makes the first time is then already
    // part of the figure in the second one.
    status();
    const Status before = status();
    EXPECT_EQ(before.fps, 37);
    Debug_AppendConsoleText("x");
    // Makes sure that the console block was really made, since otherwise the comparison would hold
    // for no reason.
    ASSERT_EQ(g_DebugLink.consoleCapacity, DEBUG_CONSOLE_CAPACITY);
    const Status after = status();
    g_FrameTiming.fps = rate;
    // The figures are unsigned, so they are widened first: 100 minus 200 in 32 bits would wrap to
    // 4294967196 instead of giving -100. Up to 4095 bytes of drift pass, as small blocks may come
    // and go between two replies.
    EXPECT_LT(std::abs(static_cast<int64_t>(after.inUse) - static_cast<int64_t>(before.inUse)), 4096)
        << before.inUse << " then " << after.inUse;
}

// A restart from the debugger asks for the game's restart and tells the
// debugger so in the next status.
TEST_F(DebuggerLink, RestartIsAskedForAndToldInTheNextStatus) {
    // The command has no reply of its own; the request shows in NewRoom.
    EXPECT_TRUE(Send(Packet(14)).empty());
    EXPECT_EQ(NewRoom, -200);
    // No game loop runs here to act on the request, so the test takes it back by hand and makes
    // the call that comes before the message is looked for.
    NewRoom = -1;
    Debug_ReinsertBreakpoints();
    const Status status = ReadStatus(Reply(Packet(1, Bytes().U32(0).U32(0))));
    using Message = std::pair<uint16_t, std::string>;
    EXPECT_EQ(status.messages, (std::vector<Message>{{DEBUG_MSG_FLOW, "Game restarted"}}));
}

TEST_F(DebuggerLink, EachPollSamplesTheOverlaysFrameRateUntilStatusDrainsThem) {
    // The hook is off while the server opens and on again before the polls, so that the later
    // status reply is captured instead of going to a socket.
    Debug_SetSendHook(nullptr);
    ASSERT_TRUE(Debug_OpenServer(0));
    Debug_SetSendHook(&CaptureSend);
    const float saved = fps_real;
    // Both rates can be held exactly in a float. They differ, so the order of the samples is
    // checked as well as their number.
    for (const float rate : {42.5f, 12.25f}) {
        fps_real = rate;
        Debug_Poll();
    }
    // The game's global is put back before the reply is looked at, so a failed check below does
    // not leave a false rate behind.
    fps_real = saved;
    const auto reply = Reply(Packet(1, Bytes().U32(77).U32(0)));
    Debug_SetSendHook(nullptr);
    Debug_CloseServer();
    Reader r{reply};
    r.at = 12;  // command, running, echo
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_FLOAT_EQ(r.F32(), 42.5f);
    EXPECT_FLOAT_EQ(r.F32(), 12.25f);
    // Writing the status takes the samples out, so the next status holds just those of the polls
    // after it.
    EXPECT_EQ(g_DebugLink.sampleCount, 0);
}

TEST_F(DebuggerLink, ConsoleTextKeepsWhatFitsIn32766Characters) {
    struct Row {
        // A piece of text is kept whole or dropped whole. 32765 + 2 is 32767, one too many, so the
        // second piece is dropped and 32765 stay; a single piece of 32767 leaves nothing.
        size_t first, second, kept;
    } rows[] = {{32766, 0, 32766}, {32765, 2, 32765}, {100, 200, 300}, {32767, 0, 0}};
    for (const Row& row : rows) {
        // Each row starts from an empty console, or the text of the row before would count against
        // the limit.
        Debug_ResetLinkState();
        Debug_AppendConsoleText(std::string(row.first, 'x').c_str());
        Debug_AppendConsoleText(std::string(row.second, 'y').c_str());
        EXPECT_EQ(g_DebugLink.consoleLength, row.kept) << row.first << "+" << row.second;
    }
    Debug_WriteConsoleText(m_reply);
    EXPECT_EQ(g_DebugLink.consoleLength, 0u);
}

// ---------------------------------------------------------------------------
// The token and the server

TEST_F(DebuggerLink, OnlyTheRunsTokenConnectsOneDebugger) {
    // Makes a new token for this run, read back as text of 32 characters.
    Debug_NewToken();
    const std::string token = Debug_Token();
    ASSERT_EQ(token.size(), 32u);
    std::string wrong = token;
    // Differs in the last character alone, and in each case, since a 0 becomes 1 and anything else
    // becomes 0. A comparison that stopped early would let it through.
    wrong[31] = wrong[31] == '0' ? '1' : '0';
    // The command can be changed, so a right token under another command number can be tried as
    // well.
    auto tokn = [](const std::string& t, uint32_t command = DEBUG_TOKEN_COMMAND) { return Packet(command, Bytes().Text(t)); };
    struct Row {
        const char* what;
        std::vector<uint8_t> packet;
    } refused[] = {
        {"wrong token", tokn(wrong)},
        {"short token", tokn(token.substr(0, 31))},
        {"another command first", tokn(token, 1)},
        {"truncated", Cut(tokn(token), tokn(token).size() - 1)},
        {"no packet header", {1, 2, 3}},
    };
    // A made-up handle with no socket behind it: the bytes sent go to the hook, so the pointer
    // serves as an identity alone.
    auto* a = reinterpret_cast<qbSocket*>(0x10);
    for (const Row& row : refused) {
        g_sent.clear();
        EXPECT_FALSE(Debug_CheckToken(a, row.packet.data(), static_cast<int32_t>(row.packet.size()))) << row.what;
        // A refusal is one bare text, without the magic word and size that the other replies begin
        // with.
        ASSERT_EQ(g_sent.size(), 1u) << row.what;
        EXPECT_EQ(std::string(g_sent[0].begin(), g_sent[0].end()), "ZK:BYE");
        EXPECT_FALSE(Debug_IsConnected());
    }
    const auto good = tokn(token);
    EXPECT_TRUE(Debug_CheckToken(a, good.data(), static_cast<int32_t>(good.size())));
    EXPECT_TRUE(Debug_IsConnected());
    // A second client with the same token is refused while the first stays.
    auto* b = reinterpret_cast<qbSocket*>(0x20);
    EXPECT_FALSE(Debug_CheckToken(b, good.data(), static_cast<int32_t>(good.size())));
    EXPECT_EQ(Debug_Client(), a);
    // The end of a connection that is not the debugger's must change nothing; just the end of the
    // accepted one frees the place.
    Debug_DebuggerGone(b);
    EXPECT_TRUE(Debug_IsConnected());
    Debug_DebuggerGone(a);
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_EQ(Debug_Client(), nullptr);
}

// A client of the real server: reads until the bytes wanted arrived or the peer closed.
std::string ReadSome(int fd, size_t want) {
    std::string got;
    // Client and server share this thread, so the loop itself has to poll the server or no answer
    // would ever be written. 200 turns of at most 10 ms limit the wait to about two seconds.
    for (int turn = 0; turn < 200 && got.size() < want; ++turn) {
        Debug_Poll();
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        // Takes what has arrived, so the result can be longer than asked for; on a timeout or a
        // closed peer it is shorter. Callers therefore compare the size or the text.
        char chunk[256];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        got.append(chunk, static_cast<size_t>(n));
    }
    return got;
}

TEST_F(DebuggerLink, TheServerListensOnLoopbackAndWantsTheTokenFirst) {
    // This test uses real sockets, so the hook must be off or the answers would never reach the
    // client.
    Debug_SetSendHook(nullptr);
    EXPECT_FALSE(Debug_HasServer());
    // Port 0 lets the system choose a free port, so test runs side by side do not collide; the
    // chosen port is read back below.
    ASSERT_TRUE(Debug_OpenServer(0));
    // The server's socket is an IPv6 one, so the address needs the larger structure.
    sockaddr_in6 bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(getsockname(Debug_ServerDescriptor(), reinterpret_cast<sockaddr*>(&bound), &length), 0);
    // The loopback address of IPv4 in its IPv6-mapped form: ten zero bytes, two of 0xFF, then the
    // four IPv4 bytes. It is why the clients below can connect over plain IPv4.
    const uint8_t loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
    EXPECT_EQ(std::memcmp(&bound.sin6_addr, loopback, 16), 0);
    const int port = Debug_ServerPort();
    ASSERT_GT(port, 0);
    // The handshake in its fixed order: connect, wait for the whole greeting, send the four login
    // words, wait for the whole answer. The connect succeeds before the server has polled, because
    // the kernel completes it for a listening socket.
    auto connectClient = [&]() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        EXPECT_EQ(ReadSome(fd, ZKE_GREETING_SIZE).size(), static_cast<size_t>(ZKE_GREETING_SIZE));
        const uint32_t login[4] = {ZKE_LOGIN_SIG1, ZKE_LOGIN_SIG2, ZKE_LOGIN_SIZE, 0};
        send(fd, login, sizeof login, 0);
        EXPECT_EQ(ReadSome(fd, ZKE_ANSWER_SIZE).size(), static_cast<size_t>(ZKE_ANSWER_SIZE));
        return fd;
    };
    // The login alone does not connect; a ping before the token is sent away.
    const int first = connectClient();
    EXPECT_FALSE(Debug_IsConnected());
    // Padded, because over a real stream the framing does not take a packet shorter than 44 bytes.
    const auto ping = Padded(Packet(15));
    send(first, ping.data(), ping.size(), 0);
    // Asks for more than can come, so the read goes on to the close and shows that nothing follows
    // the refusal.
    EXPECT_EQ(ReadSome(first, 64), "ZK:BYE");
    close(first);

    const int second = connectClient();
    const auto tokn = Packet(DEBUG_TOKEN_COMMAND, Bytes().Text(Debug_Token()));
    send(second, tokn.data(), tokn.size(), 0);
    // The result is not checked; the call polls the server until it has taken the token packet.
    ReadSome(second, 1);
    EXPECT_TRUE(Debug_IsConnected());
    send(second, ping.data(), ping.size(), 0);
    const std::string pong = ReadSome(second, 16);
    ASSERT_EQ(pong.size(), 16u);
    // Byte 8 is the low byte of the reply's third word, the command number, after the magic word
    // and the size.
    EXPECT_EQ(static_cast<uint8_t>(pong[8]), 15);
    close(second);
    // The server learns of the close while polling, so it is polled up to 200 times with 2 ms
    // between.
    for (int i = 0; i < 200 && Debug_IsConnected(); ++i) {
        Debug_Poll();
        usleep(2000);
    }
    EXPECT_FALSE(Debug_IsConnected());
    Debug_CloseServer();
    EXPECT_FALSE(Debug_HasServer());
}

// The time the server sees while FixedClock is set. It moves just when a test adds to it, so the
// wait for the token can be crossed without waiting.
int64_t s_clock = 0;
int64_t FixedClock() { return s_clock; }

// Whether the server closed the connection (it closes abortively).
bool ClosedByServer(int fd) {
    // Bytes still waiting are read and dropped one a turn, so the close is seen after them. If the
    // connection still stands after 200 turns the answer is false.
    for (int turn = 0; turn < 200; ++turn) {
        Debug_Poll();
        char c;
        const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
        // An orderly close reads as 0 and an abortive one as an error such as ECONNRESET; both
        // count as closed. EAGAIN just says that nothing has arrived yet.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 10);
    }
    return false;
}

TEST_F(DebuggerLink, BeforeTheTokenOnlyItsPacketIsTakenAndASilentConnectionGivesUpThePlace) {
    Debug_SetSendHook(nullptr);
    // Set before the server opens, so the waiting time of each connection is measured on the
    // test's clock from its start.
    Timing_SetClock(&FixedClock);
    s_clock = 1000000;
    ASSERT_TRUE(Debug_OpenServer(0));
    const int port = Debug_ServerPort();
    // Connects and reads nothing, because a client that finds the place taken gets the refusal
    // where the greeting would be.
    auto connected = [&]() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        return fd;
    };
    // The same steps as a real debugger up to the token, which each caller sends or leaves out.
    auto loggedIn = [&]() {
        const int fd = connected();
        EXPECT_EQ(ReadSome(fd, ZKE_GREETING_SIZE).size(), static_cast<size_t>(ZKE_GREETING_SIZE));
        const uint32_t login[4] = {ZKE_LOGIN_SIG1, ZKE_LOGIN_SIG2, ZKE_LOGIN_SIZE, 0};
        send(fd, login, sizeof login, 0);
        EXPECT_EQ(ReadSome(fd, ZKE_ANSWER_SIZE).size(), static_cast<size_t>(ZKE_ANSWER_SIZE));
        return fd;
    };
    // A header announcing more than the token's packet closes the connection.
    const int big = loggedIn();
    // Just the 16 header bytes are sent, with a size of 320 << 20, which is 335544320 bytes. The
    // connection must close on the announcement, without waiting for the data.
    const auto huge = Bytes().U32(0xBE11C0DEu).U32(44).U32(320u << 20).U32(DEBUG_TOKEN_COMMAND).b;
    send(big, huge.data(), huge.size(), 0);
    EXPECT_TRUE(ClosedByServer(big));
    close(big);
    // A connection that says nothing gives up the one place after the wait.
    const int silent = loggedIn();
    // One tick short of the limit, so the polls that follow must leave the connection alone; the 2
    // ticks added further down bring it one tick past.
    s_clock += DEBUG_TOKEN_WAIT - 1;
    for (int i = 0; i < 5; ++i) Debug_Poll();
    const int refused = connected();
    EXPECT_EQ(ReadSome(refused, 64), "ZK:BYE");  // the place is still taken
    close(refused);
    s_clock += 2;
    EXPECT_TRUE(ClosedByServer(silent));
    close(silent);
    // The place is free again; after the token, packets past its size pass.
    const int debugger = loggedIn();
    const auto tokn = Packet(DEBUG_TOKEN_COMMAND, Bytes().Text(Debug_Token()));
    send(debugger, tokn.data(), tokn.size(), 0);
    ReadSome(debugger, 1);
    EXPECT_TRUE(Debug_IsConnected());
    // Ten times the wait passes after the token, and the connection must still stand: the limit
    // holds before the token alone.
    s_clock += 10 * DEBUG_TOKEN_WAIT;
    // A ping of 4096 bytes, mostly zeros, with its length word set to match. The reply is still 16
    // bytes, as the extra bytes carry nothing.
    auto ping = Padded(Packet(15));
    ping.resize(4096);
    const uint32_t total = static_cast<uint32_t>(ping.size());
    std::memcpy(ping.data() + 8, &total, 4);
    send(debugger, ping.data(), ping.size(), 0);
    const std::string pong = ReadSome(debugger, 16);
    ASSERT_EQ(pong.size(), 16u);
    EXPECT_EQ(static_cast<uint8_t>(pong[8]), 15);
    EXPECT_TRUE(Debug_IsConnected());
    close(debugger);
    Debug_CloseServer();
    // The clock is put back after the server has closed, or later tests would run with time
    // standing still.
    Timing_SetClock(nullptr);
}

// ---------------------------------------------------------------------------
// Packets

TEST_F(DebuggerLink, ShortMalformedAndUnknownPacketsGetNoReply) {
    const uint32_t huge = 0xFFFFFFFFu;
    // Changes the length word alone, so the packet claims 400 bytes and has 16.
    auto withLength = [](std::vector<uint8_t> p, uint32_t length) {
        std::memcpy(p.data() + 8, &length, 4);
        return p;
    };
    // Each row breaks one rule: a length word that does not fit, a command that is not known, or a
    // count or text length that asks for more than the packet holds. For the windows, 0x10000000
    // entries of 12 bytes are 3221225472 bytes, more than a signed 32 bit size can hold. The
    // truncated batch names command 7 and ends before its count.
    struct Row {
        const char* what;
        std::vector<uint8_t> packet;
    } rows[] = {
        {"header only 12 bytes", Cut(Packet(15), 12)},
        {"length word says more", withLength(Packet(15), 400)},
        {"unknown command 5", Packet(5)},
        {"unknown command 22", Packet(22)},
        {"status without its flags", Packet(1, Bytes().U32(1))},
        {"instances: huge count", Packet(7, Bytes().U32(huge))},
        {"structs: count past the end", Packet(8, Bytes().U32(2).U64(1))},
        {"arrays: huge count", Packet(12, Bytes().U32(huge))},
        {"windows: huge count", Packet(13, Bytes().U32(0x10000000))},
        {"buffers: huge count", Packet(16, Bytes().U32(huge))},
        {"set entry: text past the end", Packet(17, Bytes().U32(0).U32(0).U32(0).U32(0).U32(1).U32(50))},
        {"surfaces: huge count", Packet(18, Bytes().U32(huge))},
        {"batch: huge count", Packet(19, Bytes().U32(huge))},
        {"batch: truncated sub-command", Packet(19, Bytes().U32(2).U32(15).U32(7))},
        {"watches: huge count", Packet(10, Bytes().U32(huge))},
        {"step without its kind", Packet(6)},
    };
    for (const Row& row : rows) EXPECT_TRUE(Send(row.packet).empty()) << row.what;
    // One of the packets is a step without its kind; a refused packet must leave the run state
    // untouched as well as stay silent.
    EXPECT_FALSE(Debug_IsPaused());
}

TEST_F(DebuggerLink, PingAndBatches) {
    const auto ping = Send(Packet(15));
    ASSERT_EQ(ping.size(), 1u);
    Reader p{ping[0]};
    EXPECT_EQ(p.U32(), 0xBE11C0DEu);
    EXPECT_EQ(p.U32(), 16u);
    EXPECT_EQ(p.U32(), 15u);
    // The ping's one word of answer, which completes the 16 bytes that the size word tells.
    EXPECT_EQ(p.U32(), 0xFFFFFFFFu);

    // Two commands with one reply: the ping brings no data, the status brings its two words. Their
    // answers follow each other, each led by its command number, without the magic word and size
    // repeated.
    const auto batch = Reply(Packet(19, Bytes().U32(2).U32(15).U32(1).U32(9).U32(0)));
    Reader r{batch};
    EXPECT_EQ(r.U32(), 19u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 15u);
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 0u);  // running
    EXPECT_EQ(r.U32(), 9u);  // echo

    // Pause inside a batch is not a batch command: its number alone, no pause.
    const auto paused = Reply(Packet(19, Bytes().U32(1).U32(3)));
    // 12 bytes are the batch's own number, the count 1 and the number 3, with nothing behind it.
    EXPECT_EQ(paused.size(), 12u);
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_TRUE(Send(Packet(3)).empty());
    EXPECT_TRUE(Debug_IsPaused());
    Send(Packet(4));
    EXPECT_FALSE(Debug_IsPaused());
}

// Pause and run set the profiler's pause; a step leaves it as it is (the
// step's stop pauses it again, a run lifts it).
TEST_F(DebuggerLink, OnlyPauseAndRunMoveTheProfilersPause) {
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    struct Row {
        // The rows run on from each other without a reset, so each one with more than one command
        // begins with a pause to reach a known state.
        std::vector<uint32_t> commands;
        bool measuring;
    } rows[] = {{{3}, false}, {{3, 4}, true}, {{3, 6}, false}, {{3, 6, 4}, true}};
    for (const Row& row : rows) {
        // A step carries its kind as data and would be refused without it; pause and run are bare
        // commands.
        for (uint32_t command : row.commands) Send(command == 6 ? Packet(6, Bytes().U32(0)) : Packet(command));
        Profiler::BeginFrame();
        // Looked at between the start and the end of a frame, where the profiler shows whether it
        // measures this one.
        EXPECT_EQ(g_ProfilerActive, row.measuring) << row.commands.size() << " commands, last " << row.commands.back();
        Profiler::EndFrame();
    }
    // Takes back the step that the rows began and then lifts the pause, so neither reaches the
    // next test.
    VM_BeginStep(-1);
    Send(Packet(4));
    Profiler::Free();
}

TEST_F(DebuggerLink, BufferPages) {
    // 3000 bytes make pages of 1024, 1024 and 952 bytes, so the last page begins at byte 2048.
    const int32_t index = Buffer_Create(3000, 0, 1);
    // Marks the first byte of the last page. Finding it first in the reply shows that the bytes
    // were taken from the page's offset.
    Buffer_Get(index)->m_pData[2048] = 0xAB;
    const int32_t empty = Buffer_Create(0, 0, 1);
    // A page past the end gives the last page, so 5 and 0xFFFFFFFF both come back as offset 2048
    // with 952 bytes. An empty buffer gives offset 0 and count 0, whatever the page.
    struct Row {
        int32_t buffer;
        uint32_t page, offset, count;
    } rows[] = {{index, 0, 0, 1024}, {index, 2, 2048, 952}, {index, 5, 2048, 952}, {index, 0xFFFFFFFFu, 2048, 952},
                {empty, 3, 0, 0},    {-1, 0, 0, 0},          {99999, 0, 0, 0}};
    for (const Row& row : rows) {
        const auto reply = Reply(Packet(16, Bytes().U32(1).U32(static_cast<uint32_t>(row.buffer)).U32(row.page)));
        Reader r{reply};
        r.U32();
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(row.buffer));
        const uint32_t size = r.U32();
        // A buffer that does not exist is told by the size 0xFFFFFFFF, which keeps it apart from
        // an empty one with size 0.
        if (row.buffer != index && row.buffer != empty) {
            EXPECT_EQ(size, 0xFFFFFFFFu) << row.buffer;
            continue;
        }
        r.U32();
        r.U32();
        r.U32();
        EXPECT_EQ(r.U32(), row.offset) << row.page;
        EXPECT_EQ(r.U32(), row.count) << row.page;
        if (row.count == 952) { EXPECT_EQ(reply[r.at], 0xAB); }
        // The reply ends with the last byte of the page, without padding.
        EXPECT_EQ(reply.size(), r.at + row.count);
    }
    Buffer_Delete(index);
    Buffer_Delete(empty);
}

TEST_F(DebuggerLink, DataStructureWindowsAndSetting) {
    // The index is reserved in the table and the test puts the object in itself; the same pattern
    // follows for the other kinds. The values equal their positions, so a window that starts at
    // the wrong entry shows at once.
    const int32_t list = DS_TableNewIndex(&g_DSLists);
    g_DSLists.m_entries[list] = new CDS_List();
    for (int i = 0; i < 120; ++i) {
        RValue v{};
        v.val = i;
        g_DSLists.m_entries[list]->Add(&v);
    }
    const int32_t grid = DS_TableNewIndex(&g_DSGrids);
    // 30 wide and 20 high, 600 cells. The sides differ, so a mix-up of the two would show.
    g_DSGrids.m_entries[grid] = new CDS_Grid(30, 20);
    // A stack reads and sets in storage order: entry i is the i-th pushed.
    const int32_t stack = DS_TableNewIndex(&g_DSStacks);
    g_DSStacks.m_entries[stack] = new CDS_Stack();
    for (int i = 0; i < 60; ++i) {
        RValue v{};
        v.val = i;
        g_DSStacks.m_entries[stack]->Push(&v);
    }
    const int32_t queue = DS_TableNewIndex(&g_DSPriorities);
    g_DSPriorities.m_entries[queue] = new CDS_Priority();
    for (int i = 0; i < 3; ++i) {
        RValue v{}, p{};
        v.val = 10 + i;
        p.val = 100 + i;
        g_DSPriorities.m_entries[queue]->Add(&v, &p);
    }
    // A window holds at most 50 entries: from 10 in a list of 120 it has 50, from 100 the 20 that
    // are left, from 500 none. A start below 0 comes back as 0 with no entries. The grid tells 600
    // cells as its size, yet start 3 gives 20 entries, as many as it is high.
    struct Row {
        uint32_t kind, index;
        int32_t start;
        uint32_t size, count;  // 0xFFFFFFFF: no structure
    } rows[] = {
        {0, static_cast<uint32_t>(list), 100, 120, 20}, {0, static_cast<uint32_t>(list), -1, 120, 0},
        {0, static_cast<uint32_t>(list), 10, 120, 50},  {0, static_cast<uint32_t>(list), 500, 120, 0},
        {0, 777, 0, 0xFFFFFFFFu, 0},                    {5, static_cast<uint32_t>(grid), -1, 600, 0},
        {5, static_cast<uint32_t>(grid), 3, 600, 20},   {9, 0, 0, 0xFFFFFFFFu, 0},
        {4, static_cast<uint32_t>(queue), 1, 3, 2},     {2, static_cast<uint32_t>(stack), 5, 60, 50},
    };
    for (const Row& row : rows) {
        const auto reply =
            Reply(Packet(13, Bytes().U32(1).U32(row.kind).U32(row.index).U32(static_cast<uint32_t>(row.start))));
        Reader r{reply};
        r.U32();
        r.U32();
        r.U32();
        r.U32();
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(row.start < 0 ? 0 : row.start));
        EXPECT_EQ(r.U32(), row.size) << row.kind << " " << row.start;
        // An entry without a structure ends after its size word, so there is no count to read.
        if (row.size == 0xFFFFFFFFu) continue;
        EXPECT_EQ(r.U32(), row.count) << row.kind << " " << row.start;
        if ((row.kind == 0 || row.kind == 2) && row.count > 0) {
            EXPECT_EQ(r.U32(), 0u);
            // Entry i holds the value i, so the first value of the window must equal its start:
            // 100 for the list window from 100.
            EXPECT_EQ(r.F64(), row.start) << row.kind;
        }
        if (row.kind == 4) {  // one value an entry, no priority beside it
            // The values are 10 to 12 and their priorities 100 to 102, so the window from 1 must
            // read 11 and 12, and a priority that slipped in would be seen.
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(r.U32(), 0u);
                EXPECT_EQ(r.F64(), 11 + i);
            }
            EXPECT_EQ(r.at, reply.size());
        }
        if (row.kind == 5) {
            EXPECT_EQ(r.U32(), 30u);
            EXPECT_EQ(r.U32(), 20u);
            EXPECT_EQ(r.U32(), row.start < 0 ? 0u : 1u);
        }
    }
    // The request names the kind, the structure's id and two position words, then one value
    // record: kind 0 and the number 5.5.
    auto set = [](uint32_t kind, uint32_t a, uint32_t b, uint32_t c) {
        return Packet(17, Bytes().U32(kind).U32(a).U32(b).U32(c).U32(0).F64(5.5));
    };
    // Byte 4 is the low byte of the word after the command, 1 for set and 0 for refused. The reply
    // is a temporary that lives to the end of the statement, long enough for the reader's
    // reference.
    EXPECT_EQ(Reader{Reply(set(0, list, 119, 0))}.b[4], 1);
    EXPECT_EQ(g_DSLists.m_entries[list]->Get(119)->val, 5.5);
    // 120 is one past the last entry. Setting must refuse it instead of growing the list, and the
    // grid's column 30 and the stack's entry 60 are refused the same way.
    EXPECT_EQ(Reader{Reply(set(0, list, 120, 0))}.b[4], 0);
    EXPECT_EQ(Reader{Reply(set(5, grid, 29, 19))}.b[4], 1);
    EXPECT_EQ(Reader{Reply(set(5, grid, 30, 0))}.b[4], 0);
    EXPECT_EQ(Reader{Reply(set(2, stack, 0, 0))}.b[4], 1);
    EXPECT_EQ(g_DSStacks.m_entries[stack]->m_values[0].val, 5.5);
    // Entry 0 is the bottom of the stack, so the top still holds 59, the value pushed last.
    EXPECT_EQ(g_DSStacks.m_entries[stack]->Top()->val, 59.0);
    EXPECT_EQ(Reader{Reply(set(2, stack, 60, 0))}.b[4], 0);
    // Each object is deleted and its place in the table set to null, since the table lives on and
    // would otherwise keep a dangling pointer.
    delete g_DSStacks.m_entries[stack];
    g_DSStacks.m_entries[stack] = nullptr;
    delete g_DSLists.m_entries[list];
    g_DSLists.m_entries[list] = nullptr;
    delete g_DSGrids.m_entries[grid];
    g_DSGrids.m_entries[grid] = nullptr;
    delete g_DSPriorities.m_entries[queue];
    g_DSPriorities.m_entries[queue] = nullptr;
}

TEST_F(DebuggerLink, ForgedStructAndArrayIdentitiesReadAsMissing) {
    RValue object{};
    RValue_NewStruct(&object);
    object.pObj->SetVarReal("hp", 3.0, 0);
    RValue array{};
    RValue_SetRealArray(&array, 2, std::vector<double>{4.0, 5.0}.data());
    const uint64_t real = Debug_StructIdentity(object.pObj);
    const uint64_t arrayId = Debug_ArrayIdentity(array.pArray);
    // The real identity is found; the same one with a bit changed in its upper half is not, nor
    // are zero, a lower half alone, or a value in the shape of a pointer. An identity is looked
    // up, never used as an address.
    struct Row {
        uint64_t identity;
        uint32_t found;
    } structs[] = {{real, 1}, {real ^ (1ull << 32), 0}, {0, 0}, {0xFFFFFFFFull, 0}, {0x4141414141414141ull, 0}};
    for (const Row& row : structs) {
        const auto reply = Reply(Packet(8, Bytes().U32(1).U64(row.identity)));
        Reader r{reply};
        r.U32();
        r.U32();
        // The identity asked for comes back even when nothing was found, so the debugger can tell
        // which entry of its request is missing.
        EXPECT_EQ(r.U64(), row.identity);
        EXPECT_EQ(r.U32(), row.found) << std::hex << row.identity;
        if (row.found) {
            EXPECT_EQ(r.U32(), 1u);
            r.U32();  // the slot travels by name before any game-data packet
            EXPECT_EQ(r.Text(), "hp");
        }
    }
    // A missing array reads as length 0. The last row is the array's own address, which must not
    // work as an identity.
    struct ArrayRow {
        uint64_t identity;
        uint32_t length;
    } arrays[] = {{arrayId, 2}, {arrayId + 1, 0}, {0, 0}, {reinterpret_cast<uint64_t>(array.pArray), 0}};
    for (const ArrayRow& row : arrays) {
        const auto reply = Reply(Packet(12, Bytes().U32(1).U64(row.identity).U32(0)));
        Reader r{reply};
        r.U32();
        r.U32();
        EXPECT_EQ(r.U64(), row.identity);
        EXPECT_EQ(r.U32(), row.length);
    }
    // Pointers travel without their address.
    RValue pointer{};
    // Holds its own address, which is not zero, so a payload of 0 shows that the value was
    // withheld.
    pointer.ptr = &pointer;
    pointer.kind = KIND_PTR;
    m_reply->Seek(0, 0);
    Debug_WriteValue(m_reply, &pointer);
    uint64_t payload;
    // The payload begins 4 bytes in, after the record's kind word.
    std::memcpy(&payload, m_reply->m_pData + 4, 8);
    EXPECT_EQ(payload, 0u);
    Debug_ReleaseArrays();
    RValue_Free(&array);
    RValue_Free(&object);
}

// A member holding a property object travels as its getter's value, read
// with errors silenced; a getter that fails leaves the member as it is. Both
// for a struct (command 8) and for an instance record's members.
RValue& GetSevenAndAHalf(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    // Fills in the kind as well as the number, since the caller reads the result by its kind.
    result.val = 7.5;
    result.flags = 0;
    result.kind = KIND_NUMBER;
    return result;
}
RValue& GetFails(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    // Reports an error and leaves the result as it came, to show what the link does when no value
    // is made.
    RuntimeError_Printf("no value");
    return result;
}

TEST_F(DebuggerLink, PropertyMembersTravelAsTheirGettersValue) {
    ASSERT_TRUE(LoadGame()) << Error();
    const int32_t slot = Variable_GetOrAddSlot(nullptr, "dbgProperty");
    struct Row {
        const char* what;
        CompiledScriptFunction getter;
        uint32_t kind;
    } rows[] = {{"a getter", &GetSevenAndAHalf, KIND_NUMBER}, {"a failing getter", &GetFails, KIND_OBJECT}};
    for (const Row& row : rows) {
        RValue property{};
        property.pObj = Property_Create(nullptr, row.getter, nullptr);
        property.kind = KIND_OBJECT;
        RValue object{};
        RValue_NewStruct(&object);
        // Assigned straight into the struct's own cell, so the member holds the property object
        // itself instead of going through it.
        RValue_Assign(object.pObj->GetOwnVar(slot), &property);
        const auto reply = Reply(Packet(8, Bytes().U32(1).U64(Debug_StructIdentity(object.pObj))));
        Reader r{reply};
        // Passes over the command, the count and the 8 byte identity. Next come the found mark,
        // the number of members and the member's slot, -1 because its name follows.
        r.at = 4 + 4 + 8;
        ASSERT_EQ(r.U32(), 1u) << row.what;
        ASSERT_EQ(r.U32(), 1u) << row.what;
        EXPECT_EQ(static_cast<int32_t>(r.U32()), -1);
        EXPECT_EQ(r.Text(), "dbgProperty");
        EXPECT_EQ(r.U32(), row.kind) << row.what;
        if (row.kind == KIND_NUMBER) { EXPECT_EQ(r.F64(), 7.5) << row.what; }
        // A property that could not be read travels as an object record: an 8 byte identity and a
        // word that tells the object is a property.
        if (row.kind == KIND_OBJECT) {
            r.U64();
            EXPECT_EQ(r.U32(), static_cast<uint32_t>(OBJECT_KIND_PROPERTY)) << row.what;
        }
        EXPECT_EQ(r.at, reply.size()) << row.what;

        auto* instance = new CInstance(100002, 0, false, 0.0f, 0.0f);
        RValue_Assign(instance->GetOwnVar(slot), &property);
        // The buffer still holds the struct's reply, so writing must start from 0 again.
        m_reply->Seek(0, 0);
        Debug_WriteInstance(m_reply, instance);
        const std::vector<uint8_t> record(m_reply->m_pData, m_reply->m_pData + m_reply->m_Position);
        // The property is the record's last member, so it is read from the end backwards: 12 bytes
        // for a number (kind and double), 16 for an object (kind, identity and object kind).
        const size_t tail = row.kind == KIND_NUMBER ? 4 + 8 : 4 + 8 + 4;
        // Must come before the subtraction below, which would wrap around for a record shorter
        // than the tail.
        ASSERT_GT(record.size(), tail);
        Reader t{record};
        t.at = record.size() - tail;
        EXPECT_EQ(t.U32(), row.kind) << row.what << " (instance)";
        if (row.kind == KIND_NUMBER) { EXPECT_EQ(t.F64(), 7.5) << row.what << " (instance)"; }
        delete instance;
        RValue_Free(&object);
        RValue_Free(&property);
    }
    // The silence is a count that goes up and down; back at 0, it was lifted again after the
    // getter that failed too.
    EXPECT_EQ(g_SilentErrors, 0);
    Debug_ReleaseArrays();
}

// ---------------------------------------------------------------------------
// Breakpoints and watches

Bytes Expression(const std::vector<uint8_t>& code, const std::string& unknownName = "") {
    // Builds the block that watches and conditions share: the source text, the code with its size,
    // then tables of names and places to fix up, each led by its count. Plain code has four counts
    // of 0. With a name, the first table asks for that variable at byte 0 of the code, which
    // cannot be resolved if the game does not know the name.
    Bytes e;
    e.Text("source").U32(static_cast<uint32_t>(code.size())).Raw(code.data(), code.size());
    if (unknownName.empty()) {
        e.U32(0);
    } else {
        e.U32(1).Text(unknownName).U32(1).U32(0).U32(0);
    }
    return e.U32(0).U32(0).U32(0);
}

// The paused state's locals list every cell of the locals object, a local
// not given a value yet (unset) too.
std::vector<uint8_t> g_localsState;
// The slot the hook adds to the locals; the test sets it before the code runs, as the hook takes
// no arguments.
int32_t g_unsetLocal = -1;
void CaptureLocals() {
    CObjectBase* locals = g_VM.frame->m_locals;
    // Stays out of frames that have no locals, and keeps the first state captured if the hook is
    // called again.
    if (locals == nullptr || !g_localsState.empty()) return;
    // Asking for the cell creates it without a value, which is exactly the kind of local that the
    // list must not leave out.
    locals->GetOwnVar(g_unsetLocal);
    CBuffer buffer(256, BUFFER_GROW, 1);
    // 16 asks for the locals; with 64, as in the call stack test, their count is 0.
    Debug_WriteState(&buffer, 16);
    g_localsState.assign(buffer.m_pData, buffer.m_pData + buffer.m_Position);
}

TEST_F(DebuggerLink, PausedLocalsListEveryCellUnsetOnesToo) {
    // The first push takes 12 bytes and the store 8, so the push after the store is at 20, where
    // the breakpoint goes. There the set local already holds 4.
    const int32_t code = Add("withLocal", "push.d 4|pop.v.d local.dbgSetLocal|push.d 2|ret.d");
    ASSERT_TRUE(LoadGame()) << Error();
    g_unsetLocal = Variable_GetOrAddSlot(nullptr, "dbgUnsetLocal");
    const int32_t set = Variable_GetOrAddSlot(nullptr, "dbgSetLocal");
    vmtest::DetachedCode object(code);
    VM_AddBreakpoint(object.m_pBytecode->m_bytecode + 20, 0, nullptr);  // the push after the store
    VM_InsertBreakpoints();
    g_localsState.clear();
    g_VMStopHook = &CaptureLocals;
    // The result is the same as without a breakpoint, so the instruction under the break word
    // still ran after the stop.
    EXPECT_EQ(Run(code).text, "2");
    g_VMStopHook = nullptr;
    // The break words come out of the code before the list of breakpoints is dropped, since the
    // list knows the words to put back.
    VM_RemoveBreakpoints();
    VM_ClearBreakpoints();
    // An empty capture means that the hook never saw a frame with locals, and the reads below
    // would have nothing to check.
    ASSERT_FALSE(g_localsState.empty());
    Reader r{g_localsState};
    r.U64();  // the code
    EXPECT_EQ(r.U32(), 20u);
    for (int side = 0; side < 2; ++side) {  // self and other: no object
        EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(KIND_UNSET));
    }
    const uint32_t count = r.U32();
    // Keyed by slot, so the test does not depend on the order in which the locals object lists its
    // cells.
    std::map<int32_t, uint32_t> kinds;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t slot = static_cast<int32_t>(r.U32());
        const uint32_t kind = r.U32();
        kinds[slot] = kind;
        if (kind == KIND_NUMBER) { EXPECT_EQ(r.F64(), 4.0); }
    }
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(kinds[set], static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(kinds[g_unsetLocal], static_cast<uint32_t>(KIND_UNSET));
}

// Skips one value record.
void SkipValue(Reader& r) {
    // The upper four bits of the kind word are masked off before the choice. The sizes must follow
    // the writer exactly: 8 bytes for numbers, identities and 64 bit values, 12 for objects, 4 for
    // int32, nothing for unset and undefined. A kind that is missing here would put each later
    // read out of step.
    switch (r.U32() & 0x0FFFFFFFu) {
    case KIND_NUMBER:
    case KIND_BOOL: r.F64(); break;
    case KIND_STRING: r.Text(); break;
    case KIND_ARRAY:
    case KIND_PTR:
    case KIND_INT64:
    case KIND_REF: r.U64(); break;
    case KIND_OBJECT: r.U64(); r.U32(); break;
    case KIND_INT32: r.U32(); break;
    default: break;
    }
}

// The global-variable list gives a global its user index, or, at and past
// the names the debugger was sent, -1 and its name when the name table has
// one; a slot without a name keeps its index.
TEST_F(DebuggerLink, GlobalsTravelByTheirIndexOrByTheirName) {
    ASSERT_TRUE(LoadGame()) << Error();
    ASSERT_NE(g_pGlobal, nullptr);
    const int32_t known = Variable_GetOrAddSlot(nullptr, "dbgKnownGlobal");
    const int32_t later = Variable_GetOrAddSlot(nullptr, "dbgLaterGlobal");
    // Far past the slots that were given names, so the name table has nothing for it.
    const int32_t unnamed = later + 1000;
    // Puts the threshold at the later global: the one before it travels by index, the later one by
    // name.
    g_DebugKnownNames = later;
    g_pGlobal->SetVarReal("dbgKnownGlobal", 1, 0);
    g_pGlobal->SetVarReal("dbgLaterGlobal", 2, 0);
    RValue* cell = g_pGlobal->GetOwnVar(unnamed);
    cell->val = 3;
    cell->flags = 0;
    cell->kind = KIND_NUMBER;
    // Writes the bare list into the buffer with no packet around it, so reading starts at the
    // count.
    Debug_WriteGlobals(m_reply, true);
    const std::vector<uint8_t> bytes(m_reply->m_pData, m_reply->m_pData + m_reply->m_Position);
    Reader r{bytes};
    std::map<std::string, uint32_t> seen;  // "#index" or the name -> the entry's number
    const uint32_t count = r.U32();
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t index = static_cast<int32_t>(r.U32());
        const std::string key = index == -1 ? r.Text() : "#" + std::to_string(index);
        // Remembers the place of the kind word. For a value that is not a number the reader goes
        // back there, because SkipValue reads the kind itself.
        const size_t at = r.at;
        if (r.U32() == KIND_NUMBER) seen[key] = static_cast<uint32_t>(r.F64());
        else r.at = at, SkipValue(r);
    }
    // Ending exactly at the last byte shows that each entry was read at its true size.
    EXPECT_EQ(r.at, bytes.size());
    // The index sent is the slot less 100000, the base from which user variables count.
    EXPECT_EQ(seen["#" + std::to_string(known - 100000)], 1u);
    EXPECT_EQ(seen["dbgLaterGlobal"], 2u);
    EXPECT_EQ(seen["#" + std::to_string(unnamed - 100000)], 3u);
    // The nameless cell and the threshold are taken back, so that later tests see the globals as
    // usual.
    ObjectBase_RemoveOwnVar(g_pGlobal, unnamed);
    g_DebugKnownNames = 0;
}

// The paused state's call stack lists at most 100 of a frame's open calls:
// stopped 151 calls deep in one frame, it lists 100.
std::vector<uint8_t> g_deepState;
void CaptureDeepState() {
    // The breakpoint is met on each of the 151 calls; this waits for the deepest one and captures
    // it once.
    if (g_VM.frame->m_depth != 151 || !g_deepState.empty()) return;
    CBuffer buffer(256, BUFFER_GROW, 1);
    Debug_WriteState(&buffer, 64);
    g_deepState.assign(buffer.m_pData, buffer.m_pData + buffer.m_Position);
}

TEST_F(DebuggerLink, TheCallStackListsAtMostAHundredOpenCallsOfAFrame) {
    // Calls itself with the argument less 1 until it is 0. From 150 that makes the calls for 150
    // down to 0, 151 in all, and each returns the 0 of the last.
    const int32_t rec = Add("rec",
                            ".args 1|push.v arg.argument0|push.d 0|set.d.v eq|bf deeper|push.d 0|conv.d.v|ret.v|"
                            "deeper:|push.v arg.argument0|push.d 1|sub.d.v|call.i rec 1|ret.v",
                            true);
    const int32_t outer = Add("outer", "push.d 150|conv.d.v|call.i rec 1|ret.v");
    ASSERT_TRUE(LoadGame()) << Error();
    vmtest::DetachedCode code(rec);
    VM_AddBreakpoint(code.m_pBytecode->m_bytecode, 0, nullptr);
    VM_InsertBreakpoints();
    g_deepState.clear();
    g_VMStopHook = &CaptureDeepState;
    EXPECT_EQ(Run(outer).text, "0");
    g_VMStopHook = nullptr;
    VM_RemoveBreakpoints();
    VM_ClearBreakpoints();
    ASSERT_FALSE(g_deepState.empty());
    Reader r{g_deepState};
    r.U64();  // the code
    r.U32();  // its position
    for (int side = 0; side < 2; ++side) {  // self and other: no object
        EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(KIND_UNSET));
    }
    EXPECT_EQ(r.U32(), 0u);  // locals not asked for
    EXPECT_EQ(r.U32(), 0u);  // no instance record
    EXPECT_EQ(r.U32(), 1u);  // the running call's one argument
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(KIND_NUMBER));
    // The deepest call was given 0, so this shows that the state describes the running call and
    // not one further up.
    EXPECT_EQ(r.F64(), 0.0);
    EXPECT_EQ(r.U32(), 100u);
}

TEST_F(DebuggerLink, BreakpointsOnlyAtInstructionStartsOfLiveCode) {
    // The instructions start at 0, 12, 24 and 28, and the code ends at 32. The rows below choose
    // their places from these numbers.
    const int32_t index = Add("target", "push.d 2|push.d 3|add.d.d|ret.d");
    ASSERT_TRUE(LoadGame()) << Error();
    vmtest::DetachedCode code(index);
    uint8_t* bytes = code.m_pBytecode->m_bytecode;
    const std::vector<uint8_t> original(bytes, bytes + code.m_pBytecode->m_length);
    const uint64_t id = Debug_CodeIdentity(bytes);
    ASSERT_NE(id, 0u);
    // An identity plus a byte offset names a place inside the same code, which the rows rely on.
    ASSERT_EQ(Debug_CodeIdentity(bytes + 12), id + 12);
    // The lower half of an identity is the byte offset and the upper half names the code block:
    // 1000 added to the upper half names a block that is not there, and a plain 12 names block
    // zero.
    struct Row {
        const char* what;
        uint64_t identity;
        bool taken;
    } rows[] = {
        {"inside an operand", id + 4, false},     {"unaligned", id + 2, false},
        {"past the end", id + 32, false},         {"no such block", id + (1000ull << 32), false},
        {"block zero", 12, false},                {"an address", reinterpret_cast<uint64_t>(bytes), false},
        {"an instruction start", id + 12, true},
    };
    for (const Row& row : rows) {
        // The request is a count, then for each breakpoint the identity, 1 for on or 0 for off,
        // and the size of its condition block. There is no reply, so the test has to look at the
        // code itself.
        EXPECT_TRUE(Send(Packet(9, Bytes().U32(1).U64(row.identity).U32(1).U32(0))).empty());
        // The break words are put in just long enough to copy the code, and out again before the
        // comparison.
        VM_InsertBreakpoints();
        std::vector<uint8_t> now(bytes, bytes + original.size());
        VM_RemoveBreakpoints();
        if (!row.taken) {
            EXPECT_EQ(now, original) << row.what;
            continue;
        }
        uint32_t word;
        std::memcpy(&word, now.data() + 12, 4);
        EXPECT_EQ(word, kVMBreakWord) << row.what;
        // With the four bytes of the break word put back in the copy, the rest must equal the code
        // as it was: one word changed and no more.
        now[12] = original[12], now[13] = original[13], now[14] = original[14], now[15] = original[15];
        EXPECT_EQ(now, original);
    }
    EXPECT_TRUE(g_DebugLink.breakpointsReceived);
    // Off removes it; a block length past the packet is refused whole.
    Send(Packet(9, Bytes().U32(1).U64(id + 12).U32(0).U32(0)));
    uint32_t saved;
    EXPECT_FALSE(VM_BreakpointSavedWord(bytes + 12, &saved));
    // Says that a condition of 1000 bytes follows and sends none. No breakpoint may be made, not
    // even one without its condition.
    Send(Packet(9, Bytes().U32(1).U64(id + 12).U32(1).U32(1000)));
    EXPECT_FALSE(VM_BreakpointSavedWord(bytes + 12, &saved));
    // Taken away while the break words are in the code (a step's stop): the
    // instruction comes back, so the code never keeps a break word without its entry.
    Send(Packet(9, Bytes().U32(1).U64(id + 12).U32(1).U32(0)));
    VM_InsertBreakpoints();
    Send(Packet(9, Bytes().U32(1).U64(id + 12).U32(0).U32(0)));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + original.size()), original);
}

TEST_F(DebuggerLink, WatchesAnswerTheirValueOrUnableToEvaluate) {
    Pack::Game scratch;
    // Turns the bars into line ends and assembles into a game of its own, so the watch code never
    // becomes part of the game that LoadGame loads. The bytecode is returned as a copy.
    auto assemble = [&](const char* text) {
        int32_t i;
        std::string error;
        std::string lines = text;
        for (char& c : lines)
            if (c == '|') c = '\n';
        Pack::AssembledLines records;
        EXPECT_TRUE(Pack::Assemble(lines, "w", &scratch, &i, &error, &records)) << error;
        return scratch.code[static_cast<size_t>(i)].bytecode;
    };
    ASSERT_TRUE(LoadGame()) << Error();
    const auto product = assemble("push.d 6|push.d 7|mul.d.d|ret.d");
    const auto byZero = assemble("push.i 1|push.i 0|div.i.i|ret.i");
    Bytes request;
    // Each watch is the debugger's id for it and an expression block. The second has the same code
    // as the first and differs just in the name it asks for, so the name alone makes it fail.
    request.U32(3);
    request.U32(1).Raw(Expression(product).b.data(), Expression(product).b.size());
    request.U32(2).Raw(Expression(product, "no_such_name").b.data(), Expression(product, "no_such_name").b.size());
    request.U32(3).Raw(Expression(byZero).b.data(), Expression(byZero).b.size());
    const auto reply = Reply(Packet(10, request));
    Reader r{reply};
    EXPECT_EQ(r.U32(), 10u);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(r.F64(), 42.0);
    // The answer to a watch that cannot run is a text, and the watches after it are still answered
    // in their places.
    for (uint32_t id : {2u, 3u}) {
        EXPECT_EQ(r.U32(), id);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(KIND_STRING));
        EXPECT_EQ(r.Text(), "Unable to evaluate");
    }
    EXPECT_EQ(r.at, reply.size());

    // A fix-up past the code fails the block's check; a block cut short is a malformed request.
    Bytes bad;
    bad.Text("s").U32(static_cast<uint32_t>(product.size())).Raw(product.data(), product.size());
    // The place to fix up is the code's size, 32, the first byte past its end.
    bad.U32(1).Text("x").U32(1).U32(0).U32(static_cast<uint32_t>(product.size())).U32(0).U32(0).U32(0);
    const auto refused = Reply(Packet(10, Bytes().U32(1).U32(9).Raw(bad.b.data(), bad.b.size())));
    Reader q{refused};
    // Passes over the command, the count and the watch's id, up to the kind of the value.
    q.at = 12;
    EXPECT_EQ(q.U32(), static_cast<uint32_t>(KIND_STRING));
    EXPECT_EQ(q.Text(), "Unable to evaluate");
    // Without its last count the block cannot be read to its end, so the whole packet is refused
    // with no reply, unlike a block that can be read but not run.
    EXPECT_TRUE(Send(Packet(10, Bytes().U32(1).U32(9).Raw(bad.b.data(), bad.b.size() - 4))).empty());

    // Conditions: the value decides; a condition that cannot run stops.
    const auto half = Expression(assemble("push.d 0.5|ret.d")).b;
    const auto more = Expression(assemble("push.d 0.6|ret.d")).b;
    // The value comes back as it is; comparing it with 0.5 is left to the break word, so 0.5
    // itself is an ordinary result here.
    EXPECT_EQ(Debug_EvaluateCondition(half.data(), static_cast<int32_t>(half.size())), 0.5);
    EXPECT_EQ(Debug_EvaluateCondition(more.data(), static_cast<int32_t>(more.size())), 0.6);
    const auto zero = Expression(byZero).b;
    // 7 bytes end inside the source text: the length word and three letters. The flag is cleared
    // before each call, so that each failure is seen on its own.
    for (int32_t size : {static_cast<int32_t>(zero.size()), 7}) {
        g_EvaluationFailed = 0;
        Debug_EvaluateCondition(zero.data(), size);
        EXPECT_NE(g_EvaluationFailed, 0) << size;
    }
    g_EvaluationFailed = 0;

    // Code the check refuses, and code that would go on for ever, is not
    // evaluated; a loop that ends is.
    auto words = [](std::initializer_list<uint32_t> list) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : list)
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return bytes;
    };
    const struct {
        std::vector<uint8_t> code;
        const char* what;
    } unable[] = {
        {words({0x96010000u}), "b without the branch bit"},
        {words({0x9A000010u}), "pushenv without the branch bit"},
        {words({0x83050000u}), "push.b without its operand"},
        {words({0x86057FFFu}), "dup.v 32767 with nothing pushed"},
        {assemble("push.d 1|push.d 2|and.s.d|ret.d"), "a real read as a text"},
        {assemble("top:|b top"), "a loop without end"},
    };
    for (const auto& row : unable) {
        const auto block = Expression(row.code).b;
        const auto answer = Reply(Packet(10, Bytes().U32(1).U32(4).Raw(block.data(), block.size())));
        Reader a{answer};
        a.at = 12;
        EXPECT_EQ(a.U32(), static_cast<uint32_t>(KIND_STRING)) << row.what;
        EXPECT_EQ(a.Text(), "Unable to evaluate") << row.what;
    }
    // Adds 1 until the local reaches 1000, so it jumps back 999 times and ends by itself. It shows
    // that the bound on endless loops leaves ordinary ones alone.
    const auto counted = Expression(assemble("push.d 0|pop.v.d local.i|top:|push.v local.i|push.d 1|add.d.v|"
                                             "pop.v.v local.i|push.v local.i|push.d 1000|set.d.v lt|bt top|"
                                             "push.v local.i|ret.v")).b;
    const auto answer = Reply(Packet(10, Bytes().U32(1).U32(5).Raw(counted.data(), counted.size())));
    Reader c{answer};
    c.at = 12;
    EXPECT_EQ(c.U32(), static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(c.F64(), 1000.0);
}

// A breakpoint's condition decides at the break word: a number above 0.5
// stops, a failed evaluation stops, and a result that is no number
// (undefined, unset, a string) reads as 0 and the game runs on.
int g_conditionStops = 0;
void CountConditionStop() { ++g_conditionStops; }

TEST_F(DebuggerLink, ABreakConditionsResultDecidesTheStop) {
    const int32_t target = Add("conditioned", "push.d 2|ret.d");
    // Never run; it makes the game know the global's name, so that the slot lookup and the fix-up
    // below find it.
    Add("declares", "push.v global.dbgUndefinedGlobal|ret.v");  // the game's global
    ASSERT_TRUE(LoadGame()) << Error();
    Pack::Game scratch;
    auto assemble = [&](std::string lines) {
        for (char& c : lines)
            if (c == '|') c = '\n';
        int32_t i;
        std::string error;
        Pack::AssembledLines records;
        EXPECT_TRUE(Pack::Assemble(lines, "c", &scratch, &i, &error, &records)) << error;
        return scratch.code[static_cast<size_t>(i)].bytecode;
    };
    // A string result: push.s of the expression's own string 0 (its word patched to a debug string).
    const auto textCode = assemble("push.s \"x\"|conv.s.v|ret.v");
    Bytes text;
    text.Text("source").U32(static_cast<uint32_t>(textCode.size())).Raw(textCode.data(), textCode.size());
    // After two empty tables comes one string, "text", and one place to patch: byte 4, the operand
    // word of the push at 0.
    text.U32(0).U32(0).U32(1).Text("text").U32(1).U32(4);
    // An undefined result: a global that holds undefined, its slot from the block's fix-up.
    ASSERT_NE(g_pGlobal, nullptr);
    RValue_SetUndefined(g_pGlobal->GetOwnVar(Variable_FindSlot(nullptr, "dbgUndefinedGlobal")));
    const auto undefinedCode = assemble("push.v global.dbgUndefinedGlobal|ret.v");
    Bytes undefined;
    undefined.Text("source").U32(static_cast<uint32_t>(undefinedCode.size()));
    undefined.Raw(undefinedCode.data(), undefinedCode.size());
    // The variable is asked for at byte 0, the push, so the slot comes from the loaded game and
    // not from the scratch one the code was assembled in.
    undefined.U32(1).Text("dbgUndefinedGlobal").U32(1).U32(0).U32(0).U32(0).U32(0).U32(0);
    const auto byZero = Expression(assemble("push.i 1|push.i 0|div.i.i|ret.i")).b;
    // 0.5 itself does not stop and 0.6 does, so the limit is strict. Integers count by their
    // value. The last two rows cannot be evaluated and stop, so a broken condition is noticed
    // instead of passing silently.
    struct Row {
        const char* what;
        std::vector<uint8_t> block;
        int stops;
    } rows[] = {
        {"no condition", {}, 1},
        {"0.5", Expression(assemble("push.d 0.5|ret.d")).b, 0},
        {"0.6", Expression(assemble("push.d 0.6|ret.d")).b, 1},
        {"int32 1", Expression(assemble("push.i 1|ret.i")).b, 1},
        {"int32 0", Expression(assemble("push.i 0|ret.i")).b, 0},
        {"int64 1", Expression(assemble("push.l 1|ret.l")).b, 1},
        {"unset", Expression(assemble("exit.i")).b, 0},
        {"undefined", undefined.b, 0},
        {"a string", text.b, 0},
        {"division by zero", byZero, 1},
        {"cut short", std::vector<uint8_t>(byZero.begin(), byZero.begin() + 7), 1},
    };
    vmtest::DetachedCode code(target);
    for (Row& row : rows) {
        // No condition is size 0 and a null pointer, which stops without evaluating.
        VM_AddBreakpoint(code.m_pBytecode->m_bytecode, static_cast<int32_t>(row.block.size()),
                         row.block.empty() ? nullptr : row.block.data());
        VM_InsertBreakpoints();
        g_conditionStops = 0;
        g_VMStopHook = &CountConditionStop;
        // Whether it stopped or not, the code goes on from the breakpoint and gives its normal
        // result.
        EXPECT_EQ(Run(target).text, "2") << row.what;
        g_VMStopHook = nullptr;
        VM_RemoveBreakpoints();
        VM_ClearBreakpoints();
        EXPECT_EQ(g_conditionStops, row.stops) << row.what;
        // A failed condition must leave no mark behind, or the next evaluation would look failed
        // as well.
        EXPECT_EQ(g_EvaluationFailed, 0) << row.what;
    }
}

// The instance record's sprite fields (53 to 56): the sprite's width, height
// and origin, each scaled once by image_xscale and image_yscale.
TEST_F(DebuggerLink, TheInstanceRecordScalesTheSpriteOnce) {
    ASSERT_TRUE(LoadGame()) << Error();
    const int32_t sprite = Sprite_AddEmpty();
    CSprite* data = Sprite_Data(sprite);
    // Sizes, origins and scales are all different, so each result has one way to come about: 10 x
    // 2 = 20, 6 x 3 = 18, 8 x 2 = 16 and 4 x 3 = 12. Scaling twice would give 40 for the width.
    data->m_width = 10;
    data->m_height = 6;
    data->m_xOrigin = 8;
    data->m_yOrigin = 4;
    data->m_numb = 1;
    auto* instance = new CInstance(100001, 0, false, 0.0f, 0.0f);
    instance->i_spriteindex = sprite;
    instance->i_imagescalex = 2;
    instance->i_imagescaley = 3;
    Debug_WriteInstance(m_reply, instance);
    const std::vector<uint8_t> bytes(m_reply->m_pData, m_reply->m_pData + m_reply->m_Position);
    float fields[4];
    ASSERT_GE(bytes.size(), 56u * 4);
    // The fields are counted from 1 and are 4 bytes each, so field 53 begins at byte 52 x 4 = 208.
    // The check above makes sure that the record reaches the end of field 56.
    std::memcpy(fields, bytes.data() + 52 * 4, sizeof fields);
    EXPECT_EQ(fields[0], 20.0f);  // sprite_width
    EXPECT_EQ(fields[1], 18.0f);  // sprite_height
    EXPECT_EQ(fields[2], 16.0f);  // sprite_xoffset
    EXPECT_EQ(fields[3], 12.0f);  // sprite_yoffset
    // The instance goes before the sprite that it names.
    delete instance;
    Sprite_Delete(sprite);
}

// A step asked for while no bytecode runs waits for the next interpreted
// instruction: a watch evaluated meanwhile runs without stopping, and the
// step still waits after it. A watch that leaves nothing answers unset.
int g_stops = 0;
void CountStop() { ++g_stops; }

TEST_F(DebuggerLink, AWatchRunsWithoutStoppingForAStepUnderWay) {
    Pack::Game scratch;
    auto assemble = [&](std::string lines) {
        for (char& c : lines)
            if (c == '|') c = '\n';
        int32_t i;
        std::string error;
        Pack::AssembledLines records;
        EXPECT_TRUE(Pack::Assemble(lines, "w", &scratch, &i, &error, &records)) << error;
        return scratch.code[static_cast<size_t>(i)].bytecode;
    };
    ASSERT_TRUE(LoadGame()) << Error();
    const auto six = Expression(assemble("push.d 6|ret.d")).b;
    const auto nothing = Expression(assemble("exit.i")).b;
    // Steps belong to the debug loop, so it is on here; otherwise the count of 0 stops would prove
    // nothing.
    VM_SetDebugLoop(true);
    g_stops = 0;
    g_VMStopHook = &CountStop;
    Debug_BeginStep(0);
    Bytes request;
    request.U32(2);
    request.U32(1).Raw(six.data(), six.size());
    request.U32(2).Raw(nothing.data(), nothing.size());
    const auto reply = Reply(Packet(10, request));
    g_VMStopHook = nullptr;
    VM_SetDebugLoop(false);
    EXPECT_EQ(g_stops, 0);
    // The step's kind is still 0, the one it was begun with, so the watch neither used it up nor
    // cancelled it.
    EXPECT_EQ(VM_StepKind(), 0);
    Reader r{reply};
    EXPECT_EQ(r.U32(), 10u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(r.F64(), 6.0);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(KIND_UNSET));
    EXPECT_EQ(r.at, reply.size());
    // Takes back the waiting step, which would otherwise stop the first code of a later test.
    VM_BeginStep(-1);
}

// A pause or a run starts a step under way again from where the game is:
// a step over begun on a line and followed by a run (or a pause and a run)
// stops at the next instruction of the same depth, not at the next line.
struct StepAcross {
    static inline std::vector<int32_t> stops;
    static inline std::vector<uint32_t> commands;
    static inline IBuffer* reply = nullptr;
    static void Hook() {
        stops.push_back(g_VM.frame->m_current);
        // Just the first stop sends commands. A second one is recorded and nothing new is asked
        // for, so the code runs to its end.
        if (stops.size() > 1) return;
        DebugSender sender{nullptr, 0};
        auto send = [&](const std::vector<uint8_t>& packet) {
            // Goes to the packet handler directly, because the fixture's Send is a member that a
            // static hook cannot reach.
            ProcessDebugPacket(&sender, reply, packet.data(), static_cast<int32_t>(packet.size()));
        };
        send(Packet(6, Bytes().U32(1)));
        for (uint32_t command : commands) send(Packet(command));
    }
};

TEST_F(DebuggerLink, APauseOrARunStartsAStepUnderWayAgain) {
    const int32_t lines = Add("lines", "push.d 1|push.d 2|add.d.d|ret.d");
    ASSERT_TRUE(LoadGame()) << Error();
    struct Row {
        const char* name;
        std::vector<uint32_t> commands;
        std::vector<int32_t> stops;
    } rows[] = {
        {"none: the next line", {}, {0, 24}},
        {"run", {4}, {0, 12}},
        {"pause, run", {3, 4}, {0, 12}},
    };
    // Line records {offset, source position}: line 1 from 0 (two pushes),
    // line 2 from 24, line 3 from 28.
    uint32_t records[6] = {0, 0, 24, 2, 28, 4};
    VM_SetDebugLoop(true);
    g_VMStopHook = &StepAcross::Hook;
    StepAcross::reply = m_reply;
    for (const Row& row : rows) {
        StepAcross::stops.clear();
        StepAcross::commands = row.commands;
        vmtest::DetachedCode object(lines);
        object.m_source = "a\nb\nc";
        object.m_pDebugLines = new VMBuffer();
        object.m_pDebugLines->m_bytecode = reinterpret_cast<uint8_t*>(records);
        object.m_pDebugLines->m_length = sizeof records;
        object.m_name = "lines";
        // Makes the first stop come at offset 0 without a breakpoint, and the hook begins the step
        // from there.
        VM_RequestStop();
        RValue result;
        RValue_SetUndefined(&result);
        VM_RunCode(&object, nullptr, nullptr, &result, nullptr, 0, nullptr);
        EXPECT_EQ(result.val, 3.0) << row.name;
        EXPECT_EQ(StepAcross::stops, row.stops) << row.name;
        // In the row with a pause, the run that follows must have lifted it before the code went
        // on.
        EXPECT_FALSE(Debug_IsPaused()) << row.name;
    }
    g_VMStopHook = nullptr;
    VM_SetDebugLoop(false);
}

// A watch that goes on making what only the collector frees (an array a
// turn, kept in a list) stops at its bound of memory or time, long before
// its million jumps would; the watch after it in the packet still answers.
TEST_F(DebuggerLink, AWatchThatKeepsMakingStopsAtItsBoundAndTheNextAnswers) {
    Pack::Game scratch;
    auto assemble = [&](std::string lines) {
        for (char& c : lines)
            if (c == '|') c = '\n';
        int32_t i;
        std::string error;
        Pack::AssembledLines records;
        EXPECT_TRUE(Pack::Assemble(lines, "w", &scratch, &i, &error, &records)) << error;
        return scratch.code[static_cast<size_t>(i)].bytecode;
    };
    ASSERT_TRUE(LoadGame()) << Error();
    const int32_t list = DS_TableNewIndex(&g_DSLists);
    g_DSLists.m_entries[list] = new CDS_List();
    // The calls' function ids come in the block's fix-ups (the calls at 16 and 40).
    const auto code = assemble("top:|push.d 16|conv.d.v|call.i array_create 1|push.d " + std::to_string(list) +
                               "|conv.d.v|call.i ds_list_add 2|popz.v|b top");
    Bytes fills;
    fills.Text("source").U32(static_cast<uint32_t>(code.size())).Raw(code.data(), code.size()).U32(0);
    // The second table is for functions: each name, the number of calls to fix up and where each
    // call is.
    fills.U32(2).Text("array_create").U32(1).U32(16).Text("ds_list_add").U32(1).U32(40);
    const auto filling = fills.U32(0).U32(0).b;
    const auto product = Expression(assemble("push.d 6|push.d 7|mul.d.d|ret.d")).b;
    Bytes request;
    request.U32(2);
    request.U32(1).Raw(filling.data(), filling.size());
    request.U32(2).Raw(product.data(), product.size());
    const auto reply = Reply(Packet(10, request));
    Reader r{reply};
    EXPECT_EQ(r.U32(), 10u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(KIND_STRING));
    EXPECT_EQ(r.Text(), "Unable to evaluate");
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(r.F64(), 42.0);
    // A turn is one jump: the jump bound alone would have let a million in.
    const int32_t turns = g_DSLists.m_entries[list]->Size();
    EXPECT_GT(turns, 0);
    EXPECT_LT(turns, 500000);
    delete g_DSLists.m_entries[list];
    g_DSLists.m_entries[list] = nullptr;
}

using DebuggerLinkDeathTest = DebuggerLink;

// The watch instance lives until the game ends: the game's end lets go of it
// (the collector then frees it), so a second game's watches never reach the
// first game's instance. Run in a child: the game's end frees the whole run.
TEST_F(DebuggerLinkDeathTest, TheGamesEndLetsGoOfTheWatchInstance) {
    // In this style the child starts the program afresh and runs this test from its beginning, so
    // it loads its own game before it comes to the block below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(LoadGame()) << Error();
    // The child tells its result by its exit code: 0 when the instance was made and let go of, 3
    // when either failed, 4 when the watch did not assemble. It leaves with _Exit, so no TearDown
    // or static destructor runs on the game just released.
    EXPECT_EXIT(
        {
            Pack::Game scratch;
            int32_t index;
            std::string error;
            Pack::AssembledLines records;
            if (!Pack::Assemble("push.d 6\nret.d", "w", &scratch, &index, &error, &records)) std::_Exit(4);
            const auto watch = Expression(scratch.code[static_cast<size_t>(index)].bytecode).b;
            Reply(Packet(10, Bytes().U32(1).U32(1).Raw(watch.data(), watch.size())));
            const bool made = Debug_GetWatchContext() != nullptr;
            Runner_ReleaseGame();
            std::_Exit(made && Debug_GetWatchContext() == nullptr ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------
// Game data

TEST_F(DebuggerLink, GameDataBlocksInOrder) {
    const int32_t first = Add("zkc_Script_first", "push.d 1|ret.d|push.d 2|ret.d", true);
    // A child function whose code starts at the parent's second push.d (after
    // push.d's 12 bytes and ret.d's 4).
    Pack::Code child;
    child.name = "zkc_Script_inner";
    child.parent = first;
    child.offsetInParent = 16;
    // Taken before the child is added, so it is the index that the child is about to get.
    const auto inner = static_cast<int32_t>(m_game.code.size());
    m_game.code.push_back(child);
    m_game.scripts.push_back({child.name, inner});
    m_game.scripts.push_back({"", 0});  // no script 2
    ASSERT_TRUE(LoadGame()) << Error();
    // Script 3 has code without bytecode; script 4 is compiled (code index 5).
    auto* native = new Script_Class("zkc_Script_native");
    // The detached bit marks the index and does not travel: the reply below gives plain 99.
    native->m_pCode = new CCode(99 | static_cast<int32_t>(CODE_INDEX_DETACHED_BIT), false);
    ASSERT_EQ(native->m_pCode->m_pBytecode, nullptr);
    Script_Store(3, native);
    // Static, because the script keeps a pointer to it after the test's own variables are gone.
    static const CompiledFunctionEntry compiled{"zkc_Script_compiled", {nullptr}, nullptr};
    auto* built = new Script_Class("zkc_Script_compiled");
    built->m_pCompiled = &compiled;
    built->m_codeIndex = 5;
    Script_Store(4, built);
    const auto reply = Reply(Packet(2));
    Reader r{reply};
    EXPECT_EQ(r.U32(), 2u);
    // Each block opens with a tag word of its own. Meeting the next tag after walking through a
    // block shows that the block was read at its true length, which is why the loops below read
    // fields that they do not compare.
    EXPECT_EQ(r.U32(), 0x5645525Fu);
    EXPECT_EQ(r.U32(), 18u);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 0x434F4445u);
    const uint32_t codes = r.U32();
    EXPECT_EQ(codes, static_cast<uint32_t>(g_CodeObjectCount));
    for (int32_t i = 0; i < g_CodeObjectListCount; ++i) {
        r.U32();
        r.Text();
    }
    EXPECT_EQ(r.U32(), 0x4F424A5Fu);
    const uint32_t objects = r.U32();
    for (uint32_t o = 0; o < objects; ++o) {
        for (int w = 0; w < 6; ++w) r.U32();
        r.Text();
        // Every object has 15 event lists, an empty one as a count of 0. An event is two words, an
        // 8 byte identity and a name.
        for (int type = 0; type < 15; ++type) {
            const uint32_t n = r.U32();
            for (uint32_t e = 0; e < n; ++e) {
                r.U32();
                r.U32();
                r.U64();
                r.Text();
            }
        }
    }
    // Per script slot: code index, the code's identity, the identity of its entry.
    EXPECT_EQ(r.U32(), 0x53435254u);
    ASSERT_EQ(r.U32(), 5u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(first));
    const uint64_t identity = r.U64();
    // The script starts where its code starts, so both identities are the same; for the child
    // below they differ by 16.
    EXPECT_EQ(r.U64(), identity);
    EXPECT_EQ(r.Text(), "zkc_Script_first");
    EXPECT_NE(Debug_ResolveCode(identity), nullptr);
    // The child shares its parent's bytecode, so its code identity is the
    // parent's, and its entry lies 16 bytes in.
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(inner));
    EXPECT_EQ(r.U64(), identity);
    EXPECT_EQ(r.U64(), identity + 16);
    EXPECT_EQ(r.Text(), "zkc_Script_inner");
    EXPECT_NE(Debug_ResolveCode(identity + 16), nullptr);
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // the empty slot keeps the later ids in place
    EXPECT_EQ(r.Text(), "<null>");
    const struct {
        uint32_t index;
        const char* name;
    } unaddressed[] = {{99, "zkc_Script_native"}, {5, "zkc_Script_compiled"}};
    // Neither script has bytecode to point at, so both identities are 0, yet the index and the
    // name still travel.
    for (const auto& script : unaddressed) {
        EXPECT_EQ(r.U32(), script.index) << script.name;
        EXPECT_EQ(r.U64(), 0u) << script.name;
        EXPECT_EQ(r.U64(), 0u) << script.name;
        EXPECT_EQ(r.Text(), script.name);
    }
    // Remembered for the second packet below, whose blocks up to this one have the same length.
    const size_t functionsAt = r.at;
    EXPECT_EQ(r.U32(), 0x46554E43u);
    const uint32_t builtins = r.U32();
    EXPECT_EQ(builtins, static_cast<uint32_t>(g_BuiltinFunctionCount));
    for (uint32_t i = 0; i < builtins; ++i) r.Text();
    const uint32_t users = r.U32();
    for (uint32_t i = 0; i < users; ++i) {
        r.U32();
        r.Text();
    }
    EXPECT_EQ(r.U32(), 0x43434F44u);
    const uint32_t rooms = r.U32();
    for (uint32_t i = 0; i < rooms; ++i) {
        r.Text();
        // The identity is sent just when there is code; with the index 0xFFFFFFFF the next word is
        // already the count of entries.
        if (r.U32() != 0xFFFFFFFFu) r.U64();
        const uint32_t n = r.U32();
        for (uint32_t k = 0; k < n; ++k) {
            r.U32();
            r.U64();
            r.Text();
            r.U32();
        }
    }
    EXPECT_EQ(r.U32(), 0x544D4C4Eu);
    const uint32_t lines = r.U32();
    for (uint32_t i = 0; i < lines; ++i) {
        r.Text();
        const uint32_t moments = r.U32();
        // Each moment takes 16 bytes, which are passed over unread.
        r.at += moments * 16;
    }
    EXPECT_EQ(r.at, reply.size());
    // Sending the names sets the threshold from which globals travel by name, and user names count
    // from 100000.
    EXPECT_GE(g_DebugKnownNames, 100000);

    // Old-layout data: the user names announced (and the threshold) are the
    // old layout's list, the one names are read from.
    g_NewCodeLayout = false;
    VariableNameList& old = Variable_OldFormatNames();
    // Three places with the middle one left empty. It is not announced, but the third name keeps
    // its place: 100000 and 100002 are sent, not 100001.
    old.Reset(3, 3);
    old.SetAt(0, "dbgOldFirst");
    old.SetAt(2, "dbgOldThird");
    const auto oldReply = Reply(Packet(2));
    // Put back before the reply is checked, so a failed check does not leave the old layout on for
    // later tests.
    g_NewCodeLayout = true;
    Reader o{oldReply};
    o.at = functionsAt;
    EXPECT_EQ(o.U32(), 0x46554E43u);
    // Passes over the count of built-in names, which was checked in the first packet.
    o.at += 4;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) o.Text();
    ASSERT_EQ(o.U32(), 2u);
    EXPECT_EQ(o.U32(), 100000u);
    EXPECT_EQ(o.Text(), "dbgOldFirst");
    EXPECT_EQ(o.U32(), 100002u);
    EXPECT_EQ(o.Text(), "dbgOldThird");
    // 100000 and all three places, so the empty one counts too: the threshold lies past the last
    // index and not at the number of names sent.
    EXPECT_EQ(g_DebugKnownNames, 100003);
    // The list and the threshold are global, so both are put back for the tests that follow.
    old.Reset(8);
    g_DebugKnownNames = 0;
}

}  // namespace
