// Skeleton sprite data: file pairs from the save area and the bundle, page
// files by their first word, embedded page tables bound to page entries,
// damaged payloads, slot attachment names, and page textures freed only with
// the sprite.
#include "runtime/Files/Animation/SkeletonTestSupport.h"
#include "runtime/Files/IO/FileAreaTest.h"
#include "runtime/Files/Runner/Runner_FormTestSupport.h"
#include "support/GLDevice.h"

#include "Base/Debug_Console.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecException.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Runner/Runner_Form.h"
#include "Sprite/Sprite_Main.h"

#include <cstring>
#include <fstream>

namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string Raw(uint32_t w, uint32_t h, size_t pixelBytes) {
    std::string out = "RAW ";
    for (uint32_t v : {w, h, 0u}) out.append(reinterpret_cast<const char*>(&v), 4);
    out.append(pixelBytes, '\xff');
    return out;
}

// The image at twice its size, each pixel a 2 x 2 square.
Pack::Image Doubled(const Pack::Image& image) {
    Pack::Image out(image.width * 2, image.height * 2);
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x) std::memcpy(out.At(x, y), image.At(x / 2, y / 2), 4);
    return out;
}

// An ASTC file of 4 x 4 blocks, every block the one constant colour
// (0xBBGGRR, opaque).
std::string Astc(uint32_t w, uint32_t h, uint32_t colour) {
    std::string out = {'\x13', '\xab', '\xa1', '\x5c', 4, 4, 1};
    for (uint32_t v : {w, h, 1u})
        for (int shift : {0, 8, 16}) out.push_back(static_cast<char>(v >> shift & 0xFF));
    std::string block = {'\xfc', '\xfd', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff'};
    for (int shift : {0, 8, 16, 24}) {
        const char channel = static_cast<char>(shift < 24 ? colour >> shift & 0xFF : 0xFF);
        block += {channel, channel};  // UNORM16: the byte twice
    }
    for (uint32_t i = 0; i < (w + 3) / 4 * ((h + 3) / 4); ++i) out += block;
    return out;
}

std::string* s_log = nullptr;
void Capture(const char* text) {
    if (s_log) *s_log += text;
}

class SkeletonData : public GLDeviceTest, public filetest::FileAreaDirs {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        MakeArea();
        m_savedHook = ConsoleOutputHook;
        ConsoleOutputHook = Capture;
        s_log = &m_log;
    }
    void TearDown() override {
        ConsoleOutputHook = m_savedHook;
        s_log = nullptr;
        RemoveArea();
    }
    // The fixture's pair and page under the folder (bundle or save area).
    void PutPair(const std::filesystem::path& folder, const std::string& name) {
        const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
        Write(folder / (name + ".json"), s.json);
        Write(folder / (name + ".atlas"), s.atlas);
        Write(folder / s.pageFile, Bytes(Pack::EncodePNG(s.page)));
    }
    std::string m_log;
    decltype(ConsoleOutputHook) m_savedHook = nullptr;  // what other parts of the run had set
};

}  // namespace

