// The texture loader stepped frame by frame over a writer-made file with a
// dynamic group whose page files lie in a temporary bundle and save area:
// the fallback image until the page arrives, group status 0 to 3, a save-area
// file winning over the bundle's, unloading mid-read, missing files, explicit
// mode, synchronous loads, and the file requests' state machine.
#include "Pack_Skeleton.h"
#include "runtime/Files/Animation/SkeletonTestSupport.h"
#include "Sprite/Sprite_TextureLoader.h"

#include "Base/Debug_Console.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Function/Function_Resource.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexBatchRecorder.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/JPEG_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_EmbeddedImage.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_TextureGroup.h"

#include "../IO/FileAreaTest.h"
#include "../Runner/Runner_FormTestSupport.h"
#include "support/GLDevice.h"
#include "Animation/Animation_Skeleton.h"
#include "JobManager.h"
#include "Pack_Image.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Run/Run_StartUp.h"

#include <chrono>
#include <string>
#include <thread>

using namespace formtest;

namespace {

Pack::Image Solid(int32_t w, int32_t h, uint32_t colour) { return Pack::Image(w, h, colour); }

// Page 0: the fallback image in the data file; pages 1 and 2: a dynamic
// group "levels" in files "pages/levels_N.png"; entry 0 is the fallback
// image's, entry 1 sits on page 1.
Pack::Game LoaderGame() {
    Pack::Game game;
    game.textures.resize(3);
    // Page 0 carries its image inside the data file, so it can stand in at once while the pages of
    // the dynamic group still wait for their files.
    game.textures[0].data = Pack::EncodePNG(Solid(8, 8, 0xFF0000FFu));
    for (int i = 1; i <= 2; ++i) {
        game.textures[i].width = 16;
        game.textures[i].height = 16;
        // The number in a page's file name is its place in the group, not its texture index: page
        // 1 gets 0 and is read from levels_0.png, page 2 gets 1 and is read from levels_1.png.
        game.textures[i].groupIndex = static_cast<uint32_t>(i - 1);
    }
    game.pageEntries.resize(2);
    game.pageEntries[0] = {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0};
    game.pageEntries[1] = {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 1};
    Pack::TextureGroup standard;
    standard.name = "Default";
    standard.pages = {0};
    Pack::TextureGroup levels;
    levels.name = "levels";
    levels.directory = "pages";
    levels.loadType = 1;
    levels.pages = {1, 2};
    game.textureGroups = {standard, levels};
    game.embeddedImages = {{"zentrik_fallbacktexture", 0}};
    return game;
}

// Gives each test a real GL context, a temporary bundle and save area, and a job manager of its
// own with running worker threads. The global job manager is swapped out for the length of the
// test and put back afterwards.
class TextureLoader : public LoaderTest, public filetest::FileAreaDirs {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";  // pages are uploaded
        LoaderTest::SetUp();
        MakeArea();
        m_savedJobs = g_pJobManager;
        // The loader hands its reads and decodes to the global job manager, so the test's own one
        // is installed and its threads started before the loader is initialised.
        g_pJobManager = &m_jobs;
        m_jobs.Init();
        m_jobs.StartThreads();
        TextureLoadManager::Init();
    }
    void TearDown() override {
        // The order mirrors SetUp in reverse: the loader is cleared while the workers still run,
        // the threads stop before the old manager returns, and the directories go once nothing is
        // left to read from them.
        TextureLoadManager::Clear();
        Form_ForgetImage();
        m_jobs.StopThreads();
        g_pJobManager = m_savedJobs;
        RemoveArea();
        LoaderTest::TearDown();
    }
    void PutBundlePage(int index, const std::vector<uint8_t>& bytes) {
        Put(games / "pages" / ("levels_" + std::to_string(index) + ".png"), std::string(bytes.begin(), bytes.end()));
    }
    void PutSavePage(int index, const std::vector<uint8_t>& bytes) {
        Put(save / "pages" / ("levels_" + std::to_string(index) + ".png"), std::string(bytes.begin(), bytes.end()));
    }
    int32_t Page(int i) const { return g_pTextureIds[i]; }
    int32_t Status() const { return TextureGroup_GetStatus(1); }
    // Runs frames until the group reports the status (or gives up).
    bool StepUntilStatus(int32_t status) {
        // Reads and decodes finish on worker threads, so the number of frames needed varies. The 1
        // ms sleep gives the workers time, and the limit of 2000 frames turns a hang into a failed
        // assertion after a few seconds.
        for (int frame = 0; frame < 2000; ++frame) {
            if (Status() == status) return true;
            TextureLoadManager::Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The last Update comes after the last check inside the loop, so the status is looked at
        // once more.
        return Status() == status;
    }

    JobManager m_jobs;
    JobManager* m_savedJobs = nullptr;
};

// Decodes the encoded image that the texture still holds and returns its first four bytes as one
// colour value, which tells which file a page came from. Data that can't be decoded gives 0, a
// value none of the test colours has.
uint32_t FirstPixel(const GPUTexture* texture) {
    int32_t w, h;
    uint8_t* pixels = Image_Decode(texture->data, static_cast<uint32_t>(texture->dataSize), &w, &h);
    uint32_t p = 0;
    if (pixels) std::memcpy(&p, pixels, 4);
    MM_FREE(pixels);
    return p;
}

}  // namespace

