// The debugger link end to end: the program under -debugger 0 on a game whose
// Create and Step events and a script are bytecode with source lines, and a
// debugger of the test's own over TCP: the token, the game-data packet block
// by block, the debug file, breakpoints on source lines with the paused state,
// stepping into, over and out of a script call, conditions, watches (and the
// watch instance across full collections), structs, a map window and entry
// set, surface pixels, a forced runtime error as the last error, a batch,
// restart, a second client, disconnection, and a stop while paused.
#include "BuildPaths.h"
#include "Base/Code_Value.h"
#include "Object/Object_Class.h"
#include "Pack_Assembler.h"
#include "Pack_Files.h"
#include "Pack_Game.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <netinet/in.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Starts a generated game as a child process and drives it over loopback TCP as a debugger would.
// The fixture assembles bytecode and writes the game files, and the test spawns the program and
// finds the port and token in its log. DebugClient then frames each request with Bytes and hands
// each reply to a Reader, whose cursor the Read functions advance field by field. Replies carry no
// field names, so each field must be consumed in order, even one no check uses. Progress is seen
// in two ways: messages gathered by status polls, and the child's log file once no client is
// connected.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Lets a bytecode listing be written as one string: "push.d 0|pop.v.d self.n" becomes two lines. A
// listing therefore cannot contain a bar of its own.
std::string Lines(std::string text) {
    for (char& c : text)
        if (c == '|') c = '\n';
    return text;
}

// Builds request bytes. Each method returns the object so that calls chain in wire order. Numbers
// are copied in the machine's own byte order, which suits a program running on the same host.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& U64(uint64_t v) { return Raw(&v, 8); }
    Bytes& F64(double v) { return Raw(&v, 8); }
    // The length counts the closing zero byte, so "boom" is sent as 5 followed by five bytes.
    // Reader::Text undoes exactly this.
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
    Bytes& Add(const Bytes& other) { return Raw(other.b.data(), other.b.size()); }
};

// Reads a reply; a read past the end fails the test and reads zeros.
struct Reader {
    std::vector<uint8_t> b;
    size_t at = 0;
    // Copies n bytes and advances the cursor. On a short reply it fills the target with zeros, so
    // the callers below can leave their locals uninitialised.
    bool Take(void* out, size_t n) {
        if (at + n > b.size()) {
            ADD_FAILURE() << "reply read past its end at " << at;
            std::memset(out, 0, n);
            // Putting the cursor at the end makes End() true, which stops the loops that test it
            // instead of letting them run on for a count taken from a bad reply.
            at = b.size();
            return false;
        }
        std::memcpy(out, b.data() + at, n);
        at += n;
        return true;
    }
    uint16_t U16() { uint16_t v; Take(&v, 2); return v; }
    uint32_t U32() { uint32_t v; Take(&v, 4); return v; }
    int32_t S32() { int32_t v; Take(&v, 4); return v; }
    uint64_t U64() { uint64_t v; Take(&v, 8); return v; }
    float F32() { float v; Take(&v, 4); return v; }
    double F64() { double v; Take(&v, 8); return v; }
    std::string Text() {
        const uint32_t n = U32();
        // A length includes the terminator, so even an empty text has length 1. Zero is refused
        // because n - 1 below would wrap around.
        if (n == 0 || at + n > b.size()) {
            ADD_FAILURE() << "bad text length " << n;
            at = b.size();
            return {};
        }
        std::string t(reinterpret_cast<const char*>(b.data() + at), n - 1);
        at += n;
        return t;
    }
    // Besides ending loops, this is the last check on many replies: bytes left over mean that the
    // layout read here and the one written by the program differ.
    bool End() const { return at == b.size(); }
};

// A value as the link writes it: its kind and a readable form.
struct Value {
    uint32_t kind = 0;
    double number = 0;
    std::string text;
    uint64_t identity = 0;
};

// The kind word decides how many payload bytes follow. A kind without a case here consumes nothing
// beyond that word, so a new kind with a payload needs a case or every later field is read from
// the wrong place.
Value ReadValue(Reader& r) {
    Value v;
    v.kind = r.U32();
    // The top four bits are dropped only to choose the payload. v.kind keeps them, so a test
    // comparing kinds has to mask the word itself.
    switch (v.kind & 0x0FFFFFFFu) {
    case KIND_NUMBER:
    case KIND_BOOL: v.number = r.F64(); break;
    case KIND_STRING: v.text = r.Text(); break;
    case KIND_ARRAY:
    case KIND_PTR:
    case KIND_INT64: v.identity = r.U64(); break;
    case KIND_REF:  // a typed reference: its index in the low 32 bits
        v.identity = r.U64();
        // Filling number as well lets a caller read a surface or map handle through .number,
        // whether the program sends it as a plain number or as a typed reference.
        v.number = static_cast<int32_t>(v.identity & 0xFFFFFFFFu);
        break;
    case KIND_OBJECT:
        v.identity = r.U64();
        // An object carries one more word after its identity. It is not kept, but it must be read
        // to reach the next field.
        r.S32();
        break;
    case KIND_INT32: v.number = r.S32(); break;
    default: break;
    }
    return v;
}

// self or other: an instance id, or 0xFFFFFFFF and a value.
uint32_t ReadSelf(Reader& r) {
    const uint32_t id = r.U32();
    // The value is dropped, yet it has to be consumed. The caller then gets 0xFFFFFFFF as the id.
    if (id == 0xFFFFFFFFu) ReadValue(r);
    return id;
}

