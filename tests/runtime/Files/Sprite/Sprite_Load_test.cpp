// The SPRT chunk read through the game data loader from files the packing
// tool writes: both layouts, frame entries, masks, blocks, names, and damage
// that fails the load with one message.
#include "../Runner/Runner_FormTestSupport.h"

#include "Code/Code_StrHashMap.h"
#include "Base/Code_Value.h"
#include "Function/Function_GraphicsBuiltins.h"
#include "Instance/Instance_Object.h"
#include "Graphics/Graphics_Texture.h"
#include "Base/Runner_FormView.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"

#include <functional>
#include <string>
#include <vector>

using namespace formtest;
namespace Tag = FormLayout::Tag;

namespace {

// Builds a small game in memory, writes it with the packing tool, loads it and compares the
// resulting sprite table with what was packed. SpriteGame is the shared input: one test checks the
// loaded sprites, one reads them through sprite_get_info, and one damages single words of the
// written file and expects the load to fail. The remaining tests need no game file; they exercise
// the string hash map and the run-time sprite names directly. The sprite table is global, so the
// tests that fill it empty it again with Sprite_Init.
Pack::Sprite BitmapSprite(const std::string& name, std::vector<int32_t> frames) {
    Pack::Sprite sp;
    sp.name = name;
    sp.width = 10;
    sp.height = 3;
    sp.bboxLeft = 1;
    sp.bboxTop = 0;
    sp.bboxRight = 8;
    sp.bboxBottom = 2;
    sp.xOrigin = 5;
    sp.yOrigin = 1;
    sp.frames = std::move(frames);
    return sp;
}

// A 10 x 3 mask (2 bytes a row) with one column set.
std::vector<uint8_t> ColumnMask(int32_t x) {
    std::vector<uint8_t> mask(6, 0);
    // The leftmost pixel is the highest bit of its byte. Column 9 in row 2 goes to byte 2 * 2 + 9
    // / 8 = 5, bit 0x80 >> 1 = 0x40.
    for (int32_t y = 0; y < 3; ++y) mask[static_cast<size_t>(y * 2 + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return mask;
}

// The tests address these sprites by position: 0 spr_a, 1 an absent entry, 2 spr_b, 3 spr_c, 4
// spr_nine, 5 spr_other_type. The damage test also counts on spr_a being the first record and
// spr_nine the fifth, so a new sprite belongs at the end.
Pack::Game SpriteGame() {
    Pack::Game game;
    game.pageEntries.resize(3);
    for (int16_t i = 0; i < 3; ++i) {
        // The source positions 0, 10 and 20 let a test tell from x alone which entry a frame was
        // given.
        game.pageEntries[static_cast<size_t>(i)].sourceX = static_cast<int16_t>(10 * i);
        game.pageEntries[static_cast<size_t>(i)].sourceWidth = 10;
        game.pageEntries[static_cast<size_t>(i)].texturePage = -1;
    }
    Pack::Sprite a = BitmapSprite("spr_a", {0, 1, 2});
    // Each frame has a different column set, so a mask taken from the wrong frame shows.
    a.masks = {ColumnMask(0), ColumnMask(1), ColumnMask(9)};
    a.playbackSpeed = 12.5f;
    a.playbackSpeedType = 1;
    Pack::Sprite empty;
    // Takes up index 1 without making a sprite, so the ones after it must keep their positions.
    empty.present = false;
    // The second frame has no page entry, which must load as a null entry while still counting as
    // a frame.
    Pack::Sprite b = BitmapSprite("spr_b", {2, -1});
    b.versioned = false;
    b.masks = {ColumnMask(3)};
    Pack::Sprite c = BitmapSprite("spr_c", {1});
    c.versioned = false;
    c.countAfterHead = true;
    Pack::Sprite nine = BitmapSprite("spr_nine", {0});
    nine.hasNineSlice = true;
    // The third value is the one read back as m_right, and the five tile modes differ so that a
    // shifted read would show.
    nine.nineSlice = {2, 1, 3, 1, 1, {0, 1, 2, 3, 4}};
    // Its sequence: a speed, two messages on one key and two frame keys.
    Pack::Sequence plays;
    plays.playbackSpeed = 15.0f;
    plays.playbackSpeedType = 1;
    Pack::SeqChannel said;
    // Two messages in one keyframe come back from sprite_get_info as two entries, not one.
    said.messages = {"step", "hop"};
    plays.messages = {Pack::SeqKeyframe{3.0f, 1.0f, false, false, {said}}};
    Pack::SeqTrack frames;
    frames.type = "SpriteFramesTrack";
    frames.name = "frames";
    Pack::SeqChannel first, second;
    // This index is what the info reports as image_index for the second key.
    second.index = 1;
    frames.keyframes = {Pack::SeqKeyframe{0.0f, 2.0f, false, false, {first}},
                        Pack::SeqKeyframe{2.0f, 4.0f, false, false, {second}}};
    plays.tracks = {frames};
    nine.sequence = {plays};
    Pack::Sprite other = BitmapSprite("spr_other_type", {});
    other.type = 7;
    game.sprites = {a, empty, b, c, nine, other};
    return game;
}

class SpriteLoad : public LoaderTest {
protected:
    void TearDown() override {
        // Loaded sprites hold pointers into the page entry chunk, not copies, so the table is
        // emptied before the base fixture takes its own state down.
        Sprite_Init();
        LoaderTest::TearDown();
    }
};

TEST_F(SpriteLoad, BothLayoutsWithEntriesMasksAndBlocks) {
    ASSERT_TRUE(Load(Write(SpriteGame()))) << Error();
    // The absent entry counts towards the table size but not towards the number of sprites.
    ASSERT_EQ(Sprite_TableSize(), 6);
    EXPECT_EQ(Sprite_Count(), 5);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_EQ(Sprite_Find("spr_b"), 2);

    CSprite* a = Sprite_Data(0);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->m_pName, "spr_a");
    EXPECT_EQ(a->m_index, 0);
    EXPECT_EQ(a->m_numb, 3);
    EXPECT_EQ(a->m_width, 10);
    EXPECT_EQ(a->m_xOrigin, 5);
    // The record stores left, right, bottom, top.
    EXPECT_EQ(a->m_bboxLeft, 1.0f);
    EXPECT_EQ(a->m_bboxTop, 0.0f);
    EXPECT_EQ(a->m_bboxRight, 8.0f);
    EXPECT_EQ(a->m_bboxBottom, 2.0f);
    EXPECT_EQ(a->m_playbackSpeed, 12.5f);
    EXPECT_EQ(a->m_playbackSpeedType, 1);
    EXPECT_TRUE(a->m_fromGameData);
    // The sprite only borrows the entries, so it must not free them, and the loaded data has to
    // stay in place while they are used.
    EXPECT_FALSE(a->m_entriesOwned);
    // Entries point into the page entry chunk, in frame order.
    ASSERT_NE(a->GetFrameEntry(2), nullptr);
    EXPECT_EQ(a->GetFrameEntry(1)->x, 10);
    EXPECT_EQ(a->GetFrameEntry(2)->x, 20);
    // Past the last frame the entry lookup gives null, where the mask lookup below wraps.
    EXPECT_EQ(a->GetFrameEntry(3), nullptr);
    EXPECT_EQ(a->m_cullRadius, 6);  // ceil(sqrt(26))
    // One mask per frame; frame -1 wraps to the last.
    EXPECT_TRUE(a->m_perFrameMasks);
    EXPECT_TRUE(a->TestMaskPixel(1, 2, a->GetMaskData(1)));
    EXPECT_FALSE(a->TestMaskPixel(0, 2, a->GetMaskData(1)));
    EXPECT_TRUE(a->TestMaskPixel(9, 0, a->GetMaskData(-1)));
    // A row of two bytes has room for 16 pixels, but column 10 is already outside the 10 pixel
    // wide sprite and counts as a miss.
    EXPECT_FALSE(a->TestMaskPixel(10, 0, a->GetMaskData(-1)));

    CSprite* b = Sprite_Data(2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_numb, 2);
    EXPECT_EQ(b->GetFrameEntry(0)->x, 20);
    EXPECT_EQ(b->GetFrameEntry(1), nullptr);  // an entry offset of 0
    // One mask for two frames serves every frame.
    EXPECT_FALSE(b->m_perFrameMasks);
    EXPECT_TRUE(b->TestMaskPixel(3, 1, b->GetMaskData(1)));

    CSprite* c = Sprite_Data(3);
    EXPECT_EQ(c->m_numb, 1);
    EXPECT_EQ(c->GetFrameEntry(0)->x, 10);
    EXPECT_EQ(c->GetMaskData(0), nullptr);
    // Without a mask each position counts as a hit, even one outside the sprite; with a mask,
    // outside is a miss.
    EXPECT_TRUE(c->TestMaskPixel(-4, 100, nullptr));

    CSprite* nine = Sprite_Data(4);
    // Stops the test here if the block was not loaded, since the next lines follow the pointer.
    ASSERT_TRUE(nine->NineSliceEnabled());
    EXPECT_EQ(nine->m_pNineSlice->m_right, 3);
    EXPECT_EQ(nine->m_pNineSlice->m_tileModes[4], 4);

    CSprite* other = Sprite_Data(5);
    EXPECT_EQ(other->m_type, 7);
    EXPECT_EQ(other->m_numb, 0);
    EXPECT_EQ(other->GetFrameEntry(0), nullptr);
}

// sprite_get_info of a sprite with a sequence and a nine-slice: the
// sequence's speed and type, its messages and frame keys, the nine-slice.
TEST_F(SpriteLoad, InfoCarriesTheSequenceAndTheNineSlice) {
    ASSERT_TRUE(Load(Write(SpriteGame()))) << Error();
    RValue result{}, arg{};
    result.kind = KIND_UNDEFINED;
    // The argument is a sprite reference, with the type and index 4, spr_nine, packed into one
    // 64-bit value.
    arg.v64 = RefType_Encode(REFTYPE_SPRITE, 4);
    arg.kind = KIND_REF;
    F_SpriteGetInfo(result, nullptr, nullptr, 1, &arg);
    ASSERT_EQ(KindOf(result), KIND_OBJECT);
    CObjectBase* info = result.pObj;
    EXPECT_EQ(info->FindVariable("frame_speed")->val, 15.0);
    EXPECT_EQ(info->FindVariable("frame_type")->val, 1.0);
    const RValue* nine = info->FindVariable("nineslice");
    ASSERT_EQ(KindOf(*nine), KIND_OBJECT);
    // The info hands out the sprite's own struct, so a script that changes it changes the sprite.
    EXPECT_EQ(nine->pObj, Sprite_Data(4)->m_pNineSlice);
    auto member = [](const RValue& cell, const char* name) { return cell.pObj->FindVariable(name); };
    const RValue* messages = info->FindVariable("messages");
    ASSERT_EQ(KindOf(*messages), KIND_ARRAY);
    ASSERT_EQ(messages->pArray->m_length, 2);
    EXPECT_EQ(member(messages->pArray->m_pArray[0], "frame")->val, 3.0);
    EXPECT_STREQ(member(messages->pArray->m_pArray[1], "message")->pRefString->m_text, "hop");
    const RValue* keys = info->FindVariable("frame_info");
    ASSERT_EQ(KindOf(*keys), KIND_ARRAY);
    ASSERT_EQ(keys->pArray->m_length, 2);
    // The second frame key starts at 2, lasts 4 and shows image 1, as packed.
    EXPECT_EQ(member(keys->pArray->m_pArray[1], "frame")->val, 2.0);
    EXPECT_EQ(member(keys->pArray->m_pArray[1], "duration")->val, 4.0);
    EXPECT_EQ(member(keys->pArray->m_pArray[1], "image_index")->val, 1.0);
    // Without a sequence both stay undefined, the speed 1 and the type -1.
    RValue plain{}, other{};
    plain.kind = KIND_UNDEFINED;
    other.v64 = RefType_Encode(REFTYPE_SPRITE, 0);
    other.kind = KIND_REF;
    F_SpriteGetInfo(plain, nullptr, nullptr, 1, &other);
    // The sprite itself was packed with a speed of 12.5, so the 1 shows that this field does not
    // fall back to the sprite's own speed.
    EXPECT_EQ(plain.pObj->FindVariable("frame_speed")->val, 1.0);
    EXPECT_EQ(plain.pObj->FindVariable("frame_type")->val, -1.0);
    EXPECT_EQ(KindOf(*plain.pObj->FindVariable("frame_info")), KIND_UNDEFINED);
    EXPECT_EQ(KindOf(*plain.pObj->FindVariable("nineslice")), KIND_UNDEFINED);
    // Freed only now, because the pointers taken from the info above lead into this value.
    RValue_Free(&result);
    RValue_Free(&plain);
}

// Every case changes one word of an otherwise good file. The frame count 0x40000000 is chosen with
// care: times 4 bytes it is 0x100000000, which wraps to 0 in 32 bits, so a size check done in 32
// bits would let it through. The width 0xFFFFFFFF reads as -1.
TEST_F(SpriteLoad, DamageFailsTheLoadWithOneMessage) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&, uint32_t record)> damage;
        const char* message;
    };
    // Offsets into the first record (spr_a, versioned 3, bitmap).
    const std::vector<Case> cases = {
        {"RecordOutsideTheChunk", [](auto& f, uint32_t) { WriteU32(f, ChunkBody(f, Tag::SPRT) + 4, 4); },
         "record lies outside the chunk"},
        {"NegativeWidth", [](auto& f, uint32_t r) { WriteU32(f, r + 4, 0xFFFFFFFF); }, "negative size"},
        {"FrameCountPastTheChunk", [](auto& f, uint32_t r) { WriteU32(f, r + 84, 0x40000000); },
         "frame list lies outside the chunk"},
        {"EntryOutsideThePageEntries",
         [](auto& f, uint32_t r) { WriteU32(f, r + 88, ChunkBody(f, Tag::SPRT)); },
         "frame entry lies outside the page entries"},
        {"MasksPastTheChunk", [](auto& f, uint32_t r) { WriteU32(f, r + 100, 5000); }, "masks lie outside the chunk"},
        {"NineSliceBlockOutside", [](auto& f, uint32_t) {
             // The chunk body starts with a 4-byte count followed by one 4-byte offset per sprite,
             // so entry 4 is at 4 + 4 * 4 = 20.
             const uint32_t nine = ReadU32(f, ChunkBody(f, Tag::SPRT) + 4 + 4 * 4);
             // The new offset is still inside the file, 8 bytes before its end, so a check against
             // the file size alone would not reject it.
             WriteU32(f, nine + 80, static_cast<uint32_t>(f.size() - 8));
         },
         "nine-slice block lies outside the chunk"},
        {"NameOutsideTheFile", [](auto& f, uint32_t r) { WriteU32(f, r, static_cast<uint32_t>(f.size() + 10)); },
         "sprite name"},
    };
    const std::vector<uint8_t> good = Write(SpriteGame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = good;
        // Read before the damage is done, since the first case overwrites this very word.
        const uint32_t record = ReadU32(file, ChunkBody(file, Tag::SPRT) + 4);
        c.damage(file, record);
        EXPECT_FALSE(Load(file));
        // Looks for the wording within the message, which may carry more text around it.
        EXPECT_NE(Error().find(c.message), std::string::npos) << Error();
        // Clears the image, the error and the table, so the next case can't pass on a message left
        // by this one.
        Form_ForgetImage();
        GameFile_ClearError();
        Sprite_Init();
    }
}

