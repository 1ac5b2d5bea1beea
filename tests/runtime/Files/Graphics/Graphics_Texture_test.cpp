// The texture table over writer-made files: pages in and outside the data
// file, page entries patched to texture ids, slots freed and reused, the
// table's limit, script texture values (only known entries count), and the
// run-time creators.
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Sprite/Sprite_TextureGroup.h"
#include "Sprite/Sprite_TextureLoader.h"

#include "../Runner/Runner_FormTestSupport.h"
#include "support/GLDevice.h"
#include "Base/Code_Value.h"
#include "Base/Debug_Console.h"
#include "Pack_Image.h"

#include <string>
#include <vector>

using namespace formtest;

namespace {

// The console's hook is a plain function without a context argument, so it finds the current log
// through this pointer. While it is null, lines are dropped.
std::vector<std::string>* s_lines = nullptr;
void CaptureLine(const char* line) {
    if (s_lines) s_lines->push_back(line);
}

// Collects console lines for as long as it lives. Only one may exist at a time: a second would
// take over s_lines, and its destructor would remove the hook for both. It must not be copied
// either, since s_lines points at this object's own vector.
struct CaptureLog {
    std::vector<std::string> lines;
    CaptureLog() {
        s_lines = &lines;
        Console_SetSystemLog(&CaptureLine);
    }
    ~CaptureLog() {
        Console_SetSystemLog(nullptr);
        s_lines = nullptr;
    }
    // Counts lines that contain the text, so two matches within one line still add 1.
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
};

// The top-left quarter has one colour and the rest another; for 64 x 32 that quarter is 32 x 16.
Pack::Image Checker(int32_t w, int32_t h) {
    Pack::Image image(w, h, 0xFF0000FFu);
    image.FillRect(0, 0, w / 2, h / 2, 0xFF00FF00u);
    return image;
}

// Three pages: a PNG of 64 x 32, one outside the data file (48 x 16), a
// QOI-style 16 x 16; entries on pages 0 and 2.
Pack::Game PageGame() {
    Pack::Game game;
    game.textures.resize(3);
    game.textures[0].data = Pack::EncodePNG(Checker(64, 32));
    game.textures[0].value = 3;  // mip levels
    // This page has no image data to probe, so its size has to come from the record.
    game.textures[1].width = 48;
    game.textures[1].height = 16;
    game.textures[1].groupIndex = 5;
    game.textures[2].data = Pack::EncodeQOIF(Checker(16, 16));
    game.pageEntries.resize(2);
    // The last number is the page's index in the file, 0 here and 2 below. Loading overwrites it
    // with a texture id.
    game.pageEntries[0] = {4, 2, 10, 8, 3, 1, 10, 8, 20, 12, 0};
    game.pageEntries[1] = {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 2};
    return game;
}

// Points into the loaded image itself, so it shows the entry as patched by the loader. Call it
// only after a successful Load, and drop the pointer once the image is forgotten.
TPE* Entry(uint32_t index) {
    const uint32_t offset = ReadU32(g_pTPAGList + 4 + 4 * index);
    return reinterpret_cast<TPE*>(g_pGameFileBase + offset);
}

RValue Number(double v) {
    RValue r;
    r.val = v;
    r.flags = 0;
    r.kind = KIND_NUMBER;
    return r;
}
RValue Pointer(const void* p) {
    RValue r;
    r.ptr = const_cast<void*>(p);
    r.flags = 0;
    r.kind = KIND_PTR;
    return r;
}

// Pages are uploaded by the GPU layer, which needs the device's context.
class TextureTable : public LoaderTest {
protected:
    void SetUp() override {
        // The context has to exist before any test loads a file. A failed assertion returns from
        // here, and the test body is then skipped.
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
        LoaderTest::SetUp();
    }
    void TearDown() override {
        Form_ForgetImage();
        LoaderTest::TearDown();
    }
};

}  // namespace

TEST_F(TextureTable, PagesAreProbedOrSizedFromTheirRecordsAndEntriesBecomeTextureIds) {
    ASSERT_TRUE(Load(Write(PageGame()))) << Error();
    ASSERT_EQ(g_TextureIdCount, 3u);
    const TexturePage* png = Texture_GetIfUsed(g_pTextureIds[0]);
    ASSERT_NE(png, nullptr);
    ASSERT_NE(png->texture, nullptr);
    EXPECT_EQ(png->width, 64);
    EXPECT_EQ(png->height, 32);
    EXPECT_FLOAT_EQ(png->texelWidth, 1.0f / 64);
    EXPECT_EQ(png->pageIndex, 0);
    EXPECT_EQ(png->mipLevels, 3);
    // The 3 stored in the page's record arrives as mipLevels, and the GPU texture both asks for
    // mips and counts 3.
    EXPECT_NE(png->texture->flags & GPUTEX_WANTMIPS, 0u);
    EXPECT_EQ(png->texture->mipCount, 3);
    EXPECT_EQ(png->texture->textureId, g_pTextureIds[0]);

    // A page outside the data file still gets a slot and an id, but no GPU texture. Its texel size
    // is worked out from the recorded 48 x 16. The record's group index 5 lands in fileIndex,
    // while group stays -1 because this game has no texture groups.
    const TexturePage* external = Texture_GetIfUsed(g_pTextureIds[1]);
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->texture, nullptr);
    EXPECT_EQ(external->width, 48);
    EXPECT_EQ(external->gpuHeight, 16);
    EXPECT_FLOAT_EQ(external->texelWidth, 1.0f / 48);
    EXPECT_FLOAT_EQ(external->texelHeight, 1.0f / 16);
    EXPECT_EQ(external->fileIndex, 5);
    EXPECT_EQ(external->group, -1);

    EXPECT_EQ(Texture_GetIfUsed(g_pTextureIds[2])->width, 16);
    EXPECT_EQ(Entry(0)->texture, g_pTextureIds[0]);
    EXPECT_EQ(Entry(1)->texture, g_pTextureIds[2]);
}