// {s32 slot, or -1 and a name; value} entries.
std::map<std::string, Value> ReadMembers(Reader& r) {
    std::map<std::string, Value> out;
    const uint32_t n = r.U32();
    for (uint32_t i = 0; i < n && !r.End(); ++i) {
        const int32_t slot = r.S32();
        // A member known by slot 12 gets the key "#12"; one sent by name keeps the name. Tests
        // build the first form from the slot numbers in the game data.
        const std::string name = slot == -1 ? r.Text() : "#" + std::to_string(slot);
        out[name] = ReadValue(r);
    }
    return out;
}

struct InstanceRecord {
    uint32_t id = 0, object = 0;
    std::map<std::string, Value> members;
};

InstanceRecord ReadInstance(Reader& r) {
    InstanceRecord record;
    record.id = r.U32();
    record.object = r.U32();
    // The rest of the fixed fields: 80 words in all.
    for (int32_t i = 2; i < 80; ++i) r.U32();
    // One value stands between the fixed words and the members; it is read only to get past it.
    ReadValue(r);
    record.members = ReadMembers(r);
    return record;
}

// One level of the call stack. State adds offset into identity, so identity can be compared
// directly with the address given to a breakpoint. Its upper half still tells which code entry is
// running.
struct Frame {
    uint64_t identity = 0;
    uint32_t offset = 0;
    uint32_t self = 0;
    std::vector<Value> args;
    std::map<std::string, Value> locals;
};

std::vector<Value> ReadArgs(Reader& r) {
    // The count is read first to size the vector, then the loop reads the values in argument
    // order, so args[1] is the second argument.
    std::vector<Value> args(r.U32());
    for (Value& v : args) v = ReadValue(r);
    return args;
}

// The paused state (command 11) read whole.
struct PausedState {
    bool paused = false;
    Frame top;
    bool hasInstance = false;
    InstanceRecord instance;
    // Set only when State is asked with flag 64 and there is code on top. Otherwise callers and
    // top.args stay empty, which does not mean that there were no callers.
    bool hasStack = false;
    std::vector<Frame> callers;
    uint32_t drawColour = 0, drawAlpha = 0;
    std::vector<int32_t> textures;
    std::map<int32_t, int32_t> surfaces;  // id -> texture id
    std::string lastError;
};

// ---------------------------------------------------------------------------

