// The skeleton built-ins as (call, expected) rows on an instance showing the
// fixture skeleton: presets, results and messages; custom attachments;
// collision kind 3 against points, lines, rectangles, ellipses, masks and
// skeletons; skeleton_find_slot topmost first; bbox from the bounds; the
// drawing built-ins of a time, of an instance's copy and of the bounds read
// back from llvmpipe.
#include "runtime/Files/Animation/SkeletonTestSupport.h"
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"

#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Data_StructuresBuiltins.h"
#include "Function/Function_GameInstance.h"
#include "Instance/Instance_Lookup.h"
#include "Graphics/Graphics_Draw.h"
#include "Function/Function_GraphicsSkeleton.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexBatchRecorder.h"
#include "Instance/Instance_Collision.h"
#include "Base/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Function/Function_GraphicsBuiltins.h"

#include <cstdio>
#include <functional>

// Runs the skeleton built-ins through the signature scripts call them by, on a live instance, and
// compares results, messages, collisions and drawn pixels with written expectations. The fixture's
// SetUp makes a skeleton sprite, a white bitmap sprite, an instance showing the skeleton and a
// list for results. Call and Error invoke a built-in, Show and ListText turn its answer into text,
// and console output is gathered in m_log through Capture. Each test gets a fresh fixture, but the
// rows inside a test share the instance and the list, so where rows change state their order is
// part of the test.
float Particle_SkeletonFirstAnimationDuration(int32_t sprite);

namespace {

using testbuiltins::Result;
using testvalues::rv::Number;
using testvalues::rv::Str;
using Builtin = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);

// The console hook is a plain function without a context argument, so the running test's log is
// reached through this pointer; while it is null, Capture drops the text.
std::string* s_log = nullptr;
void Capture(const char* text) {
    if (s_log) *s_log += text;
}

// A value as the rows write it: 1, "text", true, undefined, [a, b].
std::string Show(const RValue& v) {
    char buffer[64];
    // The kind is part of the comparison: a row expecting 1 fails on a boolean, which shows as
    // true, and a kind without a case here shows as its number.
    switch (KindOf(v)) {
    // Ten significant digits print 0.5 and 45 without trailing zeros and still hold 4294967295,
    // the largest colour the rows expect, in full.
    case KIND_NUMBER: std::snprintf(buffer, sizeof buffer, "%.10g", v.val); return buffer;
    case KIND_BOOL: return v.val != 0 ? "true" : "false";
    case KIND_STRING: return std::string("\"") + (testvalues::TextOf(v) ? testvalues::TextOf(v) : "") + "\"";
    case KIND_UNDEFINED: return "undefined";
    case KIND_OBJECT: return "object";
    case KIND_ARRAY: {
        std::string out = "[";
        // Elements go through Show again, so strings inside arrays keep their quotes, as in [0,
        // ""].
        for (int32_t i = 0; i < v.pArray->m_length; ++i) out += (i ? ", " : "") + Show(v.pArray->m_pArray[i]);
        return out + "]";
    }
    default: return "kind " + std::to_string(KindOf(v));
    }
}

// Joins the entries, read as strings, with commas and no quotes. A list that does not exist gives
// the same empty text as an empty one.
std::string ListText(int32_t list) {
    CDS_List* l = g_DSLists.At(list);
    std::string out;
    for (int32_t i = 0; l && i < l->Size(); ++i) out += (i ? "," : "") + std::string(QBGetString(1, l->Get(i), 0));
    return out;
}

// The shared setting of all the tests below. The figure stands at (100, 100), and the coordinates
// in the tests are worked out from there.
struct SkeletonBuiltins : objtest::World {
    void SetUp() override {
        // A failed assertion here leaves SetUp early and the test body is skipped, but TearDown
        // still runs.
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
        // The height of 480 is what the pixel reads rely on when they turn y into 479 - y.
        gltest::ResetDevice(640, 480);
        World::SetUp();
        // The rows' frame numbers go with 30 frames a second: swing lasts one second or 30 frames,
        // wave 1.5 seconds or 45.
        FrameClock_SetFPS(30);
        // With y growing downwards, the figure's body lies above its position, at smaller y: 76 to
        // 100 for a figure at y 100.
        skel::SetYDown(true);
        Sprite_Init();
        m_skeletonSprite = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Data(m_skeletonSprite);
        // release gives the raw pointer to the sprite; without it the smart pointer would free the
        // skeleton at the end of this statement.
        sprite->m_pSkeletonData = skeltest::LoadFixture().release();
        sprite->m_collisionKind = SPRITE_COLLISION_SKELETON;
        // Comes after the skeleton data is set, since that is what gets measured.
        Sprite_MeasureSkeleton(sprite);
        // All four bytes of a pixel are 255, so the bitmap is opaque white whatever the channel
        // order.
        const std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
        m_bitmap = Sprite_AddEmpty();
        Sprite_Data(m_bitmap)->LoadFromPixels(reinterpret_cast<const uint8_t*>(white.data()), 16, 16, 1, 0, false,
                                              false, 0, 0, true);
        Pack::Object o;
        o.name = "o_Figure";
        ASSERT_TRUE(LoadObjects({o}));
        m_self = Place(0, 100, 100);
        m_self->SetSpriteIndex(m_skeletonSprite);
        m_list = MakeList();
        // Hooked up last, so m_log starts empty and holds nothing that the setup printed.
        m_savedHook = ConsoleOutputHook;
        ConsoleOutputHook = Capture;
        s_log = &m_log;
    }
    void TearDown() override {
        // The hook and the pointer go back before the fixture is destroyed, since m_log goes with
        // it.
        ConsoleOutputHook = m_savedHook;
        s_log = nullptr;
        // Besides m_list, this frees the maps that some rows make inline and never destroy.
        DS_FreeAll();
        Sprite_Init();
        FrameClock_SetFPS(60);
        World::TearDown();
    }
    // Makes the list through the script built-in and keeps just its index; List() wraps that index
    // into a typed handle again for each call.
    static int32_t MakeList() {
        Result r;
        F_DsListCreate(r.v, nullptr, nullptr, 0, nullptr);
        return r.v.v32;
    }
    // Calls a built-in as a script would, with m_self as the caller unless another instance is
    // given and with no other instance. The arguments come by value, so the built-in may write to
    // its array without changing the row's values.
    Result Call(Builtin f, std::vector<RValue> args, CInstance* self = nullptr) {
        Result r;
        f(r.v, self ? self : m_self, nullptr, static_cast<int>(args.size()), args.data());
        // The argument values are the test-values helpers' own: not released here.
        return r;
    }
    // Gives the text of the error the call raises; the call's own result is dropped.
    std::string Error(Builtin f, std::vector<RValue> args, CInstance* self) {
        return testbuiltins::ErrorOf([&] { Call(f, std::move(args), self); });
    }
    // Passes the sprite as a typed asset reference rather than a bare number.
    RValue Sprite(int32_t index) const { return testvalues::rv::Bits(KIND_REF, RefType_Encode(REFTYPE_SPRITE, static_cast<uint32_t>(index))); }
    RValue List() const { return testvalues::rv::Bits(KIND_REF, static_cast<int64_t>(DS_MakeHandle(REFTYPE_DS_LIST, m_list).v64)); }

