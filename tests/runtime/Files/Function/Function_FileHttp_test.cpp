// The http_* built-ins against a server the test starts on 127.0.0.1: the
// ids they return, what each request sends, and the async_load map of the
// HTTP event each of the three result builders makes (seen from an
// instance's Other 62 event), success and failure alike.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "runtime/Files/IO/FileAreaTest.h"
#include "runtime/Files/IO/iPad/HttpTestServer.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Base/Code_Value.h"
#include "Function/Function_FileInternal.h"
#include "IO/iPad/Http.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"
#include "support/TestValues.h"

#include "support/MapSnapshot.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace objtest {
namespace {

// Issues requests through the http built-ins and compares what the local server received with what
// the game's event saw. A call returns an id at once; Events then runs the poll and the
// asynchronous phase until the answers have been delivered to a listener instance. Its hook copies
// the event's maps into m_events, because they do not outlive the event, and the tests work on
// those copies. Answers may arrive in any order, so tests with several requests match them by id,
// URL or content.
std::map<std::string, std::string> Snapshot(int32_t index) { return testsupport::MapSnapshot(index, "%.17g"); }

// Lets a test check which entries a map has separately from their values.
std::set<std::string> Keys(const std::map<std::string, std::string>& map) {
    std::set<std::string> keys;
    for (const auto& [k, v] : map) keys.insert(k);
    return keys;
}

// An HTTP event as the instance saw it, with the response headers read
// inside it.
struct Seen {
    std::map<std::string, std::string> load;
    std::map<std::string, std::string> headers;
    // Stays -1 when the event's map has no "response_headers" entry.
    int32_t headerMap = -1;
};

using testvalues::rv::Number;

// A string value of its own copy of the text (the URLs are made on the fly).
RValue Text(const std::string& text) {
    RValue v;
    RValue_InitString(&v, text.c_str());
    return v;
}

// The world holds a single listener whose Other 62 event reaches m_hooks[0], the one place where
// results are collected. Each test gets a fresh server and an empty m_events, as googletest builds
// a new fixture object for each test.
struct HttpBuiltins : World, filetest::FileAreaDirs {
    void SetUp() override {
        World::SetUp();
        MakeArea();
        // Keeps a proxy configured in the environment from receiving the requests meant for the
        // loopback server.
        setenv("NO_PROXY", "*", 1);
        Buffer_FreeAll();
        Buffer_InitFunctions();
        Pack::Object listener;
        listener.name = "o_Listener";
        listener.events.push_back(Event(EVENT_OTHER, 62, CodeA()));
        ASSERT_TRUE(LoadObjects({listener}));
        ObjectLists();
        Place(0);
        m_hooks[0] = [this](CInstance*, CInstance*) {
            Seen seen;
            // The copy has to be made inside the event: g_AsyncLoadMapIndex names this event's
            // map, and the header map it points to is gone afterwards.
            seen.load = Snapshot(g_AsyncLoadMapIndex);
            if (seen.load.count("response_headers")) {
                // The entry holds the index of a second map, which the snapshot has printed as
                // text.
                seen.headerMap = std::stoi(seen.load["response_headers"]);
                seen.headers = Snapshot(seen.headerMap);
            }
            // A status of "1" is not a final answer, so those events are skipped and do not count
            // towards the number Events waits for.
            if (seen.load["status"] != "1") m_events.push_back(seen);
        };
    }
    void TearDown() override {
        // Requests are stopped first because a running one still holds its target buffer, which is
        // freed two steps later. The world goes last, mirroring SetUp.
        Http_CancelAll();
        Async_FreeAll();
        Buffer_FreeAll();
        DS_FreeAll();
        RemoveArea();
        World::TearDown();
    }
    // Calls a built-in with the arguments; its result, freed by the caller.
    template <typename F>
    RValue Call(F function, std::vector<RValue> args) {
        RValue result;
        RValue_SetUndefined(&result);
        function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        // Released as soon as the call returns, while the request may still be running, so a
        // built-in has to keep its own copy of the URL, name or body.
        for (RValue& a : args) RValue_Free(&a);
        return result;
    }
    // Takes over the result and frees it, so the caller keeps only the number.
    double Id(RValue result) {
        EXPECT_EQ(KindOf(result), static_cast<uint32_t>(KIND_NUMBER));
        const double id = result.val;
        RValue_Free(&result);
        return id;
    }
    // Runs the frames' HTTP poll and asynchronous phase until n final
    // events came (at most ten seconds).
    void Events(size_t n) {
        // 5000 rounds of 2 milliseconds make the ten seconds. The sleep is skipped once enough
        // events are in.
        for (int i = 0; i < 5000 && m_events.size() < n; ++i) {
            Http_Poll();
            HandleAsync();
            if (m_events.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // An exact count, so a surplus event in the same round fails as well.
        ASSERT_EQ(m_events.size(), n) << "no answer within ten seconds";
    }
    int32_t GrowBuffer(const std::string& bytes) {
        const int32_t index = Buffer_Create(static_cast<int32_t>(bytes.size()), BUFFER_GROW, 1);
        IBuffer* buffer = Buffer_Get(index);
        // The bytes go straight into the buffer's memory and the used size is set by hand, which
        // leaves the buffer's position where Buffer_Create put it.
        if (!bytes.empty()) std::memcpy(buffer->m_pData, bytes.data(), bytes.size());
        buffer->m_UsedSize = static_cast<int32_t>(bytes.size());
        return index;
    }
    static RValue BufferRef(int32_t index) {
        // The type goes in the upper half and the index in the lower. Casting the index to 32
        // unsigned bits first keeps a negative one from spreading its sign over the type.
        return testvalues::rv::Bits(
            KIND_REF, static_cast<int64_t>((static_cast<uint64_t>(REFTYPE_BUFFER) << 32) | static_cast<uint32_t>(index)));
    }

    httptest::Server m_server;
    std::vector<Seen> m_events;
};

TEST_F(HttpBuiltins, OnlyHttpUrlsAreRequestedAndIdsFollowTheCounter) {
    for (const char* url : {"ftp://127.0.0.1/x", "HTTP://127.0.0.1/x", ""})
        EXPECT_EQ(Id(Call(F_HttpGet, {Text(url)})), -1) << url;
    // A name the save area refuses still has its id, and its event fails.
    const double refused = Id(Call(F_HttpGetFile, {Text(m_server.Url("/text")), Text("../outside.txt")}));
    EXPECT_GE(refused, 0);
    const double first = Id(Call(F_HttpGet, {Text(m_server.Url("/text"))}));
    // The refused file name used up an id: the three calls get refused, refused + 1 and refused +
    // 2.
    EXPECT_EQ(first, refused + 1);
    EXPECT_EQ(Id(Call(F_HttpPostString, {Text(m_server.Url("/echo")), Text("a=1")})), first + 1);
    // Three events but only two requests at the server: the refused download fails without
    // contacting it.
    Events(3);
    EXPECT_EQ(m_server.Requests().size(), 2u) << "refused calls made no request";
    size_t failed = 0;
    for (const Seen& s : m_events) {
        if (std::stod(s.load.at("id")) != refused) continue;
        ++failed;
        EXPECT_EQ(s.load.at("status"), "-1");
        EXPECT_EQ(s.load.at("result"), "");
    }
    EXPECT_EQ(failed, 1u);
    EXPECT_FALSE(std::filesystem::exists(save.parent_path() / "outside.txt"));

    RValue origin = Call(F_HttpGetRequestCrossOrigin, {});
    EXPECT_EQ(KindOf(origin), static_cast<uint32_t>(KIND_STRING));
    EXPECT_STREQ(origin.pRefString->m_text, "");
    RValue_Free(&origin);
    EXPECT_EQ(KindOf(Call(F_HttpSetRequestCrossOrigin, {Text("use-credentials")})), static_cast<uint32_t>(KIND_UNDEFINED));
}

TEST_F(HttpBuiltins, EachBuilderMakesItsMapAndTheHeadersLiveOnlyInTheirEvent) {
    // The explicit lengths are needed because a constructor taking only the text would stop at the
    // zero byte. "ab", the zero and "cd" make 5 bytes.
    m_server.Put("/zero", std::string("ab\0cd", 5));
    m_server.Put("/page", std::string("a page\0with a zero", 18));
    const int32_t target = GrowBuffer("");
    Call(F_HttpGet, {Text(m_server.Url("/text"))});
    Call(F_HttpGet, {Text(m_server.Url("/zero"))});
    Call(F_HttpGetFile, {Text(m_server.Url("/page")), Text("dl/page.txt")});
    // A header argument of -1 sends the request without a header map.
    Call(F_HttpRequest, {Text(m_server.Url("/missing")), Text("GET"), Number(-1), BufferRef(target)});
    // Checked before the first poll, so the reference was taken by the call itself. It is back to
    // 0 at the end of the test.
    EXPECT_EQ(Buffer_Get(target)->m_RefCount, 1) << "held while the download runs";
    Events(4);
    std::map<std::string, Seen> byUrl;
    // Each request has its own URL, so the URL identifies the answer whatever the order of
    // arrival.
    for (const Seen& s : m_events) byUrl[s.load.at("url")] = s;

    const Seen& text = byUrl[m_server.Url("/text")];
    const std::set<std::string> textKeys = {"id", "url", "result", "http_status", "response_headers", "status"};
    EXPECT_EQ(Keys(text.load), textKeys);
    EXPECT_EQ(text.load.at("result"), "hello");
    EXPECT_EQ(text.load.at("http_status"), "200");
    EXPECT_EQ(text.load.at("status"), "0");
    EXPECT_EQ(text.headers.at("X-Test"), "yes");
    // The index was valid inside the event, where the hook read the headers through it.
    EXPECT_EQ(DS_MapGet(text.headerMap), nullptr) << "the header map is gone after the event";

    EXPECT_EQ(byUrl[m_server.Url("/zero")].load.at("result"), "ab") << "a zero byte ends the text";

    // The file builder's map has the text builder's keys; "result" is the
    // mapped name.
    const Seen& file = byUrl[m_server.Url("/page")];
    EXPECT_EQ(Keys(file.load), textKeys);
    EXPECT_EQ(file.load.at("status"), "0");
    EXPECT_EQ(file.load.at("result"), (save / "dl" / "page.txt").string());
    // Unlike the text result, the file keeps all 18 bytes, including those after the zero byte.
    EXPECT_EQ(Get(save / "dl" / "page.txt"), std::string("a page\0with a zero", 18));

    const Seen& buffer = byUrl[m_server.Url("/missing")];
    EXPECT_EQ(Keys(buffer.load), (std::set<std::string>{"id", "url", "result", "http_status", "response_headers",
                                                         "contentLength", "sizeDownloaded", "status"}));
    EXPECT_EQ(buffer.load.at("http_status"), "404") << "an error page is an answer";
    EXPECT_EQ(buffer.load.at("status"), "0");
    // For a buffer target the result is the position after the download, here the 12 bytes of "no
    // such page".
    EXPECT_EQ(buffer.load.at("result"), "12");
    EXPECT_EQ(buffer.load.at("sizeDownloaded"), "12");
    IBuffer* filled = Buffer_Get(target);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(filled->m_pData), 12), "no such page");
    EXPECT_EQ(filled->m_Position, 12);
    EXPECT_EQ(filled->m_RefCount, 0);
}

// The number of bytes sent is the smaller of the body's 50 and a non-negative length header: 100
// gives 50, 10 gives 10. The header name matches in any case, and -5 is ignored, so all 50 go out.
TEST_F(HttpBuiltins, ABufferBodyIsCutToTheSmallestContentLengthHeader) {
    struct Case {
        const char* key;
        const char* value;
        size_t sent;
        const char* line;  // the header the server saw
    } cases[] = {
        {"Content-Length", "100", 50, "50"},
        {"Content-Length", "10", 10, "10"},
        {"content-length", "40", 40, "40"},
        {"Content-Length", "-5", 50, "50"},  // a negative value is no length
    };
    std::string body(50, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    for (const Case& c : cases) {
        const int32_t buffer = GrowBuffer(body);
        const int32_t headers = DS_NewMap();
        DS_MapPutString(headers, c.key, c.value);
        // A second header shows that the others still reach the server when the length is
        // replaced.
        DS_MapPutString(headers, "X-Extra", "1");
        Call(F_HttpRequest, {Text(m_server.Url("/echo")), Text("PUT"), Number(headers), BufferRef(buffer)});
        // Events waits for a total, so the previous case's event has to go first. Nothing of the
        // new request can be lost, as events are delivered only while Events runs.
        m_events.clear();
        Events(1);
        EXPECT_EQ(m_events[0].load.at("result"), body.substr(0, c.sent)) << c.key << " " << c.value;
        // The server keeps the requests of all cases, so the latest is the last one.
        const httptest::Request seen = m_server.Requests().back();
        EXPECT_EQ(seen.Header("Content-Length"), c.line) << c.key << " " << c.value;
        EXPECT_EQ(seen.Header("X-Extra"), "1");
        // Buffer and map are released only after the answer has come, since the request was
        // started from them.
        Buffer_Delete(buffer);
        DS_MapDestroyIndex(headers);
    }
}

TEST_F(HttpBuiltins, ARequestThatNeverGotAnAnswerFailsAndWritesNothing) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(httptest::ClosedPort()) + "/x";
    // An existing file shows that a failed download neither empties nor replaces its target.
    Put(save / "kept.txt", "keep");
    const int32_t target = GrowBuffer("");
    Call(F_HttpGet, {Text(closed)});
    Call(F_HttpGetFile, {Text(closed), Text("kept.txt")});
    Call(F_HttpRequest, {Text(closed), Text("GET"), Number(-1), BufferRef(target)});
    Events(3);
    for (const Seen& s : m_events) {
        const std::string& result = s.load.at("result");
        EXPECT_EQ(s.load.at("status"), "-1") << result;
        EXPECT_EQ(s.load.at("http_status"), "0");
        // Tells the three builders apart: only the buffer's map has "contentLength", the file's
        // result contains the file name, and what remains is the text request, whose result
        // carries the error.
        if (s.load.count("contentLength")) {
            EXPECT_EQ(result, "0") << "the buffer's position, unchanged";
        } else if (result.find("kept.txt") == std::string::npos) {
            EXPECT_NE(result, "") << "the error text";
        }
    }
    EXPECT_EQ(Get(save / "kept.txt"), "keep");
    // No byte was stored, and the reference taken for the request was given back on failure too.
    EXPECT_EQ(Buffer_Get(target)->m_UsedSize, 0);
    EXPECT_EQ(Buffer_Get(target)->m_RefCount, 0);
}

}  // namespace
}  // namespace objtest
