// The code tables of the game data file: variable and function references
// patched through their chains, code entries, and the old layout.
#include "Runner_FormTestSupport.h"

#include "Code/Code_Variable.h"
#include "Code/VM_Exec.h"
#include "Base/Runner_FormView.h"
#include "Variable/Variable_BuiltIn.h"

using namespace formtest;
namespace Tag = FormLayout::Tag;

namespace {

int32_t BuiltInVariable(const char* name) {
    if (Variable_BuiltIn_Find(name) < 0) Variable_BuiltIn_Add(name, nullptr, nullptr, false);
    return Variable_BuiltIn_Find(name);
}

// The word at a reference of the only code entry, after loading.
uint32_t WordAt(uint32_t offsetInCode) {
    FormCodeEntry entry;
    EXPECT_TRUE(Form_GetCodeEntry(0, &entry));
    return ReadU32(entry.m_bytecode + offsetInCode);
}

class CodeTables : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        RegisterBuiltinFunction("test_builtin", &TestBuiltin, 0);
        RegisterBuiltinFunction("other_builtin", &TestBuiltin, 0);
    }

    // One code entry of 64 bytes whose words are given.
    static Pack::Game OneCode(std::vector<std::pair<uint32_t, uint32_t>> words) {
        Pack::Game game;
        Pack::Code code;
        code.name = "zkc_Script_main";
        code.bytecode.assign(64, 0);
        for (auto [at, word] : words) std::memcpy(&code.bytecode[at], &word, 4);
        code.locals = 3;
        code.argumentWord = (2u << 13) | 5u;
        game.code.push_back(code);
        return game;
    }
};

TEST_F(CodeTables, VariableReferencesGetTheirSlotAndKeepTheirTopBits) {
    const int32_t x = BuiltInVariable("x");
    // Pushes of the variables: two through their references, one of a built-in.
    Pack::Game game = OneCode({{0, 0xC005FFFFu}, {4, 0xA0000000u}, {8, 0xC005FFFFu}, {12, 0xF0000000u},
                               {16, 0xC3050000u}, {20, 0x00000000u}});
    game.variables.push_back({"points", -1, 0, {{0, 0}, {0, 8}}});
    game.variables.push_back({"x", -1, 0, {{0, 16}}});
    game.globalVariables = 1;
    game.instanceVariables = 1;
    game.maxLocals = 3;
    ASSERT_TRUE(Load(Write(game))) << Error();
    const int32_t points = Variable_FindSlot(nullptr, "points");
    ASSERT_GE(points, VARIABLE_SLOT_USER);
    EXPECT_EQ(WordAt(4), 0xA0000000u | (static_cast<uint32_t>(points) & 0x07FFFFFFu));
    EXPECT_EQ(WordAt(12), 0xF0000000u | (static_cast<uint32_t>(points) & 0x07FFFFFFu));
    EXPECT_EQ(WordAt(20), static_cast<uint32_t>(x));
    EXPECT_EQ(g_VariGlobalCount, 1);
    EXPECT_EQ(g_VariInstanceCount, 1);
    EXPECT_EQ(g_VariMaxLocals, 3);
}

// The interpreter's locals count is the chunk's, 2 when it gives none.
TEST_F(CodeTables, TheLocalsCountIsTheChunksOrTwo) {
    const int32_t saved = g_VMLocalsCount;
    for (const auto& [given, used] : {std::pair{0, 2}, std::pair{5, 5}}) {
        Pack::Game game = OneCode({});
        game.variables.push_back({"points", -1, 0, {}});
        game.maxLocals = given;
        g_VMLocalsCount = -1;
        ASSERT_TRUE(Load(Write(game))) << Error();
        EXPECT_EQ(g_VariMaxLocals, given);
        EXPECT_EQ(g_VMLocalsCount, used) << given;
    }
    g_VMLocalsCount = saved;
}

TEST_F(CodeTables, FunctionReferencesGetTheirIdAndTheMarkedOnesTheFlag) {
    // The instruction before the second reference has 0xfff5 in its low half.
    Pack::Game game = OneCode({{8, 0x0000FFF5u}});
    game.functions.push_back({"other_builtin", {{0, 0}, {0, 8}}});
    ASSERT_TRUE(Load(Write(game))) << Error();
    EXPECT_EQ(WordAt(4), 1u);
    EXPECT_EQ(WordAt(12), 1u | 0x5000000u);
}

TEST_F(CodeTables, CodeEntriesAreReadFromTheCodeTable) {
    Pack::Game game = OneCode({});
    Pack::Code child;
    child.name = "zkc_Script_main_inner";
    child.parent = 0;
    child.offsetInParent = 16;
    game.code.push_back(child);
    game.codeLocals.push_back({"zkc_Script_main", {"a", "b"}});
    ASSERT_TRUE(Load(Write(game))) << Error();
    ASSERT_EQ(g_CodeCount, 2);
    FormCodeEntry entry;
    ASSERT_TRUE(Form_GetCodeEntry(0, &entry));
    EXPECT_STREQ(entry.m_name, "zkc_Script_main");
    EXPECT_EQ(entry.m_length, 64u);
    EXPECT_EQ(entry.m_locals, 3u);
    EXPECT_EQ(entry.m_argumentWord, (2u << 13) | 5u);
    FormCodeEntry inner;
    ASSERT_TRUE(Form_GetCodeEntry(1, &inner));
    EXPECT_EQ(inner.m_parentOffset, 16u);
    EXPECT_EQ(inner.m_bytecode, entry.m_bytecode);
    EXPECT_FALSE(Form_GetCodeEntry(2, &entry));
    ASSERT_EQ(CodeLocals_Count(), 1);
    EXPECT_STREQ(CodeLocals_Get(0)->m_names[1], "b");
}