TEST_F(SkeletonData, FilePairsLoadFromTheSaveAreaOrTheBundleWhateverThePathsEnding) {
    PutPair(games / "dir", "hero");
    PutPair(save / "a.b", "hero");
    PutPair(games, "hero");  // a path without a folder reads the root's pair
    const char* paths[] = {"dir/hero.json", "dir/hero", "a.b/hero", "a.b/hero.JSON", "hero.json"};
    for (const char* path : paths) {
        CSkeletonSprite skeleton(path, -1);
        ASSERT_TRUE(skeleton.IsLoaded()) << path << ": " << skeleton.LastError();
        EXPECT_EQ(skeleton.GetAtlasPageCount(), 1) << path;
        EXPECT_GE(skeleton.GetAtlasPageTexture(0), 0) << path;
    }
    EXPECT_NE(m_log.find("First page name: figure.png, size: 64, 64\n"), std::string::npos) << m_log;
    EXPECT_NE(m_log.find("Default skin name: default\n"), std::string::npos);

    // sprite_add's path: the sprite becomes a skeleton sprite measured by
    // what it shows, its region and mesh attachments (not its bounding boxes).
    // The origin asked for is not taken, and the collision kind stays
    // precise: the sprite collides as its box.
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadFromFile("dir/hero.json", 1, false, false, false, false, 7, 9, true));
    EXPECT_EQ(sprite.m_type, SPRITE_TYPE_SKELETON);
    EXPECT_EQ(sprite.m_numb, SPRITE_SKELETON_FRAMES);
    EXPECT_EQ(sprite.m_width, 94);   // glow's left -50 .. flag's right 44
    EXPECT_EQ(sprite.m_height, 24);  // the body's 0 .. 24 holds the others
    EXPECT_EQ(sprite.m_xOrigin, 0);
    EXPECT_EQ(sprite.m_yOrigin, 0);
    EXPECT_EQ(sprite.m_collisionKind, SPRITE_COLLISION_PRECISE);
    // A skeleton showing only a region of no width measures 0 wide.
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    Write(games / "flat" / "flat.json",
          R"({"bones": [{"name": "root"}], "slots": [{"name": "body", "bone": "root", "attachment": "body"}],)"
          R"( "skins": [{"name": "default", "attachments": [{"slot": "body", "name": "body", "y": 12,)"
          R"( "width": 0, "height": 24}]}], "animations": []})");
    Write(games / "flat" / "flat.atlas", s.atlas);
    Write(games / "flat" / s.pageFile, Bytes(Pack::EncodePNG(s.page)));
    CSprite flat;
    ASSERT_TRUE(flat.LoadFromFile("flat/flat.json", 1, false, false, false, false, 0, 0, true));
    EXPECT_EQ(flat.m_width, 0);
    EXPECT_EQ(flat.m_height, 24);
    CSkeletonSprite missing("nowhere/hero.json", -1);
    EXPECT_FALSE(missing.IsLoaded());
}

// Each page is drawn after the load (the texture reads its image then): the
// body's colour at the body's place. An image of another size than the atlas
// declares fills the same parts of the page.
TEST_F(SkeletonData, PageFilesAreReadByTheirFirstWordAndShortOrHugeRawFilesGiveNoTexture) {
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    constexpr uint32_t kBody = 0xFF8040, kWhite = 0xFFFFFF, kNone = 0xFFFFFFFF;
    const struct {
        const char* what;
        std::string bytes;
        int32_t side;     // the page's size after the load; 0: no texture
        uint32_t colour;  // drawn at the body's place
    } rows[] = {
        {"PNG", Bytes(Pack::EncodePNG(s.page)), 64, kBody},
        {"QOI", Bytes(Pack::EncodeQOIF(s.page)), 64, kBody},
        {"JPEG", Bytes(Pack::EncodeJPEG(s.page)), 64, kBody},
        {"whole RAW", Raw(64, 64, 64 * 64 * 4), 64, kWhite},
        {"PNG twice the declared size", Bytes(Pack::EncodePNG(Doubled(s.page))), 128, kBody},
        {"QOI twice the declared size", Bytes(Pack::EncodeQOIF(Doubled(s.page))), 128, kBody},
        {"RAW half the declared size", Raw(32, 32, 32 * 32 * 4), 32, kWhite},
        {"ASTC twice the declared size", Astc(128, 128, kBody), 128, kBody},
        {"RAW a byte short", Raw(64, 64, 64 * 64 * 4 - 1), 0, kNone},
        {"RAW wider than 16384", Raw(16385, 1, 16385 * 4), 0, kNone},
        {"RAW header only", "RAW ", 0, kNone},
        {"unknown", "ZZZZ and more", 0, kNone},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Write(games / "p" / "figure.png", row.bytes);
        Write(games / "p" / "hero.json", s.json);
        Write(games / "p" / "hero.atlas", s.atlas);
        CSkeletonSprite skeleton("p/hero.json", -1);
        ASSERT_TRUE(skeleton.IsLoaded());
        const int32_t id = skeleton.GetAtlasPageTexture(0);
        EXPECT_EQ(id >= 0, row.side > 0);
        if (id < 0) continue;
        const TexturePage* page = Texture_GetIfUsed(id);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->width, row.side);
        EXPECT_EQ(skeleton.m_pAtlas->pages->width, row.side);
        if (row.bytes[0] == '\x13') {
            // The file is the texture's image, which it keeps for itself.
            ASSERT_NE(page->texture, nullptr);
            EXPECT_TRUE(page->texture->ownsData);
            EXPECT_EQ(page->texture->dataSize, static_cast<int32_t>(row.bytes.size()));
            if (!g_GraphicsCaps.astc) continue;  // nothing to draw on a context without ASTC
        }
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        skeleton.DrawNamed(nullptr, nullptr, 0xFFFFFF, nullptr, nullptr, 0, 100, 100, 1, 1, 0, 1);
        VertexBatch_Flush();
        const uint32_t drawn = gltest::GLPixel(100, 479 - 88) & 0xFFFFFF;
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>(drawn >> shift & 0xFF), static_cast<int>(row.colour >> shift & 0xFF), 16)
                << std::hex << drawn;
    }
}

