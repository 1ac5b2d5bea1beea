/*
 * Calls the buffer built-ins by name with script values and checks their results, their error
 * texts and the buffer objects behind them. Buffer_Get bridges the two sides: tests use it to read
 * fields no built-in reports, or to set up states such as a pending load. All buffers are freed
 * before and after each test, so indices start again at 0, and many expected values and messages
 * depend on that.
 */
#include "Buffer/Buffer_Manager.h"

#include "Buffer/IBuffer.h"
#include "Base/Debug_Console.h"
#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Surface.h"
#include "runtime/Files/Function/Function_Data_StructuresTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace dstest;

namespace {

// The built-ins are registered after the base set-up and after the table has been emptied. On the
// way down the buffers are freed first, before the base class clears its own state.
struct BufferBuiltins : DsTest {
    void SetUp() override {
        DsTest::SetUp();
        Buffer_FreeAll();
        Buffer_InitFunctions();
    }
    void TearDown() override {
        Buffer_FreeAll();
        DsTest::TearDown();
    }
    // Wraps an index as a typed buffer reference. Most calls take a plain number as well, and some
    // tests pass one on purpose.
    static RValue Buf(int32_t index) { return Handle(REFTYPE_BUFFER, index); }
    // Creates a buffer through the built-in and returns the bare index held in the reference. A
    // result of another kind is reported but does not stop the test.
    static int32_t Create(int32_t size, int32_t type, int32_t alignment = 1) {
        Result r = Call("buffer_create", {N(size), N(type), N(alignment)});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_REF));
        return r.v.v32;
    }
};

}  // namespace

TEST_F(BufferBuiltins, TheRegistrarAddsTheBufferRowsInOrder) {
    const char* first = "buffer_create";
    const char* last = "buffer_decompress";
    const int a = RowOf(first), b = RowOf(last);
    // Both ends count, hence the + 1: the rows from buffer_create to buffer_decompress are 42.
    EXPECT_EQ(b - a + 1, 42);
    // Checking a row in the middle by its distance from the first pins the order as well as the
    // number of rows.
    EXPECT_EQ(g_BuiltinFunctions[a + 18].m_argCount, 8);  // buffer_copy_stride
}

TEST_F(BufferBuiltins, SlotsAreTakenFromTheStartAndTheTableDoubles) {
    EXPECT_EQ(Create(4, BUFFER_FIXED), 0);
    EXPECT_EQ(Buffer_TableSize, 32);
    // Fills slots 1 to 31, so all 32 are taken and the next creation has to double the table,
    // landing at index 32.
    for (int i = 1; i < 32; ++i) Create(1, BUFFER_GROW);
    EXPECT_EQ(Create(1, BUFFER_GROW), 32);
    EXPECT_EQ(Buffer_TableSize, 64);
    Call("buffer_delete", {Buf(3)});
    // The freed slot 3 is taken again although slots from 33 up are free.
    EXPECT_EQ(Create(1, BUFFER_WRAP), 3);
    int32_t highest = 0, length = 0;
    // 33 buffers were made, one was deleted and one made again, which leaves 33. The highest used
    // index is 32, while the length is the whole table of 64.
    EXPECT_EQ(Buffer_CountActive(&highest, &length), 33);
    EXPECT_EQ(highest, 32);
    EXPECT_EQ(length, 64);
}

