// Vertex formats built by the script built-ins: offsets, strides, usage
// indices, ids, the messages of misuse, the information struct, and the
// vertex batch laying out vertices by a format's stride.
#include "runtime/Files/Function/Function_TestCall.h"

#include "Code/Code_Function.h"
#include "Buffer/Buffer_Vertex.h"
#include "Code/Code_Variable.h"
#include "Function/Function_MathBuiltins.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"
#include "Instance/Instance_GC.h"
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fntest::A;

// Runs the format built-ins by name through a table that holds only them, as a script would. The
// format under construction sits in the global g_VertexFormatBuilder, shared by the whole process,
// so both SetUp and TearDown clear it.
struct VertexFormats : fntest::BuiltinTest {
    testbuiltins::BuiltinTableSwap table;

    // The base fixture goes first, then the table is emptied and filled with the vertex format
    // rows. A format still open from earlier would make the test's first vertex_format_begin raise
    // "still creating another one".
    void SetUp() override {
        BuiltinTest::SetUp();
        table.Empty();
        VertexFormat_InitFunctions();
        if (g_VertexFormatBuilder.format) {
            VertexFormat_Delete(g_VertexFormatBuilder.format);
            // The pointer is cleared together with the delete; a stale one would be deleted a
            // second time in TearDown.
            g_VertexFormatBuilder = {nullptr, 0};
        }
    }
    // Undoes SetUp in reverse: the open format goes, then the test's values, and the previous
    // table comes back last. A test that stops between begin and end leaves its format to be
    // deleted here.
    void TearDown() override {
        if (g_VertexFormatBuilder.format) {
            VertexFormat_Delete(g_VertexFormatBuilder.format);
            g_VertexFormatBuilder = {nullptr, 0};
        }
        BuiltinTest::TearDown();
        table.Restore();
    }

    // Finds the row by name and calls it through the table; a raised error propagates to the
    // caller. The result sits in the fixture's deque, where adding cells leaves earlier references
    // valid, so a handle can still be read after further calls.
    RValue& Named(const char* name, const std::vector<A>& list = {}) {
        int row = -1;
        EXPECT_TRUE(FindFunctionId(name, &row)) << name;
        RValue* result = Keep(RValue{});
        RValue_SetUndefined(result);
        CallBuiltinRow(row, *result, nullptr, nullptr, static_cast<int>(list.size()), Args(list));
        return *result;
    }
    std::string Error(const char* name, const std::vector<A>& list = {}) {
        return testbuiltins::ErrorOf([&] { Named(name, list); });
    }
    // Begins a format, runs the add built-ins and ends it; the format's id.
    uint32_t Build(const std::vector<std::string>& adds) {
        // The ended handle packs two halves: the reference type in the upper 32 bits and the id in
        // the lower 32, which is what VertexFormat_Find takes. The add built-ins get no arguments
        // here, so vertex_format_add_custom has to go through Named instead.
        Named("vertex_format_begin");
        for (const std::string& add : adds) Named(add.c_str());
        const RValue& handle = Named("vertex_format_end");
        EXPECT_EQ(KindOf(handle), KIND_REF);
        EXPECT_EQ(static_cast<int32_t>(handle.v64 >> 32), REFTYPE_VERTEX_FORMAT);
        return static_cast<uint32_t>(handle.v32);
    }
};