TEST_F(TextureLoader, ADynamicPageDrawsTheFallbackThenItsOwnAndTheGroupStatusRuns0To3) {
    // The writer names the group's page files; they go into the bundle.
    Pack::Game game = LoaderGame();
    // The group is called "Levels" here, yet the page file expected below starts with a small
    // letter: the file name is the group name in lower case.
    game.textureGroups[1].name = "Levels";
    game.textures[1].file = Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u));
    // The second page is QOI data stored under a .png name, so the decoder has to go by the
    // content and not by the extension.
    game.textures[2].file = Pack::EncodeQOIF(Solid(16, 16, 0xFFFF0000u));
    const std::vector<Pack::PageFile> files = Pack::PageFiles(game);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].name, "pages/levels_1.png");
    for (const Pack::PageFile& f : files) Put(games / f.name, std::string(f.bytes.begin(), f.bytes.end()));
    ASSERT_TRUE(Load(Write(game))) << Error();
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXGROUP_LOADED);
    EXPECT_EQ(Status(), TEXGROUP_UNLOADED);

    // The first draw finds the page absent: the fallback image stands in and
    // one group request with a page request per page is made.
    TexturePage* page = Texture_Get(Page(1), false, false, false, true);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->borrowed, 1);
    // A borrowed page points at the very same GPUTexture as page 0 and holds no copy, so borrowed
    // has to be checked before the texture is taken for the page's own.
    EXPECT_EQ(page->texture, Texture_GetIfUsed(Page(0))->texture);
    EXPECT_EQ(TextureLoadManager::GroupRequestCount(), 1);
    // One draw of page 1 asks for page 2 as well, because the request is made for the whole group.
    EXPECT_EQ(TextureLoadManager::PageRequestCount(), 2);
    EXPECT_EQ(Status(), TEXGROUP_LOADING);
    // Drawing again while loading asks for nothing more.
    Texture_Get(Page(1), false, false, false, true);
    EXPECT_EQ(TextureLoadManager::GroupRequestCount(), 1);

    ASSERT_TRUE(StepUntilStatus(TEXGROUP_FETCHED));
    page = Texture_Get(Page(1), false, false, false, true);
    EXPECT_EQ(page->borrowed, 0);
    ASSERT_NE(page->texture, nullptr);
    EXPECT_EQ(FirstPixel(page->texture), 0xFF00FF00u);
    EXPECT_EQ(page->width, 16);
    EXPECT_NE(page->texture->flags & GPUTEX_RESIDENT, 0u);
    // The group can report its final status while the finished requests are still listed. A few
    // more frames let the loader take them off before the counts are checked.
    for (int i = 0; i < 3; ++i) TextureLoadManager::Update();
    EXPECT_EQ(TextureLoadManager::PageRequestCount(), 0);
    EXPECT_EQ(TextureLoadManager::GroupRequestCount(), 0);

    // Flushing leaves the group loaded, not fetched.
    Graphics::FlushTexture(page->texture);
    EXPECT_EQ(Status(), TEXGROUP_LOADED);
}

TEST_F(TextureLoader, ASaveAreaPageWinsOverTheBundles) {
    PutBundlePage(0, Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u)));
    PutBundlePage(1, Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u)));
    // The save-area image differs in colour and in size, 4 by 2 against the 16 by 16 of the bundle
    // and of the page record. The page must take its size from the file it read, which makes
    // texelWidth 1 / 4 = 0.25.
    PutSavePage(0, Pack::EncodePNG(Solid(4, 2, 0xFF123456u)));
    ASSERT_TRUE(Load(Write(LoaderGame()))) << Error();
    // The last argument picks a background load, which starts here and is finished by later
    // updates. A second call returns false while the first is pending and true once the group is
    // there.
    ASSERT_TRUE(TextureLoadManager::LoadGroup(1, true, true));
    EXPECT_FALSE(TextureLoadManager::LoadGroup(1, true, true));  // one is pending
    ASSERT_TRUE(StepUntilStatus(TEXGROUP_FETCHED));
    const TexturePage* page = Texture_GetIfUsed(Page(1));
    EXPECT_EQ(FirstPixel(page->texture), 0xFF123456u);
    EXPECT_EQ(page->width, 4);
    EXPECT_EQ(page->height, 2);
    EXPECT_FLOAT_EQ(page->texelWidth, 0.25f);
    EXPECT_TRUE(TextureLoadManager::LoadGroup(1, true, true));  // already there
}

