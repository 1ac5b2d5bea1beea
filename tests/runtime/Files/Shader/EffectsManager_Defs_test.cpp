// Effect definitions: descriptions parsed into definitions (shader names,
// padded and single defaults, sampler options, malformed parameters), the
// registry's growth and replacement, definitions made from a name, and the
// FEDS chunk written by the packing tool, whole and damaged.
#include "runtime/Files/Runner/Runner_FormTestSupport.h"

#include "support/BuiltinCall.h"
#include "support/TestValues.h"
#include "Base/Debug_Console.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Shader/EffectsManager.h"
#include "Variable/Variable_BuiltIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Console_SetSystemLog is given a plain function pointer, which cannot carry state, so the
// captured lines have to sit at namespace scope where Capture can reach them.
std::vector<std::string> g_log;
void Capture(const char* line) { g_log.emplace_back(line); }

// The list is emptied before the hook goes in, so a test sees no lines from an earlier capture.
// The destructor sets the hook to null instead of putting back a former one, so captures must not
// be nested: the inner one would wipe the outer one's lines and then switch it off.
struct LogCapture {
    LogCapture() {
        g_log.clear();
        Console_SetSystemLog(&Capture);
    }
    ~LogCapture() { Console_SetSystemLog(nullptr); }
};

// Returns memory in which no constructor has run; EffectInfo::Parse fills it in. The caller must
// either pass it to EffectInfo::Free, as ParsedInfo does, or hand it to RegisterEffectInfo.
EffectInfo* NewInfo() {
    return static_cast<EffectInfo*>(MemoryManager::Alloc(sizeof(EffectInfo), __FILE__, __LINE__, true));
}

struct ParsedInfo {
    // Must stay declared before parsed. Members are initialised in declaration order, and the
    // constructor passes info to Parse while it initialises parsed; the other way round Parse
    // would get an indeterminate pointer.
    EffectInfo* info = NewInfo();
    bool parsed;
    explicit ParsedInfo(const char* json) : parsed(EffectInfo::Parse(info, json)) {}
    // Runs after a failed parse as well, so Free has to cope with a definition that was filled in
    // partly or not at all.
    ~ParsedInfo() { EffectInfo::Free(info); }
};

// Entries of a block as numbers, whatever their width.
std::vector<double> Entries(const EffectParamInfo& p, const void* block) {
    std::vector<double> out;
    // A null block and an empty expected list compare equal. That is how the row with two float
    // elements and a single "default" of 7 shows that no defaults block was made: a block would
    // have given two entries.
    if (!block) return out;
    // EntryCount is elements times array size, so two elements with an array size of two read four
    // entries.
    for (int32_t i = 0; i < p.EntryCount(); ++i) {
        switch (p.type) {
        case EFFECT_PARAM_FLOAT: out.push_back(static_cast<const float*>(block)[i]); break;
        case EFFECT_PARAM_INT: out.push_back(static_cast<const int32_t*>(block)[i]); break;
        // Bools take one byte per entry, unlike the four-byte ints, so reading them at the wrong
        // width would mix neighbouring entries.
        case EFFECT_PARAM_BOOL: out.push_back(static_cast<const uint8_t*>(block)[i]); break;
        // Samplers and unknown types add nothing, whatever the block holds. Their rows therefore
        // say nothing about defaults; sampler texts have a test of their own below.
        default: break;
        }
    }
    return out;
}

