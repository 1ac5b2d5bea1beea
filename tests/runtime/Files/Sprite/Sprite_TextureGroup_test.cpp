// Texture groups and embedded images read from writer-made files: the
// group records and lists, page lists translated to texture ids, versions
// that read nothing, look-ups, and damaged records.
#include "Sprite/Sprite_EmbeddedImage.h"
#include "Sprite/Sprite_TextureGroup.h"

#include "../Runner/Runner_FormTestSupport.h"
#include "Base/Runner_FormView.h"

using namespace formtest;

namespace {

// Group 0 leaves loadType at its default, group 1 sets it to 1 with a directory, and group 2 has
// just a name with the internal prefix. With four textures, page numbers 0 to 3 are real and 9 is
// out of range.
Pack::Game GroupGame() {
    Pack::Game game;
    game.textures.resize(4);
    game.pageEntries.resize(2);
    game.pageEntries[0].texturePage = 1;
    game.pageEntries[1].texturePage = 3;
    Pack::TextureGroup standard;
    standard.name = "Default";
    standard.pages = {0, 1};
    standard.sprites = {4, 5, 6};
    Pack::TextureGroup dynamic;
    dynamic.name = "levels";
    dynamic.directory = "pages";
    dynamic.loadType = 1;
    dynamic.pages = {2, 3, 9};  // 9 names no page: left as it is
    dynamic.fonts = {1};
    dynamic.tilesets = {0, 2};
    Pack::TextureGroup internal;
    internal.name = "__QB__particles";
    game.textureGroups = {standard, dynamic, internal};
    game.embeddedImages = {{"pt_shape_disk", 0}, {"engine_fallbacktexture_big", 1}, {"unnamed", -1}};
    return game;
}

using TextureGroups = LoaderTest;

}  // namespace

