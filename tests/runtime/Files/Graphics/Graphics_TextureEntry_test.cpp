// Script texture values: a number is only ever a texture id, and a pointer
// names a page entry only when it is one of the known entries.
#include "runtime/Files/Runner/Runner_FormTestSupport.h"

#include "Base/Code_Value.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Runner/Runner_Form.h"
#include "Base/Runner_FormLayout.h"

#include <cstdint>

namespace {

using TextureValues = formtest::LoaderTest;

// RValue holds a non-const pointer, so the const is cast away here. The kind is what marks the
// value as a pointer; the cases below build the same address both ways, with this and with Number.
RValue Pointer(const void* p) {
    RValue v;
    v.ptr = const_cast<void*>(p);
    v.flags = 0;
    v.kind = KIND_PTR;
    return v;
}
RValue Number(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

TEST_F(TextureValues, OnlyKnownEntriesAndIdsInRangeNameATexture) {
    Pack::Game game;
    game.textures.resize(2);
    game.pageEntries.resize(3);
    game.pageEntries[2].texturePage = 1;
    ASSERT_TRUE(Load(formtest::Write(game))) << Error();
    const uint8_t* list = g_pTPAGList;
    ASSERT_NE(list, nullptr);
    // The list starts with a 4-byte count, then one 4-byte offset per entry, counted from the file
    // base. Entry 2's offset therefore sits at byte 4 + 4 * 2 = 12.
    const uint8_t* entry = g_pGameFileBase + formtest::ReadU32(list + 4 + 4 * 2);
    // Entry 2 was written with page number 1, but loading replaces that with the page's texture
    // id, so this id is what a resolved entry must report.
    const int32_t page = g_pTextureIds[1];

    struct Case {
        const char* what;
        RValue value;
        TextureValueKind kind;
        int32_t id;
    };
    // Only an entry's exact start address counts: 2 bytes further in is refused, and so is the
    // right address passed as a number. Texture_Count() is the first id past the table's end.
    const Case cases[] = {
        {"a known entry", Pointer(entry), TEXTURE_VALUE_ENTRY, page},
        {"inside an entry", Pointer(entry + 2), TEXTURE_VALUE_NONE, -1},
        {"the list itself", Pointer(list), TEXTURE_VALUE_NONE, -1},
        {"a null pointer", Pointer(nullptr), TEXTURE_VALUE_NONE, -1},
        {"an entry's address as a number", Number(static_cast<double>(reinterpret_cast<uintptr_t>(entry))),
         TEXTURE_VALUE_NONE, -1},
        {"a texture id", Number(page), TEXTURE_VALUE_ID, page},
        {"the table's count", Number(Texture_Count()), TEXTURE_VALUE_NONE, -1},
        {"-1", Number(-1), TEXTURE_VALUE_NONE, -1},
        {"not a number", Number(0.0 / 0.0), TEXTURE_VALUE_NONE, -1},
    };
    for (const Case& c : cases) {
        const TextureValue t = TextureValue_Resolve(&c.value);
        EXPECT_EQ(t.kind, c.kind) << c.what;
        EXPECT_EQ(t.textureId, c.id) << c.what;
    }

    // A run-time entry is known while it is registered.
    uint8_t runtime[FormLayout::Tpe::RecordSize] = {};
    // Only the field's low byte is written and the rest stays zero, so the id check below relies
    // on a page id under 256.
    runtime[FormLayout::Tpe::TexturePage] = static_cast<uint8_t>(page);
    const RValue value = Pointer(runtime);
    // The record is already filled in, yet it is refused: being registered decides, not what the
    // bytes contain.
    EXPECT_EQ(TextureValue_Resolve(&value).kind, TEXTURE_VALUE_NONE);
    TextureEntry_AddRuntime(runtime);
    EXPECT_EQ(TextureValue_Resolve(&value).kind, TEXTURE_VALUE_ENTRY);
    EXPECT_EQ(TextureValue_Resolve(&value).textureId, page);
    TextureEntry_RemoveRuntime(runtime);
    EXPECT_EQ(TextureValue_Resolve(&value).kind, TEXTURE_VALUE_NONE);

    // The file's entries are forgotten with the image.
    Form_ForgetImage();
    // The address is the one that resolved to an entry above; with the image forgotten it must no
    // longer match.
    const RValue stale = Pointer(entry);
    EXPECT_EQ(TextureValue_Resolve(&stale).kind, TEXTURE_VALUE_NONE);
}

}  // namespace