// Of the four rows, only the one typed "effect" keeps the bare name for its shader. A missing or
// unknown type still gets the "_shader" ending although the type ends up as neither filter nor
// effect, so the ending must not be derived from type == EFFECT_TYPE_FILTER.
TEST(EffectInfoParse, TheTypeChoosesFilterOrEffectAndTheShaderName) {
    struct Row {
        const char* json;
        int32_t type;
        const char* shader;
    } rows[] = {
        {R"({"name":"blur","type":"filter"})", EFFECT_TYPE_FILTER, "blur_shader"},
        {R"({"name":"blur","type":"effect"})", EFFECT_TYPE_EFFECT, "blur"},
        {R"({"name":"blur"})", EFFECT_TYPE_NONE, "blur_shader"},       // no type: neither
        {R"({"name":"blur","type":"shiny"})", EFFECT_TYPE_NONE, "blur_shader"},
    };
    for (const Row& row : rows) {
        ParsedInfo p(row.json);
        // An unknown type such as "shiny" is not a parse failure; the definition comes out with
        // EFFECT_TYPE_NONE.
        EXPECT_TRUE(p.parsed) << row.json;
        EXPECT_EQ(p.info->type, row.type) << row.json;
        EXPECT_STREQ(p.info->shaderName, row.shader) << row.json;
        EXPECT_STREQ(p.info->name, "blur") << row.json;
    }
    ParsedInfo notStruct("[1, 2]");
    EXPECT_TRUE(notStruct.parsed);
    EXPECT_EQ(notStruct.info->name, nullptr);  // a description that is not a struct stays empty
    ParsedInfo nullText("null");  // parses, to no struct: an empty definition
    EXPECT_TRUE(nullText.parsed);
    EXPECT_EQ(nullText.info->name, nullptr);
    // Parse fails on text that is not complete JSON. An array or null is complete JSON of the
    // wrong shape, which is why the two cases above succeed.
    ParsedInfo broken("{\"name\":");
    EXPECT_FALSE(broken.parsed);
    // Empty text is a failure here, whereas the chunk loader takes a record with empty JSON as an
    // empty definition, so that case has to be handled before the text reaches Parse.
    ParsedInfo empty("");
    EXPECT_FALSE(empty.parsed);
}

TEST(EffectInfoParse, ParametersReadTheirTypeCountsDefaultsAndOptions) {
    struct Row {
        const char* param;
        int32_t type;
        std::vector<double> defaults;
        // An empty list means the minimum is not compared. For defaults it is a real expectation:
        // no entries.
        std::vector<double> minimum;
        int repeat, filter;
    } rows[] = {
        // Missing defaults stay zero.
        {R"({"name":"p","type":"float","elements":4,"defaults":[1,0.5]})", EFFECT_PARAM_FLOAT, {1, 0.5, 0, 0}, {}, 0, 0},
        {R"({"name":"p","type":"int","elements":1,"default":3})", EFFECT_PARAM_INT, {3}, {}, 0, 0},
        {R"({"name":"p","type":"int","elements":1,"defaults":3})", EFFECT_PARAM_INT, {3}, {}, 0, 0},
        // A single value is taken under "default" before "defaults"; an array under either wins.
        {R"({"name":"p","type":"int","elements":1,"default":3,"defaults":5})", EFFECT_PARAM_INT, {3}, {}, 0, 0},
        {R"({"name":"p","type":"int","elements":1,"default":3,"defaults":[5]})", EFFECT_PARAM_INT, {5}, {}, 0, 0},
        {R"({"name":"p","type":"bool","elements":1,"default":true})", EFFECT_PARAM_BOOL, {1}, {}, 0, 0},
        // An array parameter: elements x array size entries.
        {R"({"name":"p","type":"float","elements":2,"arraysize":2,"defaults":[1,2,3,4,5]})", EFFECT_PARAM_FLOAT,
         {1, 2, 3, 4}, {}, 0, 0},
        {R"({"name":"p","type":"float","elements":1,"default":0.25,"min":-1,"max":[2]})", EFFECT_PARAM_FLOAT,
         {0.25}, {-1}, 0, 0},
        // A single value is only for one-component plain parameters.
        {R"({"name":"p","type":"float","elements":2,"default":7})", EFFECT_PARAM_FLOAT, {}, {}, 0, 0},
        {R"({"name":"p","type":"sampler","elements":1,"options":"repeat|filter"})", EFFECT_PARAM_SAMPLER, {}, {}, 1, 1},
        {R"({"name":"p","type":"sampler","elements":1,"options":"filter|other"})", EFFECT_PARAM_SAMPLER, {}, {}, 0, 1},
        {R"({"name":"p","type":"vec9","elements":1,"default":1})", EFFECT_PARAM_NONE, {}, {}, 0, 0},
    };
    for (const Row& row : rows) {
        // Wraps the row's parameter in an otherwise valid filter, so a difference can come only
        // from the parameter itself.
        const std::string json = std::string(R"({"name":"fx","type":"filter","parameters":[)") + row.param + "]}";
        ParsedInfo p(json.c_str());
        // Has to be an ASSERT because params[0] is read next. The "vec9" row passes it too: an
        // unknown type keeps the parameter, with EFFECT_PARAM_NONE, while a malformed one is
        // dropped.
        ASSERT_EQ(p.info->paramCount, 1) << row.param;
        const EffectParamInfo& param = p.info->params[0];
        EXPECT_STREQ(param.name, "p") << row.param;
        EXPECT_EQ(param.type, row.type) << row.param;
        EXPECT_EQ(Entries(param, param.defaults), row.defaults) << row.param;
        if (!row.minimum.empty()) { EXPECT_EQ(Entries(param, param.minimum), row.minimum) << row.param; }
        // The options text is split at the bars. "filter|other" sets filter, leaves repeat at 0
        // and passes over the word it does not know.
        EXPECT_EQ(param.repeat, row.repeat) << row.param;
        EXPECT_EQ(param.filter, row.filter) << row.param;
    }
}

