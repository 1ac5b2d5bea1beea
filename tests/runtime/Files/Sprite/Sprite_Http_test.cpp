// Sprites added from a URL, downloaded from a server the test starts on
// 127.0.0.1: sprite_add and sprite_replace decode the answer into the sprite
// and post the image-loaded event with the download's status; sprite_add_ext
// hands the answer to the texture loader, which posts it once decoded.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "../IO/iPad/HttpTestServer.h"

#include "Base/Code_Value.h"
#include "IO/iPad/Http.h"
#include "JobManager.h"
#include "Pack_Image.h"
#include "Base/Run_Async.h"
#include "Run/Run_StartUp.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_TextureLoader.h"
#include "Support/Support_Data_StructuresMap.h"
#include "support/GLDevice.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Bitmap32.h"

#include <chrono>
#include <string>
#include <thread>

namespace objtest {
namespace {

// Starts real downloads against a local server and checks what each one leaves in the sprite and
// in the event that follows. The fixture loads one listener object whose hook copies the fields of
// the event's map into m_loaded. A test starts a download, pumps Http_Poll and HandleAsync by
// hand, adding the texture loader in Frames, until the expected number of events is recorded, and
// then compares. The placeholder test waits on the sprite's frame count instead, because its event
// leaves nothing in m_loaded.
struct Loaded {
    std::string filename;
    double id, httpStatus, status;
};

// Returns -99 for a missing key, so that an absent entry can't pass for a status of 0 or for an
// HTTP status. The key holds a string of its own and is freed as soon as the lookup is done.
double Number(CDS_Map* map, const char* name) {
    RValue key;
    RValue_InitString(&key, name);
    const CHashEntry* e = map->Find(&key);
    RValue_Free(&key);
    return e != nullptr ? e->m_value.val : -99;
}

struct SpriteDownloads : World {
    void SetUp() override {
        World::SetUp();
        ASSERT_TRUE(gltest::EnsureDevice());
        setenv("NO_PROXY", "*", 1);
        // The global job manager is swapped for the fixture's own. TearDown must put the old one
        // back, since m_jobs dies with the fixture and the global would be left pointing at it.
        m_savedJobs = g_pJobManager;
        g_pJobManager = &m_jobs;
        m_jobs.Init();
        m_jobs.StartThreads();
        TextureLoadManager::Init();
        Sprite_Init();
        Pack::Object listener;
        listener.name = "o_Listener";
        listener.events.push_back(Event(EVENT_OTHER, 60, CodeA()));
        ASSERT_TRUE(LoadObjects({listener}));
        ObjectLists();
        // The listener is the only object loaded, so it is object 0. Its event needs a placed
        // instance to run on.
        Place(0);
        m_hooks[0] = [this](CInstance*, CInstance*) {
            CDS_Map* map = DS_MapGet(g_AsyncLoadMapIndex);
            // An event without a map records nothing. The placeholder test relies on this when it
            // expects m_loaded to be empty.
            if (map == nullptr) return;
            RValue key;
            RValue_InitString(&key, "filename");
            const CHashEntry* f = map->Find(&key);
            RValue_Free(&key);
            // Copies the text and numbers out, so the tests can compare them after the event
            // without needing the map.
            m_loaded.push_back({f != nullptr && f->m_value.pRefString ? f->m_value.pRefString->m_text : "",
                                Number(map, "id"), Number(map, "http_status"), Number(map, "status")});
        };
        // Two 10 x 8 frames: a red block in the first, a green one in the second.
        Pack::Image strip(20, 8, 0);
        strip.FillRect(1, 2, 3, 4, 0xFF0000FFu);
        strip.FillRect(12, 1, 2, 2, 0xFF00FF00u);
        const std::vector<uint8_t> png = Pack::EncodePNG(strip);
        m_server.Put("/strip.png", std::string(png.begin(), png.end()));
        // Served with status 200 but impossible to decode, which separates a good transfer from a
        // good image. The path /missing is never put on the server and so answers 404.
        m_server.Put("/junk.png", "not an image at all");
    }
    // Stops the requests, the loader and the pending events before the job threads end, and
    // restores the global job manager before the base fixture is torn down.
    void TearDown() override {
        Http_CancelAll();
        TextureLoadManager::Clear();
        Async_FreeAll();
        Sprite_Init();
        m_jobs.StopThreads();
        g_pJobManager = m_savedJobs;
        DS_FreeAll();
        World::TearDown();
    }
    // Frames of the loader and the asynchronous phase until n events came.
    void Frames(size_t n) {
        // At 2 ms a turn the limit comes to at least 10 seconds, so an event that never arrives
        // ends in a failed count and not in a hang.
        for (int i = 0; i < 5000 && m_loaded.size() < n; ++i) {
            TextureLoadManager::Update();
            Http_Poll();
            HandleAsync();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The count must match exactly: a surplus event that arrives in the last turn fails as
        // well.
        ASSERT_EQ(m_loaded.size(), n);
    }

    httptest::Server m_server;
    JobManager m_jobs;
    JobManager* m_savedJobs = nullptr;
    std::vector<Loaded> m_loaded;
};

TEST_F(SpriteDownloads, SpriteAddDecodesTheDownloadAndPostsItsStatus) {
    struct Case {
        const char* path;
        double httpStatus;
        bool decodes;
    } cases[] = {{"/strip.png", 200, true}, {"/junk.png", 200, false}, {"/missing", 404, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The cases share one fixture, and Frames(1) counts from an empty list.
        m_loaded.clear();
        const std::string url = m_server.Url(c.path);
        // Two frames are cut from the 20 pixel wide strip, so each is 20 / 2 = 10 wide. The 3 and
        // 4 are the origin checked below.
        const int32_t index = Sprite_Add(url.c_str(), 2, false, false, false, false, 3, 4, false);
        ASSERT_GE(index, 0);
        EXPECT_EQ(Sprite_Data(index)->m_numb, 0) << "empty until the download completes";
        Frames(1);
        EXPECT_EQ(m_loaded[0].filename, url);
        EXPECT_EQ(m_loaded[0].id, index);
        EXPECT_EQ(m_loaded[0].httpStatus, c.httpStatus);
        // The status is 0 for the junk and the 404 too. Only the frame count below tells whether
        // the image was decoded.
        EXPECT_EQ(m_loaded[0].status, 0) << "bytes arrived";
        const CSprite* sprite = Sprite_Data(index);
        ASSERT_NE(sprite, nullptr);
        if (c.decodes) {
            EXPECT_EQ(sprite->m_numb, 2);
            EXPECT_EQ(sprite->m_width, 10);
            EXPECT_EQ(sprite->m_height, 8);
            EXPECT_EQ(sprite->m_xOrigin, 3);
            EXPECT_EQ(sprite->m_yOrigin, 4);
        } else {
            EXPECT_EQ(sprite->m_numb, 0);
        }
    }
    // A download that got no answer carries the error text as its body: the
    // event has HTTP status 0 and the sprite stays empty.
    m_loaded.clear();
    const std::string refused = "http://127.0.0.1:" + std::to_string(httptest::ClosedPort()) + "/strip.png";
    const int32_t index = Sprite_Add(refused.c_str(), 1, false, false, false, false, 0, 0, false);
    Frames(1);
    EXPECT_EQ(m_loaded[0].httpStatus, 0);
    EXPECT_EQ(Sprite_Data(index)->m_numb, 0);
}

TEST_F(SpriteDownloads, SpriteReplaceFromAUrlChangesTheSpriteWhenTheDownloadArrives) {
    const int32_t index = Sprite_AddEmpty();
    // The call returns false because the image is not there yet; the change comes with Frames(1).
    // An image count of 1 keeps the strip whole, hence the width of 20.
    EXPECT_FALSE(Sprite_Replace(index, m_server.Url("/strip.png").c_str(), 1, false, false, false, false, 0, 0));
    Frames(1);
    EXPECT_EQ(m_loaded[0].id, index);
    EXPECT_EQ(Sprite_Data(index)->m_numb, 1);
    EXPECT_EQ(Sprite_Data(index)->m_width, 20);
}

TEST_F(SpriteDownloads, SpriteAddExtFromAUrlIsBuiltByTheLoader) {
    const int32_t index = Sprite_AddExt(m_server.Url("/strip.png").c_str(), 2, 0, 0, false);
    const int32_t failing = Sprite_AddExt(m_server.Url("/missing").c_str(), 1, 0, 0, false);
    Frames(2);
    for (const Loaded& loaded : m_loaded) {
        // Both downloads are under way together and may finish in either order, so each event is
        // matched by its id.
        if (loaded.id == index) {
            EXPECT_EQ(loaded.status, 0);
            EXPECT_EQ(loaded.httpStatus, 200);
        } else {
            EXPECT_EQ(loaded.id, failing);
            // With sprite_add a 404 still posts status 0; here the failure shows in the status
            // itself.
            EXPECT_LT(loaded.status, 0);
            EXPECT_EQ(loaded.httpStatus, 404);
        }
    }
    EXPECT_EQ(Sprite_Data(index)->m_numb, 2);
    EXPECT_EQ(Sprite_Data(index)->m_width, 10);
    EXPECT_EQ(Sprite_Data(index)->m_height, 8);
}

// The placeholder image: a 64 x 64 circle in the draw colour, transparent
// outside it; what a download answered 404 gets with the placeholder option,
// and what the rollback layer gives a player as avatar.
::testing::AssertionResult IsPlaceholder(const CSprite* sprite, uint32_t rgb) {
    // Checked before any pixel is read, because the offsets below assume one 64 x 64 frame.
    if (sprite == nullptr || sprite->m_numb != 1 || sprite->m_width != 64 || sprite->m_height != 64)
        return ::testing::AssertionFailure() << "not a 64 x 64 image of one frame";
    const uint8_t* pixels = sprite->m_ppBitmaps[0]->GetData(nullptr);
    auto at = [&](int x, int y) { return pixels + (y * 64 + x) * 4; };
    const uint8_t* centre = at(32, 32);
    // The first byte is the lowest in the colour: 0x2040E0 is stored as E0, 40, 20.
    const uint32_t centreRgb = centre[0] | centre[1] << 8 | centre[2] << 16;
    if (centreRgb != rgb || centre[3] != 255) return ::testing::AssertionFailure() << "centre " << std::hex << centreRgb;
    // Pixel (1, 1) lies about 44 from the centre, well outside a circle of radius 32, while the
    // edge points tested below lie 30 from it.
    for (auto [x, y] : {std::pair{1, 1}, std::pair{62, 1}, std::pair{1, 62}, std::pair{62, 62}})
        if (at(x, y)[3] != 0) return ::testing::AssertionFailure() << "corner " << x << "," << y << " not transparent";
    if (at(32, 2)[3] != 255 || at(2, 32)[3] != 255) return ::testing::AssertionFailure() << "edge of the circle missing";
    return ::testing::AssertionSuccess();
}

TEST_F(SpriteDownloads, APlaceholderDownloadAnswered404GetsTheCircle) {
    gltest::ResetDevice(640, 480);
    GR_Draw_SetColour(0x2040E0);
    const int32_t index = Sprite_Add(m_server.Url("/missing").c_str(), 1, false, false, false, false, 0, 0, true);
    // Frames can't be used here: it counts recorded events, and this download records none.
    for (int i = 0; i < 5000 && Sprite_Data(index)->m_numb == 0; ++i) {
        Http_Poll();
        HandleAsync();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(IsPlaceholder(Sprite_Data(index), 0x2040E0));
    EXPECT_TRUE(m_loaded.empty()) << "the placeholder's event carries no map";
    const int32_t avatar = Sprite_AddEmpty();
    // A second colour shows that the circle is drawn in the current draw colour and is not a fixed
    // image.
    GR_Draw_SetColour(0xFFFFFF);
    EXPECT_EQ(Sprite_FillPlaceholder(avatar), avatar);
    EXPECT_TRUE(IsPlaceholder(Sprite_Data(avatar), 0xFFFFFF));
    EXPECT_EQ(Sprite_FillPlaceholder(-1), -1);
}

}  // namespace
}  // namespace objtest
