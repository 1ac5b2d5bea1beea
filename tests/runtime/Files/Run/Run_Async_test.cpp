// Delivery of asynchronous events: order, the subtypes that reach instances,
// the lifetime of the async_load map, posting from another thread and the
// progress reports of receiving requests.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Base/Code_Value.h"
#include "Hash.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace objtest {
namespace {

// A map with one number under "n".
int32_t NumberMap(double n) { return DS_MapCreateFromPairs(1, "n", n, static_cast<const char*>(nullptr)); }

// The value under a key of a live map, as a number or text.
const RValue* MapValue(int32_t map, const char* key) {
    CDS_Map* found = DS_MapGet(map);
    if (!found) return nullptr;
    RValue k;
    RValue_InitString(&k, key);
    CHashEntry* entry = found->Find(&k);
    RValue_Free(&k);
    return entry ? &entry->m_value : nullptr;
}
double MapNumber(int32_t map, const char* key) {
    const RValue* v = MapValue(map, key);
    return v ? v->val : -12345.0;
}

struct AsyncEvents : World {
    void TearDown() override {
        Async_FreeAll();
        DS_FreeAll();
        World::TearDown();
    }
    // One object with hook A on every Other subtype 59..81.
    void LoadListener() {
        Pack::Object object;
        object.name = "o_Listener";
        for (int32_t subtype = 59; subtype <= 81; ++subtype) object.events.push_back(Event(EVENT_OTHER, subtype, CodeA()));
        ASSERT_TRUE(LoadObjects({object}));
        ObjectLists();
    }
    // Every (subtype, async_load "n") the hooks saw.
    std::vector<std::pair<int32_t, double>> m_seen;
    void RecordDeliveries() {
        m_hooks[0] = [this](CInstance*, CInstance*) {
            m_seen.emplace_back(g_EventNumber, MapNumber(g_AsyncLoadMapIndex, "n"));
        };
    }
};

TEST_F(AsyncEvents, OnlyTheAsynchronousSubtypesAreDeliveredAndEveryMapIsDestroyed) {
    LoadListener();
    Place(0);
    RecordDeliveries();
    struct Case {
        int32_t subtype;
        bool delivered;
    } cases[] = {{59, false}, {60, true}, {62, true}, {64, true}, {65, false}, {66, false}, {67, true},
                 {75, true},  {76, false}, {79, false}, {80, true}, {81, false}};
    std::vector<int32_t> maps;
    for (const Case& c : cases) {
        maps.push_back(NumberMap(c.subtype));
        PostAsyncEvent(maps.back(), c.subtype);
    }
    HandleAsync();
    std::vector<std::pair<int32_t, double>> expected;
    for (const Case& c : cases)
        if (c.delivered) expected.emplace_back(c.subtype, c.subtype);
    EXPECT_EQ(m_seen, expected);  // in posting order, each with its own map
    for (int32_t map : maps) EXPECT_EQ(DS_MapGet(map), nullptr) << map;
    EXPECT_EQ(g_AsyncLoadMapIndex, -1);
    // Nothing is left for the next phase.
    m_seen.clear();
    HandleAsync();
    EXPECT_TRUE(m_seen.empty());
}

TEST_F(AsyncEvents, EventsPostedDuringDeliveryArriveInTheSamePhaseButNotToNewcomers) {
    LoadListener();
    CInstance* old = Place(0);
    std::vector<std::pair<int32_t, double>> seen;
    m_hooks[0] = [&](CInstance* self, CInstance*) {
        const double n = MapNumber(g_AsyncLoadMapIndex, "n");
        seen.emplace_back(self->i_id, n);
        if (n == 1.0) {
            Place(0);  // made during the delivery: misses it, gets the next
            PostAsyncEvent(NumberMap(2.0), 62);
        }
    };
    PostAsyncEvent(NumberMap(1.0), 62);
    HandleAsync();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(old->i_id, 1.0));
    EXPECT_EQ(seen[1], std::make_pair(old->i_id, 2.0));
    EXPECT_EQ(seen[2].second, 2.0);
    EXPECT_NE(seen[2].first, old->i_id);
}