// For samplers the defaults block is an array of char pointers, one per element, instead of
// numbers. The second parameter has two elements and one text, so its remaining pointer must be
// null, and code that walks the block has to check for that.
TEST(EffectInfoParse, SamplerDefaultsAreCopiedTexts) {
    ParsedInfo p(R"({"name":"fx","type":"filter","parameters":[
        {"name":"tex","type":"sampler","elements":1,"default":"spr_noise"},
        {"name":"pair","type":"sampler","elements":2,"defaults":["a"]}]})");
    ASSERT_EQ(p.info->paramCount, 2);
    EXPECT_STREQ(static_cast<char**>(p.info->params[0].defaults)[0], "spr_noise");
    EXPECT_STREQ(static_cast<char**>(p.info->params[1].defaults)[0], "a");
    EXPECT_EQ(static_cast<char**>(p.info->params[1].defaults)[1], nullptr);
}

// Four of the five entries are refused: a bare number, a negative element count, an array size of
// 100000, and 64 x 64 = 4096 entries. Each one costs a log line but not the definition, and the
// good parameter after them moves up to index 0.
TEST(EffectInfoParse, MalformedParametersAreLoggedAndSkipped) {
    LogCapture log;
    ParsedInfo p(R"({"name":"wave","type":"filter","parameters":[
        3,
        {"name":"negative","type":"float","elements":-1,"defaults":[1]},
        {"name":"huge","type":"float","elements":1,"arraysize":100000},
        {"name":"product","type":"int","elements":64,"arraysize":64},
        {"name":"good","type":"float","elements":1,"default":2}]})");
    ASSERT_EQ(p.info->paramCount, 1);
    EXPECT_STREQ(p.info->params[0].name, "good");
    int malformed = 0;
    // Adds 1 for each line that matches exactly. Other lines in the log do not disturb the count,
    // and the message has to carry the name of the definition being parsed.
    for (const std::string& line : g_log) malformed += line == "Malformed parameter in filter/effect wave";
    EXPECT_EQ(malformed, 4);
}

// The registry is shared by all tests in the process. Clearing it before a test makes the counts
// start at zero, and clearing it afterwards keeps definitions made here from answering lookups
// elsewhere.
class EffectRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { EffectsManager::ClearRegistry(); }
    void TearDown() override { EffectsManager::ClearRegistry(); }
};

TEST_F(EffectRegistryTest, TheSixthDefinitionDoublesTheSlotsAndANameIsStoredOnce) {
    const char* names[] = {"a", "b", "c", "d", "e"};
    // Asking for an unknown name creates and registers a definition, so five lookups leave five
    // entries, still within 8 slots.
    for (const char* name : names) EffectsManager::GetEffectInfo(name);
    EXPECT_EQ(EffectsManager::Registry().capacity, 8);
    EXPECT_EQ(EffectsManager::Registry().count, 5);
    EffectsManager::GetEffectInfo("f");
    EXPECT_EQ(EffectsManager::Registry().capacity, 16);
    // Looks up the first five again after the slots went from 8 to 16. An entry lost in the move
    // would be made anew and push the count past 6.
    for (const char* name : names) EXPECT_STREQ(EffectsManager::GetEffectInfo(name)->name, name);
    EXPECT_EQ(EffectsManager::Registry().count, 6);
    // The JSON names itself "c2" but is registered as "c". The lookup below finds it under "c", so
    // the key is the name passed in, not the one in the description.
    EffectInfo* replacement = NewInfo();
    EffectInfo::Parse(replacement, R"({"name":"c2","type":"effect"})");
    EffectsManager::RegisterEffectInfo("c", replacement);
    EXPECT_EQ(EffectsManager::Registry().count, 6);
    // Compares pointers: the registry keeps the very object it was given, which is why the test
    // does not free it.
    EXPECT_EQ(EffectsManager::GetEffectInfo("c"), replacement);
}