    int32_t m_skeletonSprite = -1, m_bitmap = -1, m_list = -1;
    CInstance* m_self = nullptr;
    std::string m_log;
    decltype(ConsoleOutputHook) m_savedHook = nullptr;  // what other parts of the run had set
};

}  // namespace

// The rows form one running script on m_self: each sees what the earlier ones left, as when "still
// claw" depends on the claw set before it. Positions wrap into swing's one second: -0.25 becomes
// 0.75, which is frame 22.5 and reads as 22, while position 1 reads as frame 0.
TEST_F(SkeletonBuiltins, CallsAnswerAsTheirRowsSay) {
    // Used for a track position; the row after it expects frame 0.
    const double nan = std::nan("");
    struct Row {
        const char* call;
        // A callable rather than a value, so that each call happens in the loop in row order and
        // not while the table is being built.
        std::function<Result()> run;
        // In Show's notation. For the flag slot, colour 0x007FFF with alpha 0.5 reads back as
        // 4278222847, which is 0xFF007FFF: the colour's top byte is full and the alpha is read
        // separately. A slot that does not exist gives 4294967295, or 0xFFFFFFFF.
        const char* expected;
    } rows[] = {
        {"animation_get", [&] { return Call(F_SkeletonAnimationGet, {}); }, "\"swing\""},
        {"animation_get_duration wave", [&] { return Call(F_SkeletonAnimationGetDuration, {Str("wave")}); }, "1.5"},
        {"animation_get_frames wave", [&] { return Call(F_SkeletonAnimationGetFrames, {Str("wave")}); }, "45"},
        {"animation_get_duration nothing", [&] { return Call(F_SkeletonAnimationGetDuration, {Str("nothing")}); }, "0"},
        {"set_ext swing on track 1", [&] { return Call(F_SkeletonAnimationSetExt, {Str("swing"), Number(1)}); }, "1"},
        {"get_ext 1", [&] { return Call(F_SkeletonAnimationGet, {Number(1)}); }, "\"swing\""},
        {"clear 1", [&] { return Call(F_SkeletonAnimationClear, {Number(1)}); }, "0"},
        {"get_ext 1 after the clear", [&] { return Call(F_SkeletonAnimationGet, {Number(1)}); }, "\"\""},
        {"mix", [&] { return Call(F_SkeletonAnimationMix, {Str("swing"), Str("idle"), Number(0.25)}); }, "1"},
        {"set_frame 2.5 takes a whole frame", [&] { return Call(F_SkeletonAnimationSetFrame, {Number(0), Number(2.5)}); }, "0"},
        {"frame after set_frame 2.5", [&] { return Call(F_SkeletonAnimationGetFrame, {Number(0)}); }, "2"},
        {"set_frame 15.9", [&] { return Call(F_SkeletonAnimationSetFrame, {Number(0), Number(15.9)}); }, "0"},
        {"get_position truncates the frame", [&] { return Call(F_SkeletonAnimationGetPosition, {Number(0)}); }, "0.5"},
        {"set_position 1", [&] { return Call(F_SkeletonAnimationSetPosition, {Number(0), Number(1)}); }, "0"},
        {"frame after position 1", [&] { return Call(F_SkeletonAnimationGetFrame, {Number(0)}); }, "0"},
        {"set_position -0.25", [&] { return Call(F_SkeletonAnimationSetPosition, {Number(0), Number(-0.25)}); }, "0"},
        {"frame after position -0.25", [&] { return Call(F_SkeletonAnimationGetFrame, {Number(0)}); }, "22"},
        {"set_position NaN", [&] { return Call(F_SkeletonAnimationSetPosition, {Number(0), Number(nan)}); }, "0"},
        {"frame after position NaN", [&] { return Call(F_SkeletonAnimationGetFrame, {Number(0)}); }, "0"},
        {"set_position of a text", [&] { return Call(F_SkeletonAnimationSetPosition, {Number(0), Str("-0.5")}); }, "0"},
        {"frame after position \"-0.5\"", [&] { return Call(F_SkeletonAnimationGetFrame, {Number(0)}); }, "15"},
        {"is_looping", [&] { return Call(F_SkeletonAnimationIsLooping, {Number(0)}); }, "true"},
        {"is_finished", [&] { return Call(F_SkeletonAnimationIsFinished, {Number(0)}); }, "false"},
        {"is_looping of a bad track", [&] { return Call(F_SkeletonAnimationIsLooping, {Number(7)}); }, "false"},
        {"event frames", [&] { return Call(F_SkeletonAnimationGetEventFrames, {Str("swing"), Str("step")}); }, "[15]"},
        {"no event frames", [&] { return Call(F_SkeletonAnimationGetEventFrames, {Str("idle"), Str("step")}); }, "[-1]"},
        {"attachment_get", [&] { return Call(F_SkeletonAttachmentGet, {Str("arm")}); }, "\"arm\""},
        {"attachment_set -1", [&] { return Call(F_SkeletonAttachmentSet, {Str("arm"), Number(-1)}); }, "1"},
        {"emptied", [&] { return Call(F_SkeletonAttachmentGet, {Str("arm")}); }, "\"\""},
        {"attachment of another skin", [&] { return Call(F_SkeletonAttachmentSet, {Str("arm"), Str("claw")}); }, "1"},
        {"shows claw", [&] { return Call(F_SkeletonAttachmentGet, {Str("arm")}); }, "\"claw\""},
        {"the text -1 is a name", [&] { return Call(F_SkeletonAttachmentSet, {Str("arm"), Str("-1")}); }, "1"},
        {"still claw", [&] { return Call(F_SkeletonAttachmentGet, {Str("arm")}); }, "\"claw\""},
        {"skin_get", [&] { return Call(F_SkeletonSkinGet, {}); }, "\"default\""},
        {"skin_set gold", [&] { return Call(F_SkeletonSkinSet, {Str("gold")}); }, "1"},
        {"skin_get gold", [&] { return Call(F_SkeletonSkinGet, {}); }, "\"gold\""},
        {"slot_colour_set", [&] { return Call(F_SkeletonSlotColourSet, {Str("flag"), Number(0x007FFF), Number(0.5)}); }, "1"},
        {"slot_colour_get", [&] { return Call(F_SkeletonSlotColourGet, {Str("flag")}); }, "4278222847"},
        {"slot_alpha_get", [&] { return Call(F_SkeletonSlotAlphaGet, {Str("flag")}); }, "0.5"},
        {"slot_colour_get of no slot", [&] { return Call(F_SkeletonSlotColourGet, {Str("tail")}); }, "4294967295"},
        {"bone_data_get", [&] { return Call(F_SkeletonBoneDataGet, {Str("arm"), Number(DS_NewMap())}); }, "1"},
        {"bone_data_get of no bone", [&] { return Call(F_SkeletonBoneDataGet, {Str("leg"), Number(DS_NewMap())}); }, "0"},
        {"bone_state_get of no map", [&] { return Call(F_SkeletonBoneStateGet, {Str("arm"), Number(999)}); }, "0"},
        {"num_bounds", [&] { return Call(F_SkeletonGetNumBounds, {}); }, "2"},
        {"bounds 5 of 2", [&] { return Call(F_SkeletonGetBounds, {Number(5)}); }, "[0, \"\"]"},
        {"collision_draw_set", [&] { return Call(F_SkeletonCollisionDrawSet, {Number(1)}); }, "1"},
        {"blend modes off", [&] { return Call(F_DrawGetEnableSkeletonBlendmodes, {}); }, "0"},
        {"unknown animation set", [&] { m_self->i_imageindex = 5; return Call(F_SkeletonAnimationSet, {Str("nothing")}); }, "1"},
        {"image_index reset", [&] { Result r; Result_SetReal(r.v, m_self->i_imageindex); return r; }, "0"},
        {"find_slot answers undefined", [&] { return Call(F_SkeletonFindSlot, {Number(100), Number(90), List()}); }, "undefined"},
        {"slot list", [&] { return Call(F_SkeletonSlotList, {Sprite(m_skeletonSprite), List()}); }, "-1"},
        {"slot data", [&] { return Call(F_SkeletonSlotData, {Sprite(m_skeletonSprite), List()}); }, "1"},
    };
    for (Row& row : rows) EXPECT_EQ(Show(row.run().v), row.expected) << row.call;

    // Without a skeleton the presets stand; outside an instance, a message.
    CInstance* plain = Place(0, 0, 0);
    // This instance has no sprite, so each call must answer its preset instead of failing: 0, an
    // empty name, four zeros, and the same [-1] that an animation without the event gives.
    EXPECT_EQ(Show(Call(F_SkeletonAnimationSet, {Str("idle")}, plain).v), "0");
    EXPECT_EQ(Show(Call(F_SkeletonAnimationGet, {}, plain).v), "\"\"");
    EXPECT_EQ(Show(Call(F_SkeletonGetMinmax, {}, plain).v), "[0, 0, 0, 0]");
    EXPECT_EQ(Show(Call(F_SkeletonAnimationGetEventFrames, {Str("swing"), Str("step")}, plain).v), "[-1]");
    // A plain struct passed where an instance is expected, so the built-in has to tell the two
    // apart before it uses any instance field. The search leaves out the function name in front of
    // the brackets.
    auto* nonInstance = reinterpret_cast<CInstance*>(NewStruct());
    EXPECT_NE(Error(F_SkeletonSkinGet, {}, nonInstance).find("() must be called in an instance context"), std::string::npos);
}

