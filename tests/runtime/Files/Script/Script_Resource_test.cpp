// A writer-made game file with compiled scripts, a global initialisation
// script, options, languages and tags: loaded, prepared and used through the
// script and asset built-ins; and damaged chunks of each kind.
#include "../Runner/Runner_FormTestSupport.h"

#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Code/VM_ExecException.h"
#include "Function/Function_MathMethod.h"
#include "Function/Function_Resource.h"
#include "Code/VM_ExecCompiled.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_View.h"
#include "Language/Language_Manager.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Instance/Instance_Types.h"
#include "Option/Option_Layout.h"
#include "Option/Option_Main.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"
#include "Tags/TagManager.h"

namespace {

using namespace formtest;

// Counts GlobalInit calls; SetUp sets it back to 0 for each test.
int g_initRuns = 0;
// Argument count of the latest ScriptSum or ScriptCount call. A test can plant a value here to see
// whether a script ran at all.
int32_t g_lastArgc = -1;

// Adds its arguments.
RValue& ScriptSum(CInstance*, CInstance*, RValue& result, int32_t argc, RValue** args) {
    g_lastArgc = argc;
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += args[i]->val;
    // The result may still hold a counted value, so it is released before the number overwrites
    // it.
    RValue_Free(&result);
    result.val = sum;
    result.flags = 0;
    result.kind = KIND_NUMBER;
    return result;
}
// Answers its argument count.
RValue& ScriptCount(CInstance*, CInstance*, RValue& result, int32_t argc, RValue**) {
    g_lastArgc = argc;
    RValue_Free(&result);
    result.val = argc;
    result.flags = 0;
    result.kind = KIND_NUMBER;
    return result;
}
RValue& GlobalInit(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    ++g_initRuns;
    return result;
}

RValue Real(double v) {
    RValue r;
    r.val = v;
    r.flags = 0;
    r.kind = KIND_NUMBER;
    return r;
}

// Fixture that describes a whole game in m_file and the matching compiled functions in m_game.
// Tests write m_file to an image, load it and then use the global managers, so the entries, cells
// and descriptor must live as long as the fixture.
class ScriptFile : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        Function_Resource_Register();
        m_game.m_codeCount = 3;
        m_game.m_variables = m_variables;
        m_game.m_functionNames = m_names;
        m_game.m_functions = m_functions;
        // The descriptor is complete before it is published here and before Pack::AddCompiledGame
        // reads it to fill m_file.
        g_pCompiledGame = &m_game;
        m_savedGlobal = g_pGlobal;
        g_pGlobal = nullptr;
        g_initRuns = 0;