TEST_F(BufferBuiltins, CreationChecksItsArguments) {
    EXPECT_EQ(ErrorOf("buffer_create", {N(4), N(9), N(1)}),
              "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
    // The refused type must not leave a slot taken.
    EXPECT_EQ(Buffer_CountActive(nullptr, nullptr), 0);
    EXPECT_EQ(ErrorOf("buffer_create", {N(-1), N(0), N(1)}), "buffer_create: Illegal size -1");
    EXPECT_EQ(ErrorOf("buffer_create", {N(4), N(0), N(0)}), "buffer_create: Illegal alignment size 0");
    EXPECT_EQ(ErrorOf("buffer_create", {N(4), N(0), N(1025)}), "buffer_create: Illegal alignment size 1025");
    // Size 0 is allowed, and index 0 shows that none of the failed calls above kept a slot.
    EXPECT_EQ(Create(0, BUFFER_GROW), 0);
}

TEST_F(BufferBuiltins, ExistenceAndTypeQueriesNeverRaise) {
    // The first buffer gets index 0, which the cases build on: "0", false and -0.5 all read as 0,
    // and 4294967296 is 2^32, whose low 32 bits are 0. A list reference with the same index is
    // still refused because of its type.
    const int32_t b = Create(4, BUFFER_WRAP, 8);
    struct Case { RValue arg; bool exists; };
    const Case cases[] = {
        {Buf(b), true}, {N(b), true}, {S("0"), true}, {I32(b), true}, {I64(b), true}, {B(false), true},
        {U(), false}, {N(40), false}, {Handle(REFTYPE_DS_LIST, b), false}, {S("zero"), false}, {N(-1), false},
        // The index is read as every buffer built-in reads it: reals truncate
        // toward zero, the low 32 bits count, only digit-led strings convert.
        {N(-0.5), true}, {N(4294967296.0), true}, {I64(int64_t{1} << 32), true}, {S(" 0"), false},
        {S("+0"), false},
    };
    for (const Case& c : cases) {
        // Each call gets its own copy of the argument; the originals are used for three calls and
        // are freed after the loop.
        EXPECT_EQ(Call("buffer_exists", {Copy(c.arg)}).v.val, c.exists ? 1.0 : 0.0) << Show(c.arg);
        EXPECT_EQ(Num("buffer_get_type", {Copy(c.arg)}), c.exists ? 2.0 : -1.0);
        EXPECT_EQ(Num("buffer_get_alignment", {Copy(c.arg)}), c.exists ? 8.0 : -1.0);
    }
    // The silenced read leaves no trace behind.
    EXPECT_EQ(g_SilentErrors, 0);
    EXPECT_EQ(g_EvaluationFailed, 0);
    for (const Case& c : cases) {
        RValue v = c.arg;
        RValue_Free(&v);
    }
    Call("buffer_delete", {Buf(b)});
    EXPECT_EQ(Num("buffer_get_type", {N(b)}), -1);
}

TEST_F(BufferBuiltins, ReadsAndWritesThroughTheTable) {
    const int32_t b = Create(8, BUFFER_FIXED);
    EXPECT_EQ(Num("buffer_write", {Buf(b), N(BUFFER_U16), N(513)}), 0);
    EXPECT_EQ(Num("buffer_tell", {Buf(b)}), 2);
    EXPECT_EQ(Num("buffer_seek", {Buf(b), N(0), N(0)}), 0);
    Result r = Call("buffer_read", {Buf(b), N(BUFFER_U16)});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_INT32));
    EXPECT_EQ(r.v.v32, 513);
    Call("buffer_poke", {Buf(b), N(4), N(BUFFER_U8), N(7)});
    EXPECT_EQ(Call("buffer_peek", {Buf(b), N(4), N(BUFFER_U8)}).v.v32, 7);
    // The buffer has 8 bytes, yet a read at offset 2 is refused: only the 2 bytes filled by
    // buffer_write count as used, and the poke at offset 4 did not extend them.
    Call("buffer_seek", {Buf(b), N(2), N(0)});
    EXPECT_EQ(ErrorOf("buffer_read", {Buf(b), N(BUFFER_U8)}), "Attempting to read from outside the buffer, returning 0");
    // A fast buffer answers 0 at its end without an error.
    const int32_t f = Create(1, BUFFER_FAST);
    Call("buffer_seek", {Buf(f), N(2), N(0)});
    EXPECT_EQ(Num("buffer_read", {Buf(f), N(BUFFER_U8)}), 0);
    EXPECT_EQ(Num("buffer_sizeof", {N(BUFFER_F64)}), 8);
    EXPECT_EQ(Num("buffer_get_size", {Buf(b)}), 8);
    EXPECT_EQ(ErrorOf("buffer_tell", {N(30)}), "Illegal Buffer Index 30");
    // A write that fills a wrap buffer to its end returns to offset 0, and the
    // used size follows that final position.
    const int32_t w = Create(4, BUFFER_WRAP);
    EXPECT_EQ(Num("buffer_write", {Buf(w), N(BUFFER_U32), N(1)}), 0);
    EXPECT_EQ(Num("buffer_tell", {Buf(w)}), 0);
    // A size of -1 stands for the used part, which is 0 after the wrap, so nothing is encoded
    // although 4 bytes were written.
    EXPECT_EQ(Show(Call("buffer_base64_encode", {Buf(w), N(0), N(-1)}).v), "string \"\"");
    Result address = Call("buffer_get_address", {Buf(b)});
    EXPECT_EQ(address.Kind(), static_cast<uint32_t>(KIND_PTR));
    // The address is that of the buffer's own memory, not of a copy.
    EXPECT_EQ(address.v.ptr, Buffer_Get(b)->m_pData);
}