// Each row raises one error and looks for a piece of its text; the calls share the fixture's
// instance and list.
TEST_F(SkeletonBuiltins, MessagesOfBadArgumentsAndOfSpritesThatAreNoSkeletons) {
    const struct {
        const char* what;
        std::function<std::string()> run;
        // A part of the message, exactly as it is raised: skeleton_slot_data, for one, is expected
        // to report under the name skeleton_slot_map.
        const char* message;
    } rows[] = {
        {"skin_create with a number", [&] { return Error(F_SkeletonSkinCreate, {Str("x"), Number(5)}, m_self); },
         "skeleton_skin_create argument 2 incorrect type (number) expecting an Array"},
        {"animation_list of a bitmap", [&] { return Error(F_SkeletonAnimationList, {Sprite(m_bitmap), List()}, m_self); },
         "skeleton_animation_list: Sprite is not a Skeleton"},
        {"slot_data of a bitmap", [&] { return Error(F_SkeletonSlotData, {Sprite(m_bitmap), List()}, m_self); },
         "skeleton_slot_map: Sprite is not a Skeleton"},
        {"set_frame of a text that is no whole number",
         [&] { return Error(F_SkeletonAnimationSetFrame, {Number(0), Str("-1")}, m_self); },
         "argument 2 incorrect type (string) expecting a Number (QBGI32)"},
        {"a list that is not there", [&] { return Error(F_SkeletonSkinList, {Sprite(m_skeletonSprite), Number(77)}, m_self); },
         "Data structure with index does not exist."},
        {"custom attachment twice",
         [&] {
             // The first creation succeeds and makes the name taken; the identical second call is
             // the one whose error is checked.
             Call(F_SkeletonAttachmentCreate, {Str("patch"), Sprite(m_bitmap), Number(0), Number(0), Number(0), Number(1), Number(1), Number(0)});
             return Error(F_SkeletonAttachmentCreate, {Str("patch"), Sprite(m_bitmap), Number(0), Number(0), Number(0), Number(1), Number(1), Number(0)}, m_self);
         },
         "Custom attachment with name 'patch' already exists"},
    };
    for (const auto& row : rows) EXPECT_NE(row.run().find(row.message), std::string::npos) << row.what;
    // A valid call after the failing ones. The whole text is compared, so the list must hold these
    // three names in this order and nothing from the refused calls.
    Call(F_SkeletonAnimationList, {Sprite(m_skeletonSprite), List()});
    EXPECT_EQ(ListText(m_list), "swing,idle,wave");
}

