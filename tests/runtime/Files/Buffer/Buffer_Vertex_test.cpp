// Vertex buffers: the builder's messages, element order and growth, the fast
// writers, submit (copied in chunks or drawn from a frozen GL buffer), and
// conversion from and updates by binary buffers and other vertex buffers.
#include "runtime/Files/Function/Function_GraphicsTest.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/Buffer_Vertex.h"
#include "Buffer/IBuffer.h"
#include "Graphics_API/CommonOpenGL/GLVertexBuffer.h"
#include "Function/Quibo_Functions.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"
#include "MemoryManager.h"

#include <cstring>

namespace {

using drawtest::A;

struct VertexBuffers : drawtest::DrawTest {
    std::vector<int32_t> binaries;
    int32_t savedFormatCount = VertexFormat_Count;

    void SetUp() override {
        DrawTest::SetUp();
        savedFormatCount = VertexFormat_Count;
        VertexFormat_InitFunctions();
        Buffer_InitFunctions();
    }
    void TearDown() override {
        VertexBuilder_SetChecking(true);
        VertexBuffer_FreeAll();
        // The formats made here go, and ids count from where they were.
        VertexFormat_FreeAll();
        VertexFormat_Count = savedFormatCount;
        for (int32_t b : binaries) Buffer_Delete(b);
        DrawTest::TearDown();
    }
    // A format of the named add built-ins; its reference.
    A Format(const std::vector<const char*>& adds) {
        Named("vertex_format_begin");
        for (const char* add : adds) {
            if (std::strcmp(add, "vertex_format_add_custom") == 0) Named(add, {VERTEX_TYPE_FLOAT4, VERTEX_USAGE_TEXCOORD});
            else Named(add);
        }
        return A::Kind(KIND_REF, Named("vertex_format_end").v64);
    }
    A Create(int size = -1) {
        const RValue& h = size < 0 ? Named("vertex_create_buffer") : Named("vertex_create_buffer_ext", {size});
        EXPECT_EQ(KindOf(h), KIND_REF);
        return A::Kind(KIND_REF, h.v64);
    }
    // The bytes of a binary buffer a built-in made; it is deleted at the end.
    std::vector<uint8_t> Made(const RValue& reference) {
        EXPECT_EQ(KindOf(reference), KIND_REF);
        const int32_t index = reference.v32;
        binaries.push_back(index);
        const IBuffer* b = Buffer_Get(index);
        if (b == nullptr) return {};
        return std::vector<uint8_t>(b->m_pData, b->m_pData + b->m_Size);
    }
    static VertexBuffer* Buf(const A& handle) { return VertexBuffer_Get(static_cast<int32_t>(handle.raw.v64 & 0xFFFFFFFF)); }
    // A binary buffer holding the bytes; its reference.
    A Binary(const std::vector<uint8_t>& bytes, int32_t type = 1) {
        const int32_t index = Buffer_Create(static_cast<int32_t>(bytes.size()), type, 1);
        binaries.push_back(index);
        Buffer_WriteBytes(index, bytes.data(), static_cast<int32_t>(bytes.size()));
        return A::Kind(KIND_REF, RefType_Encode(REFTYPE_BUFFER, static_cast<uint32_t>(index)));
    }
};

TEST_F(VertexBuffers, TheCheckedBuilderNamesEachMisuse) {
    const A pc = Format({"vertex_format_add_position", "vertex_format_add_colour"});
    const A vb = Create();
    EXPECT_EQ(Error("vertex_position", {vb, 1, 2}), "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    Named("vertex_begin", {vb, pc});
    EXPECT_EQ(Error("vertex_position", {vb, 1}), "VERTEX BUILDER: Illegal argument count");
    EXPECT_EQ(Error("vertex_position", {A::Kind(KIND_REF, RefType_Encode(REFTYPE_VERTEX_BUFFER, 77)), 1, 2}),
              "VERTEX BUILDER: Illegal vertex buffer specified.");
    Named("vertex_position", {vb, 1, 2});
    EXPECT_EQ(Error("vertex_position", {vb, 1, 2}),
              "VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
    EXPECT_EQ(Error("vertex_normal", {vb, 0, 0, 1}), "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    EXPECT_EQ(Error("vertex_end", {vb}), "Must finish writing vertex before end.");
    Named("vertex_colour", {vb, 0x0000FF, 0.5});
    Named("vertex_end", {vb});
    EXPECT_EQ(Number("vertex_get_number", {vb}), 1);
    const VertexBuffer* r = Buf(vb);
    float xy[2];
    uint32_t colour;
    std::memcpy(xy, r->data, 8);
    std::memcpy(&colour, r->data + 8, 4);
    EXPECT_EQ(xy[0], 1.0f);
    EXPECT_EQ(xy[1], 2.0f);
    EXPECT_EQ(colour, 0x7F0000FFu);
    EXPECT_EQ(Error("vertex_begin", {vb, 5.0}), "Illegal vertex format specified");
    EXPECT_EQ(Error("vertex_create_buffer", {1}), "vertex_create_buffer: Illegal argument count");
    EXPECT_EQ(Error("vertex_get_number", {A::Kind(KIND_REF, RefType_Encode(REFTYPE_VERTEX_BUFFER, 99))}),
              "vertex_get_number: specified vertex buffer doesn't exists");
    EXPECT_EQ(Error("vertex_delete_buffer", {A::Kind(KIND_REF, RefType_Encode(REFTYPE_VERTEX_BUFFER, 99))}),
              "vertex_delete_buffer: Invalid vertex buffer specified");
}

TEST_F(VertexBuffers, ElementsOutOfOrderLandAtTheirOffsetsAndGrowthAddsHalfPlusAStride) {
    const A pc = Format({"vertex_format_add_position", "vertex_format_add_colour"});
    const A vb = Create();
    Named("vertex_begin", {vb, pc});
    Named("vertex_argb", {vb, static_cast<double>(0x80112233u)});  // before position: warned, kept
    Named("vertex_position", {vb, 5, 6});
    Named("vertex_end", {vb});
    const VertexBuffer* r = Buf(vb);
    float x;
    uint32_t colour;
    std::memcpy(&x, r->data, 4);
    std::memcpy(&colour, r->data + 8, 4);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(colour, 0x80332211u);  // red and blue swapped

    const A pct = Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_texcoord"});
    const A small = Create(10);
    EXPECT_EQ(Number("vertex_get_buffer_size", {small}), 256);
    Named("vertex_begin", {small, pct});
    for (int i = 0; i < 11; ++i) {
        Named("vertex_position_3d", {small, i, 0, 0});
        Named("vertex_colour", {small, 0xFFFFFF, 1});
        Named("vertex_texcoord", {small, 0, 0});
        EXPECT_EQ(Number("vertex_get_buffer_size", {small}), i < 10 ? 256 : 408) << i;
    }
    Named("vertex_end", {small});
    EXPECT_EQ(Number("vertex_get_number", {small}), 11);
}

TEST_F(VertexBuffers, FastWritersWriteInOrderAndIgnoreWhatTheyCannotWriteInto) {
    const A pc = Format({"vertex_format_add_position", "vertex_format_add_colour"});
    const A vb = Create();
    VertexBuilder_SetChecking(false);
    Named("vertex_begin", {vb, pc});
    Named("vertex_position", {vb, 1, 2});
    Named("vertex_colour", {vb, 0x00FF00, 1});
    Named("vertex_position", {vb, 3, 4});
    Named("vertex_colour", {vb, 0x00FF00, 1});
    Named("vertex_end", {vb});
    EXPECT_EQ(Number("vertex_get_number", {vb}), 2);
    // No buffer, a closed builder, a frozen buffer: nothing happens.
    Named("vertex_position", {A::Kind(KIND_REF, RefType_Encode(REFTYPE_VERTEX_BUFFER, 500)), 1, 2});
    Named("vertex_position", {vb, 1, 2});
    EXPECT_EQ(Number("vertex_get_number", {vb}), 2);
    EXPECT_EQ(Number("vertex_freeze", {vb}), 0);
    Named("vertex_position", {vb, 1, 2});
    EXPECT_EQ(Number("vertex_freeze", {vb}), -1);
    // The format deleted while the builder is open: nothing is written.
    const A gone = Format({"vertex_format_add_position"});
    const A open2 = Create();
    Named("vertex_begin", {open2, gone});
    Named("vertex_format_delete", {gone});
    Named("vertex_position", {open2, 1, 2});
    EXPECT_EQ(Number("vertex_get_number", {open2}), 0);
    EXPECT_EQ(Buf(open2)->used, 0u);
    VertexBuilder_SetChecking(true);
    EXPECT_EQ(Error("vertex_position", {vb, 1, 2}), "VERTEX BUILDER: Illegal vertex buffer specified.");

    // The runner's checking switch (zkc_release_mode) picks the writers too.
    const A open = Create();
    Platform_SetChecking(false);
    EXPECT_EQ(Error("vertex_position", {open, 1, 2}), "");
    Platform_SetChecking(true);
    EXPECT_EQ(Error("vertex_position", {open, 1, 2}), "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
}

TEST_F(VertexBuffers, SubmitChecksThenCopiesInChunksOrDrawsFromTheFrozenCopy) {
    const A fmt = Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_custom"});
    const A vb = Create();
    EXPECT_EQ(Error("vertex_submit", {vb, 4, -1}), "vertex_submit: Must finish with vertex_end() before submitting.");
    Named("vertex_begin", {vb, fmt});
    // custom: float4 of texcoord usage; 32 bytes a vertex, 18432 to a reservation
    // by size, so chunks are the 16384 vertices rounded down to whole triangles.
    EXPECT_EQ(Buf(vb)->buildingFormat->stride, 32);
    VertexBuilder_SetChecking(false);
    for (int i = 0; i < 20000; ++i) {
        Named("vertex_position_3d", {vb, i, 0, 0});
        Named("vertex_colour", {vb, 0xFFFFFF, 1});
        Named("vertex_float4", {vb, 0, 0, 0, 0});
    }
    VertexBuilder_SetChecking(true);
    Named("vertex_end", {vb});
    EXPECT_EQ(Number("vertex_get_number", {vb}), 20000);
    auto& lists = Record("vertex_submit", {vb, 4, -1});
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].count, 16383);
    EXPECT_EQ(lists[1].count, 3617);
    EXPECT_TRUE(Record("vertex_submit", {vb, 5, -1}).empty());  // a strip too large draws nothing
    EXPECT_EQ(Record("vertex_submit_ext", {vb, 1, -1, 19990, 50})[0].count, 10);
    EXPECT_TRUE(Record("vertex_submit_ext", {vb, 1, -1, 30000, 5}).empty());
    EXPECT_EQ(Error("vertex_submit_ext", {vb, 1, -1, -1, 5}), "vertex_submit_ext: offset cannot be a negative number!");
    EXPECT_EQ(Error("vertex_submit", {vb, 7, -1}), "vertex_submit: Primitive type error.");
    EXPECT_EQ(Error("vertex_submit", {vb, 4, 1e12}), "vertex_submit: trying to use a texture that does not exist");
    EXPECT_EQ(Error("vertex_submit", {vb, 4}), "vertex_submit: Illegal argument count");
    EXPECT_EQ(Number("vertex_freeze", {vb}), 0);
    EXPECT_EQ(Error("vertex_submit", {vb, 6, -1}), "vertex_submit: Primitive type error.");
    EXPECT_EQ(Error("vertex_freeze", {vb}), "vertex_freeze: Illegal vertex buffer specified.");
    EXPECT_EQ(Error("vertex_submit", {vb, 5, -1}), "");
}

TEST_F(VertexBuffers, FrozenTrianglesReadBackAndALostGLCopyDrawsNothing) {
    const A pc = Format({"vertex_format_add_position", "vertex_format_add_colour"});
    const A vb = Create();
    Named("vertex_begin", {vb, pc});
    for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {60, 10}, {10, 60}}) {
        Named("vertex_position", {vb, x, y});
        Named("vertex_colour", {vb, 0xFF0000, 1});  // blue
    }
    EXPECT_EQ(Error("vertex_freeze", {vb}), "vertex_freeze: must end the vertex builder first");
    Named("vertex_end", {vb});
    EXPECT_EQ(Number("vertex_freeze", {vb}), 0);
    EXPECT_EQ(Buf(vb)->data, nullptr);
    ASSERT_NE(Buf(vb)->gpu, nullptr);
    EXPECT_EQ(Buf(vb)->gpu->usage, 0u);  // frozen records carry usage 0
    Named("draw_clear", {0});
    Named("vertex_submit", {vb, 4, -1});
    Named("draw_flush");
    EXPECT_EQ(Number("draw_getpixel", {20, 20}), 0xFF0000);
    EXPECT_EQ(Number("draw_getpixel", {55, 55}), 0);

    VertexBuffer_ReleaseGPUBuffers();
    Named("draw_clear", {0});
    Named("vertex_submit", {vb, 4, -1});
    Named("vertex_submit", {vb, 4, -1});
    Named("draw_flush");
    EXPECT_EQ(Number("draw_getpixel", {20, 20}), 0);
    EXPECT_TRUE(Buf(vb)->lostLogged);
    Named("vertex_delete_buffer", {vb});
    EXPECT_EQ(Buf(vb), nullptr);
}

TEST_F(VertexBuffers, BinaryBuffersMakeAndUpdateVertexBuffers) {
    const A f2 = Format({"vertex_format_add_position"});  // 8 bytes
    std::vector<uint8_t> bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    const A bin = Binary(bytes);
    const A whole = A::Kind(KIND_REF, Named("vertex_create_buffer_from_buffer", {bin, f2}).v64);
    EXPECT_EQ(Number("vertex_get_number", {whole}), 5);
    EXPECT_EQ(Number("vertex_get_buffer_size", {whole}), 40);
    // With an offset and a negative count: to the end.
    const A tail = A::Kind(KIND_REF, Named("vertex_create_buffer_from_buffer_ext", {bin, f2, 16, -1}).v64);
    EXPECT_EQ(Number("vertex_get_number", {tail}), 3);
    EXPECT_EQ(Buf(tail)->data[0], 16);
    const A two = A::Kind(KIND_REF, Named("vertex_create_buffer_from_buffer_ext", {bin, f2, 8, 2}).v64);
    EXPECT_EQ(Number("vertex_get_number", {two}), 2);
    EXPECT_EQ(Buf(two)->data[15], 23);
    // A wrap buffer wraps around.
    const A wrap = Binary(bytes, 2);
    const A wrapped = A::Kind(KIND_REF, Named("vertex_create_buffer_from_buffer_ext", {wrap, f2, 32, 2}).v64);
    EXPECT_EQ(Buf(wrapped)->data[8], 0);

    // Updates: lengths cut at the source's end, never negative; ends aligned.
    Named("vertex_update_buffer_from_buffer", {two, 16, bin, 36});  // 4 bytes at 16
    EXPECT_EQ(Buf(two)->used, 20u);
    EXPECT_EQ(Buf(two)->data[16], 36);
    Named("vertex_update_buffer_from_buffer", {two, 0, bin, 100});  // past the source: nothing
    EXPECT_EQ(Buf(two)->used, 20u);
    EXPECT_EQ(Error("vertex_update_buffer_from_buffer", {two, 2, bin}),
              "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");
    EXPECT_EQ(Error("vertex_update_buffer_from_buffer", {two, 0, bin, 0, 6}),
              "vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element");
    EXPECT_EQ(Error("vertex_update_buffer_from_buffer", {two, 2147483640, bin}),
              "vertex_update_buffer_from_buffer: destination offset must be a positive number");
    EXPECT_EQ(Error("vertex_update_buffer_from_buffer", {two, -4, bin}),
              "vertex_update_buffer_from_buffer: destination offset must be a positive number");
    EXPECT_EQ(Error("vertex_update_buffer_from_buffer", {two, 0}),
              "vertex_update_buffer_from_buffer: Illegal argument count");
    EXPECT_EQ(Error("vertex_create_buffer_from_buffer", {A::Kind(KIND_REF, RefType_Encode(REFTYPE_BUFFER, 9999)), f2}),
              "vertex_create_buffer_from_buffer: specified buffer doesn't exists");

    Named("vertex_update_buffer_from_vertex", {two, 3, whole, 1, 2});
    EXPECT_EQ(Number("vertex_get_number", {two}), 5);
    EXPECT_EQ(Buf(two)->data[24], 8);
    EXPECT_EQ(Error("vertex_update_buffer_from_vertex", {two, 0, two}),
              "vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer");
    const A f3 = Format({"vertex_format_add_position_3d"});
    const A other = Create();
    Named("vertex_begin", {other, f3});
    Named("vertex_end", {other});
    EXPECT_EQ(Error("vertex_update_buffer_from_vertex", {other, 0, whole}),
              "vertex_update_buffer_from_vertex: source and destination vertex buffers must use the same vertex format");
}

TEST_F(VertexBuffers, VertexBuffersGiveTheirBytesToBinaryBuffers) {
    const A f2 = Format({"vertex_format_add_position"});  // 8 bytes
    std::vector<uint8_t> bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    const A vb = A::Kind(KIND_REF, Named("vertex_create_buffer_from_buffer", {Binary(bytes), f2}).v64);

    EXPECT_EQ(Made(Named("buffer_create_from_vertex_buffer", {vb, BUFFER_FIXED, 1})), bytes);
    // From vertex 1, asking for more than there are: the four left.
    EXPECT_EQ(Made(Named("buffer_create_from_vertex_buffer_ext", {vb, BUFFER_GROW, 1, 1, 10})),
              std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
    // Vertex 3 into a fixed buffer at offset 4; a grow buffer of size 0 grows.
    const A fixed = Binary(std::vector<uint8_t>(16, 0xEE), BUFFER_FIXED);
    Named("buffer_copy_from_vertex_buffer", {vb, 3, 1, fixed, 4});
    const IBuffer* f = Buffer_Get(static_cast<int32_t>(fixed.raw.v64 & 0xFFFFFFFF));
    EXPECT_EQ(f->m_pData[3], 0xEE);
    EXPECT_EQ(f->m_pData[4], 24);
    EXPECT_EQ(f->m_pData[11], 31);
    EXPECT_EQ(f->m_pData[12], 0xEE);
    const int32_t grow = Buffer_Create(0, BUFFER_GROW, 1);
    binaries.push_back(grow);
    Named("buffer_copy_from_vertex_buffer",
          {vb, 0, 5, A::Kind(KIND_REF, RefType_Encode(REFTYPE_BUFFER, static_cast<uint32_t>(grow))), 0});
    EXPECT_EQ(Buffer_Get(grow)->m_Size, 40);

    const A empty = Create();
    Named("vertex_begin", {empty, f2});
    Named("vertex_end", {empty});
    const A frozen = A::Kind(KIND_REF, Named("vertex_create_buffer_from_buffer", {Binary(bytes), f2}).v64);
    Named("vertex_freeze", {frozen});
    const A missing = A::Kind(KIND_REF, RefType_Encode(REFTYPE_VERTEX_BUFFER, 77));
    const A noBuffer = A::Kind(KIND_REF, RefType_Encode(REFTYPE_BUFFER, 9999));
    struct Row {
        const char* name;
        std::vector<A> args;
        const char* error;
    } rows[] = {
        {"buffer_create_from_vertex_buffer", {missing, BUFFER_GROW, 1},
         "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."},
        {"buffer_copy_from_vertex_buffer", {missing, 0, 1, fixed, 0},
         "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index"},
        {"buffer_create_from_vertex_buffer_ext", {frozen, BUFFER_GROW, 1, 0, 1},
         "buffer_create_from_vertex_buffer_ext: Can't create buffer from frozen vertex buffer."},
        {"buffer_copy_from_vertex_buffer", {empty, 0, 1, fixed, 0},
         "buffer_copy_from_vertex_buffer: Can't copy from empty vertex buffer."},
        {"buffer_create_from_vertex_buffer", {vb, BUFFER_GROW, 2048},
         "buffer_create_from_vertex_buffer: Illegal alignment size"},
        {"buffer_create_from_vertex_buffer_ext", {vb, BUFFER_GROW, 1, 0, 0},
         "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."},
        {"buffer_copy_from_vertex_buffer", {vb, 5, 1, fixed, 0},
         "buffer_copy_from_vertex_buffer: Specified start vertex out of range."},
        {"buffer_copy_from_vertex_buffer", {vb, 0, 1, noBuffer, 0},
         "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"},
    };
    for (const Row& row : rows) EXPECT_EQ(Error(row.name, row.args), row.error) << row.name;
}

TEST_F(VertexBuffers, SurfacePixelsGoIntoBuffersAndComeBack) {
    const int32_t surface = Surface_Create(4, 2, -1, 6);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    GR_Clear(0xFF336699u, 0, 3, 1.0f);  // red 0x99, green 0x66, blue 0x33, opaque
    ASSERT_TRUE(Surface_ResetTarget());
    const A ref = A::Kind(KIND_REF, RefType_Encode(REFTYPE_SURFACE, static_cast<uint32_t>(surface)));

    // Read at offset 4 of a grow buffer: it grows to hold the 2 rows of 16 bytes.
    const int32_t grow = Buffer_Create(4, BUFFER_GROW, 1);
    binaries.push_back(grow);
    const A g = A::Kind(KIND_REF, RefType_Encode(REFTYPE_BUFFER, static_cast<uint32_t>(grow)));
    Named("buffer_get_surface", {g, ref, 4});
    const IBuffer* b = Buffer_Get(grow);
    ASSERT_GE(b->m_UsedSize, 36);
    EXPECT_EQ(b->m_Position, 36);
    for (int i = 0; i < 8; ++i) {
        const uint8_t* p = b->m_pData + 4 + 4 * i;
        EXPECT_EQ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3], 0x996633FF) << i;
    }
    // A fixed buffer too small for the second row takes only the first.
    const int32_t small = Buffer_Create(24, BUFFER_FIXED, 1);
    binaries.push_back(small);
    Named("buffer_get_surface", {A::Kind(KIND_REF, RefType_Encode(REFTYPE_BUFFER, static_cast<uint32_t>(small))), ref, 0});
    EXPECT_EQ(Buffer_Get(small)->m_Position, 16);

    // Written back from offset 4: a pattern of its own; too few bytes write nothing.
    std::vector<uint8_t> pattern(36);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7);
    const A source = Binary(pattern);
    Named("buffer_set_surface", {source, ref, 4});
    uint8_t* back = GR_Surface_ReadPixels(Surface_GetGPUTexture(surface), 0, 0, 4, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 32), std::vector<uint8_t>(pattern.begin() + 4, pattern.end()));
    MemoryManager::Free(back);
    Named("buffer_set_surface", {source, ref, 8});  // 8 + 32 > 36
    back = GR_Surface_ReadPixels(Surface_GetGPUTexture(surface), 0, 0, 4, 2);
    EXPECT_EQ(back[0], pattern[4]);
    MemoryManager::Free(back);

    EXPECT_EQ(Error("buffer_set_surface", {source, A::Kind(KIND_REF, RefType_Encode(REFTYPE_SURFACE, 99)), 0}),
              "surface does not exist 99");
    Surface_Free(surface, true);
}

}  // namespace