TEST_F(BufferBuiltins, UsedSizeOnlyRisesAndResizeRefusesNegativeSizes) {
    const int32_t b = Create(8, BUFFER_FIXED);
    Call("buffer_set_used_size", {Buf(b), N(5)});
    // The smaller value is ignored, so the used size stays at 5; the 50 below is cut to the
    // buffer's size of 8.
    Call("buffer_set_used_size", {Buf(b), N(2)});
    EXPECT_EQ(Buffer_Get(b)->m_UsedSize, 5);
    Call("buffer_set_used_size", {Buf(b), N(50)});
    EXPECT_EQ(Buffer_Get(b)->m_UsedSize, 8);
    EXPECT_EQ(ErrorOf("buffer_set_used_size", {Buf(b), N(-1)}), "Illegal size passed to buffer_set_used_size -1");
    EXPECT_EQ(ErrorOf("buffer_resize", {Buf(b), N(-4)}), "buffer_resize: Illegal size -4");
    // The refused resize must leave the old size in place.
    EXPECT_EQ(Num("buffer_get_size", {Buf(b)}), 8);
    Call("buffer_resize", {Buf(b), N(16)});
    EXPECT_EQ(Num("buffer_get_size", {Buf(b)}), 16);
}

TEST_F(BufferBuiltins, ABufferWithPendingLoadsCannotBeDeleted) {
    const int32_t b = Create(8, BUFFER_FIXED);
    // Set by hand in place of a real pending load. It has to return to 0 before the next delete,
    // which would otherwise be refused too.
    Buffer_Get(b)->m_RefCount = 1;
    EXPECT_EQ(ErrorOf("buffer_delete", {Buf(b)}), "Cannot delete buffer, it's in use by 1 others");
    Buffer_Get(b)->m_RefCount = 0;
    Call("buffer_delete", {Buf(b)});
    EXPECT_EQ(Buffer_Get(b), nullptr);
    Call("buffer_delete", {Buf(b)});  // a free slot is ignored
}

TEST_F(BufferBuiltins, CopiesBetweenBuffers) {
    const int32_t a = Create(4, BUFFER_FIXED);
    const int32_t b = Create(0, BUFFER_GROW);
    std::memcpy(Buffer_Get(a)->m_pData, "wxyz", 4);
    // The memcpy goes past the built-ins, so the used size has to be raised by hand to match the 4
    // bytes.
    Buffer_Get(a)->m_UsedSize = 4;
    // Takes 2 bytes from offset 1, "xy", to offset 3 of an empty grow buffer, which must grow to 5
    // bytes with zeros in the gap before them.
    Call("buffer_copy", {Buf(a), N(1), N(2), Buf(b), N(3)});
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(b)->m_pData), 5), std::string("\0\0\0xy", 5));
    EXPECT_EQ(ErrorOf("buffer_copy", {Buf(a), N(0), N(1), Buf(a), N(0)}), "Source and Destination buffers can't be the same");
    Call("buffer_delete", {Buf(b)});
    // The deleted buffer had index 1, so both messages name 1, once as destination and once as
    // source.
    EXPECT_EQ(ErrorOf("buffer_copy", {Buf(a), N(0), N(1), N(b), N(0)}), "Illegal Destination Buffer Index 1");
    EXPECT_EQ(ErrorOf("buffer_copy", {N(b), N(0), N(1), Buf(a), N(0)}), "Illegal Source Buffer Index 1");
}