class DebugClient {
public:
    DebugClient() = default;
    ~DebugClient() { Close(); }
    // Connects and does the login exchange; false when refused early.
    bool Connect(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Limits each wait in recv to 20 seconds. A silent program then shows up as a short read
        // that the callers detect, not as a test that hangs.
        timeval timeout{20, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
        // Tests that the greeting starts with these 17 characters. A connection closed early gives
        // a shorter string and fails the same test, so Connect returns false in both cases.
        if (Receive(18).rfind("ZK:Studio-Connect", 0) != 0) return false;
        Bytes login;
        login.U32(0x6E694C5Au).U32(0x31B7E4C9u).U32(16).U32(0);
        SendRaw(login.b);
        return Receive(12).size() == 12;
    }
    void Close() {
        if (m_fd >= 0) close(m_fd);
        // Forgetting the descriptor makes a second Close harmless: the test closes its client by
        // hand and the destructor closes it again. Otherwise the second call could close an
        // unrelated descriptor that had been given the same number.
        m_fd = -1;
    }
    void SendRaw(const std::vector<uint8_t>& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error that this check reports,
        // where SIGPIPE would end the whole test process. The assertion leaves only this function,
        // so the caller carries on.
        ASSERT_EQ(send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // A request, padded to the stream framing's smallest debugger packet.
    void Send(uint32_t command, const Bytes& data = {}) {
        Bytes p;
        // The header is four words, and the third is a placeholder for the total size. That size
        // is known only after the data and any padding are in place.
        p.U32(0xBE11C0DEu).U32(44).U32(0).U32(command).Add(data);
        if (p.b.size() < 44) p.b.resize(44);
        const uint32_t total = static_cast<uint32_t>(p.b.size());
        // Patches the size at byte 8, padding included. A bare command is 16 bytes, padded to 44,
        // and says 44; the 32-character token gives 16 + 4 + 33 = 53 bytes and needs no padding.
        std::memcpy(p.b.data() + 8, &total, 4);
        SendRaw(p.b);
    }
    std::string Receive(size_t n) {
        std::string got;
        // TCP may deliver a reply in pieces, so this reads until n bytes have come. On a close, an
        // error or the timeout it returns what it has, and the caller must check the length.
        while (got.size() < n) {
            char chunk[65536];
            const ssize_t k = recv(m_fd, chunk, std::min(n - got.size(), sizeof chunk), 0);
            if (k <= 0) break;
            got.append(chunk, static_cast<size_t>(k));
        }
        return got;
    }
    // The next reply, after its magic and size words.
    Reader Reply() {
        const std::string head = Receive(8);
        Reader r;
        if (head.size() != 8) {
            ADD_FAILURE() << "no reply";
            // From here on the polling loops stop at once, where each further poll could wait for
            // another receive timeout. The reader returned is empty, so reads from it fail and
            // give zeros.
            m_dead = true;
            return r;
        }
        uint32_t magic, total;
        std::memcpy(&magic, head.data(), 4);
        std::memcpy(&total, head.data() + 4, 4);
        EXPECT_EQ(magic, 0xBE11C0DEu);
        // The size word counts the eight bytes already taken, so only the rest is read.
        const std::string body = Receive(total - 8);
        r.b.assign(body.begin(), body.end());
        return r;
    }
    // Sends one request and takes exactly one reply, which must begin with the same command
    // number. Requests made with Send alone, such as breakpoints, steps and resume, have no reply
    // read for them; a stray one would be taken for the answer to the next Ask.
    Reader Ask(uint32_t command, const Bytes& data = {}) {
        Send(command, data);
        Reader r = Reply();
        EXPECT_EQ(r.U32(), command);
        return r;
    }

    // Status: the paused word; the messages are gathered.
    bool Status() {
        // The 77 is a marker that must come back in the reply, which ties the answer to this
        // request.
        Reader r = Ask(1, Bytes().U32(77).U32(0));
        const bool paused = r.U32() == 1;
        EXPECT_EQ(r.U32(), 77u);
        const uint32_t samples = r.U32();
        // Skips the samples, one word each, and 16 bytes of fixed fields after them, to reach the
        // 16-bit message count.
        r.at += 4 * samples + 4 + 4 + 8;
        const uint16_t count = r.U16();
        for (uint16_t i = 0; i < count; ++i) {
            r.U16();
            // Messages are appended and never cleared. Taking messages.size() before an action and
            // passing it as `from` to a wait therefore ignores everything gathered earlier.
            messages.push_back(r.Text());
        }
        return paused;
    }
    // Polls status until the game is paused (or not), up to 20 s.
    bool WaitPaused(bool want = true) {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until && !m_dead) {
            if (Status() == want) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits for n "step" messages after message `from`.
    bool WaitSteps(size_t n, size_t from) {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until && !m_dead) {
            size_t seen = 0;
            // Adds 1 for each message that starts with "step ". Messages already gathered are
            // counted before the next poll, so nothing is lost if an earlier status call picked
            // them up.
            for (size_t i = from; i < messages.size(); ++i) seen += messages[i].rfind("step ", 0) == 0;
            if (seen >= n) return true;
            Status();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool WaitMessage(const std::string& text, size_t from) {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until && !m_dead) {
            // The whole text must be equal, so waiting for "step 1" is not satisfied by "step 11".
            for (size_t i = from; i < messages.size(); ++i)
                if (messages[i] == text) return true;
            Status();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Reads the reply in its fixed order. In this reader flag 2 adds the drawing state and flag 64
    // the arguments and callers. The flags passed must be the ones used for parsing, since they
    // decide which blocks are expected.
    PausedState State(int32_t flags) {
        Reader r = Ask(11, Bytes().U32(static_cast<uint32_t>(flags)));
        PausedState s;
        s.paused = r.U32() == 1;
        // While the game runs, the rest of the reply is left unread and all other fields keep
        // their defaults.
        if (!s.paused) return s;
        r.U32();
        r.U64();
        s.top.identity = r.U64();
        // An identity of all ones means that no code is on top. The offset, self, locals, instance
        // and stack are then not in the reply, and reading goes straight on to the globals.
        if (s.top.identity != ~0ull) {
            s.top.offset = r.U32();
            s.top.identity += s.top.offset;
            s.top.self = ReadSelf(r);
            ReadSelf(r);
            s.top.locals = ReadMembers(r);
            s.hasInstance = r.U32() == 1;
            if (s.hasInstance) s.instance = ReadInstance(r);
            if ((flags & 64) != 0) {
                s.hasStack = true;
                s.top.args = ReadArgs(r);
                const uint32_t n = r.U32();
                for (uint32_t i = 0; i < n && !r.End(); ++i) {
                    Frame f;
                    f.identity = r.U64();
                    f.offset = r.U32();
                    f.identity += f.offset;
                    f.self = ReadSelf(r);
                    ReadSelf(r);
                    f.args = ReadArgs(r);
                    f.locals = ReadMembers(r);
                    s.callers.push_back(f);
                }
            } else {
                // Without flag 64 a single word of all ones stands where the stack would be, and
                // it must be consumed.
                EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
            }
        }
        ReadMembers(r);                          // globals
        r.Text();                                // console text
        for (int32_t i = 0; i < 6; ++i) r.U32();  // data-structure counts
        const uint32_t instances = r.U32();
        r.at += 8 * instances;
        if ((flags & 2) != 0) {
            EXPECT_EQ(r.U32(), 40u);
            // The word checked above, the 37 skipped here and the two read next make 40 words in
            // all.
            r.at += 4 * 37;
            s.drawColour = r.U32();
            s.drawAlpha = r.U32();
        }
        EXPECT_EQ(r.U32(), 0u);
        // Both counts come before both lists. The declarators are evaluated from left to right, so
        // textures takes the first word.
        const uint32_t textures = r.U32(), surfaces = r.U32();
        for (uint32_t i = 0; i < textures; ++i) s.textures.push_back(r.S32());
        for (uint32_t i = 0; i < surfaces; ++i) {
            const int32_t id = r.S32();
            s.surfaces[id] = r.S32();
        }
        s.lastError = r.Text();
        EXPECT_TRUE(r.End());
        return s;
    }

    std::vector<std::string> messages;

private:
    int m_fd = -1;
    bool m_dead = false;  // a reply failed to come: the waits give up
};

// ---------------------------------------------------------------------------

struct DebuggerEndToEnd : ::testing::Test {
    // Assembles one listing into m_game and returns its code index. Events, scripts and instances
    // refer to code by that index, and the identities sent by the program are built from it. When
    // `lines` is given it receives the line records needed for the debug file.
    int32_t Add(const std::string& name, const std::string& text, Pack::AssembledLines* lines = nullptr) {
        int32_t index = -1;
        std::string error;
        EXPECT_TRUE(Pack::Assemble(Lines(text), name, &m_game, &index, &error, lines)) << error;
        return index;
    }
    // An expression block as a debugger sends it: the code, its variable and
    // function fix-ups (from a scratch assembly), no strings.
    Bytes Expression(const std::string& text) {
        // A separate game keeps the expression's names and code out of m_game. What is sent is the
        // bytecode plus, for each name, the offsets at which it is used, so that the running
        // program can put its own slots there. A listing for this must not push a string, as no
        // strings go along.
        Pack::Game scratch;
        int32_t index = -1;
        std::string error;
        EXPECT_TRUE(Pack::Assemble(Lines(text), "watch", &scratch, &index, &error)) << error;
        const auto& code = scratch.code[static_cast<size_t>(index)].bytecode;
        Bytes e;
        e.Text(text).U32(static_cast<uint32_t>(code.size())).Raw(code.data(), code.size());
        e.U32(static_cast<uint32_t>(scratch.variables.size()));
        for (const Pack::Variable& v : scratch.variables) {
            e.Text(v.name).U32(static_cast<uint32_t>(v.references.size()));
            // A variable's reference is two words, a zero and the offset, while a function's
            // reference below is the offset alone.
            for (const Pack::Reference& ref : v.references) e.U32(0).U32(ref.offset);
        }
        e.U32(static_cast<uint32_t>(scratch.functions.size()));
        for (const Pack::Function& f : scratch.functions) {
            e.Text(f.name).U32(static_cast<uint32_t>(f.references.size()));
            for (const Pack::Reference& ref : f.references) e.U32(ref.offset);
        }
        return e.U32(0).U32(0);
    }
    // One watch's value.
    Value Watch(DebugClient& client, const std::string& text) {
        // Asks for one watch numbered 5 and expects both words back. An expression that cannot be
        // evaluated still gives a value: the text "Unable to evaluate".
        Reader r = client.Ask(10, Bytes().U32(1).U32(5).Add(Expression(text)));
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 5u);
        Value v = ReadValue(r);
        EXPECT_TRUE(r.End());
        return v;
    }
    std::string Log() {
        // Opens the file afresh each time, since the child keeps writing to it.
        std::ifstream in(m_log);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    size_t CountInLog(const std::string& text) {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    bool WaitLog(const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until) {
            // The predicate may have side effects: the test uses it to store the port and token
            // and to reap the child. It is not called again once it has returned true.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void TearDown() override {
        if (HasFailure() && !m_log.empty()) {
            const std::string log = Log();
            std::printf("--- the program's output, last part:\n%s\n", log.substr(log.size() > 30000 ? log.size() - 30000 : 0).c_str());
        }
        // The guard matters: kill with a pid of -1 would signal every process the user may signal.
        // The child is ended and reaped here, before m_dir is destroyed, because members outlive
        // TearDown.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    Pack::Game m_game;
    testsupport::TempDir m_dir{"zentrik_debugger_e2e"};
    std::string m_log;
    pid_t m_pid = -1;
};

// Code offset of line record k of an assembled entry.
uint32_t LineOffset(const Pack::AssembledLines& lines, size_t k) { return lines.words.at(2 * k); }

// The sections share one running game and cannot be reordered. Each starts from the paused or
// running state, breakpoints and handles left by the one before. The surface and map handles read
// by watches serve the later pixel and window requests, and the restart makes the map handle
// stale.
TEST_F(DebuggerEndToEnd, ADebuggerDrivesABytecodeGame) {
    // s_add(a, b): line 1 var t = a + b; line 2 return t.
    Pack::AssembledLines addLines;
    const std::string addSource = "var t = a + b;\nreturn t;\n";
    const int32_t add = Add("s_add",
                            ".args 2|.line 0|push.v arg.argument0|push.v arg.argument1|add.v.v|pop.v.v local.t|"
                            ".line 15|push.v local.t|ret.v",
                            &addLines);
    addLines.source = addSource;
    m_game.scripts = {{"s_add", add}};

    // Arguments are pushed last first: ds_map_add gets 0, "boom" and then the map. The entry
    // "boom" starts at 0, which keeps the division in Step from running until a debugger sets it
    // to 1. The 4 x 4 surface is cleared with colour 255 for the pixel check.
    const int32_t create = Add(
        "o_main_Create",
        "push.d 0|pop.v.d self.n|push.d 0|pop.v.d self.keep|push.d 0|pop.v.d self.k|"
        "call.i ds_map_create 0|pop.v.v global.m|"
        "push.d 0|conv.d.v|push.s \"boom\"|conv.s.v|push.g global.m|call.i ds_map_add 3|popz.v|"
        "push.d 4|conv.d.v|push.d 4|conv.d.v|call.i surface_create 2|pop.v.v global.surf|"
        "push.g global.surf|call.i surface_set_target 1|popz.v|"
        "push.d 255|conv.d.v|call.i draw_clear 1|popz.v|call.i surface_reset_target 0|popz.v|"
        "push.s \"created\"|conv.s.v|call.i show_debug_message 1|popz.v");
    // Step, five lines: n += 1; var r = s_add(n, 10); show "step r";
    // a division by zero when the map's "boom" is 1; a full collection.
    Pack::AssembledLines stepLines;
    const std::string stepSource =
        "n = n + 1;\nvar r = s_add(n, 10);\nshow_debug_message(\"step \" + string(r));\n"
        "if (m[? \"boom\"] == 1) { m[? \"boom\"] = 0; var z = 1 div 0; }\ngc_collect();\n";
    // Finds where a source line starts by stepping over line - 1 newlines. at(1) is 0, and at(2)
    // is 11 because "n = n + 1;" and its newline take 11 characters.
    const auto at = [&](int line) {
        size_t position = 0;
        for (int i = 1; i < line; ++i) position = stepSource.find('\n', position) + 1;
        return std::to_string(position);
    };
    const int32_t step = Add(
        "o_main_Step",
        ".line " + at(1) + "|push.v self.n|push.d 1|add.d.v|pop.v.v self.n|" +
            ".line " + at(2) + "|push.d 10|conv.d.v|push.v self.n|call.i s_add 2|pop.v.v local.r|" +
            ".line " + at(3) + "|push.v local.r|call.i string 1|pop.v.v local.shown|push.s \"step \"|conv.s.v|"
            "push.v local.shown|add.v.v|call.i show_debug_message 1|popz.v|" +
            ".line " + at(4) + "|push.s \"boom\"|conv.s.v|push.g global.m|call.i ds_map_find_value 2|push.d 1|"
            "set.d.v eq|bf skip|push.d 0|conv.d.v|push.s \"boom\"|conv.s.v|push.g global.m|"
            "call.i ds_map_replace 3|popz.v|push.i 1|push.i 0|div.i.i|pop.v.i local.z|skip:|" +
            ".line " + at(5) + "|call.i gc_collect 0|popz.v",
        &stepLines);
    stepLines.source = stepSource;
    ASSERT_EQ(stepLines.words.size(), 10u);

    Pack::Object main;
    main.name = "o_main";
    main.events = {{EVENT_CREATE, 0, create}, {EVENT_STEP, 0, step}};
    Pack::Object other;
    other.name = "o_other";
    // The order sets the object indexes: o_main must come first to be object 0, as the game data
    // and the instance record are checked against that number.
    m_game.objects = {main, other};
    // A placed instance with creation code of its own, named in the debug file.
    const int32_t placed = Add("r_main_placed", "push.d 3|pop.v.d self.k");
    Pack::Room room;
    room.name = "r_main";
    // Only one instance of o_main is placed, so a stop in Step is always in 100003 and each frame
    // prints one "step" message. The second instance is an o_other, which has no events, only
    // creation code.
    room.instances = {{16, 16, 0, 100003}, {32, 16, 1, 100004, placed}};
    m_game.rooms = {room};
    m_game.header.roomOrder = {0};
    m_game.header.lastInstanceId = 100010;

    Pack::DebugInfo debug;
    debug.instanceNames = {"inst_100004_Create"};
    Pack::AddLines(add, addLines, &debug);
    Pack::AddLines(step, stepLines, &debug);
    std::string error;
    ASSERT_TRUE(Pack::WriteGameFiles(m_game, (m_dir / "game.ios").string(), &error)) << error;
    std::vector<uint8_t> debugFile;
    Pack::WriteDebugFile(debug, &debugFile);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program starts. The bytes stay in debugFile for comparison with what the program
    // sends back.
    std::ofstream((m_dir / "game.qbdebug").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(debugFile.data()), static_cast<std::streamsize>(debugFile.size()));

    // The program, its output in a file.
    m_log = (m_dir / "log").string();
    const std::string save = "ZENTRIK_SAVE_DIR=" + (m_dir / "save").string();
    std::vector<std::string> env = {"ZENTRIK_BYTECODE_ONLY=1", save};
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    // envp points into the strings of env, so env must not grow or change between this loop and
    // the spawn.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string game = (m_dir / "game.ios").string();
    const char* argv[] = {ZENTRIK_EXECUTABLE, "-headless", "-noaudio", "-debugger", "0", "-game", game.c_str(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added. Standard output must already be the log when standard
    // error is made a copy of it; the other way round, errors would go to the test's own output.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    ASSERT_EQ(posix_spawn(&m_pid, ZENTRIK_EXECUTABLE, &files, nullptr, const_cast<char**>(argv), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);

    int port = -1;
    std::string token;
    ASSERT_TRUE(WaitLog([&] {
        std::smatch m;
        const std::string log = Log();
        // The pattern includes the newline, so a line that the child has only partly written does
        // not match and the log is read again.
        if (!std::regex_search(log, m, std::regex("Debugger listening on 127\\.0\\.0\\.1:(\\d+) token ([0-9a-f]{32})\n")))
            return false;
        port = std::stoi(m[1]);
        token = m[2];
        return true;
    })) << Log();

    DebugClient client;
    ASSERT_TRUE(client.Connect(port));
    client.Send(0x544F4B4Eu, Bytes().Text(token));

    // Game data, block by block.
    uint64_t stepId = 0, addId = 0;
    std::map<std::string, int32_t> names;  // user variables by name
    {
        Reader r = client.Ask(2);
        EXPECT_EQ(r.U32(), 0x5645525Fu);
        EXPECT_EQ(r.U32(), 18u);
        EXPECT_EQ(r.U32(), 3u);
        EXPECT_EQ(r.U32(), 0x434F4445u);
        std::map<std::string, uint32_t> codes;
        // The code table's count, then the code list, which runs to the next block's tag.
        r.U32();
        // Looks at the next word without moving the cursor, because the same word may be either
        // the next code index or the tag that ends the list. It gives 0 when fewer than four bytes
        // are left.
        auto nextWord = [&r] {
            uint32_t w = 0;
            if (r.at + 4 <= r.b.size()) std::memcpy(&w, r.b.data() + r.at, 4);
            return w;
        };
        while (!r.End() && nextWord() != 0x4F424A5Fu) {
            const uint32_t index = r.U32();
            codes[r.Text()] = index;
        }
        EXPECT_EQ(codes.at("o_main_Step"), static_cast<uint32_t>(step));
        EXPECT_EQ(codes.at("s_add"), static_cast<uint32_t>(add));
        EXPECT_EQ(r.U32(), 0x4F424A5Fu);
        const uint32_t objects = r.U32();
        bool mainSeen = false;
        for (uint32_t o = 0; o < objects && !r.End(); ++o) {
            const uint32_t index = r.U32();
            for (int32_t i = 0; i < 5; ++i) r.U32();
            const std::string name = r.Text();
            const bool isMain = name == "o_main";
            if (isMain) {
                mainSeen = true;
                EXPECT_EQ(index, 0u);
            }
            // Each of the 15 event types has a count, even when it is 0, so all of them must be
            // walked to reach the next object.
            for (int32_t type = 0; type < 15; ++type) {
                const uint32_t events = r.U32();
                if (isMain) { EXPECT_EQ(events, type == EVENT_CREATE || type == EVENT_STEP ? 1u : 0u) << type; }
                for (uint32_t e = 0; e < events; ++e) {
                    r.U32();
                    const uint32_t code = r.U32();
                    const uint64_t identity = r.U64();
                    // The upper half is the code index plus one, so code 2 has the identity 3 <<
                    // 32 and no code has identity 0. The lower half is left free for an offset
                    // into the code.
                    EXPECT_EQ(identity >> 32, code + 1u);
                    EXPECT_EQ(static_cast<uint32_t>(identity), 0u);
                    const std::string codeName = r.Text();
                    if (isMain) { EXPECT_EQ(codeName, type == EVENT_STEP ? "o_main_Step" : "o_main_Create"); }
                    if (isMain && type == EVENT_STEP) stepId = identity;
                }
            }
        }
        EXPECT_TRUE(mainSeen);
        EXPECT_EQ(r.U32(), 0x53435254u);
        const uint32_t scripts = r.U32();
        for (uint32_t i = 0; i < scripts && !r.End(); ++i) {
            const uint32_t code = r.U32();
            uint64_t identity = 0;
            // A script without code sends only this marker and its name; the two identities are
            // absent.
            if (code != 0xFFFFFFFFu) {
                identity = r.U64();
                EXPECT_EQ(r.U64(), identity);
            }
            if (r.Text() != "s_add") continue;
            EXPECT_EQ(code, static_cast<uint32_t>(add));
            addId = identity;
        }
        EXPECT_EQ(r.U32(), 0x46554E43u);
        const uint32_t functions = r.U32();
        bool show = false;
        // The |= reads every name even after a match. A short-circuiting test would leave names
        // unread and shift all that follows.
        for (uint32_t i = 0; i < functions; ++i) show |= r.Text() == "show_debug_message";
        EXPECT_TRUE(show);
        const uint32_t variables = r.U32();
        for (uint32_t i = 0; i < variables; ++i) {
            const int32_t slot = r.S32();
            names[r.Text()] = slot;
        }
        EXPECT_TRUE(names.count("n") && names.count("keep") && names.count("surf"));
        EXPECT_EQ(r.U32(), 0x43434F44u);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.Text(), "r_main");
        EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
        // One instance is listed although two are placed: 100003 has no creation code.
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(placed));
        EXPECT_EQ(r.U64() >> 32, static_cast<uint64_t>(placed) + 1);
        EXPECT_EQ(r.Text(), "inst_100004_Create");
        EXPECT_EQ(r.U32(), 100004u);
        EXPECT_EQ(r.U32(), 0x544D4C4Eu);
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_TRUE(r.End());
    }
    ASSERT_EQ(addId >> 32, static_cast<uint64_t>(add) + 1);
    ASSERT_NE(stepId, 0u);
    // The debug file, as start-up read it.
    {
        client.Send(21);
        // This reply does not echo its command number; the file's bytes follow the magic and size
        // directly. That is why Ask cannot be used here.
        Reader r = client.Reply();
        EXPECT_EQ(r.b, debugFile);
    }
    // The watches below read global.m and global.surf, which Create sets before it shows this
    // message.
    ASSERT_TRUE(client.WaitMessage("created", 0));
    ASSERT_TRUE(client.WaitSteps(2, 0));

    // Watches while running: values, an unknown name, a division by zero; a
    // struct kept on the watch instance across the game's full collections.
    EXPECT_EQ(Watch(client, "push.d 6|push.d 7|mul.d.d|ret.d").number, 42.0);
    EXPECT_EQ(Watch(client, "push.v self.no_such_name|ret.v").text, "Unable to evaluate");
    EXPECT_EQ(Watch(client, "push.i 1|push.i 0|div.i.i|ret.i").text, "Unable to evaluate");
    const Value kept = Watch(client, "call.i @@NewObject@@ 0|pop.v.v self.keep|push.v self.keep|pushenv done|body:|"
                                     "push.d 7|pop.v.d self.k|popenv body|done:|push.v self.keep|ret.v");
    ASSERT_EQ(kept.kind & 0xFFFFFFu, static_cast<uint32_t>(KIND_OBJECT));
    const size_t collectedBefore = client.messages.size();
    ASSERT_TRUE(client.WaitSteps(30, collectedBefore));  // frames, each with gc_collect()
    // A collection of the old generations compacts the object table, which
    // can give the struct another handle: its identity is read again.
    const Value after = Watch(client, "push.v self.keep|ret.v");
    ASSERT_EQ(after.kind & 0xFFFFFFu, static_cast<uint32_t>(KIND_OBJECT));
    {
        // The second identity has the same lower half and an upper half one higher. It must be
        // answered with 0 and no members, so the lower half alone does not identify a struct.
        Reader r = client.Ask(8, Bytes().U32(2).U64(after.identity).U64(after.identity + (1ull << 32)));
        EXPECT_EQ(r.U32(), 2u);
        EXPECT_EQ(r.U64(), after.identity);
        EXPECT_EQ(r.U32(), 1u);
        const auto members = ReadMembers(r);
        ASSERT_TRUE(members.count("#" + std::to_string(names["k"])));
        EXPECT_EQ(members.at("#" + std::to_string(names["k"])).number, 7.0);
        EXPECT_EQ(r.U64(), after.identity + (1ull << 32));
        EXPECT_EQ(r.U32(), 0u);
    }
    EXPECT_EQ(Watch(client, "push.v self.keep|push.v stack.k|ret.v").number, 7.0);
    const double surface = Watch(client, "push.g global.surf|ret.v").number;
    const double map = Watch(client, "push.g global.m|ret.v").number;

    // A breakpoint on source line 3 of Step: the paused state.
    const uint64_t line2 = stepId + LineOffset(stepLines, 1), line3 = stepId + LineOffset(stepLines, 2);
    // Sends one breakpoint: its address, on or off, and the size and bytes of the condition. An
    // empty condition stops every time. No reply is read, so the effect is seen only through a
    // later status or state.
    const auto breakpoint = [&](uint64_t identity, bool on, const Bytes& condition = {}) {
        client.Send(9, Bytes().U32(1).U64(identity).U32(on ? 1 : 0).U32(static_cast<uint32_t>(condition.b.size()))
                           .Add(condition));
    };
    breakpoint(line3, true);
    ASSERT_TRUE(client.WaitPaused());
    {
        const PausedState s = client.State(16 | 32 | 64);
        EXPECT_TRUE(s.paused);
        EXPECT_EQ(s.top.identity, line3);
        EXPECT_EQ(s.top.self, 100003u);
        ASSERT_EQ(s.top.locals.size(), 1u);
        const double r = s.top.locals.begin()->second.number;
        ASSERT_TRUE(s.hasInstance);
        EXPECT_EQ(s.instance.id, 100003u);
        EXPECT_EQ(s.instance.object, 0u);
        const std::string n = "#" + std::to_string(names["n"]);
        ASSERT_TRUE(s.instance.members.count(n));
        EXPECT_EQ(s.instance.members.at(n).number + 10, r);
        EXPECT_TRUE(s.hasStack);
        EXPECT_TRUE(s.callers.empty());
        // While paused, self in a watch is the stopped instance: n here is the one that gave r,
        // for example 5 and 15.
        EXPECT_EQ(Watch(client, "push.v self.n|ret.v").number + 10, r);
    }
    // The drawing state and the texture and surface lists.
    {
        const PausedState s = client.State(2 | 4);
        EXPECT_EQ(s.drawAlpha, s.drawColour >> 24);
        ASSERT_TRUE(s.surfaces.count(static_cast<int32_t>(surface)));
        EXPECT_NE(std::find(s.textures.begin(), s.textures.end(), s.surfaces.at(static_cast<int32_t>(surface))),
                  s.textures.end());
        EXPECT_TRUE(client.State(0).surfaces.empty());
    }
    // A batch while paused: {15, 1}.
    {
        // Two commands in one packet, 15 without data and 1 with the words 9 and 0. Their results
        // follow each other without headers of their own, and the last three words checked are
        // command 1, paused, and the marker 9.
        Reader r = client.Ask(19, Bytes().U32(2).U32(15).U32(1).U32(9).U32(0));
        EXPECT_EQ(r.U32(), 2u);
        EXPECT_EQ(r.U32(), 15u);
        EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 9u);
    }

    // Stepping: over from line 2 stays in Step on line 3; into enters s_add
    // with Step as its caller; out comes back to Step.
    breakpoint(line3, false);
    breakpoint(line2, true);
    client.Send(4);
    ASSERT_TRUE(client.WaitPaused());
    EXPECT_EQ(client.State(0).top.identity, line2);
    client.Send(6, Bytes().U32(1));
    ASSERT_TRUE(client.WaitPaused());
    EXPECT_EQ(client.State(0).top.identity, line3);
    client.Send(4);
    ASSERT_TRUE(client.WaitPaused());
    EXPECT_EQ(client.State(0).top.identity, line2);
    client.Send(6, Bytes().U32(0));
    ASSERT_TRUE(client.WaitPaused());
    {
        const PausedState s = client.State(64);
        EXPECT_EQ(s.top.identity, addId);
        ASSERT_EQ(s.top.args.size(), 2u);
        EXPECT_EQ(s.top.args[1].number, 10.0);
        ASSERT_EQ(s.callers.size(), 1u);
        EXPECT_EQ(s.callers[0].identity >> 32, stepId >> 32);
        EXPECT_GT(s.callers[0].identity, line2);
        EXPECT_LT(s.callers[0].identity, line3);
        EXPECT_EQ(s.callers[0].self, 100003u);
    }
    client.Send(6, Bytes().U32(2));
    ASSERT_TRUE(client.WaitPaused());
    {
        const uint64_t back = client.State(0).top.identity;
        EXPECT_EQ(back >> 32, stepId >> 32);
        EXPECT_GT(back, line2);
    }

    // Conditions: 0.5 does not stop, 0.6 does.
    breakpoint(line2, false);
    breakpoint(line3, true, Expression("push.d 0.5|ret.d"));
    client.Send(4);
    const size_t before = client.messages.size();
    ASSERT_TRUE(client.WaitSteps(15, before));
    EXPECT_FALSE(client.Status());
    breakpoint(line3, false);
    breakpoint(line3, true, Expression("push.d 0.6|ret.d"));
    ASSERT_TRUE(client.WaitPaused());
    EXPECT_EQ(client.State(0).top.identity, line3);
    breakpoint(line3, false);
    client.Send(4);
    // The resume must be seen to take effect before the next section, which expects a running
    // game.
    ASSERT_TRUE(client.WaitPaused(false));

    // Surface pixels: the 4 x 4 surface cleared to red.
    {
        Reader r = client.Ask(18, Bytes().U32(1).U32(static_cast<uint32_t>(surface)).U32(0));
        EXPECT_EQ(r.U32(), 1u);
        r.S32();
        EXPECT_EQ(r.S32(), static_cast<int32_t>(surface));
        EXPECT_EQ(r.U32(), 4u);
        EXPECT_EQ(r.U32(), 4u);
        EXPECT_EQ(r.U32(), 64u);
        for (int32_t i = 0; i < 16; ++i) {
            // The low byte is red and the high byte alpha, so draw_clear with 255 reads back as
            // 0xFF0000FF.
            const uint32_t rgba = r.U32();
            EXPECT_EQ(rgba, 0xFF0000FFu) << i;
        }
        EXPECT_TRUE(r.End());
    }
    // The map's window.
    {
        Reader r = client.Ask(13, Bytes().U32(1).U32(1).U32(static_cast<uint32_t>(map)).U32(0));
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(map));
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(ReadValue(r).text, "boom");
        EXPECT_EQ(ReadValue(r).number, 0.0);
        EXPECT_TRUE(r.End());
    }
    // A second debugger is turned away at the door while one is connected.
    {
        DebugClient second;
        EXPECT_FALSE(second.Connect(port));
    }

    // Restart: Create runs again.
    const size_t beforeRestart = client.messages.size();
    client.Send(14);
    ASSERT_TRUE(client.WaitMessage("created", beforeRestart));
    // Create sets n back to 0 and the first Step makes it 1, so s_add(1, 10) gives 11. Without the
    // restart, n would only go on rising.
    EXPECT_TRUE(client.WaitMessage("step 11", beforeRestart));

    // Leaving with a breakpoint set: the breakpoints go and the game runs on.
    breakpoint(line2, true);
    ASSERT_TRUE(client.WaitPaused());
    client.Close();
    ASSERT_TRUE(WaitLog([&] { return CountInLog("Debugger disconnected") == 1; }));
    const size_t steps = CountInLog("step ");
    ASSERT_TRUE(WaitLog([&] { return CountInLog("step ") > steps + 30; })) << "the game runs on";

    // Back again: the map's entry set to 1 makes the game divide by zero; the
    // runtime error pauses with its text as the last error, no error box. A
    // stop asked for while paused ends the run.
    DebugClient again;
    ASSERT_TRUE(again.Connect(port));
    again.Send(0x544F4B4Eu, Bytes().Text(token));
    const double newMap = Watch(again, "push.g global.m|ret.v").number;  // the restart made it again
    {
        Reader r = again.Ask(17, Bytes().U32(1).U32(static_cast<uint32_t>(newMap)).U32(0).U32(0).U32(0).F64(1.0));
        EXPECT_EQ(r.U32(), 1u);
    }
    ASSERT_TRUE(again.WaitPaused());
    {
        const PausedState s = again.State(0);
        EXPECT_NE(s.lastError.find("o_main"), std::string::npos) << s.lastError;
        // The first letter is left out so that either case of it matches.
        EXPECT_NE(s.lastError.find("ivide by zero"), std::string::npos) << s.lastError;
        // The text is the error box's layout: its rule first, lines ending in CR LF.
        EXPECT_EQ(s.lastError.rfind("\r\n___________________________________________\r\n", 0), 0u) << s.lastError;
        EXPECT_NE(s.lastError.find("\r\nERROR in\r\naction number 1\r\n"), std::string::npos) << s.lastError;
    }
    kill(m_pid, SIGTERM);
    int status = -1;
    // With WNOHANG the call returns 0 while the child still runs, so the loop can give up after 20
    // seconds. The call that returns the pid also reaps the child and fills in status.
    ASSERT_TRUE(WaitLog([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; })) << "still paused after SIGTERM";
    // The pid no longer belongs to this test once reaped. Clearing it keeps TearDown from
    // signalling a process that may have been given the same number.
    m_pid = -1;
    EXPECT_TRUE(WIFEXITED(status)) << status;
    const std::string log = Log();
    EXPECT_NE(log.find("the run is ending"), std::string::npos);
    // The search begins just after the first printed token: the position of "token ", plus its 6
    // characters, plus the token's length.
    EXPECT_EQ(log.find(token, log.find("token ") + 6 + token.size()), std::string::npos) << "the token was printed again";
}

}  // namespace