TEST_F(TextureTable, WithoutPagesEveryEntryKeepsItsValueAndIsReportedOnce) {
    Pack::Game game = PageGame();
    game.textures.clear();
    game.rawChunks.push_back({FormLayout::Tag::TXTR, {0, 0, 0, 0}});  // count 0
    game.pageEntries.push_back(game.pageEntries[0]);
    CaptureLog log;
    ASSERT_TRUE(Load(Write(game))) << Error();
    // Three entries, the third a copy of the first, give three lines. Their values stay the page
    // numbers from the file, 0 and 2.
    EXPECT_EQ(log.Count("what!!!!"), 3);
    EXPECT_EQ(Entry(0)->texture, 0);
    EXPECT_EQ(Entry(1)->texture, 2);
}

TEST_F(TextureTable, FreeingKeepsDataFilePagesAndReusesTheLowestRunTimeSlot) {
    Pack::Game game = PageGame();
    Pack::TextureGroup group;
    group.name = "Default";
    group.pages = {0, 2};
    game.textureGroups = {group};
    ASSERT_TRUE(Load(Write(game))) << Error();
    const int32_t page = g_pTextureIds[0];
    // The group must first be seen as fully loaded, so that the 0 checked further down can only
    // come from freeing the page.
    TextureGroup_UpdateStatusByIndex(0);
    ASSERT_EQ(TextureGroup_Get(0)->allLoaded, 1);
    Texture_Free(page);
    // The second call finds a slot whose texture is already gone and must leave it as it is. A
    // data-file page keeps its slot and group, since entries refer to it by id.
    Texture_Free(page);
    const TexturePage* kept = Texture_GetIfUsed(page);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->texture, nullptr);
    EXPECT_EQ(kept->group, 0);
    EXPECT_EQ(TextureGroup_Get(0)->allLoaded, 0);

    const uint32_t pixel = 0xFF112233u;
    const int32_t a = Texture_CreateFromPixels(1, 1, reinterpret_cast<const uint8_t*>(&pixel), 4, 6, 0);
    const int32_t b = Texture_CreateFromPixels(1, 1, reinterpret_cast<const uint8_t*>(&pixel), 4, 6, 0);
    ASSERT_GE(a, 0);
    ASSERT_EQ(b, a + 1);
    EXPECT_EQ(Texture_GetIfUsed(a)->pageIndex, -1);
    // b goes first, so a table that handed slots out in the order they were freed would return b
    // below instead of a.
    Texture_Free(b);
    Texture_Free(a);
    EXPECT_EQ(Texture_GetIfUsed(a), nullptr);
    EXPECT_EQ(Texture_CreateFromPixels(1, 1, reinterpret_cast<const uint8_t*>(&pixel), 4, 6, 0), a);
    Texture_Free(a);
    // Ids below zero and past the table's end must be ignored.
    Texture_Free(-1);
    Texture_Free(Texture_Count() + 10);
}