TEST_F(SkeletonBuiltins, CustomAttachmentsReplaceAndDestroyInOrderAndSkinsCopyWithTheInstance) {
    // Create and replace take the same arguments, so one helper serves both and the built-in is
    // passed in.
    auto create = [&](const char* name, Builtin f) {
        return Show(Call(f, {Str(name), Sprite(m_bitmap), Number(0), Number(0), Number(0), Number(1), Number(1), Number(0)}).v);
    };
    EXPECT_EQ(create("a", F_SkeletonAttachmentCreate), "1");
    EXPECT_EQ(create("b", F_SkeletonAttachmentCreate), "1");
    EXPECT_EQ(create("c", F_SkeletonAttachmentCreate), "1");
    CSkeletonInstance* state = m_self->GetSkeletonAnimation();
    Call(F_SkeletonAttachmentSet, {Str("arm"), Str("a")});
    // Kept for comparison alone: once the attachment is replaced, this pointer must not be
    // followed.
    skel::Attachment* first = state->m_pSkeleton->FindSlot("arm")->attachment;
    EXPECT_EQ(create("a", F_SkeletonAttachmentReplace), "1");
    // The name stays "a" through the replacement, so comparing pointers is what shows that the
    // slot has moved to the new attachment.
    EXPECT_NE(state->m_pSkeleton->FindSlot("arm")->attachment, first) << "the slot shows the new one at once";
    EXPECT_EQ(Show(Call(F_SkeletonAttachmentGet, {Str("arm")}).v), "\"a\"");
    EXPECT_EQ(Show(Call(F_SkeletonAttachmentDestroy, {Str("a")}).v), "undefined");
    // Destroying an attachment that a slot shows must also empty the slot.
    EXPECT_EQ(Show(Call(F_SkeletonAttachmentGet, {Str("arm")}).v), "\"\"");
    // Fatal on failure because the next lines index the vector. Of a, b and c, with a replaced and
    // then destroyed, b and c remain in the order they were made.
    ASSERT_EQ(state->m_customAttachments.size(), 2u);
    EXPECT_EQ(state->m_customAttachments[0]->name, "b");
    EXPECT_EQ(state->m_customAttachments[1]->name, "c");
    EXPECT_EQ(Show(Call(F_SkeletonAttachmentExists, {Str("a")}).v), "false");
    // Destroying an unknown name raises no error; it leaves a line in the log.
    Call(F_SkeletonAttachmentDestroy, {Str("a")});
    EXPECT_NE(m_log.find("skeleton_attachment_destroy: Attempted to destroy non-existant attachment 'a'"), std::string::npos);

    // A cropped frame is used, with a warning.
    TPE cropped{0, 0, 8, 8, 4, 4, 8, 8, 16, 16, Sprite_Data(m_bitmap)->m_ppEntries[0]->texture};
    TPE* list[1] = {&cropped};
    // A sprite on the stack that has no index, so the instance state's method is called directly
    // instead of the built-in.
    CSprite crop;
    crop.m_pName = "spr_crop";
    crop.m_ppEntries = list;
    crop.m_entryCount = 1;
    crop.m_numb = 1;
    state->CreateAttachmentFromSprite("d", &crop, 0, 0xFFFFFF, false, 0, 0, 1, 1, 0, 1);
    EXPECT_NE(m_log.find("WARNING: Sprite 'spr_crop' is cropped, sprites used by Spine must be uncropped"), std::string::npos);
    // The entry list is a local array, so it is detached before the sprite's destructor runs.
    crop.m_ppEntries = nullptr;
    crop.m_entryCount = 0;

    // A script-made skin is applied (the result stays -1) and copies share it.
    SkeletonSkin* skin = state->CreateSkin("mix", {"gold", "default", "silver"});
    EXPECT_NE(m_log.find("Skin silver not found in skeleton"), std::string::npos);
    EXPECT_EQ(Show(Call(F_SkeletonSkinSet, {testvalues::rv::ObjectValue(skin)}).v), "-1");
    EXPECT_EQ(Show(Call(F_SkeletonSkinGet, {}).v), "\"mix\"");
    // One reference for each instance state showing the skin: 1 now, 2 once the instance is
    // copied, and back to 1 when m_self turns to gold while the copy keeps "mix".
    EXPECT_EQ(skin->m_refCount, 1);
    Result made = Call(F_InstanceCopy, {Number(0)});
    CInstance* copy = Instance_FindById(made.v.v32);
    // Fatal on failure, as the lines below read through both pointers.
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->m_pSkeletonAnim, nullptr);
    EXPECT_EQ(copy->m_pSkeletonAnim->GetSkinName(), "mix");
    EXPECT_EQ(skin->m_refCount, 2);
    // The copy has a skeleton state of its own; what the two share is the skin.
    EXPECT_NE(copy->m_pSkeletonAnim, m_self->m_pSkeletonAnim);
    Call(F_SkeletonSkinSet, {Str("gold")});
    EXPECT_EQ(skin->m_refCount, 1);
}

