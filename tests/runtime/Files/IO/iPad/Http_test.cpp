// HTTP requests against a server the test starts on 127.0.0.1: what each
// request sends (method, body, content type, the header lines that pass),
// and what its pending record holds when the asynchronous phase delivers it
// (status, body, response headers, final URL), with the progress events of a
// large GET and the failure path of transports that never got an answer.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "HttpTestServer.h"

#include "Base/Code_Value.h"
#include "Base/LoadSave.h"
#include "IO/iPad/Http.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"
#include "support/TempDir.h"

#include "support/MapSnapshot.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace objtest {
namespace {

std::map<std::string, std::string> Snapshot(int32_t index) { return testsupport::MapSnapshot(index, "%g"); }

// What the record held when it was delivered.
struct Answer {
    bool delivered = false;
    int32_t id = -1;
    int32_t status = 0;
    std::string body;
    std::string url;
    int32_t received = 0;
    std::map<std::string, std::string> headers;
};

int32_t KeepAnswer(HTTP_REQ_CONTEXT* record, void* user, int32_t*) {
    auto* answer = static_cast<Answer*>(user);
    answer->delivered = true;
    answer->id = record->m_id;
    answer->status = record->m_httpStatus;
    answer->body.assign(reinterpret_cast<const char*>(record->m_pData), static_cast<size_t>(record->m_size));
    answer->url = record->m_pURL ? record->m_pURL : "";
    answer->received = record->m_received;
    answer->headers = Snapshot(record->m_headersMap);
    return -1;  // no event: the test reads the record itself
}

struct HttpRequests : World {
    void SetUp() override {
        World::SetUp();
        // The loopback server is reached directly, whatever the environment says.
        setenv("NO_PROXY", "*", 1);
        Pack::Object listener;
        listener.name = "o_Listener";
        listener.events.push_back(Event(EVENT_OTHER, 62, CodeA()));
        ASSERT_TRUE(LoadObjects({listener}));
        ObjectLists();
        Place(0);
        m_hooks[0] = [this](CInstance*, CInstance*) { m_progress.push_back(Snapshot(g_AsyncLoadMapIndex)); };
    }
    void TearDown() override {
        Http_CancelAll();
        Async_FreeAll();
        DS_FreeAll();
        World::TearDown();
    }
    // Runs the asynchronous phase, as frames do, until the answer arrives
    // (at most ten seconds).
    void Frames(const Answer& answer) {
        for (int i = 0; i < 5000 && !answer.delivered; ++i) {
            Http_Poll();
            HandleAsync();
            if (!answer.delivered) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(answer.delivered) << "no answer within ten seconds";
    }
    Answer Get(const std::string& url) {
        Answer answer;
        LoadSave_HttpGet(url.c_str(), &KeepAnswer, nullptr, &answer);
        Frames(answer);
        return answer;
    }

    httptest::Server m_server;
    std::vector<std::map<std::string, std::string>> m_progress;
};

TEST_F(HttpRequests, AGetDeliversStatusBodyResponseHeadersAndTheFinalUrl) {
    struct Case {
        const char* path;
        int32_t status;
        const char* body;
        const char* finalPath;
    } cases[] = {
        {"/text", 200, "hello", "/text"},
        {"/missing", 404, "no such page", "/missing"},  // an error page is an answer, not a failure
        {"/redirect", 200, "hello", "/text"},           // followed; the URL is where it ended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer answer = Get(m_server.Url(c.path));
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.received, static_cast<int32_t>(std::strlen(c.body)));
        EXPECT_EQ(answer.url, m_server.Url(c.finalPath));
        EXPECT_EQ(answer.headers.at("Content-Length"), std::to_string(std::strlen(c.body)));
        EXPECT_EQ(answer.headers.count("Location"), 0u) << "the redirect's own headers are not the answer's";
    }
    EXPECT_EQ(Get(m_server.Url("/text")).headers["X-Test"], "yes");
    // An answer whose first header line is folded, after those: refused
    // (libcurl follows no header of an earlier answer), and the next is read.
    EXPECT_NE(Get(m_server.Url("/folded")).status, 200);
    EXPECT_EQ(Get(m_server.Url("/text")).body, "hello");
}

TEST_F(HttpRequests, APostSendsItsTextAsAFormWhateverTheText) {
    for (const char* form : {"a=1&b=two", "{\"json\": true}", ""}) {
        SCOPED_TRACE(form);
        Answer answer;
        LoadSave_HttpPost(m_server.Url("/echo").c_str(), form, &KeepAnswer, nullptr, &answer);
        Frames(answer);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, form);
        EXPECT_EQ(answer.headers["X-Content-Type"], "application/x-www-form-urlencoded");
        EXPECT_EQ(answer.headers["X-Method"], "POST");
    }
}