TEST_F(BufferBuiltins, StridedCopies) {
    struct Case { int32_t destinationType; int32_t destinationSize; int32_t sourceOffset; int32_t size;
                  int32_t sourceStride; int32_t count; int32_t destinationOffset; int32_t destinationStride;
                  const char* expected; };
    // In the first case 2 bytes are taken at 0, 4 and 8, giving AB, EF and IJ side by side. The
    // grow case ends at 1 + 2 + 2 x 3 = 9 bytes. In the wrap case the source yields K, L, A from
    // offset 10, and the destination starts at -1, which is 2 in a buffer of 3, so K lands last
    // and L, A go to the front.
    const Case cases[] = {
        {BUFFER_FIXED, 6, 0, 2, 4, 3, 0, 2, "ABEFIJ"},
        {BUFFER_FIXED, 4, 0, 2, 4, 3, 0, 2, "ABEF"},       // a short destination stops at its end
        {BUFFER_GROW, 1, 0, 2, 4, 3, 1, 3, ".AB.EF.IJ"},   // grows to offset + size + (count - 1) x stride
        {BUFFER_WRAP, 3, 10, 3, 0, 1, -1, 0, "LAK"},       // both run over their ends
        {BUFFER_FIXED, 3, -2, 1, 0, 1, 0, 0, "K.."},       // a negative offset counts from the end
    };
    for (const Case& c : cases) {
        const int32_t source = Create(12, BUFFER_WRAP);
        std::memcpy(Buffer_Get(source)->m_pData, "ABCDEFGHIJKL", 12);
        const int32_t destination = Create(c.destinationSize, c.destinationType);
        IBuffer* d = Buffer_Get(destination);
        // Marks the bytes the copy does not touch so that they show in the result.
        std::memset(d->m_pData, '.', static_cast<size_t>(d->m_Size));
        Call("buffer_copy_stride", {N(source), N(c.sourceOffset), N(c.size), N(c.sourceStride), N(c.count),
                                    N(destination), N(c.destinationOffset), N(c.destinationStride)});
        // Looked up again, with its data and size read only now, because a grow buffer may have
        // new memory and a new size after the copy.
        d = Buffer_Get(destination);
        std::string got(reinterpret_cast<char*>(d->m_pData), static_cast<size_t>(d->m_Size));
        // Bytes added by growing are 0 and are shown as dots too, so one expected string serves
        // both kinds of gap.
        for (char& ch : got) if (ch == '\0') ch = '.';
        EXPECT_EQ(got, c.expected) << c.expected;
        Call("buffer_delete", {N(source)});
        Call("buffer_delete", {N(destination)});
    }
    const int32_t a = Create(4, BUFFER_FIXED), empty = Create(0, BUFFER_FIXED);
    EXPECT_EQ(ErrorOf("buffer_copy_stride", {N(a), N(0), N(-1), N(1), N(1), N(empty), N(0), N(1)}),
              "Size cannot be a negative number");
    EXPECT_EQ(ErrorOf("buffer_copy_stride", {N(a), N(0), N(1), N(1), N(-1), N(empty), N(0), N(1)}),
              "Count cannot be a negative number");
    EXPECT_EQ(ErrorOf("buffer_copy_stride", {N(a), N(0), N(1), N(1), N(1), N(a), N(0), N(1)}),
              "Source and Destination buffers can't be the same");
    EXPECT_EQ(ErrorOf("buffer_copy_stride", {N(9), N(0), N(1), N(1), N(1), N(a), N(0), N(1)}),
              "Illegal Source Buffer Index 9");
    // Size-0 buffers on either side copy nothing and divide by nothing.
    Call("buffer_copy_stride", {N(empty), N(-3), N(2), N(1), N(2), N(a), N(-5), N(1)});
    Call("buffer_copy_stride", {N(a), N(-3), N(2), N(1), N(2), N(empty), N(-5), N(1)});
    // A grow destination that would pass 2^31 - 1 bytes receives nothing.
    const int32_t g = Create(1, BUFFER_GROW);
    // The end would be 0 + 1 + 2 x 0x7FFFFFFF = 4294967295, which in signed 32 bits would wrap to
    // -1 and look small. The buffer must keep its size of 1 and a used size of 0.
    Call("buffer_copy_stride", {N(a), N(0), N(1), N(1), N(3), N(g), N(0), N(0x7FFFFFFF)});
    EXPECT_EQ(Buffer_Get(g)->m_Size, 1);
    EXPECT_EQ(Buffer_Get(g)->m_UsedSize, 0);
}