TEST_F(CodeTables, InstructionRunningPastItsCodeIsDamage) {
    // The last word announces 8 bytes of immediate data that are not there.
    Pack::Game game = OneCode({{60, 0x40000000u}});
    EXPECT_FALSE(Load(Write(game)));
    EXPECT_NE(Error().find("instruction at 60 runs past"), std::string::npos) << Error();
}

TEST_F(CodeTables, VariableChunkOfAtMost31BytesResetsTheTables) {
    Pack::Game game = OneCode({});
    game.variables.push_back({"points", -1, 0, {}});  // 12 + 20 = 32 bytes: one entry
    game.globalVariables = 1;
    std::vector<uint8_t> image = Write(game);
    m_image = std::make_unique<ExactImage>(image);
    ASSERT_TRUE(LoadGameHeader(m_image->data(), m_image->size())) << Error();
    EXPECT_EQ(Variable_UserNames().m_count, 1);
    EXPECT_STREQ(Variable_UserNames().Get(0), "points");

    uint8_t* body = m_image->data() + ChunkBody(image, Tag::VARI);
    EXPECT_FALSE(VARI_Load(body, 31, m_image->data()));
    EXPECT_EQ(Variable_UserNames().m_count, 0);
    EXPECT_EQ(Variable_UserNames().m_capacity, 0);
    EXPECT_EQ(GameFile_GetError(), nullptr);
}

// ---------------------------------------------------------------------------
// The old layout (versions up to 14), built by hand: the tool writes only
// the current one.

class OldLayout : public CodeTables {
protected:
    std::vector<uint8_t> m_bytes;
    uint32_t Here() const { return static_cast<uint32_t>(m_bytes.size()); }
    void U32(uint32_t v) { m_bytes.insert(m_bytes.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); }
    uint32_t Begin(uint32_t tag) {
        U32(tag);
        U32(0);
        return Here();
    }
    void End(uint32_t body) { WriteU32(m_bytes, body - 4, Here() - body); }
    uint32_t Text(const char* text) {
        U32(static_cast<uint32_t>(std::strlen(text)));
        const uint32_t at = Here();
        m_bytes.insert(m_bytes.end(), text, text + std::strlen(text) + 1);
        while (m_bytes.size() % 4) m_bytes.push_back(0);
        return at;
    }
};

TEST_F(OldLayout, OpcodesAreRemappedAndReferencesPatched) {
    m_bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    uint32_t body = Begin(Tag::GEN8);
    m_bytes.resize(m_bytes.size() + 128 + 4 + 40 + 4, 0);
    m_bytes[body + FormLayout::Gen8::Version] = 14;
    End(body);
    // Texts live in a chunk that is accepted and not read.
    body = Begin(Tag::DAFL);
    const uint32_t codeName = Text("zkc_Script_old");
    const uint32_t varName = Text("speed_old");
    const uint32_t funcName = Text("test_builtin");
    const uint32_t otherName = Text("other_old");
    const uint32_t thirdName = Text("third_old");
    End(body);

    // Code: a branch past the rest (old opcode 0x17), then, never reached
    // (so the value stack's check has nothing to refuse), a comparison (old
    // opcode 0x11), a push with 8 immediate bytes, a variable reference at 16
    // and a function reference at 24 of what follows the branch.
    body = Begin(Tag::CODE);
    U32(1);
    U32(Here() + 4);
    U32(codeName);
    U32(36);
    U32(0x17000009u);
    const uint32_t code = Here();
    for (uint32_t w : {0x11000000u, 0x40000000u, 0xAAAAAAAAu, 0xBBBBBBBBu, 0x05000000u, 0x20000000u, 0x06000000u, 0u})
        U32(w);
    End(body);
    // At least 32 bytes, or the chunk is taken as empty.
    body = Begin(Tag::VARI);
    U32(varName);
    U32(1);
    U32(code + 16);
    for (uint32_t name : {otherName, thirdName}) {
        U32(name);
        U32(0);
        U32(0);
    }
    End(body);
    body = Begin(Tag::FUNC);
    U32(funcName);
    U32(1);
    U32(code + 24);  // the argument word follows the instruction
    End(body);
    WriteU32(m_bytes, 4, Here() - 8);

    ASSERT_TRUE(Load(m_bytes)) << Error();
    EXPECT_FALSE(g_NewCodeLayout);
    const uint8_t* words = m_image->data() + code;
    EXPECT_EQ(ReadU32(words - 4), 0x16000009u);  // opcode 0x17 -> the branch 0x16
    // 0x11 maps to the comparison 0x15 with the kind 0x11 - 0x10 in bits 8 to 15.
    EXPECT_EQ(ReadU32(words), 0x15000100u);
    // The pushed word's opcode 0 stays 0 with bit 30 kept; its immediates are skipped.
    EXPECT_EQ(ReadU32(words + 4), 0x40000000u);
    EXPECT_EQ(ReadU32(words + 8), 0xAAAAAAAAu);
    EXPECT_EQ(ReadU32(words + 16), 0x09000000u);  // opcode 5 -> 9
    const int32_t slot = Variable_RegisterName("speed_old");
    EXPECT_EQ(ReadU32(words + 20), (0x20000000u & 0xF8000000u) | (static_cast<uint32_t>(slot) & 0x07FFFFFFu));
    EXPECT_EQ(ReadU32(words + 24), 0x0A000000u);  // opcode 6 -> 0x0a
    EXPECT_EQ(ReadU32(words + 28), 0u);          // test_builtin is row 0, written unchanged
}

}  // namespace