TEST_F(HttpRequests, ARequestSendsOnlyHeaderLinesThatSplitIntoNameAndValueAndItsBytes) {
    const char headers[] = "Accept: text/plain\r\nX-A: 1\r\nno separator here\r\nX-B: a: b";
    const uint8_t body[] = {0x00, 0xff, 'h', 'i', 0x00};
    Answer answer;
    LoadSave_HttpRequest(m_server.Url("/echo").c_str(), "PUT", headers, body, &KeepAnswer, nullptr, &answer,
                         sizeof body);
    Frames(answer);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, std::string(reinterpret_cast<const char*>(body), sizeof body));
    EXPECT_EQ(answer.headers["X-Method"], "PUT");
    const std::vector<httptest::Request> seen = m_server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Header("Accept"), "text/plain");
    EXPECT_EQ(seen[0].Header("X-A"), "1");
    EXPECT_FALSE(seen[0].HasHeader("X-B"));
    EXPECT_FALSE(seen[0].HasHeader("Content-Type")) << "no type the caller did not give";
    EXPECT_FALSE(seen[0].HasHeader("Expect"));

    // A negative length sends the body's text; no header text sends none.
    Answer text;
    LoadSave_HttpRequest(m_server.Url("/echo").c_str(), "DELETE", nullptr, "abc", &KeepAnswer, nullptr, &text, -1);
    Frames(text);
    EXPECT_EQ(text.body, "abc");
    EXPECT_EQ(text.headers["X-Method"], "DELETE");
    // A header value cannot carry a header of its own.
    Answer injected;
    LoadSave_HttpRequest(m_server.Url("/headers").c_str(), "GET", "X-C: 1\nX-D: 2", nullptr, &KeepAnswer, nullptr,
                         &injected, 0);
    Frames(injected);
    EXPECT_EQ(injected.body.find("X-D"), std::string::npos) << injected.body;
}

TEST_F(HttpRequests, ALargeGetReportsItsProgressBeforeItCompletes) {
    constexpr int32_t kSize = 200000;  // above the 128 KiB receive block
    Answer answer;
    const int32_t id = LoadSave_HttpGet(m_server.Url("/big?" + std::to_string(kSize)).c_str(), &KeepAnswer, nullptr,
                                        &answer);
    // The server holds back the second half until a progress event came.
    for (int i = 0; i < 5000 && m_progress.empty(); ++i) {
        Http_Poll();
        HandleAsync();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(m_progress.empty());
    m_server.Release();
    Frames(answer);
    const auto& first = m_progress.front();
    EXPECT_EQ(first.at("id"), std::to_string(id));
    EXPECT_EQ(first.at("status"), "1");
    EXPECT_EQ(first.at("url"), m_server.Url("/big?" + std::to_string(kSize)));
    EXPECT_EQ(first.at("contentLength"), std::to_string(kSize));
    const int32_t downloaded = std::stoi(first.at("sizeDownloaded"));
    EXPECT_GT(downloaded, 0);
    EXPECT_LE(downloaded, kSize / 2);
    ASSERT_EQ(answer.body.size(), static_cast<size_t>(kSize));
    for (int32_t i = 0; i < kSize; ++i)
        ASSERT_EQ(static_cast<uint8_t>(answer.body[static_cast<size_t>(i)]), i % 251) << i;
    EXPECT_EQ(answer.received, kSize);

    // Only a GET reports progress: the same answer to a request comes whole.
    m_progress.clear();
    Answer request;
    LoadSave_HttpRequest(m_server.Url("/big?" + std::to_string(kSize)).c_str(), "GET", nullptr, nullptr, &KeepAnswer,
                         nullptr, &request, 0);
    Frames(request);
    EXPECT_EQ(request.body.size(), static_cast<size_t>(kSize));
    EXPECT_TRUE(m_progress.empty());
}

TEST_F(HttpRequests, BodiesLongerThanAPollsBudgetArriveWholeAlongsideOthers) {
    // Several megabytes at once cannot be read within one poll's budget: the
    // poll pauses a body past it and a later poll resumes it, so each body
    // must still come in order, whole and once, with the small answers
    // beside them untouched.
    constexpr int32_t kSize = 6 << 20;
    Answer large[3], small[3];
    for (int i = 0; i < 3; ++i) {
        LoadSave_HttpGet(m_server.Url("/size?" + std::to_string(kSize)).c_str(), &KeepAnswer, nullptr, &large[i]);
        LoadSave_HttpGet(m_server.Url("/text").c_str(), &KeepAnswer, nullptr, &small[i]);
    }
    for (int i = 0; i < 3; ++i) {
        Frames(large[i]);
        Frames(small[i]);
        EXPECT_EQ(small[i].status, 200);
        EXPECT_EQ(small[i].body, "hello");
        ASSERT_EQ(large[i].status, 200);
        ASSERT_EQ(large[i].body.size(), static_cast<size_t>(kSize));
        EXPECT_EQ(large[i].received, kSize);
        for (int32_t b = 0; b < kSize; ++b)
            ASSERT_EQ(static_cast<uint8_t>(large[i].body[static_cast<size_t>(b)]), b % 251) << i << " byte " << b;
    }
    EXPECT_EQ(Http_InFlight(), 0);
}

TEST_F(HttpRequests, ATransportThatGotNoAnswerFailsWithStatusZeroAndTheErrorAsBody) {
    httptest::TlsServer tls;
    ASSERT_GT(tls.port, 0) << "the TLS server did not start";
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(httptest::ClosedPort()) + "/text",  // refused
        "https://127.0.0.1:" + std::to_string(tls.port) + "/",                    // certificate refused
        "ftp://127.0.0.1:" + std::to_string(m_server.Port()) + "/text",           // not http or https
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        const Answer answer = Get(url);
        EXPECT_EQ(answer.status, 0);
        ASSERT_GE(answer.body.size(), 2u);
        EXPECT_EQ(answer.body.back(), '\0') << "the error text comes with its terminator";
        EXPECT_EQ(answer.body.find('\0'), answer.body.size() - 1);
        EXPECT_EQ(answer.url, url);
    }
    EXPECT_TRUE(m_server.Requests().empty());
}