TEST_F(AsyncEvents, AMapTheScriptDestroysIsNotDestroyedAgain) {
    LoadListener();
    Place(0);
    const int32_t kept = NumberMap(5.0);
    int32_t seen = -2;
    m_hooks[0] = [&](CInstance*, CInstance*) {
        seen = g_AsyncLoadMapIndex;
        DS_MapDestroyIndex(seen);
    };
    const int32_t map = NumberMap(1.0);
    PostAsyncEvent(map, 70);
    HandleAsync();
    EXPECT_EQ(seen, map);
    EXPECT_EQ(DS_MapGet(map), nullptr);
    EXPECT_NE(DS_MapGet(kept), nullptr);
    EXPECT_EQ(g_AsyncLoadMapIndex, -1);
}

TEST_F(AsyncEvents, AnUndeliveredSubtypeStillReleasesItsMap) {
    LoadListener();
    const int32_t map = NumberMap(1.0);
    PostAsyncEvent(map, 76);
    const int32_t second = NumberMap(2.0);
    PostAsyncEventWithBuffer(second, 3, 68);  // no instance: consumed all the same
    HandleAsync();
    EXPECT_EQ(DS_MapGet(map), nullptr);
    EXPECT_EQ(DS_MapGet(second), nullptr);
}

TEST_F(AsyncEvents, PostsFromAnotherThreadArriveWholeAndInOrder) {
    LoadListener();
    Place(0);
    RecordDeliveries();
    constexpr int kPosts = 200;
    std::atomic<bool> done{false};
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) PostAsyncEvent(NumberMap(i), 62);
        done = true;
    });
    while (!done) HandleAsync();
    poster.join();
    HandleAsync();
    ASSERT_EQ(m_seen.size(), static_cast<size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(m_seen[i].second, i);
}

// A request that stays receiving, with a process callback that answers 62
// and no map.
int32_t NoMapProcess(HTTP_REQ_CONTEXT*, void*, int32_t*) { return 62; }

TEST_F(AsyncEvents, AReceivingRequestIsPolledAndReportsAtEveryVisitOfTheWalk) {
    LoadListener();
    Place(0);
    struct Report {
        double id, status, length, received;
        std::string url;
    };
    std::vector<Report> reports;
    m_hooks[0] = [&](CInstance*, CInstance*) {
        const int32_t map = g_AsyncLoadMapIndex;
        if (MapValue(map, "n")) {
            // A posted event in the same phase restarts the walk from the head.
            if (MapNumber(map, "n") == 1.0) PostAsyncEvent(NumberMap(2.0), 62);
            return;
        }
        const RValue* url = MapValue(map, "url");
        reports.push_back({MapNumber(map, "id"), MapNumber(map, "status"), MapNumber(map, "contentLength"),
                           MapNumber(map, "sizeDownloaded"), url ? kit::Text(*url) : std::string()});
    };
    auto* request = new HTTP_REQ_CONTEXT("http://127.0.0.1/x", 16, NoMapProcess, nullptr, nullptr, false);
    auto* silent = new HTTP_REQ_CONTEXT("http://127.0.0.1/y", 0, nullptr, nullptr, nullptr, true);
    int32_t polls = 0;
    request->m_pPoll = [](HTTP_REQ_CONTEXT* r) { ++*static_cast<int32_t*>(r->m_pUserData); };
    request->m_pUserData = &polls;
    request->m_state = ASYNC_STATE_RECEIVING;
    silent->m_state = ASYNC_STATE_RECEIVING;  // no process callback: reports nothing
    request->m_contentLength = 100;
    request->m_received = 40;
    PostAsyncEvent(NumberMap(1.0), 62);
    // The request stands in front: visited, then again after each of the two
    // deliveries behind it (the first posts the second).
    HandleAsync();
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(polls, 3);
    HandleAsync();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(reports[0].id, request->m_id);
    EXPECT_EQ(reports[0].status, 1.0);
    EXPECT_EQ(reports[0].length, 100.0);
    EXPECT_EQ(reports[0].received, 40.0);
    EXPECT_EQ(reports[0].url, "http://127.0.0.1/x");
    // Complete: delivered once through its process callback, then deleted.
    request->m_state = ASYNC_STATE_COMPLETE;
    silent->m_active = false;
    silent->m_state = ASYNC_STATE_COMPLETE;  // inactive: passed over
    reports.clear();
    HandleAsync();
    ASSERT_EQ(reports.size(), 1u);  // the completion, with no map
    EXPECT_EQ(reports[0].status, -12345.0);
    HandleAsync();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(g_AsyncLoadMapIndex, -1);
}

