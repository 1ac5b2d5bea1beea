// The script properties of evaluated track nodes as rows of (property, write
// or index, result or error): defaults, the matrix a transform write
// rebuilds, colours as arrays and packed numbers, text properties only on
// text nodes, and the errors of indexes and arrays.
#include "runtime/Files/Code/kit_samples/KitSamples.h"
#include "runtime/Files/Function/Function_TestCall.h"

#include "Code/Code_MainObject.h"
#include "Code/Code_Variable.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Track.h"
#include "Variable/Variable_BuiltIn.h"
#include "support/BuiltinCall.h"

namespace {

using fntest::A;

// GoogleTest's TestBody is pure virtual, so the empty override is what lets this fixture be
// created as a plain member object. NodeProperties uses it for Make, which turns a row's A into a
// script value.
struct Values : fntest::BuiltinTest {
    void TestBody() override {}
};

// Two fixtures in one: the test derives from KitFixture and holds the other as a member.
// GoogleTest calls SetUp and TearDown on the test object alone, so the member's pair has to be
// forwarded by hand, and in reverse order on the way down.
struct NodeProperties : kit::KitFixture {
    Values values;
    void SetUp() override {
        KitFixture::SetUp();
        values.SetUp();
    }
    void TearDown() override {
        values.TearDown();
        KitFixture::TearDown();
    }
    // Finds the cell of a script property by name. Built-in names are tried first, and a negative
    // slot means the name is not one of them, so the general slot table is asked instead. The cell
    // comes from the object's prototype, not from the node itself.
    static RValue* Cell(CObjectBase* object, const char* name) {
        int32_t slot = Variable_BuiltIn_Find(name);
        if (slot < 0) slot = Variable_GetOrAddSlot(nullptr, name);
        return object->m_prototype->FindOwnVar(slot);
    }
    // Reads a property as text so that one string comparison covers values, objects and errors
    // alike. A raised exception becomes "error: " plus its message, and a plain object becomes its
    // class name, which is why "track" reads as "SequenceTrack".
    std::string Get(CObjectBase* object, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
        testbuiltins::Result r;
        try {
            RValue_GetOrCallProperty(&r.v, Cell(object, name), object, index);
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
        if (KindOf(r.v) == KIND_OBJECT) return r.v.pObj->m_class;
        return fntest::Show(r.v);
    }
    // Writes a property and gives an empty string on success, or the same "error: " text as Get
    // when the write raises.
    std::string Set(CObjectBase* object, const char* name, const A& value, int32_t index = ARRAY_INDEX_WHOLE) {
        try {
            RValue_AssignOrSetProperty(Cell(object, name), values.Make(value), object, index);
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
        return "";
    }
    // The track type matters to the rows below: text properties such as thickness store a value
    // only when the node's track is a text track.
    static SequenceEvalNode* NodeOf(int32_t trackType) {
        auto* node = new SequenceEvalNode();
        node->m_track = SequenceTrack_Create(trackType);
        return node;
    }
};

constexpr int32_t kWhole = ARRAY_INDEX_WHOLE;

TEST_F(NodeProperties, ANewNodeReadsItsDefaults) {
    SequenceEvalNode* node = NodeOf(SEQ_TRACK_GRAPHIC);
    const std::pair<const char*, const char*> rows[] = {
        {"scalex", "1"},        {"imagespeed", "1"},  {"falloff", "0"},           {"colormultiply", "[1,1,1,1]"},
        {"instanceID", "-4"},   {"spriteIndex", "0"}, {"soundIndex", "-1"},       {"thickness", "0"},
        {"frameSizeX", "-1"},   {"coreColour", "[0,0,0,0]"}, {"track", "SequenceTrack"}, {"parent", "-1"},
        {"activeTracks", "[]"}, {"sequence", "-1"},
    };
    for (const auto& [name, value] : rows) EXPECT_EQ(Get(node, name), value) << name;
}

TEST_F(NodeProperties, WritesStoreConvertAndMarkTheirProperty) {
    // Colours go in as one number and come back as four parts, top byte first: 0x80FF0000 gives
    // 0x80 / 255 = 0.501961, then 1, 0, 0. The factor 1.0 makes the number a double, as it is too
    // large for a signed 32-bit integer.
    struct Case {
        int32_t trackType;
        const char* name;
        A value;
        int32_t index;
        const char* read;  // the property read back after the write
        const char* readName;
        // The whole mask expected after the write, not just one bit. It is 0 where a write marks
        // nothing, as when a single colour element is written. It needs 64 bits because
        // shadowOffsetY uses bit 32.
        uint64_t setMask;
    } cases[] = {
        {SEQ_TRACK_GRAPHIC, "posx", 10, kWhole, "10", "matrix", uint64_t{1} << 14},
        {SEQ_TRACK_GRAPHIC, "colormultiply", 0x80FF0000u * 1.0, kWhole, "[0.501961,1,0,0]", "colormultiply", 1u << 10},
        {SEQ_TRACK_GRAPHIC, "colormultiply", 0.5, 1, "[1,0.5,1,1]", "colormultiply", 0},
        {SEQ_TRACK_GRAPHIC, "coloradd", A::Arr({1, 0.25, 0.5, 0.75}), kWhole, "[1,0.25,0.5,0.75]", "colouradd", 1u << 9},
        {SEQ_TRACK_GRAPHIC, "thickness", 3, kWhole, "0", "thickness", 0},
        {SEQ_TRACK_TEXT, "thickness", 3, kWhole, "3", "thickness", 1u << 24},
        {SEQ_TRACK_TEXT, "glowColour", 0x80FF0000u * 1.0, kWhole, "[0.501961,1,0,0]", "glowColor", 1u << 28},
        {SEQ_TRACK_TEXT, "shadowOffsetY", 2, kWhole, "2", "shadowOffsetY", uint64_t{1} << 32},
        {SEQ_TRACK_TEXT, "glowEnabled", 1, kWhole, "1", "glowEnabled", 0},
        {SEQ_TRACK_GRAPHIC, "imageindex", 2, kWhole, "2", "imageindex", 1u << 18},
    };
    for (const Case& c : cases) {
        SequenceEvalNode* node = NodeOf(c.trackType);
        EXPECT_EQ(Set(node, c.name, c.value, c.index), "") << c.name;
        const std::string read = Get(node, c.readName);
        // A write to posx must also rebuild the matrix: the 10 shows up at element 12, the x
        // translation.
        if (std::string(c.readName) == "matrix")
            EXPECT_EQ(read, "[1,0,0,0,0,1,0,0,0,0,1,0,10,0,0,1]") << c.name;
        else
            EXPECT_EQ(read, c.read) << c.name;
        EXPECT_EQ(node->m_values.setMask, c.setMask) << c.name;
    }
}

TEST_F(NodeProperties, IndexesAndArraysOutsideTheirShapeRaiseErrors) {
    // One node serves all the rows, so the mask check at the end covers every rejected write
    // together.
    SequenceEvalNode* node = NodeOf(SEQ_TRACK_TEXT);
    EXPECT_EQ(Get(node, "posx", 0), "error: trying to index a property which is not an array");
    EXPECT_EQ(Set(node, "gain", 1, 0), "error: trying to index a property which is not an array");
    // Sixteen elements means indexes 0 to 15, so 16 is the first one refused. Reads say "trying"
    // and writes "Trying", and the comparison is exact.
    EXPECT_EQ(Get(node, "matrix", 16), "error: trying to access index 16 from an array with 16 elements");
    EXPECT_EQ(Set(node, "matrix", 1, 16), "error: Trying to access index 16 from an array with 16 elements");
    EXPECT_EQ(Set(node, "matrix", A::Arr({1, 2})), "error: Invalid array passed to matrix property");
    EXPECT_EQ(Get(node, "colormultiply", 4), "error: trying to access index 4 from an array with 4 elements");
    EXPECT_EQ(Set(node, "coloradd", 1, 4), "error: Trying to access index 4 from an array with 4 elements");
    EXPECT_EQ(Set(node, "coloradd", A::Arr({1, 2, 3})), "error: Invalid array passed to colorAdd property");
    EXPECT_EQ(Set(node, "colormultiply", A::Arr({1, 2, 3})), "error: Invalid array passed to colorMultiply property");
    EXPECT_EQ(Get(node, "activeTracks", 0), "error: trying to access index 0 from an array with 0 elements");
    // A write that raises must not mark its property as set.
    EXPECT_EQ(node->m_values.setMask, 0u);
}

}  // namespace