// A redirect from https goes on to https, never down to http (the https
// server's certificate is trusted for this test).
TEST_F(HttpRequests, ARedirectFromHttpsToHttpIsRefused) {
    httptest::TlsServer tls(m_server.Url("/text"));
    ASSERT_GT(tls.port, 0) << "the TLS server did not start";
    setenv("ZENTRIK_HTTP_CA_FILE", tls.cert.c_str(), 1);
    const std::string base = "https://127.0.0.1:" + std::to_string(tls.port);
    const Answer onward = Get(base + "/to-https");
    EXPECT_EQ(onward.status, 200);
    EXPECT_EQ(onward.body, "secure");
    const Answer down = Get(base + "/to-http");
    unsetenv("ZENTRIK_HTTP_CA_FILE");
    EXPECT_EQ(down.status, 0);
    EXPECT_NE(down.body.find("https to http"), std::string::npos) << down.body;
    EXPECT_TRUE(m_server.Requests().empty()) << "the http server was reached";
}

// A method is a word of letters; anything else fails the request at once
// with status 0 and nothing is sent.
TEST_F(HttpRequests, AMethodThatIsNotAWordOfLettersIsRefusedBeforeAnythingIsSent) {
    const char* refused[] = {"GET\r\nX-Injected: 1", "GET /other HTTP/1.1", "G3T", "PO ST", "GET\n"};
    for (const char* method : refused) {
        SCOPED_TRACE(method);
        Answer answer;
        LoadSave_HttpRequest(m_server.Url("/echo").c_str(), method, nullptr, nullptr, &KeepAnswer, nullptr, &answer, 0);
        Frames(answer);
        EXPECT_EQ(answer.status, 0);
        EXPECT_NE(answer.body.find("method"), std::string::npos) << answer.body;
    }
    EXPECT_TRUE(m_server.Requests().empty());
    Answer patch;
    LoadSave_HttpRequest(m_server.Url("/echo").c_str(), "patch", nullptr, "x", &KeepAnswer, nullptr, &patch, -1);
    Frames(patch);
    EXPECT_EQ(patch.status, 200);
    EXPECT_EQ(patch.headers["X-Method"], "patch");
}

// A body past ZENTRIK_HTTP_MAX_BODY fails the request, announced or not; one
// at the limit arrives whole.
TEST_F(HttpRequests, ABodyPastTheBodyLimitFailsTheRequest) {
    setenv("ZENTRIK_HTTP_MAX_BODY", "100000", 1);
    struct Row {
        const char* path;
        bool whole;
    } rows[] = {
        {"/size?100000", true},
        {"/size?100001", false},      // announced
        {"/unsized?100000", true},
        {"/unsized?300000", false},   // found out on the way
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const Answer answer = Get(m_server.Url(row.path));
        if (row.whole) {
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(answer.body.size(), 100000u);
        } else {
            EXPECT_EQ(answer.status, 500);
            EXPECT_NE(answer.body.find("ZENTRIK_HTTP_MAX_BODY"), std::string::npos) << answer.body;
        }
    }
    unsetenv("ZENTRIK_HTTP_MAX_BODY");
}