TEST_F(TextureLoader, UnloadingWhileReadingEndsCancelledAndAMissingFileFailsTheGroup) {
    // Page 1 alone gets a file. The first half of the test cancels before that matters, and the
    // second half needs page 2's to be absent.
    PutBundlePage(0, Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u)));
    ASSERT_TRUE(Load(Write(LoaderGame()))) << Error();
    ASSERT_TRUE(TextureLoadManager::LoadGroup(1, true, true));
    TextureLoadManager::Update();  // the files are read, decodes start
    // An unload during a read succeeds at once, but the requests stay listed until their
    // background work has ended. The loop below keeps updating until both lists are empty.
    ASSERT_TRUE(TextureLoadManager::UnloadGroup(1));
    for (int frame = 0; frame < 200 && TextureLoadManager::PageRequestCount() + TextureLoadManager::GroupRequestCount();
         ++frame) {
        TextureLoadManager::Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(TextureLoadManager::PageRequestCount(), 0);
    EXPECT_EQ(TextureLoadManager::GroupRequestCount(), 0);
    EXPECT_EQ(Texture_GetIfUsed(Page(1))->texture, nullptr);
    EXPECT_EQ(Status(), TEXGROUP_UNLOADED);

    // Page 2's file is missing: the page is marked and the group fails.
    ASSERT_TRUE(TextureLoadManager::LoadGroup(1, true, true));
    for (int frame = 0; frame < 2000 && TextureLoadManager::GroupRequestCount(); ++frame) {
        TextureLoadManager::Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Texture_GetIfUsed(Page(2))->loadFailed, -1);
    EXPECT_EQ(TextureGroup_Get(1)->loadFailed, 1);
    // Page 1's file is good, but one failed page is enough to keep the whole group from counting
    // as loaded or fetched.
    EXPECT_NE(Status(), TEXGROUP_LOADED);
    EXPECT_NE(Status(), TEXGROUP_FETCHED);
}

TEST_F(TextureLoader, ExplicitModeRequestsNothingAndSynchronousLoadsFinishAtOnce) {
    PutBundlePage(0, Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u)));
    // JPEG data under a .png name is accepted too, as the later check on page 2 shows.
    PutBundlePage(1, Pack::EncodeJPEG(Solid(16, 16, 0xFFFFFFFFu)));
    ASSERT_TRUE(Load(Write(LoaderGame()))) << Error();
    TextureLoadManager::s_implicitLoading = false;
    // With implicit loading off, a page that isn't there is just reported as absent. The same call
    // with the setting on would queue the group, so both request counts are checked to be 0.
    EXPECT_FALSE(Texture_EnsureLoaded(Page(1), false, false, false, true));
    EXPECT_EQ(TextureLoadManager::GroupRequestCount(), 0);
    EXPECT_EQ(TextureLoadManager::PageRequestCount(), 0);
    EXPECT_TRUE(Texture_EnsureLoaded(Page(1), true, false, false, true));  // assumed loaded
    // The second argument makes an absent page count as loaded, but an id that names no page is
    // refused even then.
    EXPECT_FALSE(Texture_EnsureLoaded(-1, true, false, false, true));

    // A synchronous group load ends within the call.
    EXPECT_TRUE(TextureLoadManager::LoadGroup(1, true, false));
    EXPECT_EQ(Status(), TEXGROUP_FETCHED);
    EXPECT_EQ(TextureLoadManager::PageRequestCount(), 0);
    EXPECT_TRUE(Texture_EnsureLoaded(Page(2), false, false, false, true));

    // Default groups are refused but count as loaded; they cannot be unloaded.
    EXPECT_TRUE(TextureLoadManager::LoadGroup(0, true, true));
    EXPECT_FALSE(TextureLoadManager::UnloadGroup(0));
    // The file has two groups, so 7 is out of range and fails, unlike the default group above,
    // which answers true because its page is already there.
    EXPECT_FALSE(TextureLoadManager::LoadGroup(7, true, true));
    char name[260];
    TextureLoader_PageFileName(Texture_GetIfUsed(Page(2)), name, sizeof name);
    EXPECT_STREQ(name, "pages/levels_1.png");
}

TEST_F(TextureLoader, APageOutsideAnyGroupLoadsFromItsNumberedFile) {
    Pack::Game game = LoaderGame();
    // Dropping the second group leaves page 1 without one. Its file name is then built from the
    // texture index: texture_1, although the page's groupIndex is 0.
    game.textureGroups.resize(1);
    ASSERT_TRUE(Load(Write(game))) << Error();
    const std::vector<uint8_t> png = Pack::EncodePNG(Solid(2, 2, 0xFF0000FFu));
    Put(games / "texture_1.qbtex", std::string(png.begin(), png.end()));
    // The page is checked straight after this call, with no Update between, so the load has to be
    // complete when it returns. The width then comes from the 2 by 2 image and not from the 16 in
    // the page record.
    EXPECT_TRUE(Texture_EnsureLoaded(Page(1), false, false, true, false));
    EXPECT_NE(Texture_GetIfUsed(Page(1))->texture, nullptr);
    EXPECT_EQ(Texture_GetIfUsed(Page(1))->width, 2);
}

namespace {
// The console hook is a plain function with no context argument, so the list it fills is reached
// through this pointer. While it is null, lines are dropped.
std::vector<std::string>* s_lines = nullptr;
void KeepLine(const char* text) {
    if (s_lines) s_lines->emplace_back(text);
}
}  // namespace