        Pack::AddCompiledGame(m_game, &m_file);  // two scripts and the global initialisation
        m_file.options.write = true;
        // The cursor bit is left out, so loading must turn g_OptionShowCursor off.
        m_file.options.flags = OPTION_BIT_ABORT_ON_ERROR | OPTION_BIT_COPY_ON_WRITE;
        m_file.options.windowColour = 0x123456;
        // The three names starting with @@ are taken as settings when read; only "title" stays as
        // an ordinary constant.
        m_file.options.constants = {{"@@SleepMargin", "4"}, {"@@DrawColour", "0xFF00FF"},
                                    {"@@VersionMajor", "3"}, {"title", "Zentrik"}};
        m_file.languageEntries = {"hello", "bye"};
        m_file.languages = {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "DE", {"Hallo", "Tschuess"}}};
        Pack::Object hero;
        hero.name = "obj_hero";
        m_file.objects.push_back(hero);
        m_file.tags = {"enemy", "boss"};
        // An asset key holds the type in the bits from 24 up and the id below: type 5 (script)
        // with id 100001 gives 83886080 + 100001 = 83986081.
        m_file.taggedAssets = {{(5u << 24) | 100001u, {"enemy", "boss"}}, {(5u << 24) | 100000u, {"boss"}}};
    }
    // The loaded data and options live in globals, so each is freed or put back to its default
    // here; otherwise one test's file would show through in the next.
    void TearDown() override {
        Script_Free();
        TagManager_Free();
        Object_ResetAll();
        Language_Free();
        Option_SetDefaults();
        GR_SetWindowColour(0);
        g_ArrayCopyOnWrite = true;
        g_pGlobal = m_savedGlobal;
        LoaderTest::TearDown();
    }

    // The result starts as undefined, so a built-in that leaves it alone is seen as answering
    // undefined. The caller frees a result that holds a string or array.
    RValue Call(BuiltinFunction f, std::vector<RValue> args) {
        RValue result;
        RValue_SetUndefined(&result);
        f(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result;
    }
    // Gives the message of the exception the built-in throws, or an empty string when it returns
    // normally, so searching for the expected text also fails if nothing was thrown.
    std::string ErrorOf(BuiltinFunction f, std::vector<RValue> args) {
        try {
            RValue r = Call(f, std::move(args));
            RValue_Free(&r);
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }

    CompiledVariable* m_variables[1] = {nullptr};
    CompiledFunctionName* m_names[1] = {nullptr};
    CompiledIdCell m_cells[3] = {{"zkc_Script_sum", 0}, {"zkc_Script_count", 0}, {"zkc_GlobalScript_init", 0}};
    // The position in this table is the code index, and each entry points at the id cell of the
    // same name.
    CompiledFunctionEntry m_functions[3] = {{"zkc_Script_sum", {&ScriptSum}, &m_cells[0]},
                                            {"zkc_Script_count", {&ScriptCount}, &m_cells[1]},
                                            {"zkc_GlobalScript_init", {&GlobalInit}, &m_cells[2]}};
    CompiledGameDescriptor m_game{};
    Pack::Game m_file;
    CObjectBase* m_savedGlobal = nullptr;
};

TEST_F(ScriptFile, LoadsRunsAndFindsEverything) {
    ASSERT_TRUE(Load(Write(m_file))) << Error();
    // Three functions are compiled but only two are scripts; the global initialisation is counted
    // apart and runs from Script_Prepare.
    ASSERT_EQ(Script_Count(), 2);
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(g_initRuns, 1);
    EXPECT_EQ(Script_GlobalInitCount(), 1);

    // script_execute: by id, with the arguments after the first.
    RValue sum = Call(F_ScriptExecute, {Real(100000), Real(2), Real(3)});
    // The script id is not passed on: the script sees only 2 and 3.
    EXPECT_EQ(sum.val, 5.0);
    RValue none = Call(F_ScriptExecute, {Real(100001)});
    EXPECT_EQ(none.val, 0.0);

    // script_execute_ext: the array from an offset, limited by a count.
    RValue array;
    RValue_SetUndefined(&array);
    // The first write turns the undefined value into an array, and later ones extend it.
    for (int i = 0; i < 4; ++i) *RValue_PrepareArrayWrite(&array, i) = Real(i + 1);  // 1 2 3 4
    struct Case {
        std::vector<RValue> args;
        double expected;
    };
    // With the array 1 2 3 4, offset 1 sums 2 + 3 + 4 = 9, and a count of 2 cuts that to 2 + 3 =
    // 5. A count of 9 is clipped to the 4 elements present, and without an array the script gets
    // no arguments.
    const std::vector<Case> cases = {
        {{Real(100000), array}, 10},
        {{Real(100000), array, Real(1)}, 9},
        {{Real(100000), array, Real(1), Real(2)}, 5},
        {{Real(100000), array, Real(4)}, 0},  // offset at the length: no arguments
        {{Real(100001), array, Real(0), Real(9)}, 4},
        {{Real(100001)}, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Call(F_ScriptExecuteExt, cases[i].args).val, cases[i].expected) << i;
    // The range is inclusive: offset 4, the length, is accepted above, and 5 is the first one
    // refused.
    EXPECT_NE(ErrorOf(F_ScriptExecuteExt, {Real(100000), array, Real(5)}).find("array base offset 5 is out of range 0..4"),
              std::string::npos);
    // A negative count is refused, never handed on as an argument count.
    g_lastArgc = -7;
    EXPECT_NE(ErrorOf(F_ScriptExecuteExt, {Real(100001), array, Real(0), Real(-1)}).find("argument count -1"),
              std::string::npos);
    // The planted -7 is still there, so ScriptCount was never entered.
    EXPECT_EQ(g_lastArgc, -7);
    RValue text;
    RValue_InitString(&text, "x");
    EXPECT_NE(ErrorOf(F_ScriptExecuteExt, {Real(100000), text, Real(0)}).find("argument 2 is not an array"),
              std::string::npos);
    // The table ends at 100001, so the global initialisation cannot be run as if it were script
    // 100002.
    EXPECT_NE(ErrorOf(F_ScriptExecute, {Real(100002)}).find("Trying to execute non-existing script."),
              std::string::npos);
    RValue_Free(&text);
    RValue_Free(&array);

    EXPECT_EQ(Call(F_ScriptExists, {Real(1)}).val, 1.0);
    EXPECT_EQ(Call(F_ScriptExists, {Real(100002)}).val, 0.0);
    RValue name = Call(F_ScriptGetName, {Real(100001)});
    // The stored name is zkc_Script_count; a lookup by number answers it without the prefix.
    EXPECT_STREQ(name.pRefString->m_text, "count");
    RValue_Free(&name);
    std::vector<int32_t> ids;
    Asset_CollectIds(ASSET_TYPE_SCRIPT, &ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{100000, 100001}));

    // Options.
    EXPECT_TRUE(g_OptionAbortOnError);
    EXPECT_TRUE(g_ErrorOptions.m_abortOnError);  // the error reporter ends the game on a shown error
    EXPECT_TRUE(g_ArrayCopyOnWrite);
    EXPECT_FALSE(g_OptionShowCursor);
    EXPECT_EQ(g_OptionWindowColour, 0x123456u);
    EXPECT_EQ(GR_GetWindowColour(), 0x123456u);  // handed to the graphics layer as it is read
    EXPECT_EQ(g_SleepMargin, 4);
    EXPECT_EQ(g_OptionDrawColour, 0xFF00FFu);
    EXPECT_EQ(GR_Draw_GetColour() & 0xFFFFFFu, 0xFF00FFu);  // made the current draw colour as it is read
    // TearDown has no call of its own for the draw colour, so it is put back here.
    GR_Draw_SetColour(0);
    EXPECT_EQ(g_VersionMajor, 3);
    // Four constants less the three settings leave one, plus the empty slot: 2.
    ASSERT_EQ(g_OptionConstantCount, 2);  // one slot stays empty for the version entry
    EXPECT_STREQ(g_ppOptionConstantNames[0], "title");
    EXPECT_STREQ(g_ppOptionConstantValues[0], "Zentrik");
    EXPECT_EQ(g_ppOptionConstantNames[1], nullptr);

    // Languages.
    ASSERT_EQ(g_LanguageCount, 2);
    ASSERT_EQ(g_LanguageEntryCount, 2);
    EXPECT_EQ(g_CurrentLanguage, 0);
    EXPECT_STREQ(g_ppLanguageEntryNames[1], "bye");
    EXPECT_STREQ(g_pLanguages[1].m_region, "DE");
    EXPECT_STREQ(g_pLanguages[1].m_texts[0], "Hallo");

    // Assets by name and by tag.
    int type = -1;
    // Scripts are found by their bare name and answer an id with the 100000 offset, while objects
    // answer their plain index. The type comes back through the second argument.
    EXPECT_EQ(Asset_FindByName("sum", &type), 100000);
    EXPECT_EQ(type, ASSET_TYPE_SCRIPT);
    EXPECT_EQ(Asset_FindByName("obj_hero", &type), 0);
    EXPECT_EQ(type, 0);
    EXPECT_STREQ(Asset_GetName(0, 0), "obj_hero");
    EXPECT_EQ(Asset_FindByName("nothing", &type), -1);
    // With no arguments the pointer handed over may be null, so the built-in has to go by the
    // count before it reads anything.
    RValue ref = Call(F_AssetGetIndex, {});
    RValue nameArg;
    RValue_InitString(&nameArg, "count");
    RValue found = Call(F_AssetGetIndex, {nameArg});
    EXPECT_EQ(KindOf(found), KIND_REF);
    // The type can be asked for with a reference or with a name; both reach the same script.
    EXPECT_EQ(Call(F_AssetGetType, {found}).val, 5.0);
    EXPECT_EQ(Call(F_AssetGetType, {nameArg}).val, 5.0);
    RValue_Free(&nameArg);
    RValue_Free(&ref);

    const char* boss[] = {"boss"};
    EXPECT_EQ(TagManager_GetAssetIds(boss, 1, ASSET_TYPE_SCRIPT).size(), 2u);
    const char* enemy[] = {"enemy"};
    EXPECT_EQ(TagManager_GetAssetIds(enemy, 1, ASSET_TYPE_SCRIPT), (std::vector<int32_t>{100001}));
    const char* enemy2[] = {"enemy"};
    // Comparing vectors of const char* compares pointers, not text, so this holds only if the tag
    // manager hands out the very string that Script_GetName returns.
    EXPECT_EQ(TagManager_GetAssets(enemy2, 1), (std::vector<const char*>{Script_GetName(100001)}));
    const char* enemy3[] = {"enemy"};
    EXPECT_TRUE(TagManager_HasTags(100001, ASSET_TYPE_SCRIPT, enemy3, 1, true));
    const char* enemy4[] = {"enemy"};
    EXPECT_TRUE(TagManager_GetAssetIds(enemy4, 1, 1).empty());  // no sprite carries it
}

// script_get_name of a callable answers its name (a compiled method's is
// found by its function and kept on it), else leaves the result; any other
// value is read as a script reference, so a struct is refused by both
// script_get_name and script_execute.
TEST_F(ScriptFile, ScriptNamesOfCallablesAndOfOtherValues) {
    ASSERT_TRUE(Load(Write(m_file))) << Error();
    ASSERT_TRUE(Script_Prepare());
    RValue undefined;
    RValue_SetUndefined(&undefined);
    // Built from a script id, unlike the next value, which is made straight from the C++ function
    // and carries no id to look a name up with.
    RValue method = Call(F_Method, {undefined, Real(100000)});
    RValue compiled;
    RValue_SetUndefined(&compiled);
    VM_MakeMethod(&compiled, &ScriptCount, nullptr);
    RValue native;
    native.pObj = JS_CreateNativeFunction(F_ScriptExists, 1, false);
    native.flags = 0;
    native.kind = KIND_OBJECT;
    RValue plain;
    RValue_NewStruct(&plain);
    // Callables answer the full name with its prefix, while a script number answers the bare one.
    // The compiled method is listed twice so that the second call meets the name kept by the
    // first.
    const struct {
        const char* what;
        RValue value;
        const char* name;  // null: the result stays undefined
    } rows[] = {
        {"method of a script", method, "zkc_Script_sum"},
        {"compiled method", compiled, "zkc_Script_count"},
        {"compiled method again", compiled, "zkc_Script_count"},
        {"native function", native, nullptr},
        {"script number", Real(100001), "count"},
    };
    for (const auto& row : rows) {
        RValue name = Call(F_ScriptGetName, {row.value});
        if (row.name == nullptr) {
            EXPECT_EQ(KindOf(name), KIND_UNDEFINED) << row.what;
        } else {
            ASSERT_EQ(KindOf(name), KIND_STRING) << row.what;
            EXPECT_STREQ(name.pRefString->m_text, row.name) << row.what;
        }
        RValue_Free(&name);
    }
    // The rows hold copies of the value that share one object, so the kept name is visible through
    // the original too.
    EXPECT_STREQ(static_cast<CMethodObject*>(compiled.pObj)->m_name, "zkc_Script_count");
    for (BuiltinFunction f : {&F_ScriptGetName, &F_ScriptExecute})
        EXPECT_NE(ErrorOf(f, {plain}).find("argument 1 incorrect type (struct) expecting a "), std::string::npos)
            << ErrorOf(f, {plain});
}

TEST_F(ScriptFile, RunTimeTagsAddRemoveAndClear) {
    ASSERT_TRUE(Load(Write(m_file))) << Error();
    const char* add[] = {"a", "b", "a", "c"};
    // The repeated "a" is stored once, leaving a, b, c. The answer is true when at least one tag
    // was new, which is why adding "b" again gives false.
    EXPECT_TRUE(TagManager_AddTags(7, 1, add, 4));
    const char* again[] = {"b"};
    EXPECT_FALSE(TagManager_AddTags(7, 1, again, 1));
    const char* first[] = {"a"};
    EXPECT_TRUE(TagManager_RemoveTags(7, 1, first, 1));
    const TagRecord* record = TagManager_GetTags(7, 1);
    ASSERT_NE(record, nullptr);
    // Removing "a" from a, b, c moves "c" into slot 0 and drops the count to 2, so the order of
    // tags is not kept.
    ASSERT_EQ(record->m_count, 2);
    EXPECT_STREQ(record->m_tags[0], "c");  // the last tag takes the removed one's place
    EXPECT_STREQ(record->m_tags[1], "b");
    const char* unknown[] = {"never"};
    EXPECT_FALSE(TagManager_HasTags(7, 1, unknown, 1, true));
    // The last argument chooses between all tags and any tag. With an empty list, "all" holds
    // trivially and "any" cannot.
    EXPECT_TRUE(TagManager_HasTags(7, 1, nullptr, 0, true));
    EXPECT_FALSE(TagManager_HasTags(7, 1, nullptr, 0, false));
    // A negative asset id is refused even though the tag itself is valid.
    EXPECT_FALSE(TagManager_AddTags(-1, 1, add, 1));
    EXPECT_TRUE(TagManager_ClearTags(7, 1));
    // Clearing keeps the record and only empties it, so GetTags still answers a pointer here.
    EXPECT_EQ(TagManager_GetTags(7, 1)->m_count, 0);
}

TEST_F(ScriptFile, TagBuiltInsByNameAndByIndex) {
    ASSERT_TRUE(Load(Write(m_file))) << Error();
    RValue name, tag, tags;
    RValue_InitString(&name, "sum");
    RValue_InitString(&tag, "hero");
    RValue_SetUndefined(&tags);
    RValue_InitString(RValue_PrepareArrayWrite(&tags, 0), "hero");
    *RValue_PrepareArrayWrite(&tags, 1) = Real(3);  // not a string: skipped

    // A name identifies the asset type by itself, so no type argument is needed; a plain number
    // needs one, as the error check further down shows.
    EXPECT_EQ(Call(F_AssetAddTags, {name, tag}).val, 1.0);
    EXPECT_EQ(Call(F_AssetAddTags, {name, tags}).val, 0.0);  // already there
    EXPECT_EQ(Call(F_AssetHasTags, {Real(100000), tag, Real(ASSET_TYPE_SCRIPT)}).val, 1.0);
    EXPECT_EQ(Call(F_AssetHasAnyTag, {Real(100001), tags, Real(ASSET_TYPE_SCRIPT)}).val, 0.0);
    RValue list = Call(F_AssetGetTags, {name});
    // The script already carries "boss" from the file, so "hero" lands at index 1. The number in
    // the tags array added nothing, or the length would be 3.
    ASSERT_EQ(list.pArray->m_length, 2);
    EXPECT_STREQ(list.pArray->m_pArray[1].pRefString->m_text, "hero");
    RValue ids = Call(F_TagGetAssetIds, {tag, Real(ASSET_TYPE_SCRIPT)});
    ASSERT_EQ(ids.pArray->m_length, 1);
    EXPECT_EQ(KindOf(ids.pArray->m_pArray[0]), KIND_REF);
    RValue all = Call(F_AssetGetIds, {Real(ASSET_TYPE_SCRIPT)});
    EXPECT_EQ(all.pArray->m_length, 2);
    EXPECT_EQ(Call(F_AssetClearTags, {name}).val, 1.0);
    // Index 1 could belong to an asset of several types, so a bare number without a type is an
    // error and not a guess.
    EXPECT_NE(ErrorOf(F_AssetAddTags, {Real(1), tag}).find("asset_add_tags() - asset type argument is required"),
              std::string::npos);
    EXPECT_NE(ErrorOf(F_AssetHasTags, {Real(1)}).find("asset_has_tag() - wrong number of arguments"),
              std::string::npos);
    for (RValue* v : {&name, &tag, &tags, &list, &ids, &all}) RValue_Free(v);
}

// Kept at namespace scope because the hook is a lambda without captures and has nowhere else to
// put its lines.
std::vector<std::string> g_ConsoleLines;

// An empty array (no element storage) is no tags argument: each built-in
// logs it and does nothing more, and no tag record is made.
TEST_F(ScriptFile, AnEmptyTagsArrayIsRefused) {
    ASSERT_TRUE(Load(Write(m_file))) << Error();
    const ConsoleOutputHookFn savedHook = ConsoleOutputHook;
    ConsoleOutputHook = [](const char* text) { g_ConsoleLines.emplace_back(text); };
    RValue empty;
    // The array is created but never written to, so it has no elements to read.
    empty.pArray = RValueArray_Create();
    empty.flags = 0;
    empty.kind = KIND_ARRAY;
    const struct {
        BuiltinFunction builtin;
        std::vector<RValue> args;
        const char* line;
    } rows[] = {
        {F_AssetHasTags, {Real(100000), empty, Real(ASSET_TYPE_SCRIPT)}, "asset_has_tags: array parameter 2 invalid\n"},
        {F_AssetHasAnyTag, {Real(100000), empty, Real(ASSET_TYPE_SCRIPT)},
         "asset_has_any_tag: array parameter 2 invalid\n"},
        {F_AssetAddTags, {Real(3), empty, Real(1)}, "asset_add_tags: array parameter 2 invalid\n"},
        {F_AssetRemoveTags, {Real(100000), empty, Real(ASSET_TYPE_SCRIPT)},
         "asset_remove_tags: array parameter 2 invalid\n"},
    };
    for (const auto& row : rows) {
        g_ConsoleLines.clear();
        EXPECT_EQ(Call(row.builtin, row.args).val, 0.0) << row.line;
        // Comparing the whole list checks that exactly one line was logged, not merely that the
        // expected one is among others.
        EXPECT_EQ(g_ConsoleLines, std::vector<std::string>{row.line});
    }
    // Asset 3 had no tags before, so a record here would mean the refused add still created one.
    EXPECT_EQ(TagManager_GetTags(3, 1), nullptr);
    ASSERT_NE(TagManager_GetTags(100000, ASSET_TYPE_SCRIPT), nullptr);
    // The "boss" tag from the file is still there: the refused removal did not touch it.
    EXPECT_EQ(TagManager_GetTags(100000, ASSET_TYPE_SCRIPT)->m_count, 1);
    ConsoleOutputHook = savedHook;
    RValue_Free(&empty);
}

TEST_F(ScriptFile, PendingGameEndRunsNoGlobalInitialisation) {
    ASSERT_TRUE(Load(Write(m_file))) << Error();
    const int32_t saved = NewRoom;
    // The value must be in place while Script_Prepare runs, and it is restored at once because
    // NewRoom is a global.
    NewRoom = -100;
    EXPECT_TRUE(Script_Prepare());
    NewRoom = saved;
    EXPECT_EQ(g_initRuns, 0);
    // The count tells how many initialisation scripts are known, not how many ran, so it is 1
    // while g_initRuns stays 0.
    EXPECT_EQ(Script_GlobalInitCount(), 1);
}

TEST_F(ScriptFile, OptionLayoutVersionOtherThanTwoIsRefused) {
    // The defaults turn the cursor on, so a loader that read past the version would show up as the
    // cursor going off.
    Option_SetDefaults();
    uint8_t body[64] = {};
    const int32_t marker = -1, version = 3;
    std::memcpy(body, &marker, 4);
    std::memcpy(body + 4, &version, 4);
    body[8] = 0;  // show cursor off, if it were read
    EXPECT_FALSE(Option_Load(body, sizeof body));
    EXPECT_TRUE(g_OptionShowCursor);
}

// Bit 27 of the current layout's flag word sets the integer collision mode
// the bounding-box and collision tests read; the defaults and the old layout
// leave it as it was.
TEST_F(ScriptFile, CollisionCompatibilityBitSetsIntegerCollision) {
    const bool saved = g_IntegerCollision;
    uint8_t body[OptionLayout::Fixed] = {};
    const int32_t marker = -1;
    const uint32_t version = OptionLayout::LayoutVersion;
    std::memcpy(body + OptionLayout::LayoutWord, &marker, 4);
    std::memcpy(body + OptionLayout::Version, &version, 4);
    // Both values are tried, and the flag is first set to the opposite one, so the check cannot
    // pass by the loader leaving it alone.
    for (bool on : {true, false}) {
        const uint32_t flags = on ? OPTION_BIT_COLLISION_COMPATIBILITY : 0u;
        std::memcpy(body + OptionLayout::Flags, &flags, 4);
        g_IntegerCollision = !on;
        ASSERT_TRUE(Option_Load(body, sizeof body));
        EXPECT_EQ(g_IntegerCollision, on);
    }
    g_IntegerCollision = true;
    Option_SetDefaults();
    EXPECT_TRUE(g_IntegerCollision);
    // A zeroed body lacks the -1 marker in its first word, so it is read as the old layout.
    uint8_t old[OptionLayout::OldFixed] = {};
    ASSERT_TRUE(Option_Load(old, sizeof old));
    EXPECT_TRUE(g_IntegerCollision);
    g_IntegerCollision = saved;
}

// Damaged chunks: each is cut or pointed outside and must be refused with a
// message naming the damage, never read past its end.
TEST_F(ScriptFile, DamagedChunksAreRefusedWithAClearError) {
    const std::vector<uint8_t> good = Write(m_file);
    // Each case overwrites one 32-bit word of a chunk body. A value of 1000 makes a count larger
    // than the chunk can hold, and 0xFFFFFF00 makes an offset point far outside the file.
    struct Case {
        uint32_t tag;
        uint32_t at;      // offset inside the body to overwrite
        uint32_t value;
        const char* expected;
    };
    const Case cases[] = {
        {FormLayout::Tag::SCPT, 0, 1000, "script list count"},
        {FormLayout::Tag::SCPT, 4, 0xFFFFFF00u, "script entry"},
        {FormLayout::Tag::OPTN, 60, 1000, "option constants"},
        {FormLayout::Tag::OPTN, 64, 0xFFFFFF00u, "option constant name"},
        {FormLayout::Tag::LANG, 4, 1000, "languages"},
        {FormLayout::Tag::LANG, 12, 0xFFFFFF00u, "language entry name"},
        {FormLayout::Tag::TAGS, 4, 1000, "tags do not fit"},
        {FormLayout::Tag::TAGS, 16, 1000, "tagged assets do not fit"},
        {FormLayout::Tag::TAGS, 20, 0xFFFFFF00u, "tagged asset"},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so the image carries one damaged word at a time.
        std::vector<uint8_t> image = good;
        const uint32_t body = ChunkBody(image, c.tag);
        ASSERT_NE(body, 0u);
        WriteU32(image, body + c.at, c.value);
        // Without this, a message left by the previous case could satisfy the search below.
        GameFile_ClearError();
        EXPECT_FALSE(Load(image)) << c.expected;
        EXPECT_NE(Error().find(c.expected), std::string::npos) << Error();
        // A refused load may already have stored scripts from an intact chunk, so the table is
        // emptied before the next case.
        Script_Init();
    }
}

TEST_F(ScriptFile, UnknownTagsVersionLeavesNoTags) {
    std::vector<uint8_t> image = Write(m_file);
    // The first word of the chunk body is its version. The file tags two scripts with "boss", so
    // an empty answer below shows that the chunk's contents were not taken.
    WriteU32(image, ChunkBody(image, FormLayout::Tag::TAGS), 2);
    Load(image);
    const char* boss[] = {"boss"};
    EXPECT_TRUE(TagManager_GetAssetIds(boss, 1, -1).empty());
}

}  // namespace