TEST_F(HttpRequests, TheAnswerReachesEveryRecordWithTheIdAndTheHeaderMapKeepsTheFirstValue) {
    // Records made by hand stand for the client's answer: two with one id.
    Answer a, b;
    auto* first = new HTTP_REQ_CONTEXT("u", 4, &KeepAnswer, nullptr, &a, false);
    auto* second = new HTTP_REQ_CONTEXT("u", 4, &KeepAnswer, nullptr, &b, false);
    second->m_id = first->m_id;
    const char body[] = "twelve bytes";
    LoadSave_HttpReceivedBytes(first->m_id, 12, 5);
    EXPECT_EQ(second->m_state, ASYNC_STATE_RECEIVING);  // the list's first with the id
    EXPECT_EQ(second->m_received, 5);
    EXPECT_EQ(first->m_state, ASYNC_STATE_CREATED);
    LoadSave_HttpRequestDone(body, 201, "A: 1\r\nB: 2\r\nA: 3\r\nno colon\r\n", first->m_id, 12, "http://final/");
    HandleAsync();
    for (const Answer* answer : {&a, &b}) {
        ASSERT_TRUE(answer->delivered);
        EXPECT_EQ(answer->status, 201);
        EXPECT_EQ(answer->body, "twelve bytes");
        EXPECT_EQ(answer->url, "http://final/");
        EXPECT_EQ(answer->headers, (std::map<std::string, std::string>{{"A", "1"}, {"B", "2"}}));
    }
}

TEST_F(HttpRequests, ABodyWrittenIntoTheRecordGrowsPastItsBlockKeepsEveryByteAndReachesEveryRecordWithTheId) {
    // Pieces as the client hands them over, with no announced length, past the
    // 128 KiB receive block; a second record with the id gets its own copy.
    Answer a, b;
    auto* first = new HTTP_REQ_CONTEXT("u", 131072, &KeepAnswer, nullptr, &a, false);
    auto* second = new HTTP_REQ_CONTEXT("u", 4, &KeepAnswer, nullptr, &b, false);
    second->m_id = first->m_id;
    std::string sent;
    for (int piece = 0; piece < 25; ++piece) {
        std::string bytes(16384, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((sent.size() + i) % 251);
        ASSERT_TRUE(LoadSave_HttpReceive(first->m_id, -1, bytes.data(), static_cast<int32_t>(bytes.size()), true));
        sent += bytes;
    }
    // The list's first record with the id (the later one) takes the pieces.
    EXPECT_EQ(second->m_state, ASYNC_STATE_RECEIVING);
    EXPECT_EQ(second->m_received, static_cast<int32_t>(sent.size()));
    EXPECT_EQ(second->m_contentLength, -1);
    EXPECT_EQ(first->m_state, ASYNC_STATE_CREATED);
    LoadSave_HttpReceiveDone(200, "A: 1\r\n", first->m_id, "http://final/");
    HandleAsync();
    for (const Answer* answer : {&a, &b}) {
        ASSERT_TRUE(answer->delivered);
        EXPECT_EQ(answer->status, 200);
        EXPECT_TRUE(answer->body == sent) << "body of " << answer->body.size() << " bytes differs";
        EXPECT_EQ(answer->url, "http://final/");
        EXPECT_EQ(answer->headers, (std::map<std::string, std::string>{{"A", "1"}}));
    }

    // Without progress (not a GET) the record stays as it was made until done,
    // and a body that would pass 2 GiB is refused.
    Answer c;
    auto* third = new HTTP_REQ_CONTEXT("u", 131072, &KeepAnswer, nullptr, &c, false);
    ASSERT_TRUE(LoadSave_HttpReceive(third->m_id, 5, "hello", 5, false));
    EXPECT_EQ(third->m_state, ASYNC_STATE_CREATED);
    EXPECT_EQ(third->m_contentLength, -1);
    third->m_received = 0x7ffffffe - 2;
    EXPECT_FALSE(LoadSave_HttpReceive(third->m_id, -1, "abcd", 4, false));
    third->m_received = 5;
    LoadSave_HttpReceiveDone(201, "", third->m_id, nullptr);
    HandleAsync();
    ASSERT_TRUE(c.delivered);
    EXPECT_EQ(c.status, 201);
    EXPECT_EQ(c.body, "hello");
}

}  // namespace
}  // namespace objtest