TEST_F(SkeletonBuiltins, CollisionKind3TestsTheBoundingBoxPolygons) {
    // At (100, 100): the hitbox covers 92..108 x 76..100, the arm's box
    // 100..120 x 77..83.
    m_self->RefreshCollisionShape(true);
    // The box is the union of the two polygons: left 92, top 76 and bottom 100 come from the
    // hitbox, right 120 from the arm. The corner right of 108 and below 83 belongs to the box but
    // to neither polygon, and the rows marked as empty corner aim there.
    EXPECT_FLOAT_EQ(m_self->i_bbox.left, 92);
    EXPECT_FLOAT_EQ(m_self->i_bbox.right, 120);
    EXPECT_FLOAT_EQ(m_self->i_bbox.top, 76);
    EXPECT_FLOAT_EQ(m_self->i_bbox.bottom, 100);
    enum Shape { kRectangle, kLine, kEllipse };
    const struct {
        const char* what;
        Shape shape;
        // Left, top, right and bottom for the rectangle and ellipse; the two end points for the
        // line.
        float a, b, c, d;
        bool hit;
    } shapes[] = {
        {"rectangle across the body", kRectangle, 80, 90, 95, 95, true},
        {"rectangle in the box's empty corner", kRectangle, 112, 88, 118, 98, false},
        {"line through the arm", kLine, 115, 70, 115, 90, true},
        {"line in the empty corner", kLine, 112, 90, 118, 95, false},
        {"ellipse on the body", kEllipse, 96, 80, 104, 90, true},
        {"ellipse in the empty corner", kEllipse, 110, 88, 119, 99, false},
    };
    for (const auto& s : shapes) {
        const bool hit = s.shape == kRectangle ? m_self->CollisionRectangle(true, s.a, s.b, s.c, s.d)
                         : s.shape == kLine    ? m_self->CollisionLine(true, s.a, s.b, s.c, s.d)
                                               : m_self->CollisionEllipse(true, s.a, s.b, s.c, s.d);
        EXPECT_EQ(hit, s.hit) << s.what;
    }
    EXPECT_TRUE(m_self->CollisionPoint(true, 100, 90));
    // (115, 95) is inside the box but outside both polygons, so a test of the box alone would
    // wrongly answer true.
    EXPECT_FALSE(m_self->CollisionPoint(true, 115, 95));
    // The skeleton's own ellipse test: an ellipse of no width or no height
    // holds no pixel, as the bitmap sprite's test has it.
    const struct {
        const char* what;
        float box[4];
        bool hit;
    } ellipses[] = {
        {"no width across the body", {100, 80, 100, 95}, false},
        {"no height across the body", {95, 90, 105, 90}, false},
        {"two pixels wide across the body", {99, 80, 101, 95}, true},
    };
    for (const auto& e : ellipses) {
        // Asks the skeleton state itself, giving the place (100, 100), unit scale and no rotation
        // as arguments, so the instance's own box plays no part.
        EXPECT_EQ(m_self->GetSkeletonAnimation()->CollideEllipse(e.box, 0, 100, 100, 1, 1, 0), e.hit) << e.what;
    }

    // Another skeleton: edges crossing count, containment alone does not.
    CInstance* other = Place(0, 110, 110);
    other->SetSpriteIndex(m_skeletonSprite);
    EXPECT_TRUE(Collision_Instance(m_self, other, true));
    CInstance* far = Place(0, 300, 300);
    far->SetSpriteIndex(m_skeletonSprite);
    EXPECT_FALSE(Collision_Instance(m_self, far, true));
    // A plain box sprite: the boxes meeting is the collision, even in the
    // skeleton box's empty corner (112..118 x 88..94).
    Sprite_Data(m_bitmap)->m_collisionKind = SPRITE_COLLISION_BOX;
    CInstance* crate = Place(0, 112, 88);
    crate->SetSpriteIndex(m_bitmap);
    // 16 pixels times 0.375 is 6, so the crate covers 112..118 x 88..94, wholly in the empty
    // corner.
    crate->SetImageXScale(0.375f);
    crate->SetImageYScale(0.375f);
    EXPECT_TRUE(Collision_Instance(m_self, crate, true));
    // Asked both ways round, because the skeleton may be either the first or the second instance
    // and the answer must not depend on it.
    EXPECT_TRUE(Collision_Instance(crate, m_self, true));
    // Past the skeleton box's right edge at 120, so not even the boxes meet.
    crate->SetPosition(130, 88);
    EXPECT_FALSE(Collision_Instance(m_self, crate, true));
    // The kind belongs to the sprite, not to the crate, and the block below needs the bitmap to be
    // precise.
    Sprite_Data(m_bitmap)->m_collisionKind = SPRITE_COLLISION_PRECISE;
    // A precise bitmap: its pixels inside a polygon.
    const float none[4] = {0, 0, 0, 0};
    Sprite_Data(m_bitmap)->CollisionMask(true, 0, none, 1, 0);
    CInstance* block = Place(0, 95, 85);
    block->SetSpriteIndex(m_bitmap);
    // The block covers 95..111 x 85..101 and so has pixels in the hitbox.
    EXPECT_TRUE(Collision_Instance(m_self, block, true));
    // From (110, 88) the block still overlaps the skeleton's box, but it starts right of the
    // body's edge at 108 and below the arm's at 83, so no pixel is inside a polygon.
    block->i_x = 110;
    block->i_y = 88;
    // The position was written straight into the fields, so the box has to be marked stale here;
    // otherwise the test would go on using the old place.
    block->m_Instflags |= INSTANCE_BBOX_DIRTY;
    EXPECT_FALSE(Collision_Instance(m_self, block, true));
}