// Each offset is the sum of the sizes before it. A 3D position takes 12 bytes, a colour 4 and a
// texture coordinate 8, giving 0, 12, 16 and a stride of 24; a 2D position (8) and a normal (12)
// give 0, 8 and 20.
TEST_F(VertexFormats, ElementsArePackedWithoutGapsAndCountTheirUsages) {
    struct Case {
        std::vector<std::string> adds;
        std::vector<int32_t> offsets;
        int32_t stride;
    };
    const Case cases[] = {
        {{"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_textcoord"}, {0, 12, 16}, 24},
        {{"vertex_format_add_position", "vertex_format_add_normal"}, {0, 8}, 20},
    };
    for (const Case& c : cases) {
        const VertexFormat* f = VertexFormat_Find(Build(c.adds));
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->elementCount, static_cast<int32_t>(c.offsets.size()));
        for (size_t i = 0; i < c.offsets.size(); ++i) EXPECT_EQ(f->elements[i].offset, c.offsets[i]);
        EXPECT_EQ(f->stride, c.stride);
    }

    Named("vertex_format_begin");
    Named("vertex_format_add_colour");
    Named("vertex_format_add_color");
    Named("vertex_format_add_textcoord");
    Named("vertex_format_add_custom", {VERTEX_TYPE_FLOAT2, 5});  // kept as a texture coordinate
    Named("vertex_format_add_texcoord");
    const RValue& handle = Named("vertex_format_end");
    const VertexFormat* f = VertexFormat_Find(static_cast<uint32_t>(handle.v32));
    ASSERT_NE(f, nullptr);
    // The usage index counts earlier elements of the same usage, not the position in the format.
    // The two colours get 0 and 1, and the three texture coordinates 0, 1, 2, the custom element
    // being the middle one.
    const int32_t usages[] = {2, 2, 4, 4, 4}, indices[] = {0, 1, 0, 1, 2};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(f->elements[i].usage, usages[i]) << i;
        EXPECT_EQ(f->gl[i].usageIndex, indices[i]) << i;
        EXPECT_EQ(f->elements[i].bit, 1u << i);
    }
    // Colours are normalised unsigned bytes, so a channel value of 255 reaches the shader as 1.0;
    // texture coordinates are two plain floats.
    EXPECT_EQ(f->gl[0].glType, static_cast<uint32_t>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(f->gl[0].normalised, 1);
    EXPECT_EQ(f->gl[2].glType, static_cast<uint32_t>(GL_FLOAT));
    EXPECT_EQ(f->gl[2].components, 2);
    // The mask has one bit per usage number however often it occurs: usages 2 and 4 give 4 + 16 =
    // 20 for five elements.
    EXPECT_EQ(f->usageMask, (1u << 2) | (1u << 4));
}

// An id is 0x1000000 plus a running number in the low 24 bits. The number comes from a count of
// ended formats that deleting doesn't lower, so the last id's number plus one equals
// VertexFormat_Count.
TEST_F(VertexFormats, IdsCountEveryEndedFormatAndAreNeverReused) {
    const uint32_t first = Build({"vertex_format_add_position"});
    const uint32_t second = Build({"vertex_format_add_position"});
    EXPECT_EQ(first & 0xFF000000u, 0x1000000u);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(static_cast<int32_t>(second & 0xFFFFFF) + 1, VertexFormat_Count);
    // The reference passes the handle check while the id was handed out.
    EXPECT_TRUE(RefType_HandleExists(REFTYPE_VERTEX_FORMAT, static_cast<int32_t>(second)));
    // This id is next in line but not handed out yet; the last Build of this test receives exactly
    // it, although the first format's id has been freed by then.
    EXPECT_FALSE(RefType_HandleExists(REFTYPE_VERTEX_FORMAT, static_cast<int32_t>(second + 1)));

    Named("vertex_format_delete", {static_cast<double>(first)});
    EXPECT_EQ(VertexFormat_Find(first), nullptr);
    EXPECT_NE(VertexFormat_Find(second), nullptr);
    Named("vertex_format_delete", {static_cast<double>(first)});  // names none: nothing
    EXPECT_EQ(Build({"vertex_format_add_normal"}), second + 1);
}

// The order matters: the first four errors need no format in progress, the later ones need the one
// begun in between.
TEST_F(VertexFormats, MisuseRaisesTheBuiltinsMessages) {
    EXPECT_EQ(Error("vertex_format_end"), "vertex_format_end(): Can't end format, you haven't started one yet.");
    EXPECT_EQ(Error("vertex_format_add_normal"), "vertex_format_add_normal(): haven't started a new format.");
    EXPECT_EQ(Error("vertex_format_add_custom", {1, 1}), "vertex_format_add_custom(): haven't started a new format.");
    EXPECT_EQ(Error("vertex_format_begin", {1}), "vertex_format_begin(): Illegal argument count");
    Named("vertex_format_begin");
    EXPECT_EQ(Error("vertex_format_begin"),
              "vertex_format_begin(): Can't start a new format, still creating another one.");
    // A refused add leaves the open format as it was. After these three, 32 normals still fit and
    // the ended format counts exactly 32 elements.
    EXPECT_EQ(Error("vertex_format_add_custom", {7, 1}), "vertex_format_add_custom(): illegal types");
    EXPECT_EQ(Error("vertex_format_add_custom", {1, 15}), "vertex_format_add_custom(): illegal usage");
    EXPECT_EQ(Error("vertex_format_add_custom", {1, 0}), "vertex_format_add_custom(): illegal usage");
    // Each element owns one bit of a 32-bit mask, so 32 is the limit and a full format has the
    // mask 0xFFFFFFFF.
    for (int32_t i = 0; i < 32; ++i) Named("vertex_format_add_normal");
    EXPECT_EQ(Error("vertex_format_add_normal"), "vertex_format_add_normal(): Too many elements");
    EXPECT_EQ(Error("vertex_format_add_custom", {1, 1}), "vertex_format_add_custom(): Too many elements");
    const VertexFormat* f = VertexFormat_Find(static_cast<uint32_t>(Named("vertex_format_end").v32));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->elementCount, 32);
    EXPECT_EQ(f->elementMask, 0xFFFFFFFFu);
}