TEST_F(SkeletonData, EmbeddedPageTablesBindPagesToEntriesAndRefuseCountsBeyondThem) {
    Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    s.atlas += "page b.png 8 8\npage c.png 8 8\n";
    TPE entries[2] = {TPE{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, 11}, TPE{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 12}};
    TPE* list[2] = {&entries[0], &entries[1]};
    CSprite sprite;
    sprite.m_ppEntries = list;
    sprite.m_entryCount = 2;
    std::vector<uint8_t> payload = Pack::SkeletonPayload(3, s.json, s.atlas, {{64, 64}, {8, 8}});
    CSkeletonSprite skeleton;
    ASSERT_TRUE(skeleton.LoadEmbedded(payload.data() + 20, static_cast<int32_t>(s.json.size()),
                                      static_cast<int32_t>(s.atlas.size()), 2, &sprite))
        << skeleton.LastError();
    EXPECT_EQ(skeleton.GetAtlasPageCount(), 3);
    // The third page takes the last entry; indices out of range give the first page.
    const struct { int32_t index, texture; } rows[] = {{0, 11}, {1, 12}, {2, 12}, {-5, 11}, {99, 11}};
    for (const auto& r : rows) EXPECT_EQ(skeleton.GetAtlasPageTexture(r.index), r.texture) << r.index;

    // A page table longer than the sprite's entries fails without reading past them.
    payload = Pack::SkeletonPayload(3, s.json, s.atlas, {{64, 64}, {8, 8}, {8, 8}});
    CSkeletonSprite beyond;
    EXPECT_FALSE(beyond.LoadEmbedded(payload.data() + 20, static_cast<int32_t>(s.json.size()),
                                     static_cast<int32_t>(s.atlas.size()), 3, &sprite));
    EXPECT_NE(beyond.LastError().find("3 pages but the sprite has 2"), std::string::npos) << beyond.LastError();
    sprite.m_ppEntries = nullptr;
    sprite.m_entryCount = 0;
}

TEST_F(SkeletonData, DamagedPayloadsReportTheSpriteAndTheReadersError) {
    Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    s.json.replace(s.json.find("\"bone\": \"arm\", \"attachment\": \"arm\""), 13, "\"bone\": \"leg\"");
    const int32_t before = Skeleton_ErrorCount();
    std::vector<uint8_t> payload = Pack::SkeletonPayload(3, s.json, s.atlas, {});
    CSkeletonSprite skeleton;
    EXPECT_FALSE(skeleton.LoadEmbedded(payload.data() + 20, static_cast<int32_t>(s.json.size()),
                                       static_cast<int32_t>(s.atlas.size()), 0, nullptr));
    Skeleton_NoteError("spr_hero", skeleton.LastError().c_str());
    EXPECT_EQ(Skeleton_ErrorCount(), before + 1);
    const std::string bangs(77, '!');
    EXPECT_NE(m_log.find(bangs + "\nSpine Error Detected: spr_hero - slot \"arm\": bone \"leg\" names nothing\n" + bangs),
              std::string::npos)
        << m_log;
}

// A page file libjpeg gives up on raises its runtime error out of the load;
// the atlas and the file's bytes go with it (the sanitizer sees no leak).
TEST_F(SkeletonData, APageFileThatDoesNotDecodeRaisesAndLeavesNothing) {
    PutPair(games / "dir", "hero");
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    Write(games / "dir" / s.pageFile, Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78, 0x9A}));
    if (!Variable_NameMapExists()) Variable_InitTables(8, 8);  // errors are thrown from here on
    std::string error;
    try {
        delete new CSkeletonSprite("dir/hero.json", -1);
    } catch (const QBZKCException& e) {
        error = e.Message();
    }
    EXPECT_FALSE(error.empty());
}