// Off whole pixels the ellipse test places the skeleton at its rounded
// position, and with the integer-collision option the rectangle test takes
// the rectangle rounded; at x the arm's box covers x..x + 20 by 77..83.
TEST_F(SkeletonBuiltins, SkeletonShapeTestsRoundThePositionAndTheRectangle) {
    const struct {
        const char* what;
        bool integer;
        float x;
        // True runs the ellipse test, false the rectangle test.
        bool ellipse;
        // In the rectangle rows, the arm ends at 120.3 for x 100.3, so a left edge of 120.4 misses
        // until it is rounded to 120. For x 100.6 it ends at 120.6, so 120.55 hits until it is
        // rounded to 121.
        float a, b, c, d;
        bool hit;
    } rows[] = {
        // The ellipse test samples whole pixels: placed at 101 rather than
        // 100.6, the body covers the pixels of 93..109, not of 92.6..108.6.
        {"ellipse at the body's left edge from 100.6, placed at 101", false, 100.6f, true, 89, 90, 93, 94, false},
        {"ellipse at the body's right edge from 100.6, placed at 101", false, 100.6f, true, 109, 90, 113, 94, true},
        {"the same ellipse with the option", true, 100.6f, true, 109, 90, 113, 94, true},
        {"the same ellipse from 100.4, placed at 100", false, 100.4f, true, 109, 90, 113, 94, false},
        {"rectangle just past the arm's edge", false, 100.3f, false, 120.4f, 78, 125, 82, false},
        {"the rectangle rounded onto the arm with the option", true, 100.3f, false, 120.4f, 78, 125, 82, true},
        {"a rectangle rounded off the arm with the option", true, 100.6f, false, 120.55f, 78, 125, 82, false},
        {"the same rectangle without the option", false, 100.6f, false, 120.55f, 78, 125, 82, true},
    };
    for (const auto& r : rows) {
        g_IntegerCollision = r.integer;
        m_self->SetPosition(r.x, 100);
        const bool hit = r.ellipse ? m_self->CollisionEllipse(true, r.a, r.b, r.c, r.d)
                                   : m_self->CollisionRectangle(true, r.a, r.b, r.c, r.d);
        EXPECT_EQ(hit, r.hit) << r.what;
    }
    // The option is a global that later tests would inherit. The loop's checks do not stop the
    // test on failure, so this line is reached even then.
    g_IntegerCollision = false;
}

// The pose is that of the image index wrapped into the length of the
// track-0 animation (swing: 30 frames, the arm straight up at 15).
TEST_F(SkeletonBuiltins, FindSlotListsTheSlotsUnderThePointTopmostFirst) {
    const struct {
        float frame, x, y;
        // Slot names topmost first. Bounding-box slots are listed along with the slots that draw
        // something, which is why the arm appears as "armbox,arm".
        const char* slots;
    } rows[] = {
        {0, 100, 90, "hitbox,body"},      // body under its bounding box
        {0, 110, 80, "armbox,arm"},       // the arm over the body's corner? no: right of the body
        {0, 88, 92, "cape"},              // the mesh
        {0, 92, 90, ""},                  // on the body's edge: strict tests miss
        {0, 300, 300, ""},
        {0, 100, 65, ""},                 // above the body while the arm lies flat
        {15, 100, 65, "armbox,arm"},      // the arm raised
        {-15, 100, 65, "armbox,arm"},     // wraps to 15
        {45, 100, 65, "armbox,arm"},      // wraps to 15
        {-30, 100, 65, ""},               // wraps to 0
    };
    for (const auto& r : rows) {
        // Setting the index alone must be enough to change the pose; no step of the game runs
        // between the rows.
        m_self->i_imageindex = r.frame;
        // All rows use the same list and compare all of it, so the built-in must empty it first:
        // the empty result at (92, 90) follows a row that left "cape" there.
        Call(F_SkeletonFindSlot, {Number(r.x), Number(r.y), List()});
        EXPECT_EQ(ListText(m_list), r.slots) << "frame " << r.frame << " at " << r.x << "," << r.y;
    }
}

// The image index is read as scripts read it, rescaled when the frame count
// of the track-0 animation changes (here with the sprite's speed): swing
// played once, at 45 of 60 frames the arm stands at 45 degrees, and stays
// there at 22.5 of 30 (not 45 wrapped to 15, stepped back past the start).
TEST_F(SkeletonBuiltins, FindSlotReadsTheImageIndexRescaledWhenTheFrameCountChanges) {
    CSprite* sprite = Sprite_Data(m_skeletonSprite);
    // At 60 frames a second, the one-second swing counts 60 frames. The figure below gets its
    // sprite after this change.
    sprite->m_playbackSpeed = 60;
    CInstance* figure = Place(0, 100, 100);
    figure->SetSpriteIndex(m_skeletonSprite);
    // The 0 turns looping off, so the index is not wrapped.
    Call(F_SkeletonAnimationSet, {Str("swing"), Number(0)}, figure);
    figure->i_imageindex = 45;
    // The arm turns about (100, 80), and this point lies 7 right of it and 7 up, on the 45-degree
    // line where the arm stands at 0.75 seconds.
    Call(F_SkeletonFindSlot, {Number(107), Number(73), List()}, figure);
    EXPECT_EQ(ListText(m_list), "armbox,arm");
    // The count drops to 30 frames, so index 45 has to become 45 * 30 / 60 = 22.5, which is still
    // 0.75 seconds and the same pose.
    sprite->m_playbackSpeed = 30;
    Call(F_SkeletonFindSlot, {Number(107), Number(73), List()}, figure);
    EXPECT_EQ(ListText(m_list), "armbox,arm");
    // The rescaled value must be written back to the instance, not just used for the pose.
    EXPECT_FLOAT_EQ(figure->i_imageindex, 22.5f);
}