TEST_F(VertexFormats, InformationListsEveryElementUntilTheFormatIsDeleted) {
    Named("vertex_format_begin");
    Named("vertex_format_add_position_3d");
    Named("vertex_format_add_colour");
    RValue* handle = Keep(Named("vertex_format_end"));
    // CallOn takes a plain function pointer, so the lambda can't capture anything and looks its
    // row up itself. The kept handle serves directly as the one-cell argument array.
    RValue& info = CallOn(
        [](RValue& r, CInstance* s, CInstance* o, int argc, RValue* args) {
            int row = -1;
            FindFunctionId("vertex_format_get_info", &row);
            CallBuiltinRow(row, r, s, o, argc, args);
        },
        handle, 1);
    ASSERT_EQ(KindOf(info), KIND_OBJECT);
    auto member = [](CObjectBase* o, const char* name) { return o->FindOwnVar(Variable_GetOrAddSlot(nullptr, name)); };
    EXPECT_EQ(member(info.pObj, "stride")->val, 16.0);
    EXPECT_EQ(member(info.pObj, "num_elements")->val, 2.0);
    const RValue* elements = member(info.pObj, "elements");
    ASSERT_EQ(KindOf(*elements), KIND_ARRAY);
    ASSERT_EQ(elements->pArray->m_length, 2);
    // Elements are listed in the order they were added, so index 1 is the colour: 4 bytes at
    // offset 12, right behind the 3D position, which makes the stride 16.
    CObjectBase* colour = elements->pArray->m_pArray[1].pObj;
    EXPECT_EQ(member(colour, "usage")->val, 2.0);
    EXPECT_EQ(member(colour, "type")->val, 5.0);
    EXPECT_EQ(member(colour, "size")->val, 4.0);
    EXPECT_EQ(member(colour, "offset")->val, 12.0);

    // Another kind of reference is refused; a deleted format has no information.
    RValue other{};
    // The same id under another reference type, so only the type half can be the reason for the
    // refusal.
    other.v64 = RefType_Encode(REFTYPE_BUFFER, static_cast<uint32_t>(handle->v32));
    other.kind = KIND_REF;
    EXPECT_NE(Error("vertex_format_get_info", {A::Kind(KIND_REF, other.v64)}), "");
    // Delete takes a reference as well as the plain number used in the id test. Afterwards the old
    // handle gives undefined, while a reference of the wrong type raises an error.
    Named("vertex_format_delete", {A::Kind(KIND_REF, handle->v64)});
    EXPECT_EQ(KindOf(Named("vertex_format_get_info", {A::Kind(KIND_REF, handle->v64)})), KIND_UNDEFINED);
}

using VertexFormatBatch = GLDeviceTest;

// A format's id is passed to the batch in the same argument as a fixed layout. With 8 bytes of
// position and 4 of colour, three vertices take 3 * 12 = 36 bytes, the distance between the two
// allocations.
TEST_F(VertexFormatBatch, TheBatchLaysOutVerticesByTheFormatsStride) {
    VertexFormat* f = VertexFormat_New();
    VertexFormat_AddElement(f, VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION, 1);
    VertexFormat_AddElement(f, VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR, 2);  // 12 bytes
    const auto id = static_cast<int32_t>(VertexFormat_Register(f));
    VertexFormat_BuildGLDescription(f);
    // Reserving 4096 vertices and giving them back leaves a block large enough for both small
    // allocations. If the second one went into a new block, the pointer difference would mean
    // nothing.
    VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, 4096);  // a block with room
    VertexBatch_Unalloc(4096);
    VertexBatch_Flush();
    const int32_t start = g_VertexBatchCount;
    auto* a = static_cast<uint8_t*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, id, 3));
    auto* b = static_cast<uint8_t*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, id, 3));
    EXPECT_EQ(b - a, 36);
    EXPECT_EQ(g_VertexBatchCount, start);  // both share one draw
    VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, 3);  // another layout draws them first
    EXPECT_EQ(g_VertexBatchCount, start + 1);
    // Submits the last triangles before the format is deleted, so no draw is pending when it goes.
    VertexBatch_Flush();
    VertexFormat_Delete(f);
}

}  // namespace