TEST_F(BufferBuiltins, CompressedBuffersKeepTheSourceTypeAndAlignment) {
    for (int32_t type : {BUFFER_FIXED, BUFFER_FAST}) {
        const int32_t b = Create(64, type, 4);
        // Filling all 64 bytes also makes them used, which is what a size of -1 relies on in the
        // calls below.
        Call("buffer_fill", {Buf(b), N(0), N(BUFFER_U8), N(0x61), N(64)});
        Result packed = Call("buffer_compress", {Buf(b), N(0), N(-1)});
        ASSERT_EQ(packed.Kind(), static_cast<uint32_t>(KIND_REF));
        IBuffer* z = Buffer_Get(packed.v.v32);
        EXPECT_EQ(z->m_Type, type);
        EXPECT_EQ(z->m_Alignment, 4);
        EXPECT_EQ(z->m_UsedSize, z->m_Size);
        // A fast buffer is left at the end of its compressed data, a fixed one at the start.
        EXPECT_EQ(z->m_Position, type == BUFFER_FAST ? z->m_Size : 0);
        Result back = Call("buffer_decompress", {Copy(packed.v)});
        ASSERT_EQ(back.Kind(), static_cast<uint32_t>(KIND_REF));
        EXPECT_EQ(Buffer_Get(back.v.v32)->m_UsedSize, 64);
        // Equal digests over 64 bytes show that the contents came back unchanged, not just their
        // length.
        EXPECT_EQ(std::string(Call("buffer_md5", {Copy(back.v), N(0), N(64)}).Text()),
                  std::string(Call("buffer_md5", {Buf(b), N(0), N(-1)}).Text()));
    }
    const int32_t empty = Create(4, BUFFER_FIXED);
    // Nothing is used in the new buffer, so there is nothing to compress and the answer is -1
    // instead of a reference, without an error.
    EXPECT_EQ(Num("buffer_compress", {Buf(empty), N(0), N(-1)}), -1);
    // Both outputs are silenced around the failing decompress. The hook gets its saved value back
    // afterwards, while the system log is set back to null.
    ConsoleOutputHookFn saved = ConsoleOutputHook;
    ConsoleOutputHook = [](const char*) {};
    Console_SetSystemLog([](const char*) {});
    // Raising the used size hands decompress 4 bytes that are not compressed data, which must give
    // -1.
    Buffer_Get(empty)->m_UsedSize = 4;
    EXPECT_EQ(Num("buffer_decompress", {Buf(empty)}), -1);
    ConsoleOutputHook = saved;
    Console_SetSystemLog(nullptr);
    Call("buffer_delete", {Buf(empty)});
    // An index whose buffer is gone raises, unlike the existing but empty buffer above that gave
    // -1.
    EXPECT_EQ(ErrorOf("buffer_compress", {Buf(empty), N(0), N(-1)}), "Error in buffer_compress(): Illegal Buffer Index");
}

TEST_F(BufferBuiltins, Base64AndDigestsThroughTheTable) {
    Result decoded = Call("buffer_base64_decode", {S("aGVsbG8=")});
    ASSERT_EQ(decoded.Kind(), static_cast<uint32_t>(KIND_REF));
    EXPECT_EQ(Num("buffer_get_type", {Copy(decoded.v)}), BUFFER_GROW);
    EXPECT_EQ(Call("buffer_base64_encode", {Copy(decoded.v), N(0), N(-1)}).Text(), std::string("aGVsbG8="));
    EXPECT_EQ(Call("buffer_sha1", {Copy(decoded.v), N(0), N(-1)}).Text(),
              std::string("aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d"));
    // The complement is taken on an unsigned value, so the expected number is positive when turned
    // into a double.
    EXPECT_EQ(Num("buffer_crc32", {Copy(decoded.v), N(0), N(-1)}), static_cast<double>(~0x3610A686u));
    // Empty text makes no buffer and gives -1 in place of a reference.
    EXPECT_EQ(Num("buffer_base64_decode", {S("")}), -1);
    const int32_t b = Create(4, BUFFER_FIXED);
    Call("buffer_base64_decode_ext", {Buf(b), S("aGk="), N(1)});
    // The decoded bytes start at offset 1, and the bytes on either side stay 0. The length of 4 is
    // given because a plain string would end at the first zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(b)->m_pData), 4), std::string("\0hi\0", 4));
}

TEST_F(BufferBuiltins, SurfaceAndVertexBufferRowsReportWhatIsMissing) {
    const int32_t b = Create(16, BUFFER_GROW);
    // Tests that open a window leave the application surface behind: ask for
    // the first surface index nothing holds.
    int32_t missing = 0;
    while (Surface_Exists(missing)) ++missing;
    EXPECT_EQ(ErrorOf("buffer_get_surface", {Buf(b), N(missing), N(0)}),
              "surface does not exist " + std::to_string(missing));
    EXPECT_EQ(ErrorOf("buffer_create_from_vertex_buffer", {N(0), N(BUFFER_GROW), N(1)}),
              "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist.");
}