// The installed page's "Loaded texture" line is logged from level 1 up: a
// negative level keeps it silent as level 0 does.
TEST_F(TextureLoader, TheLoadedTextureLineIsLoggedFromLevelOne) {
    PutBundlePage(0, Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u)));
    ASSERT_TRUE(Load(Write(LoaderGame()))) << Error();
    std::vector<std::string> lines;
    s_lines = &lines;
    ConsoleOutputHook = KeepLine;
    const int32_t saved = g_TextureDebugMessages;
    // The levels -1 and 0 expect no line, 1 and 2 expect one. Level 2 shows that a higher level
    // doesn't repeat it.
    for (const auto& [level, expected] : {std::pair{-1, 0}, std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}}) {
        lines.clear();
        g_TextureDebugMessages = level;
        EXPECT_TRUE(Texture_EnsureLoaded(Page(1), false, false, true, false)) << "level " << level;
        int count = 0;
        // rfind with position 0 can match at the start of the line alone, so this is a prefix
        // test. It leaves out other messages and whatever follows the file name.
        for (const std::string& line : lines) count += line.rfind("Loaded texture - pages/levels_0.png", 0) == 0;
        EXPECT_EQ(count, expected) << "level " << level;
        // Unloading makes the page absent again, so the next level goes through a full load and
        // not a call that finds the page already there.
        EXPECT_TRUE(TextureLoadManager::UnloadGroup(1));
        EXPECT_EQ(Texture_GetIfUsed(Page(1))->texture, nullptr);
    }
    g_TextureDebugMessages = saved;
    // The hook and the pointer are cleared before the local vector they lead to goes out of scope.
    ConsoleOutputHook = nullptr;
    s_lines = nullptr;
}

// ---------------------------------------------------------------------------
// File requests