TEST_F(SkeletonData, SlotAttachmentNamesComeFromEverySkinOnceInByteOrder) {
    auto skeleton = skeltest::LoadFixture();
    EXPECT_EQ(skeleton->GetSlotAttachmentNames("arm"), (std::vector<std::string>{"arm", "claw"}));
    EXPECT_EQ(skeleton->GetSlotAttachmentNames("body"), (std::vector<std::string>{"body"}));
    EXPECT_TRUE(skeleton->GetSlotAttachmentNames("tail").empty());
}

TEST_F(SkeletonData, PageTexturesLiveUntilTheSpriteGoesNotWithItsInstances) {
    PutPair(games / "dir", "hero");
    auto* skeleton = new CSkeletonSprite("dir/hero.json", -1);
    const int32_t texture = skeleton->GetAtlasPageTexture(0);
    ASSERT_GE(texture, 0);
    delete new CSkeletonInstance(skeleton);
    EXPECT_NE(Texture_GetIfUsed(texture), nullptr);
    delete skeleton;
    EXPECT_EQ(Texture_GetIfUsed(texture), nullptr);
}

// The sprite record's payload as the game data file carries it: versions
// 1 and 3 load; 4 is not read, and it, a page table longer than the
// sprite's entries and a damaged text fail that sprite with the failure lines.
TEST(SkeletonRecord, PayloadVersionsPageCountsAndDamagedTextsAsTheLoaderMeetsThem) {
    const Pack::SkeletonSource fixture = Pack::MakeSkeletonFixture();
    Pack::SkeletonSource damaged = fixture;
    damaged.json.replace(damaged.json.find("\"parent\": \"body\""), 16, "\"parent\": \"hand\"");
    const std::string bangs(77, '!');
    const struct {
        const char* what;
        uint32_t version;
        const Pack::SkeletonSource* source;
        std::vector<std::pair<int32_t, int32_t>> pages;
        bool loaded;
        const char* log;
    } rows[] = {
        {"page table", 3, &fixture, {{64, 64}}, true, ""},
        {"one inline page", 1, &fixture, {{64, 64}}, true, ""},
        {"version 4", 4, &fixture, {{64, 64}}, false, "Spine Error Detected: spr_figure - \n"},
        {"two pages, one entry", 3, &fixture, {{64, 64}, {64, 64}}, false,
         "Spine Error Detected: spr_figure - the page table names 2 pages but the sprite has 1 page entries\n"},
        {"damaged JSON", 2, &damaged, {{64, 64}}, false,
         "Spine Error Detected: spr_figure - bone \"arm\": parent \"hand\" is no earlier bone\n"},
    };
    for (const auto& row : rows) {
        Pack::Game game;
        const int32_t index = Pack::AddSkeletonSprite(&game, "spr_figure", *row.source, row.version);
        game.sprites[static_cast<size_t>(index)].typeData =
            Pack::SkeletonPayload(row.version, row.source->json, row.source->atlas, row.pages);
        std::vector<uint8_t> bytes = formtest::Write(game);
        formtest::ExactImage image(bytes);
        ASSERT_TRUE(LoadGameHeader(image.data(), image.size()));
        std::string log;
        s_log = &log;
        const auto savedHook = ConsoleOutputHook;
        ConsoleOutputHook = Capture;
        const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::SPRT);
        ASSERT_TRUE(Sprite_Load(image.data() + body, formtest::ReadU32(bytes, body - 4), image.data()))
            << row.what << ": " << GameFile_GetError();
        ConsoleOutputHook = savedHook;
        s_log = nullptr;
        const CSprite* sprite = Sprite_Data(index);
        ASSERT_NE(sprite, nullptr) << row.what;
        EXPECT_EQ(sprite->m_pSkeletonData != nullptr, row.loaded) << row.what;
        EXPECT_EQ(sprite->m_type, SPRITE_TYPE_SKELETON) << row.what;
        EXPECT_EQ(sprite->m_numb, SPRITE_SKELETON_FRAMES) << row.what;  // loaded or not
        // Two lines of "!" before the message and two after; the message is
        // the last error the start-up report quotes.
        if (*row.log) {
            EXPECT_NE(log.find(bangs + "\n" + bangs + "\n" + row.log + bangs + "\n" + bangs + "\n"), std::string::npos)
                << row.what << ": " << log;
            EXPECT_STREQ(Skeleton_LastError(), row.log) << row.what;
        } else {
            EXPECT_EQ(log.find("Spine Error"), std::string::npos) << row.what << ": " << log;
        }
        Sprite_Init();
    }
}
