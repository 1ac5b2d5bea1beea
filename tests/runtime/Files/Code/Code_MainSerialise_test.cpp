// Values serialised into bytes and read back, and streams that are damaged.
#include "Code/Code_MainSerialise.h"

#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

RValue Number(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

// Fills all 64 bits of the payload, also for kinds that use only the low half, such as int32.
RValue Of(uint32_t kind, int64_t bits) {
    RValue v;
    v.v64 = bits;
    v.flags = 0;
    v.kind = kind;
    return v;
}

// An array value of the given elements (the array takes its own copies).
RValue ArrayOf(const std::vector<RValue>& elements) {
    // The value starts out undefined and becomes an array with the first element stored.
    RValue value = Of(KIND_UNDEFINED, 0);
    for (size_t i = 0; i < elements.size(); ++i) RValue_ArraySet(&value, &elements[i], nullptr, static_cast<int32_t>(i));
    // With no elements the loop above never runs and the value would stay undefined, so an empty
    // array has to be made explicitly.
    if (elements.empty()) RValue_PrepareArrayWrite(&value, -1);
    return value;
}

std::vector<uint8_t> Bytes(const RValue& value) {
    ByteWriter writer;
    RValue_Serialise(&value, &writer);
    // Copies the bytes out, because the writer that owns them ends with this function.
    return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
}

// Builds expected or damaged streams by hand, without the serialiser under test. Fields are
// appended with no padding, and each call returns the stream so that calls can be chained.
struct Stream {
    std::vector<uint8_t> bytes;
    Stream& U32(uint32_t v) { return Put(&v, 4); }
    Stream& S32(int32_t v) { return Put(&v, 4); }
    Stream& F64(double v) { return Put(&v, 8); }
    // The terminating zero is part of the stream, so "ab" takes three bytes.
    Stream& Text(const char* t) { return Put(t, std::strlen(t) + 1); }
    Stream& Put(const void* p, size_t n) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
};

// Equal kinds and payloads, arrays element by element, strings by text.
bool Same(const RValue& a, const RValue& b) {
    if (a.kind != b.kind) return false;
    switch (KindOf(a)) {
    case KIND_STRING: return std::strcmp(a.pRefString->m_text, b.pRefString->m_text) == 0;
    case KIND_ARRAY:
        // The lengths must agree first, or the loop would read past the end of the shorter array.
        if (a.pArray->m_length != b.pArray->m_length) return false;
        for (int32_t i = 0; i < a.pArray->m_length; ++i)
            if (!Same(a.pArray->m_pArray[i], b.pArray->m_pArray[i])) return false;
        return true;
    // These kinds have no meaningful payload, so leftover bits must not make two of them differ.
    case KIND_UNDEFINED:
    case KIND_NULL:
    case KIND_UNSET: return true;
    case KIND_INT32: return a.v32 == b.v32;
    // Reals are compared by their bits too: a NaN matches an identical NaN, but 0.0 and -0.0
    // differ.
    default: return a.v64 == b.v64;
    }
}

TEST(ValueSerialise, ArrayOfANumberAndAStringIsWrittenKindByKind) {
    RValue text;
    RValue_InitString(&text, "ab");
    RValue array = ArrayOf({Number(1.0), text});
    // The layout is a kind word, then the payload, with the length ahead of the elements of an
    // array. Here that is 4 + 4 for the array, 4 + 8 for the number and 4 + 3 for the string, 27
    // bytes in all.
    const std::vector<uint8_t> expected =
        Stream().U32(KIND_ARRAY).S32(2).U32(KIND_NUMBER).F64(1.0).U32(KIND_STRING).Text("ab").bytes;
    EXPECT_EQ(Bytes(array), expected);

    ByteReader reader(expected.data(), static_cast<uint32_t>(expected.size()));
    RValue back = Of(KIND_UNDEFINED, 0);
    ASSERT_TRUE(RValue_Deserialise(&back, &reader));
    // Nothing may be left over, which shows that reading uses exactly the bytes that writing
    // produced.
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_TRUE(Same(back, array));
    RValue_Free(&back);
    RValue_Free(&array);
    RValue_Free(&text);
}

TEST(ValueSerialise, UndefinedIsItsKindAlone) {
    EXPECT_EQ(Bytes(Of(KIND_UNDEFINED, 0)), Stream().U32(KIND_UNDEFINED).bytes);
}

TEST(ValueSerialise, EveryKindReadsBackAsWritten) {
    RValue text;
    RValue_InitString(&text, "zentrik");
    // The low half of 0xFFFFFFFE is -2 as an int32, so a negative number is also tested inside a
    // nested array.
    RValue inner = ArrayOf({Of(KIND_INT32, 0xFFFFFFFE), Of(KIND_NULL, 0)});
    RValue int32 = Of(KIND_INT32, 0);
    int32.v32 = -7;
    const RValue values[] = {Number(-2.5),
                             Of(KIND_BOOL, 0),
                             text,
                             int32,
                             Of(KIND_INT64, -123456789012345ll),
                             Of(KIND_REF, (0x01000003ll << 32) | 4),
                             Of(KIND_PTR, 0x1234),
                             Of(KIND_NULL, 0),
                             Of(KIND_UNSET, 0),
                             ArrayOf({}),
                             ArrayOf({inner, text, Number(3)})};
    for (const RValue& value : values) {
        const std::vector<uint8_t> bytes = Bytes(value);
        ByteReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        RValue back = Of(KIND_UNDEFINED, 0);
        // A recognisable pattern in the flags shows below that reading replaces kind and payload
        // but leaves this word alone.
        back.flags = 0x5A;
        ASSERT_TRUE(RValue_Deserialise(&back, &reader)) << "kind " << value.kind;
        EXPECT_TRUE(Same(back, value)) << "kind " << value.kind;
        EXPECT_EQ(back.flags, 0x5Au) << "the flags word is kept";
        RValue_Free(&back);
    }
    RValue_Free(&text);
}

// A struct is written as its kind alone and reads back as a null struct,
// which prints "null"; the vector, accessor and iterator kinds, whose
// payloads nothing else leaves null, read back undefined.
TEST(ValueSerialise, ObjectKindsCarryNoPayloadAndReadBackNullOrUndefined) {
    // The payload is a made-up address, so the writer must not follow it.
    const std::vector<uint8_t> bytes = Bytes(Of(KIND_OBJECT, 0x1000));
    EXPECT_EQ(bytes, Stream().U32(KIND_OBJECT).bytes);
    ByteReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Starts as a number with a non-zero payload, so the null object found afterwards must come
    // from the read and not from the starting value.
    RValue back = Of(KIND_NUMBER, 1);
    ASSERT_TRUE(RValue_Deserialise(&back, &reader));
    EXPECT_EQ(back.kind, KIND_OBJECT);
    EXPECT_EQ(back.pObj, nullptr);
    StringBuilder text;
    StringBuilder_AppendValue(&text, &back);
    EXPECT_STREQ(text.m_text, "null");
    StringBuilder_Free(&text);

    for (uint32_t kind : {KIND_VEC3, KIND_VEC4, KIND_VEC44, KIND_ACCESSOR, KIND_ITERATOR}) {
        const std::vector<uint8_t> other = Bytes(Of(kind, 0x1000));
        EXPECT_EQ(other, Stream().U32(kind).bytes) << kind;
        ByteReader in(other.data(), static_cast<uint32_t>(other.size()));
        RValue value = Of(KIND_NUMBER, 1);
        ASSERT_TRUE(RValue_Deserialise(&value, &in)) << kind;
        EXPECT_EQ(value.kind, KIND_UNDEFINED) << kind;
    }
}

TEST(ValueSerialise, DamagedStreamsFailAndLeaveUndefined) {
    std::vector<uint8_t> deep;
    // One array header more than the limit allows, each holding a single element, with an
    // undefined value in the middle. The stream is well formed otherwise, so depth is the only
    // reason for it to fail.
    for (int i = 0; i < SERIALISE_MAX_DEPTH + 1; ++i) {
        Stream s;
        s.U32(KIND_ARRAY).S32(1);
        deep.insert(deep.end(), s.bytes.begin(), s.bytes.end());
    }
    Stream last;
    last.U32(KIND_UNDEFINED);
    deep.insert(deep.end(), last.bytes.begin(), last.bytes.end());

    // Each entry breaks one rule. The kind with high bits is followed by a complete double and
    // must still fail, so the whole kind word has to match. The length of 3 is followed by only
    // two elements. In the damaged element case the first element reads well and the second does
    // not, so an array that is partly built must be given up.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short kind", {0, 0}},
        {"unknown kind", Stream().U32(99).bytes},
        {"kind with high bits", Stream().U32(0x01000000).F64(1).bytes},
        {"number cut short", Stream().U32(KIND_NUMBER).U32(0).bytes},
        {"string without terminator", Stream().U32(KIND_STRING).Put("abc", 3).bytes},
        {"negative length", Stream().U32(KIND_ARRAY).S32(-1).bytes},
        {"length past what remains", Stream().U32(KIND_ARRAY).S32(3).U32(KIND_UNDEFINED).U32(KIND_UNDEFINED).bytes},
        {"element damaged", Stream().U32(KIND_ARRAY).S32(2).U32(KIND_UNDEFINED).U32(77).bytes},
        {"nesting too deep", deep},
    };
    for (const auto& c : cases) {
        ByteReader reader(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        // Starts as a number, so an undefined value afterwards shows that the failing read itself
        // reset it.
        RValue back = Of(KIND_NUMBER, 0);
        EXPECT_FALSE(RValue_Deserialise(&back, &reader)) << c.name;
        EXPECT_EQ(back.kind, KIND_UNDEFINED) << c.name;
    }
}

TEST(ValueSerialise, ArraysNestedPastTheLimitAreWrittenUndefined) {
    RValue value = ArrayOf({});
    // Wraps the empty array ten levels deeper than the limit, each round adding an outer array of
    // length 1.
    for (int i = 0; i < SERIALISE_MAX_DEPTH + 10; ++i) {
        RValue outer = ArrayOf({value});
        // The outer array holds its own copy, so the inner value gives up its reference here. The
        // outer value is then handed over to the variable and must not be freed as well.
        RValue_Free(&value);
        value = outer;
    }
    const std::vector<uint8_t> bytes = Bytes(value);
    ByteReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    RValue back = Of(KIND_UNDEFINED, 0);
    ASSERT_TRUE(RValue_Deserialise(&back, &reader));
    EXPECT_EQ(reader.Remaining(), 0u);
    int depth = 0;
    const RValue* at = &back;
    // Walks down through the single elements and counts the arrays that survived. The writer
    // replaces the first array past the limit by undefined, so the walk ends there and never meets
    // the empty array in the middle. The limit is the same on both sides: a stream with exactly
    // this depth reads back, and one level more is refused in the test above.
    while (KindOf(*at) == KIND_ARRAY && at->pArray->m_length == 1) {
        at = &at->pArray->m_pArray[0];
        ++depth;
    }
    EXPECT_EQ(depth, SERIALISE_MAX_DEPTH);
    EXPECT_EQ(at->kind, KIND_UNDEFINED);
    RValue_Free(&back);
    RValue_Free(&value);
}

}  // namespace