namespace {

// Async_ForEachPending takes a callback without a context argument, so the result list is passed
// through this pointer, which is set just for the length of the walk.
std::vector<int32_t>* s_statuses = nullptr;

// The "status" of every pending image-loaded event, in posting order.
void CollectStatus(HTTP_REQ_CONTEXT* record) {
    const auto* event = static_cast<const AsyncEventRecord*>(record->m_pUserData);
    // Other kinds of pending event share the list. Records without user data and those of another
    // subtype are passed over before the map is touched.
    if (event == nullptr || event->m_subtype != 60) return;
    RValue key;
    RValue_InitString(&key, "status");
    // An event whose map is gone or has no "status" key adds nothing to the list. The key is an
    // allocated string value, so it is freed on that path as well.
    if (CDS_Map* map = DS_MapGet(event->m_map))
        if (const CHashEntry* entry = map->Find(&key)) s_statuses->push_back(static_cast<int32_t>(entry->m_value.val));
    RValue_Free(&key);
}

// Reads the events without removing them, so a second call would return them again. Tests that run
// several requests call Async_FreeAll between them to see the statuses of one request at a time.
std::vector<int32_t> PendingStatuses() {
    std::vector<int32_t> statuses;
    s_statuses = &statuses;
    Async_ForEachPending(&CollectStatus);
    s_statuses = nullptr;
    return statuses;
}

// A skeleton with no data loaded, enough to send a request down the skeleton path. Its destructor
// counts up in the test's variable, so a test can tell whether the request freed it.
class StandInSkeleton : public CSkeletonSprite {
public:
    explicit StandInSkeleton(int* deleted) : m_deleted(deleted) {}
    ~StandInSkeleton() override { ++*m_deleted; }
    int* m_deleted;
};

class FileRequests : public TextureLoader {
protected:
    void SetUp() override {
        TextureLoader::SetUp();
        // The sprite is added once the loader is running and gives the requests an existing
        // target. It stays empty until a request builds it.
        m_sprite = Sprite_AddEmpty();
    }
    void TearDown() override {
        Async_FreeAll();
        Sprite_Init();
        TextureLoader::TearDown();
    }
    // Runs frames until the list is empty; the image-loaded statuses posted.
    std::vector<int32_t> RunToEnd() {
        // A finished request leaves the list after it has posted its event, or without one if it
        // was cancelled. An empty list therefore means that the statuses can be read.
        for (int frame = 0; frame < 2000 && TextureLoadManager::FileRequestCount(); ++frame) {
            TextureLoadManager::Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return PendingStatuses();
    }
    int32_t m_sprite = -1;
};

}  // namespace

TEST_F(FileRequests, EachEndsWithOneEventOfItsStatus) {
    struct Case {
        int32_t setState;
        bool cancel, abort;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {FILEREQ_NOFILE, false, false, {-4}},       // the main file could not be had
        {FILEREQ_NODECODE, false, false, {-5}},
        {FILEREQ_BUILD, false, false, {0}},
        {FILEREQ_BUILD, true, false, {}},           // cancelled: no event
        {FILEREQ_BUILD, false, true, {-2}},         // the sprite was deleted
        {FILEREQ_EXTRAFILES, false, false, {-3}},   // no skeleton: nothing to load
    };
    for (const Case& c : cases) {
        Async_FreeAll();
        auto* r = new FileRequest("images/hero.png", m_sprite, 3, 1, 2, false);
        // Passing true puts the new request on the loader's list, after which it can be found by
        // its id. From then on the loader finishes and releases it, so the test never deletes it.
        TextureLoadManager::ProcessFileRequest(r, true);
        ASSERT_EQ(r->state, FILEREQ_WAITING);
        ASSERT_EQ(TextureLoadManager::FindAddRequest(r->id), r);
        // The state is set by hand to jump straight to the step under test. No file called
        // images/hero.png is needed, since nothing is read for it.
        r->state = c.setState;
        r->cancelled = c.cancel;
        // Aborting goes by sprite index and marks the requests aimed at that sprite. The request
        // still ends with an event, here -2, whereas a cancelled one ends in silence.
        if (c.abort) TextureLoadManager::AbortFileRequests(m_sprite);
        EXPECT_EQ(RunToEnd(), c.expected) << c.setState;
        EXPECT_EQ(TextureLoadManager::FileRequestCount(), 0);
    }
}

TEST_F(FileRequests, ASkeletonReadsAndDecodesItsAtlasPagesThenBuilds) {
    const std::vector<uint8_t> png = Pack::EncodePNG(Solid(4, 4, 0xFF00FF00u));
    const std::vector<uint8_t> gif = Pack::EncodeGIF(Solid(2, 2, 0xFFFF0000u));
    Put(games / "hero" / "hero.png", std::string(png.begin(), png.end()));
    // The second page is GIF data under a .png name and lies in the save area. Its size of 2 by 2
    // tells it apart from the 4 by 4 page in the bundle.
    Put(save / "hero" / "hero2.png", std::string(gif.begin(), gif.end()));
    int deleted = 0;
    auto* r = new FileRequest("hero/hero.json", m_sprite, 1, 0, 0, true);
    r->skeleton = new StandInSkeleton(&deleted);
    // The three arrays of page data, pixels and sizes run parallel to extraNames, so index 2 below
    // stands for the missing page. The count and the names have to be in place before the state is
    // moved to FILEREQ_EXTRAFILES.
    r->extraCount = 3;
    r->extraNames = static_cast<char**>(MM_CALLOC(sizeof(char*) * 3));
    r->extraNames[0] = VM_StrDup("hero/hero.png");
    r->extraNames[1] = VM_StrDup("hero/hero2.png");  // only in the save area
    r->extraNames[2] = VM_StrDup("hero/missing.png");
    TextureLoadManager::ProcessFileRequest(r, true);
    r->state = FILEREQ_EXTRAFILES;  // the skeleton side read and parsed its files

    // Stop at the build step to look at what was decoded.
    bool sawDecoded = false;
    // The workers move the request on by themselves, so the check for the build
    // step and the next step happen under the loader's lock: a request that
    // reached it between a check and a whole update would be built and freed.
    for (int frame = 0; frame < 2000; ++frame) {
        bool atBuild;
        {
            MutexLock lock(TextureLoadManager::Lock());
            atBuild = r->state == FILEREQ_BUILD;
            // Passing false advances a request that is already listed by one step. Calling it
            // directly, in place of Update, keeps the check and the step within one hold of the
            // lock.
            if (!atBuild) TextureLoadManager::ProcessFileRequest(r, false);
        }
        if (atBuild) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(r->state, FILEREQ_BUILD);
    // The build step is reached when no page is outstanding. The missing page counts as finished
    // too: its data and pixels stay null, and it doesn't hold up the other two.
    EXPECT_EQ(r->pending, 0);
    ASSERT_NE(r->extraPixels[0], nullptr);
    EXPECT_EQ(r->extraWidth[0], 4);
    ASSERT_NE(r->extraPixels[1], nullptr);
    EXPECT_EQ(r->extraWidth[1], 2);
    EXPECT_EQ(r->extraData[2], nullptr);
    EXPECT_EQ(r->extraPixels[2], nullptr);
    sawDecoded = true;
    // The stand-in holds no skeleton data, so the sprite is not built.
    EXPECT_EQ(RunToEnd(), std::vector<int32_t>{-6});
    EXPECT_TRUE(sawDecoded);
    Async_FreeAll();

    // A skeleton whose pages are all missing still reaches the build step.
    int deletedToo = 0;
    auto* empty = new FileRequest("ghost/ghost.json", m_sprite, 1, 0, 0, false);
    empty->skeleton = new StandInSkeleton(&deletedToo);
    empty->extraCount = 1;
    empty->extraNames = static_cast<char**>(MM_CALLOC(sizeof(char*)));
    empty->extraNames[0] = VM_StrDup("ghost/ghost.png");
    TextureLoadManager::ProcessFileRequest(empty, true);
    empty->aborted = 0;
    empty->state = FILEREQ_EXTRAFILES;
    // The abort names a different sprite, so this request must still end with the build failure -6
    // and not with the abort status -2.
    TextureLoadManager::AbortFileRequests(m_sprite + 1);  // another sprite's: no effect
    EXPECT_EQ(RunToEnd(), std::vector<int32_t>{-6});
}

TEST_F(FileRequests, DeletingTheSpriteFirstEndsWithMinusThreeAndFreesTheSkeleton) {
    int deleted = 0;
    // Index 9999 names no sprite, so the build step finds no target and ends with -3. That differs
    // from AbortFileRequests, which gives -2 while the sprite still exists.
    auto* r = new FileRequest("hero.json", 9999, 1, 0, 0, false);
    r->skeleton = new StandInSkeleton(&deleted);
    TextureLoadManager::ProcessFileRequest(r, true);
    r->state = FILEREQ_BUILD;
    EXPECT_EQ(RunToEnd(), std::vector<int32_t>{-3});
    // The skeleton was never handed to a sprite, so the request still owns it and has to delete it
    // exactly once.
    EXPECT_EQ(deleted, 1);
}

// ---------------------------------------------------------------------------
// The texture and texture-group built-ins

namespace {

RValue Text(const char* text) {
    RValue v;
    RValue_InitString(&v, text);
    return v;
}

// Calls a built-in with no instances and returns its number. It frees the arguments, so a caller
// passes a fresh Text(...) each time and must not free it again. A result of another kind gives
// -99, which can't be mistaken for a status from -1 to 3.
double Call(void (*fn)(RValue&, CInstance*, CInstance*, int, RValue*), std::vector<RValue> args) {
    RValue result;
    result.v64 = 0;
    result.flags = 0;
    result.kind = KIND_UNDEFINED;
    fn(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    const double value = KindOf(result) == KIND_NUMBER ? result.val : -99;
    RValue_Free(&result);
    for (RValue& a : args) RValue_Free(&a);
    return value;
}

int32_t ArrayLength(void (*fn)(RValue&, CInstance*, CInstance*, int, RValue*), const char* name) {
    RValue result;
    result.v64 = 0;
    result.flags = 0;
    result.kind = KIND_UNDEFINED;
    RValue arg = Text(name);
    fn(result, nullptr, nullptr, 1, &arg);
    // The length is taken before the result is freed, since the array belongs to it. A result that
    // is no array gives -1, so an empty array, 0, can be told apart.
    const int32_t length = KindOf(result) == KIND_ARRAY ? result.pArray->m_length : -1;
    RValue_Free(&result);
    RValue_Free(&arg);
    return length;
}

}  // namespace

TEST_F(TextureLoader, GroupBuiltinsLoadFlushAndReportStatus) {
    PutBundlePage(0, Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u)));
    PutBundlePage(1, Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u)));
    ASSERT_TRUE(Load(Write(LoaderGame()))) << Error();
    EXPECT_EQ(Call(&F_TextureGroupGetStatus, {Text("levels")}), 0);
    EXPECT_EQ(Call(&F_TextureIsReady, {Text("levels")}), 0);
    // Here 0 means that a load was started and -1 that none was, as the repeated call shows while
    // the first is pending.
    EXPECT_EQ(Call(&F_TextureGroupLoad, {Text("levels")}), 0);
    EXPECT_EQ(Call(&F_TextureGroupLoad, {Text("levels")}), -1);  // pending
    EXPECT_EQ(Call(&F_TextureGroupGetStatus, {Text("levels")}), 1);
    ASSERT_TRUE(StepUntilStatus(TEXGROUP_FETCHED));
    EXPECT_EQ(Call(&F_TextureIsReady, {Text("levels")}), 1);
    // Flush takes the textures out of GL but keeps their image data, so the status drops from 3 to
    // 2. Prefetch then brings it back to 3 within the call, with no frames run between.
    EXPECT_EQ(Call(&F_TextureFlush, {Text("levels")}), -1);
    EXPECT_EQ(Call(&F_TextureIsReady, {Text("levels")}), 0);
    EXPECT_EQ(Call(&F_TextureGroupGetStatus, {Text("levels")}), 2);
    EXPECT_EQ(Call(&F_TexturePrefetch, {Text("levels")}), -1);
    EXPECT_EQ(Call(&F_TextureGroupGetStatus, {Text("levels")}), 3);
    EXPECT_EQ(Call(&F_TextureGroupUnload, {Text("Default")}), -1);
    EXPECT_EQ(Call(&F_TextureGroupUnload, {Text("levels")}), 0);
    // Unloading goes further than a flush: the page data is dropped too, and the status returns to
    // 0, where the test began.
    EXPECT_EQ(Call(&F_TextureGroupGetStatus, {Text("levels")}), 0);
    EXPECT_EQ(Call(&F_TextureGroupGetStatus, {Text("nothing")}), -1);

    // No sequences yet: a name names none.
    RValue name = Text("seq_intro");
    EXPECT_EQ(Sequence_FromArgument(1, &name, 0), nullptr);
    EXPECT_EQ(Sequence_FromArgument(0, &name, 0), nullptr);
    RValue_Free(&name);

    EXPECT_EQ(ArrayLength(&F_TextureGroupGetTextures, "levels"), 2);
    EXPECT_EQ(ArrayLength(&F_TextureGroupGetSprites, ""), 0);
    RValue names;
    names.v64 = 0;
    names.flags = 0;
    names.kind = KIND_UNDEFINED;
    F_TextureGroupGetNames(names, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(KindOf(names), static_cast<uint32_t>(KIND_ARRAY));
    ASSERT_EQ(names.pArray->m_length, 2);
    EXPECT_STREQ(names.pArray->m_pArray[1].pRefString->m_text, "levels");
    RValue_Free(&names);

    RValue mode[3] = {{}, {}, {}};
    for (RValue& m : mode) {
        m.val = 1;
        m.flags = 0;
        m.kind = KIND_NUMBER;
    }
    mode[1].val = 0;
    mode[2].val = 9999;
    // Set to 0 first so that the change is visible. The third argument, 9999, names no sprite and
    // is stored as -1, while the first argument, 1, turns implicit loading off.
    TextureLoadManager::s_fallbackSprite = 0;
    RValue result;
    result.kind = KIND_UNDEFINED;
    F_TextureGroupSetMode(result, nullptr, nullptr, 3, mode);
    EXPECT_FALSE(TextureLoadManager::s_implicitLoading);
    EXPECT_EQ(TextureLoadManager::s_fallbackSprite, -1);
    EXPECT_EQ(result.val, -1);
}