// With nothing registered under the name, the type is taken from its beginning. "_effect_" and
// "effect_" both give an effect with the bare shader name; "tint", which has no such beginning,
// becomes a filter and gets "tint_shader".
TEST_F(EffectRegistryTest, ANameAloneMakesAFilterOrAnEffect) {
    struct Row {
        const char* name;
        int32_t type;
        const char* shader;
    } rows[] = {
        {"_effect_wobble", EFFECT_TYPE_EFFECT, "_effect_wobble"},
        {"effect_glow", EFFECT_TYPE_EFFECT, "effect_glow"},
        {"_filter_blur", EFFECT_TYPE_FILTER, "_filter_blur_shader"},
        {"tint", EFFECT_TYPE_FILTER, "tint_shader"},
    };
    for (const Row& row : rows) {
        const EffectInfo* info = EffectsManager::GetEffectInfo(row.name);
        EXPECT_EQ(info->type, row.type) << row.name;
        EXPECT_STREQ(info->shaderName, row.shader) << row.name;
        EXPECT_STREQ(info->displayName, row.name) << row.name;
        EXPECT_EQ(info->paramCount, 0) << row.name;
    }
}

// A definition described by a "_info" global is parsed and registered; one
// whose text does not parse raises at every request and registers nothing.
TEST_F(EffectRegistryTest, AnInfoGlobalDescribesTheDefinitionAndABrokenOneRaisesEachTime) {
    LogCapture log;
    // The global object is swapped for a fresh struct so the "_info" variables set here do not
    // reach other tests. It must be put back at the end.
    CObjectBase* saved = g_pGlobal;
    g_pGlobal = CObjectBase::Alloc(8, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    // The type contradicts the name on purpose of the check: "_filter_warm" by name alone would be
    // a filter, so EFFECT_TYPE_EFFECT below can only come from this text.
    const RValue warm = testvalues::rv::Str(R"({"name":"_filter_warm","type":"effect"})");
    const RValue cold = testvalues::rv::Str("{\"name\": ");
    Variable_Global_Set(Variable_GetOrAddSlot(nullptr, "_filter_warm_info"), ARRAY_INDEX_WHOLE, &warm);
    Variable_Global_Set(Variable_GetOrAddSlot(nullptr, "_filter_cold_info"), ARRAY_INDEX_WHOLE, &cold);
    EXPECT_EQ(EffectsManager::GetEffectInfo("_filter_warm")->type, EFFECT_TYPE_EFFECT);
    EXPECT_EQ(EffectsManager::Registry().count, 1);
    // The second request has to raise again, which shows that the failure is not remembered and
    // that no half-made definition is returned the next time.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(testbuiltins::ErrorOf([] { EffectsManager::GetEffectInfo("_filter_cold"); }), "JSON parse error") << i;
        EXPECT_EQ(EffectsManager::Registry().count, 1) << i;
    }
    // The text null parses to no struct: an empty definition, registered.
    const RValue none = testvalues::rv::Str("null");
    Variable_Global_Set(Variable_GetOrAddSlot(nullptr, "_filter_none_info"), ARRAY_INDEX_WHOLE, &none);
    const EffectInfo* noneInfo = nullptr;
    // ErrorOf gives the raised message, or an empty string if the call went through. The lambda
    // stores the pointer outside so it can be examined afterwards.
    EXPECT_EQ(testbuiltins::ErrorOf([&] { noneInfo = EffectsManager::GetEffectInfo("_filter_none"); }), "");
    EXPECT_NE(noneInfo, nullptr);
    // EXPECT_NE does not stop the test, hence the guard. An ASSERT would return at this point and
    // leave g_pGlobal pointing to the temporary struct.
    if (noneInfo) { EXPECT_EQ(noneInfo->name, nullptr); }
    EXPECT_EQ(EffectsManager::Registry().count, 2);
    const std::string found = "Info string found for filter/effect \"_filter_cold\":";
    // rfind with position 0 tests whether the line starts with the text. The broken definition was
    // requested twice, so its line must be there twice.
    EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(), [&](const std::string& l) { return l.rfind(found, 0) == 0; }),
              2);
    GC_FreeObject(g_pGlobal, 0);
    g_pGlobal = saved;
}