TEST_F(TextureGroups, GroupsAndTheirListsAreReadAndPagesBecomeTextureIds) {
    ASSERT_TRUE(Load(Write(GroupGame()))) << Error();
    ASSERT_EQ(TextureGroup_Count(), 3);
    // Seeded with a value that is neither a real index nor -1, so a look-up that failed to write
    // it would show.
    int32_t index = -7;
    TextureGroup* levels = TextureGroup_Find("levels", &index);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(levels->directory, "pages");
    EXPECT_STREQ(levels->extension, ".png");
    EXPECT_EQ(levels->loadType, TEXGROUP_DYNAMIC);
    EXPECT_EQ(levels->allLoaded, 0);
    ASSERT_EQ(levels->pageCount, 3);
    EXPECT_EQ(levels->pages[0], g_pTextureIds[2]);
    EXPECT_EQ(levels->pages[1], g_pTextureIds[3]);
    // There are four textures, so page number 9 has no id to be swapped for, while 2 and 3 became
    // g_pTextureIds[2] and g_pTextureIds[3].
    EXPECT_EQ(levels->pages[2], 9);
    EXPECT_EQ(levels->fontCount, 1);
    ASSERT_EQ(levels->tilesetCount, 2);
    // The list is read by byte offset with four bytes to an entry: offset 4 is the second of {0,
    // 2}, and offset 8 below is the third of {4, 5, 6}.
    EXPECT_EQ(FormView::U32(levels->tilesets + 4), 2u);

    TextureGroup* standard = TextureGroup_Get(0);
    EXPECT_EQ(standard->allLoaded, 1);
    ASSERT_EQ(standard->spriteCount, 3);
    EXPECT_EQ(FormView::U32(standard->sprites + 8), 6u);
    EXPECT_TRUE(TextureGroup_IsInternalName(TextureGroup_Get(2)->name));
    EXPECT_FALSE(TextureGroup_IsInternalName(standard->name));
    EXPECT_EQ(TextureGroup_Find("Level", nullptr), nullptr);
    // A null name finds nothing and still writes -1 to the index, replacing the 1 left by the
    // earlier look-up.
    EXPECT_EQ(TextureGroup_Find(nullptr, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(TextureGroup_Get(3), nullptr);

    // Forgetting the image forgets the tables that point into it.
    Form_ForgetImage();
    EXPECT_EQ(TextureGroup_Count(), 0);
    EXPECT_EQ(EmbeddedImage_Count(), 0);
}

TEST_F(TextureGroups, EmbeddedImagesAreFoundByNameOrPartAndTheFallbackIsPicked) {
    ASSERT_TRUE(Load(Write(GroupGame()))) << Error();
    ASSERT_EQ(EmbeddedImage_Count(), 3);
    EmbeddedImage* disk = EmbeddedImage_Find("pt_shape_disk", false);
    ASSERT_NE(disk, nullptr);
    // Its entry is the first page entry, patched to page 1's texture id.
    EXPECT_EQ(FormView::I16(disk->entry + FormLayout::Tpe::TexturePage), static_cast<int16_t>(g_pTextureIds[1]));
    // The flag chooses between whole and partial names: shape_disk is a part of pt_shape_disk, so
    // it is missed with false and found with true.
    EXPECT_EQ(EmbeddedImage_Find("shape_disk", false), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("shape_disk", true), disk);
    EXPECT_EQ(EmbeddedImage_Find(nullptr, true), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("unnamed", false)->entry, nullptr);
    ASSERT_NE(EmbeddedImage_Fallback(), nullptr);
    EXPECT_STREQ(EmbeddedImage_Fallback()->name, "engine_fallbacktexture_big");
}

TEST_F(TextureGroups, OtherVersionsReadNothingAndTheLoadGoesOn) {
    Pack::Game game = GroupGame();
    game.textureGroupVersion = 2;
    game.embeddedImageVersion = 2;
    ASSERT_TRUE(Load(Write(game))) << Error();
    EXPECT_EQ(TextureGroup_Count(), 0);
    EXPECT_EQ(EmbeddedImage_Count(), 0);
    EXPECT_EQ(EmbeddedImage_Fallback(), nullptr);
    // Version 0 reads as version 1.
    game.textureGroupVersion = 0;
    // embeddedImageVersion is still 2 on this second load, so just the group count is checked.
    ASSERT_TRUE(Load(Write(game))) << Error();
    EXPECT_EQ(TextureGroup_Count(), 3);
}

TEST_F(TextureGroups, DamagedRecordsFailTheLoadWithOneMessage) {
    const std::vector<uint8_t> good = Write(GroupGame());
    const uint32_t tgin = ChunkBody(good, FormLayout::Tag::TGIN);
    const uint32_t embi = ChunkBody(good, FormLayout::Tag::EMBI);
    // The chunk body holds the group count at + 4 and the first record's file offset at + 8. The
    // record is reached through that offset, so its own fields are damaged at firstGroup plus a
    // field offset.
    const uint32_t firstGroup = ReadU32(good, tgin + 8);
    const struct {
        const char* name;
        uint32_t at, value;
        const char* message;
    } cases[] = {
        {"group count past the chunk", tgin + 4, 1000, "texture group count"},
        {"group record outside the file", tgin + 8, 0x7FFFFFF0u, "texture group record"},
        {"page list count past the file", 0, 0x10000000u, "texture group page list"},
        {"group name outside the file", firstGroup, 0xFFFFFF00u, "texture group name"},
        {"embedded image count past the chunk", embi + 4, 50, "embedded image count"},
        {"embedded image entry outside the file", embi + 12, 0xFFFFFFF0u, "embedded image page entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the damage to one word, so the message can be tied to
        // that field.
        std::vector<uint8_t> image = good;
        uint32_t at = c.at;
        // Offset 0 marks the page-list case, whose target needs one more step: the record's Pages
        // word holds the list's file offset, and the list opens with its count.
        if (at == 0) at = ReadU32(good, firstGroup + FormLayout::Tgin::Pages);
        WriteU32(image, at, c.value);
        EXPECT_FALSE(Load(image));
        EXPECT_NE(Error().find(c.message), std::string::npos) << Error();
        EXPECT_EQ(TextureGroup_Count(), 0);
        // Cleared so that the next case is judged on its own message.
        GameFile_ClearError();
    }
}