TEST_F(TextureLoader, AFallbackSpriteStandsInWithItsFirstFrame) {
    Pack::Game game = LoaderGame();
    game.textures[1].file = Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u));
    game.textures[2].file = Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u));
    ASSERT_TRUE(Load(Write(game))) << Error();
    const std::vector<uint32_t> red(4 * 4, 0xFF0000FFu);
    const int32_t sprite = Sprite_AddEmpty();
    // The sprite is made from a 4 by 4 block of pixels in memory, so its texture is there at once
    // and doesn't depend on the loader.
    ASSERT_TRUE(Sprite_Data(sprite)->LoadFromPixels(reinterpret_cast<const uint8_t*>(red.data()), 4, 4, 1, 0, false,
                                                    false, 0, 0, true));
    TextureLoadManager::s_fallbackSprite = sprite;
    TexturePage* page = Texture_Get(Page(1), false, false, false, true);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->borrowed, 1);
    // The data file also has a fallback image on page 0. The texture borrowed here is the sprite's
    // own, so a fallback sprite takes precedence over that image.
    EXPECT_EQ(page->texture, Texture_GetIfUsed(Sprite_FirstFrameTexture(sprite))->texture);
    // The setting is static and would outlive the sprite, so it goes back to -1 before the sprites
    // are reset.
    TextureLoadManager::s_fallbackSprite = -1;
    TextureLoadManager::Clear();
    Sprite_Init();
}