// ---------------------------------------------------------------------------
// The FEDS chunk

class FedsChunk : public formtest::LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        EffectsManager::ClearRegistry();
    }
    void TearDown() override {
        EffectsManager::ClearRegistry();
        LoaderTest::TearDown();
    }
    bool LoadEffects(const Pack::Game& game) {
        // Writes the game with the packing tool and runs only the FEDS loader over it. The image
        // stays in m_chunk, so it outlives this call while the test inspects the registry.
        return formtest::LoadOneChunk(formtest::Write(game), FormLayout::Tag::FEDS, &EffectsManager_LoadDefs, &m_chunk);
    }
    std::unique_ptr<formtest::ExactImage> m_chunk;
};

TEST_F(FedsChunk, RecordsRegisterUnderTheirNamesAndARecordWithoutANameIsSkipped) {
    Pack::Game game;
    game.effects = {
        {"_filter_tint", R"({"name":"_filter_tint","type":"filter","parameters":[{"name":"g_Tint","type":"float","elements":4}]})"},
        {"", R"({"name":"nameless","type":"filter"})"},
        {"_filter_plain", ""},  // no JSON: an empty definition
        {"_filter_null", "null"},  // JSON null: an empty definition too
    };
    LogCapture log;
    ASSERT_TRUE(LoadEffects(game)) << Error();
    // Four records went in and the nameless one was dropped, which leaves three.
    EXPECT_EQ(EffectsManager::Registry().count, 3);
    const EffectInfo* tint = EffectsManager::GetEffectInfo("_filter_tint");
    EXPECT_EQ(tint->type, EFFECT_TYPE_FILTER);
    EXPECT_EQ(tint->paramCount, 1);
    const EffectInfo* plain = EffectsManager::GetEffectInfo("_filter_plain");
    // By its name alone "_filter_plain" would have become a filter. EFFECT_TYPE_NONE shows that
    // the empty record was registered and is found before the name is considered.
    EXPECT_EQ(plain->type, EFFECT_TYPE_NONE);
    EXPECT_EQ(plain->name, nullptr);
    EXPECT_EQ(EffectsManager::GetEffectInfo("_filter_null")->name, nullptr);
    EXPECT_EQ(EffectsManager::Registry().count, 3);  // all found, none made
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "Effect definition without a name skipped"), g_log.end());
}

TEST_F(FedsChunk, ADamagedChunkFailsTheLoadAndRegistersNothing) {
    Pack::Game good;
    // The first record is valid and the second is cut short. The count of 0 below means that a
    // failed load must not leave "_filter_a" behind either.
    good.effects = {{"_filter_a", R"({"name":"_filter_a","type":"filter"})"}, {"_filter_b", "{\"name\": "}};
    EXPECT_FALSE(LoadEffects(good));
    EXPECT_NE(Error().find("effect definition _filter_b: JSON parse error"), std::string::npos) << Error();
    EXPECT_EQ(EffectsManager::Registry().count, 0);

    struct Row {
        std::vector<uint8_t> body;
        const char* message;
    } rows[] = {
        {{1, 0, 0, 0}, "effect definition count does not fit"},
        {{1, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0}, "effect definition count does not fit"},
        {{1, 0, 0, 0, 1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x0F}, "effect definition 0 at offset"},
    };
    for (const Row& row : rows) {
        Pack::Game game;
        // A raw chunk puts the bytes into the file as they stand, which gives the loader bodies
        // the packing tool would not write from game.effects.
        game.rawChunks.push_back({FormLayout::Tag::FEDS, row.body});
        EXPECT_FALSE(LoadEffects(game));
        // Looks for a part of the error text, so the offset printed after "at offset" is not
        // compared.
        EXPECT_NE(Error().find(row.message), std::string::npos) << Error();
        EXPECT_EQ(EffectsManager::Registry().count, 0);
    }
}

}  // namespace