// sprite_get_info's skeleton members, and the duration particles of the
// sprite animate by.
TEST_F(SkeletonBuiltins, SpriteInfoListsTheSkeletonsPartsAndParticlesTakeItsFirstAnimation) {
    Result info = Call(F_SpriteGetInfo, {Sprite(m_skeletonSprite)});
    // Fatal on failure, since the result is read as an object from here on.
    ASSERT_EQ(info.Kind(), KIND_OBJECT);
    CObjectBase* o = info.v.pObj;
    const struct { const char* member; const char* expected; } rows[] = {
        {"type", "2"},
        {"num_atlas", "1"},
        {"premultiplied", "false"},
        {"animation_names", "[\"swing\", \"idle\", \"wave\"]"},
        {"skin_names", "[\"default\", \"gold\"]"},
    };
    for (const auto& r : rows) {
        RValue* v = o->FindVariable(r.member);
        ASSERT_NE(v, nullptr) << r.member;
        EXPECT_EQ(Show(*v), r.expected) << r.member;
    }
    // Every bone has a parent member, undefined for the root.
    RValue* bones = o->FindVariable("bones");
    ASSERT_NE(bones, nullptr);
    ASSERT_EQ(KindOf(*bones), KIND_ARRAY);
    ASSERT_EQ(bones->pArray->m_length, 3);
    // The bones form a chain with each parent ahead of its child: the second hangs from the root
    // and the third from the body.
    const char* const parents[] = {"undefined", "\"root\"", "\"body\""};
    for (int i = 0; i < 3; ++i) {
        RValue* parent = bones->pArray->m_pArray[i].pObj->FindVariable("parent");
        ASSERT_NE(parent, nullptr) << i;
        EXPECT_EQ(Show(*parent), parents[i]) << i;
    }
    RValue* slots = o->FindVariable("slots");
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(KindOf(*slots), KIND_ARRAY);
    ASSERT_EQ(slots->pArray->m_length, 8);
    // Slots keep the skeleton's order, and the arm is the fifth. Its attachments are listed across
    // skins, so "claw" appears although the default skin shows "arm".
    CObjectBase* arm = slots->pArray->m_pArray[4].pObj;
    EXPECT_EQ(Show(*arm->FindVariable("name")), "\"arm\"");
    EXPECT_EQ(Show(*arm->FindVariable("attachments")), "[\"arm\", \"claw\"]");
    // The first animation is swing, at one second; wave would give 1.5.
    EXPECT_FLOAT_EQ(Particle_SkeletonFirstAnimationDuration(m_skeletonSprite), 1.0f);
}