int32_t s_headersMap = -1;
// An HTTP result whose map names the record's response-header map.
int32_t HeadersProcess(HTTP_REQ_CONTEXT* record, void*, int32_t* mapIndex) {
    s_headersMap = record->m_headersMap;
    *mapIndex = NumberMap(2.0);
    return 62;
}

TEST_F(AsyncEvents, AMapMadeInTheSlotOfADestroyedAsyncLoadSurvivesTheEvent) {
    // A script destroys async_load (or the response headers) and makes a
    // map, which takes the freed slot: the phase must not destroy that map
    // when the event returns.
    LoadListener();
    Place(0);
    enum Kind { kPosted, kProgress, kHeaders };
    for (const Kind kind : {kPosted, kProgress, kHeaders}) {
        int32_t made = -1, seen = -2;
        m_hooks[0] = [&](CInstance*, CInstance*) {
            if (made >= 0) return;
            seen = kind == kHeaders ? s_headersMap : g_AsyncLoadMapIndex;
            DS_MapDestroyIndex(seen);
            made = NumberMap(9.0);
        };
        HTTP_REQ_CONTEXT* request = nullptr;
        if (kind == kProgress) {
            request = new HTTP_REQ_CONTEXT("http://127.0.0.1/z", 0, NoMapProcess, nullptr, nullptr, false);
            request->m_state = ASYNC_STATE_RECEIVING;
        } else if (kind == kHeaders) {
            (new HTTP_REQ_CONTEXT("http://127.0.0.1/h", 0, HeadersProcess, nullptr, nullptr, false))->m_state =
                ASYNC_STATE_COMPLETE;
        } else {
            PostAsyncEvent(NumberMap(1.0), 70);
        }
        HandleAsync();
        EXPECT_EQ(made, seen) << kind;  // the same slot
        EXPECT_EQ(MapNumber(made, "n"), 9.0) << kind;
        EXPECT_EQ(g_AsyncLoadMapIndex, -1);
        if (request) request->m_active = false;
        DS_MapDestroyIndex(made);
    }
}

int32_t Unreported(HTTP_REQ_CONTEXT*, void*, int32_t*) { return -1; }

TEST_F(AsyncEvents, AReceiveBlockARecordLeftComesToTheNextRecordFilledAfresh) {
    // A delivered record's receive block may serve the next record: it must
    // come filled with 0xff again, nothing of the last body left in it.
    auto* first = new HTTP_REQ_CONTEXT("u", kAsyncReceiveBlock, Unreported, nullptr, nullptr, false);
    std::memset(first->m_pData, 0x5a, kAsyncReceiveBlock);
    first->m_state = ASYNC_STATE_COMPLETE;
    HandleAsync();
    auto* second = new HTTP_REQ_CONTEXT("u", kAsyncReceiveBlock, Unreported, nullptr, nullptr, false);
    ASSERT_EQ(second->m_size, kAsyncReceiveBlock);
    for (int32_t i = 0; i < kAsyncReceiveBlock; ++i) ASSERT_EQ(second->m_pData[i], 0xff) << i;
}

}  // namespace
}  // namespace objtest