// A font whose page is not resident yet draws its glyphs on the fallback
// image's texture, as sprites on that page do.
TEST_F(TextureLoader, AFontOnAnAbsentPageDrawsOnTheFallback) {
    Pack::Game game = LoaderGame();
    Pack::Font font;
    font.name = "fnt_level";
    // Page entry 1 lies on texture page 1, which belongs to the dynamic group. No page files are
    // written in this test, so the page can't arrive before the text is drawn.
    font.pageEntry = 1;
    font.lineHeight = 8;
    Pack::FontGlyph a;
    a.ch = 'A';
    a.w = 6;
    a.h = 8;
    a.shift = 7;
    font.glyphs = {a};
    game.fonts = {font};
    ASSERT_TRUE(Load(Write(game))) << Error();
    CFont* f = Font_Get(0);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->m_entry, nullptr);
    // Vertices batched earlier are drawn before the recorder is attached, so the records hold
    // nothing but this line of text.
    VertexBatch_Flush();
    std::vector<VertexBatchRecord> records;
    VertexBatch_SetRecorder(&records, false);
    // DrawLine takes 32-bit characters ended by a 0. Two letters give two records of six vertices,
    // two triangles for each glyph.
    const uint32_t text[] = {'A', 'A', 0};
    f->DrawLine(text, 0xFFFFFF, 10, 10, 1.0f);
    VertexBatch_SetRecorder(nullptr);
    ASSERT_EQ(records.size(), 2u);
    for (const VertexBatchRecord& r : records) {
        EXPECT_EQ(r.count, 6);
        EXPECT_EQ(r.texture, Texture_GetIfUsed(Page(0))->texture);
    }
    EXPECT_EQ(Texture_GetIfUsed(Page(1))->borrowed, 1);
    TextureLoadManager::Clear();
}