// draw_skeleton_time poses by seconds, draw_skeleton_instance draws a copy of
// the instance's state (its hidden arm stays hidden) at the frame and place
// given, draw_skeleton_collision draws the bounds in the draw colour; each at
// the position given, read back from llvmpipe.
TEST_F(SkeletonBuiltins, DrawTimeInstanceAndCollisionDrawWhereTheirArgumentsPutThem) {
    constexpr uint32_t kBody = 0xFF8040, kArm = 0x0080FF, kWhite = 0xFFFFFF;
    const Pack::SkeletonSource source = Pack::MakeSkeletonFixture();
    // The fixture's page is uploaded as a real texture of 64 by 64 pixels at four bytes each, so
    // the drawn colours can be read back.
    const int32_t texture = Texture_CreateFromPixels(64, 64, source.page.rgba.data(), 64 * 64 * 4, 6, 0);
    ASSERT_GE(texture, 0);
    // Static because the sprite keeps a pointer to the list, which must not go away with this
    // function's stack.
    static TPE entry;
    static TPE* entries[1];
    entry = TPE{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, static_cast<int16_t>(texture)};
    entries[0] = &entry;
    const int32_t index = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Data(index);
    sprite->m_ppEntries = entries;  // not owned: left alone when the sprite goes
    sprite->m_entryCount = 1;
    // Loaded after the entry is in place, because the loader is given the sprite as well.
    sprite->m_pSkeletonData = skeltest::Load(source, sprite).release();
    Sprite_MeasureSkeleton(sprite);
    m_self->SetSpriteIndex(index);
    // Fetched after the sprite change, so that it is the state for the new skeleton.
    CSkeletonInstance* state = m_self->GetSkeletonAnimation();
    ASSERT_NE(state, nullptr);
    // Hides the arm in this instance's state alone. The rows that draw by sprite and time still
    // show the arm, while those that draw from the instance must not.
    state->SetAttachment("arm", nullptr, false);
    gltest::ResetSurfacesAndCamera();
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_SetAlpha(1);
    const RValue white = Number(0xFFFFFF);
    struct Probe {
        int32_t x, y;
        uint32_t colour;  // 0: nothing drawn
    };
    const struct {
        const char* what;
        Builtin f;
        std::vector<RValue> args;
        std::vector<Probe> probes;
    } rows[] = {
        // 0.5 s of swing: the arm straight up above the body at (200, 100).
        {"time 0.5 s", F_DrawSkeletonTime,
         {Sprite(index), Str("swing"), Str("default"), Number(0.5), Number(200), Number(100), Number(1), Number(1),
          Number(0), white, Number(1)},
         {{200, 88, kBody}, {200, 65, kArm}, {215, 80, 0}}},
        {"time 0", F_DrawSkeletonTime,
         {Sprite(index), Str("swing"), Str("default"), Number(0), Number(200), Number(100), Number(1), Number(1),
          Number(0), white, Number(1)},
         {{215, 80, kArm}, {200, 65, 0}}},
        // The instance's copy at (300, 300): body drawn, the arm hidden as
        // the instance has it, whatever the frame.
        {"instance", F_DrawSkeletonInstance,
         {Number(m_self->i_id), Str("swing"), Str("default"), Number(0), Number(300), Number(300), Number(1), Number(1),
          Number(0), white, Number(1)},
         {{300, 288, kBody}, {315, 280, 0}, {300, 265, 0}}},
        // The instance's own sprite drawn by draw_self and draw_sprite_ext
        // takes the instance's state: the arm hidden.
        {"draw_self", F_DrawSelf, {}, {{100, 88, kBody}, {115, 80, 0}}},
        {"draw_sprite_ext of its own sprite", F_DrawSpriteExt,
         {Sprite(index), Number(0), Number(500), Number(300), Number(1), Number(1), Number(0), white, Number(1)},
         {{500, 288, kBody}, {515, 280, 0}}},
        // Box 92..120 x 76..100 about (100, 100), moved to (400, 200); the
        // colour argument gives way to the draw colour.
        {"collision", F_DrawSkeletonCollision,
         {Sprite(index), Str("swing"), Number(0), Number(400), Number(200), Number(1), Number(1), Number(0),
          Number(0x0000FF)},
         {{392, 190, kWhite}, {410, 177, kWhite}, {410, 190, 0}, {92, 90, 0}}},
    };
    for (const auto& row : rows) {
        // Cleared to black before each row, so that a probe expecting nothing cannot pick up an
        // earlier row's drawing.
        GR_Clear(0xFF000000u, 0, 3, 1.0f);
        VertexBatch_Flush();
        Call(row.f, row.args);
        // Drawing is batched, so the vertices have to be sent before the pixels are read.
        VertexBatch_Flush();
        for (const Probe& p : row.probes) {
            // GL counts rows from the bottom, so y 88 on the 480-high surface is row 391. The mask
            // drops the alpha byte.
            const uint32_t got = gltest::GLPixel(p.x, 479 - p.y) & 0xFFFFFF;
            // Each of the three colour channels may differ by up to 6, which leaves room for
            // rounding in blending and sampling.
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8)
                near = near && std::abs(static_cast<int32_t>(got >> shift & 0xFF) -
                                        static_cast<int32_t>(p.colour >> shift & 0xFF)) <= 6;
            EXPECT_TRUE(near) << row.what << " at " << p.x << "," << p.y << ": " << std::hex << got;
        }
    }
    // Frames are whole: 2.5 draws as 2, not between 2 and 3 (the arm shown
    // again; draw_skeleton by an instance of another sprite: a temporary state).
    state->SetAttachment("arm", "arm", false);
    // An instance without a sprite, so draw_skeleton cannot fall back on the state of the one it
    // is called from.
    CInstance* other = Place(0, 0, 0);
    const struct {
        const char* what;
        std::function<void(double)> draw;
    } framed[] = {
        {"draw_skeleton",
         [&](double frame) {
             Call(F_DrawSkeleton, {Sprite(index), Str("swing"), Str("default"), Number(frame), Number(200), Number(100),
                                   Number(1), Number(1), Number(0), white, Number(1)}, other);
         }},
        {"draw_skeleton_instance",
         [&](double frame) {
             Call(F_DrawSkeletonInstance, {Number(m_self->i_id), Str("swing"), Str("default"), Number(frame),
                                           Number(300), Number(300), Number(1), Number(1), Number(0), white, Number(1)});
         }},
        {"draw_skeleton_collision",
         [&](double frame) {
             Call(F_DrawSkeletonCollision, {Sprite(index), Str("swing"), Number(frame), Number(400), Number(200),
                                            Number(1), Number(1), Number(0), white});
         }},
    };
    for (const auto& row : framed) {
        // Records the vertex bytes that one draw sends, which shows pose differences too small for
        // a few pixel probes.
        auto vertices = [&](double frame) {
            std::vector<VertexBatchRecord> records;
            // Sends whatever is still pending, so that it does not end up in this recording.
            VertexBatch_Flush();
            VertexBatch_SetRecorder(&records);
            row.draw(frame);
            // Flushed while the recorder is still set; otherwise the draw's last vertices would be
            // missing from the records.
            VertexBatch_Flush();
            // The recorder points to a local vector, so it has to be taken off before the lambda
            // returns.
            VertexBatch_SetRecorder(nullptr);
            std::vector<uint8_t> bytes;
            for (const VertexBatchRecord& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
            return bytes;
        };
        const std::vector<uint8_t> two = vertices(2);
        // Without this check, a built-in that draws nothing would pass the comparison of 2.5 with
        // 2.
        EXPECT_FALSE(two.empty()) << row.what;
        EXPECT_EQ(vertices(2.5), two) << row.what;
        // Frame 3 must differ, which shows that the frame argument has an effect at all.
        EXPECT_NE(vertices(3), two) << row.what;
    }
    // Emptied so that the whole log can be compared below; the message must be the one thing the
    // call prints.
    m_log.clear();
    Call(F_DrawSkeletonInstance, {Number(99999), Str("swing"), Str("default"), Number(0), Number(0), Number(0),
                                  Number(1), Number(1), Number(0), white, Number(1)});
    EXPECT_EQ(m_log, "skeleton_draw_instance: could not find specified instance 99999\n");
    GR_Draw_SetColour(0);
    Sprite_Init();  // the skeleton goes before its page's texture
    Texture_Free(texture);
}