// Two names whose 31-bit hashes are equal find their own sprites, and
// deleting one leaves the other found.
TEST(SpriteNames, TwoNamesWithOneHashKeepTheirOwnSprites) {
    // If the hash function changes, these names may no longer collide and the test would prove
    // nothing, so it stops here.
    ASSERT_EQ(StrHashMap::HashOf("spr_64232"), StrHashMap::HashOf("spr_73307"));
    // Starts from an empty table, which makes the new indices 0 and 1 and the names __newsprite0
    // and __newsprite1.
    Sprite_Init();
    const int32_t first = Sprite_AddEmpty();
    const int32_t second = Sprite_AddEmpty();
    // Run-time sprites are found by their own names.
    EXPECT_EQ(Sprite_Find("__newsprite1"), second);
    StrHashMap map;
    map.Insert("spr_64232", first);
    map.Insert("spr_73307", second);
    int32_t v = -1;
    EXPECT_TRUE(map.Find("spr_64232", &v) && v == first);
    EXPECT_TRUE(map.Find("spr_73307", &v) && v == second);
    EXPECT_TRUE(map.Remove("spr_64232"));
    EXPECT_FALSE(map.Find("spr_64232", &v));
    // The second name was inserted after the first with the same hash, so taking the first away
    // must not cut off the search for it.
    EXPECT_TRUE(map.Find("spr_73307", &v) && v == second);
    EXPECT_FALSE(map.Remove("spr_64232"));

    EXPECT_TRUE(Sprite_Delete(first));
    // A repeated delete reports false and does no harm to the other sprite.
    EXPECT_FALSE(Sprite_Delete(first));
    EXPECT_EQ(Sprite_Find("__newsprite0"), -1);
    EXPECT_EQ(Sprite_Find("__newsprite1"), second);
    // Deleting keeps the count; the next sprite takes a new index.
    EXPECT_EQ(Sprite_AddEmpty(), 2);
    Sprite_Init();
}

// Removal keeps every other key reachable while the map grows and shrinks.
TEST(SpriteNames, RemovalKeepsProbeRunsIntact) {
    StrHashMap map;
    std::vector<std::string> keys;
    // The names stay in this vector for the whole test, so the pointers given to the map remain
    // valid.
    for (int32_t i = 0; i < 200; ++i) keys.push_back("k" + std::to_string(i));
    for (int32_t i = 0; i < 200; ++i) map.Insert(keys[static_cast<size_t>(i)].c_str(), i);
    // Removes keys 0, 3, 6 up to 198, which is 67 of the 200 and leaves 133 spread among the gaps.
    for (int32_t i = 0; i < 200; i += 3) EXPECT_TRUE(map.Remove(keys[static_cast<size_t>(i)].c_str()));
    for (int32_t i = 0; i < 200; ++i) {
        int32_t v = -1;
        const bool found = map.Find(keys[static_cast<size_t>(i)].c_str(), &v);
        // Checks both sides: removed keys must be gone, and the others must still be found with
        // their own values.
        EXPECT_EQ(found, i % 3 != 0) << i;
        if (found) { EXPECT_EQ(v, i); }
    }
}

}  // namespace