// A skeleton whose atlas page lies in the dynamic group starts the group's
// load when drawn, as a sprite on that page does.
TEST_F(TextureLoader, DrawingASkeletonOnADynamicPageStartsItsGroupsLoad) {
    PutBundlePage(0, Pack::EncodePNG(Solid(16, 16, 0xFF00FF00u)));
    PutBundlePage(1, Pack::EncodePNG(Solid(16, 16, 0xFFFF0000u)));
    ASSERT_TRUE(Load(Write(LoaderGame()))) << Error();
    ASSERT_EQ(Status(), TEXGROUP_UNLOADED);
    // The entry covers the whole 16 by 16 page. Its last field takes a texture id and not a page
    // number, because this entry is built by hand and skips the translation done when a file is
    // loaded.
    TPE entry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(Page(1))};
    TPE* entries[1] = {&entry};
    CSprite sprite;
    // The sprite is pointed at an array on the stack, which it doesn't own. Both fields are
    // cleared at the end, after the skeleton is gone, so the sprite's destructor doesn't find that
    // array.
    sprite.m_ppEntries = entries;
    sprite.m_entryCount = 1;
    std::unique_ptr<CSkeletonSprite> skeleton = skeltest::LoadFixture(&sprite);
    ASSERT_TRUE(skeleton->IsLoaded()) << skeleton->LastError();
    skeleton->DrawNamed(nullptr, nullptr, 0xFFFFFF, nullptr, &sprite, 0, 100, 100, 1, 1, 0, 1);
    VertexBatch_Flush();
    // Loading the skeleton left the group unloaded. The draw is what adds the one group request,
    // and the status moves from unloaded to loading.
    EXPECT_EQ(TextureLoadManager::GroupRequestCount(), 1);
    EXPECT_EQ(Status(), TEXGROUP_LOADING);
    EXPECT_TRUE(StepUntilStatus(TEXGROUP_FETCHED));
    skeleton.reset();
    sprite.m_ppEntries = nullptr;
    sprite.m_entryCount = 0;
}

// sprite_add_ext of a skeleton pair: texts read and parsed in the background,
// pages read and decoded by the loader, the sprite built on the main thread;
// a missing text fails with -4.
TEST_F(FileRequests, ASkeletonPairLoadsInTheBackgroundIntoASkeletonSprite) {
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    const std::vector<uint8_t> page = Pack::EncodePNG(s.page);
    Put(games / "fig" / "hero.json", s.json);
    Put(games / "fig" / "hero.atlas", s.atlas);
    // The page is called figure.png while the pair is called hero, so the path that was asked for
    // doesn't lead to it. It also lies in the save area, apart from the two texts in the bundle.
    Put(save / "fig" / "figure.png", std::string(page.begin(), page.end()));
    // A path without a folder reads the root's pair, as sprite_add does.
    Put(games / "hero.json", s.json);
    Put(games / "hero.atlas", s.atlas);
    Put(save / "figure.png", std::string(page.begin(), page.end()));
    const struct { const char* path; bool prefetch; } loads[] = {
        {"fig/hero.json", false}, {"fig/hero.json", true}, {"hero.json", false}};
    for (const auto& load : loads) {
        const bool prefetch = load.prefetch;
        Async_FreeAll();
        // The same sprite is loaded three times, so the second and third rounds replace a skeleton
        // that is already there. Events are freed at the start of each round, which is why one
        // status is expected each time.
        ASSERT_TRUE(Sprite_Data(m_sprite)->RequestLoad(load.path, 1, 7, 9, prefetch, true));
        EXPECT_EQ(RunToEnd(), std::vector<int32_t>{0}) << load.path << " " << prefetch;
        const CSprite* sprite = Sprite_Data(m_sprite);
        EXPECT_EQ(sprite->m_type, SPRITE_TYPE_SKELETON);
        // Neither the origin asked for nor a skeleton collision kind.
        EXPECT_EQ(sprite->m_xOrigin, 0);
        EXPECT_EQ(sprite->m_yOrigin, 0);
        EXPECT_EQ(sprite->m_collisionKind, SPRITE_COLLISION_PRECISE);
        ASSERT_NE(sprite->m_pSkeletonData, nullptr);
        EXPECT_GE(sprite->m_pSkeletonData->GetAtlasPageTexture(0), 0);
    }
    // Flushing and prefetching a skeleton sprite work on its atlas pages and
    // answer -1.
    const GPUTexture* atlas =
        Texture_GetIfUsed(Sprite_Data(m_sprite)->m_pSkeletonData->GetAtlasPageTexture(0))->texture;
    RValue index;
    index.val = m_sprite;
    index.flags = 0;
    index.kind = KIND_NUMBER;
    EXPECT_EQ(Call(&F_SpriteFlush, {index}), -1);
    // The GPUTexture itself survives the flush and just loses its GL name, so the pointer taken
    // before stays usable. Prefetching then gives the same object a name again.
    EXPECT_EQ(atlas->glTexture, kNoGLName);
    EXPECT_EQ(Call(&F_SpritePrefetch, {index}), -1);
    EXPECT_NE(atlas->glTexture, kNoGLName);
    Async_FreeAll();
    // Neither text of this pair exists. The failure is reported through the event, since the
    // request itself is still accepted and returns true.
    ASSERT_TRUE(Sprite_Data(m_sprite)->RequestLoad("fig/ghost.json", 1, 0, 0, false, true));
    EXPECT_EQ(RunToEnd(), std::vector<int32_t>{-4});
}