TEST_F(TextureTable, TextureExtentsComeFromKnownEntriesAndUsableIdsOnly) {
    ASSERT_TRUE(Load(Write(PageGame()))) << Error();
    TPE* entry = Entry(0);
    // -1 and an id far beyond the table both give the fallback extent of 1.
    const RValue minusOne = Number(-1), known = Pointer(entry), huge = Number(123456789.0);
    EXPECT_FLOAT_EQ(Texture_GetUExtent(&minusOne), 1.0f);
    EXPECT_FLOAT_EQ(Texture_GetUExtent(&huge), 1.0f);
    // The entry's page: 64 pixels of a 64-pixel texture.
    EXPECT_FLOAT_EQ(Texture_GetUExtent(&known), 1.0f);
    EXPECT_FLOAT_EQ(Texture_GetVExtent(&known), 1.0f);

    // A run-time page of 3 x 2 pixels on a texture clamped to 4 x 4 covers
    // three quarters by a half; its run-time entry counts while registered.
    const int32_t id = Texture_CreateRenderTarget(4, 4, false, false, 6);
    // Shrinking the page while its texture stays 4 x 4 gives extents of 3 / 4 = 0.75 across and 2
    // / 4 = 0.5 down.
    TexturePage* page = Texture_GetIfUsed(id);
    page->width = 3;
    page->height = 2;
    TPE runtime = {0, 0, 3, 2, 0, 0, 3, 2, 3, 2, static_cast<int16_t>(id)};
    const RValue live = Pointer(&runtime), plain = Number(id);
    EXPECT_FLOAT_EQ(Texture_GetUExtent(&plain), 0.75f);
    // Until it is registered the entry gives the fallback 1, although it already names a valid
    // texture.
    EXPECT_FLOAT_EQ(Texture_GetUExtent(&live), 1.0f);
    TextureEntry_AddRuntime(&runtime);
    EXPECT_FLOAT_EQ(Texture_GetUExtent(&live), 0.75f);
    EXPECT_FLOAT_EQ(Texture_GetVExtent(&live), 0.5f);
    // The entry lives on the stack, so it has to be taken off the register before the test
    // returns.
    TextureEntry_RemoveRuntime(&runtime);
    EXPECT_FLOAT_EQ(Texture_GetUExtent(&live), 1.0f);
    Texture_Free(id);
    // A freed run-time slot gives 1.
    EXPECT_FLOAT_EQ(Texture_GetUExtent(&plain), 1.0f);
}

TEST_F(TextureTable, TheTableStopsBelowSixteenBitIds) {
    CaptureLog log;
    std::vector<int32_t> ids;
    int32_t id = 0;
    while ((id = Texture_CreateRenderTarget(1, 1, false, false, 6)) >= 0) ids.push_back(id);
    EXPECT_LT(Texture_Count(), kMaxTextures);
    // The highest id handed out is therefore kMaxTextures - 2. The refusal is logged once because
    // the loop stops at the first negative id.
    EXPECT_EQ(Texture_Count(), kMaxTextures - 1);
    EXPECT_EQ(log.Count("Texture table is full"), 1);
    // Newest first: each is then at the head of the GPU texture list.
    for (auto i = ids.rbegin(); i != ids.rend(); ++i) Texture_Free(*i);
}

TEST_F(TextureTable, RunTimeCreatorsTakeRawPixelsEncodedImagesBitmapsAndAlphaMaps) {
    // 2 x 2 RGBA pixels are raw; the same call with a PNG's size decodes it.
    const uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    // The byte count selects the path: 2 x 2 pixels of 4 bytes are exactly 16, so the data is
    // taken as raw pixels.
    const int32_t raw = Texture_CreateFromPixels(2, 2, reinterpret_cast<const uint8_t*>(pixels), 16, 6, 0);
    ASSERT_GE(raw, 0);
    const TexturePage* p = Texture_GetIfUsed(raw);
    ASSERT_NE(p->texture->pixels, nullptr);
    EXPECT_EQ(std::memcmp(p->texture->pixels, pixels, 16), 0);

    const std::vector<uint8_t> png = Pack::EncodePNG(Checker(8, 4));
    // Raw 3 x 3 pixels would be 36 bytes, which no PNG is small enough to match, so the data is
    // decoded. The resulting size, 8 x 4, comes from the image and not from the arguments.
    const int32_t encoded = Texture_CreateFromPixels(3, 3, png.data(), static_cast<int32_t>(png.size()), 6, 0);
    const TexturePage* e = Texture_GetIfUsed(encoded);
    ASSERT_NE(e, nullptr);
    // The texture refers to the caller's buffer instead of a copy, so png must stay alive and
    // unchanged while the texture uses it.
    EXPECT_EQ(e->texture->data, png.data());
    EXPECT_EQ(e->gpuWidth, 8);
    EXPECT_EQ(e->gpuHeight, 4);

    EXPECT_EQ(Texture_CreateFromBitmap(nullptr), -1);
    CBitmap32 bitmap(3, 2, 0x00FF00);
    const int32_t fromBitmap = Texture_CreateFromBitmap(&bitmap);
    ASSERT_GE(fromBitmap, 0);
    EXPECT_EQ(Texture_GetIfUsed(fromBitmap)->width, 3);

    const uint8_t alpha[6] = {0, 64, 128, 255, 1, 2};
    const int32_t glyphs = Texture_CreateFromAlphaMap(3, 2, alpha);
    ASSERT_GE(glyphs, 0);
    const uint32_t* out = reinterpret_cast<const uint32_t*>(Texture_GetIfUsed(glyphs)->texture->pixels);
    // Each map byte becomes the alpha of a white pixel: 64 is 0x40, giving 0x40FFFFFF. Even at
    // alpha 0 the colour stays white.
    EXPECT_EQ(out[0], 0x00FFFFFFu);
    EXPECT_EQ(out[3], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 0x40FFFFFFu);
    for (int32_t id : {raw, encoded, fromBitmap, glyphs}) Texture_Free(id);
}
