// Extensions read from a writer-made EXTN chunk: descriptors, the binding's
// routes and ids, the lookups and option queries of the extension built-ins,
// damaged chunks, the external function table's refusals and the calls.
#include "runtime/Files/Runner/Runner_FormTestSupport.h"

#include "Code/Code_MainArray.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Main.h"
#include "Base/IniFile.h"
#include "IO/iPad/ExtensionBridge.h"
#include "IO/iPad/ExtensionClass.h"
#include "Instance/Instance_Object.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace formtest;

// Filled through CaptureLog and cleared in SetUp, so a test sees only its own lines.
std::vector<std::string> g_Log;
void CaptureLog(const char* line) { g_Log.emplace_back(line); }

// The name doubles as the external name. A type of 1 means text; sum16 keeps the default return
// type of 2 and answers with a number.
Pack::ExtensionFunction Function(const std::string& name, int32_t id, std::vector<int32_t> types = {},
                                 int32_t returnType = 2) {
    Pack::ExtensionFunction f;
    f.name = name;
    f.id = id;
    f.externalName = name;
    f.argumentTypes = std::move(types);
    f.returnType = returnType;
    return f;
}

Pack::ExtensionFile File(const std::string& name, std::vector<Pack::ExtensionFunction> functions) {
    Pack::ExtensionFile f;
    f.fileName = name;
    f.functions = std::move(functions);
    return f;
}

Pack::ExtensionOption Option(const std::string& name, const std::string& value, int32_t type) {
    Pack::ExtensionOption o;
    o.name = name;
    o.value = value;
    o.type = type;
    return o;
}

// Three extensions: one with every kind of file and option, a "QuiboGames"
// one whose functions stay unbound, and a third that declares a name the
// first declares too.
Pack::Game ExtensionGame() {
    Pack::Game game;
    Pack::Extension haptics;
    haptics.origin = "haptics.yy";
    haptics.name = "Haptics";
    haptics.version = "1.2.0";
    haptics.className = "TapticEngine";
    // A slot marked as not present still takes its place in the list, so the loaded extension has
    // six files, the last one empty.
    Pack::ExtensionFile empty;
    empty.present = false;
    // The file name's ending decides the route of the functions inside: those of the .ext and .a
    // files go to the platform class, those of .zkc, .zkcx and a name without a dot stay unbound.
    haptics.files = {
        File("TapticEngine.ext", {Function("TapticEngine_isSupported", 1), Function("shared_name", 2),
                                  Function("negative_fn", -5)}),
        File("helpers.zkc", {Function("helper_a", 10)}),
        File("helpers.zkcx", {Function("helper_b", 11)}),
        File("noextension", {Function("helper_c", 12)}),
        File("lib.a", {Function("wide_fn", 3, std::vector<int32_t>(20, 1), 1)}),
        empty,
    };
    Pack::ExtensionOption absent;
    absent.present = false;
    // The type decides how the text is read: 0 as a boolean, 1 as a number, 2 as text. Type 5 is
    // none of these and is answered with undefined.
    haptics.options = {Option("flag", "True", 0),    Option("lower", "true", 0), Option("ratio", "0.1", 1),
                       Option("label", "hello", 2), Option("odd", "x", 5),      absent};
    Pack::Extension quibo;
    quibo.origin = "QuiboGames";
    quibo.name = "QuiboAds";
    quibo.version = "9";
    quibo.className = "QuiboAds";
    quibo.files = {File("ads.ext", {Function("ads_show", 50), Function("quibo_only", 40)})};
    Pack::Extension other;
    other.origin = "other.yy";
    other.name = "Other";
    other.className = "GameCenter";
    // Both names are taken already, shared_name by Haptics with id 2 and quibo_only by QuiboAds
    // with id 40, so a look-up by name has to choose between two ids.
    other.files = {File("gc.ext", {Function("shared_name", 7), Function("quibo_only", 8)})};
    Pack::Extension echo;
    echo.name = "Echo";
    // Has to equal the name in kEchoClass and the one listed in the options text of the call test,
    // since that is what ties the three together.
    echo.className = "EchoProbe";
    echo.files = {File("echo.ext", {Function("echo_text", 4, {1}, 1), Function("sum16", 5, std::vector<int32_t>(16, 2))})};
    // The tests use these positions as indexes: Haptics 0, QuiboAds 1, the emptied slot 2, Other 3
    // and Echo 4. A new extension belongs at the end.
    game.extensions = {haptics, quibo, Pack::Extension{}, other, echo};
    game.extensions[2].present = false;
    return game;
}

// A class that shows what the platform-class route handed over.
class EchoProbe final : public ExtensionObject {
public:
    // Defined only after kEchoClass, because the class record's factory needs this type to be
    // complete and this method returns that record.
    const ExtensionClass& Class() const override;
};
// Each row gives a name, one letter per argument, the return letter and the code to run; '*' goes
// with text and 'd' with a number. The first name ends in a colon, yet a call of the declared
// echo_text reaches it.
const ExtensionMethod kEchoMethods[] = {
    {"echo_text:", "*", '*',
     [](ExtensionObject* o, const ExtensionValue* a) {
         // The joined string is a temporary that ends with this statement, so its text goes
         // through KeepText before it is returned.
         return ExtensionValue::Text(o->KeepText(std::string("<") + a[0].text + ">"));
     }},
    {"sum16", "dddddddddddddddd", 'd',
     [](ExtensionObject*, const ExtensionValue* a) {
         double sum = 0;
         // No argument count is passed in, so the loop relies on sixteen filled slots, one for
         // each 'd' in the row.
         for (int i = 0; i < 16; ++i) sum += a[i].d;
         return ExtensionValue::Number(sum);
     }},
};
// The 2 is the number of rows in kEchoMethods and has to change with it.
const ExtensionClass kEchoClass = {"EchoProbe", nullptr, kEchoMethods, 2,
                                   []() -> ExtensionObject* { return new EchoProbe(); }};
const ExtensionClass& EchoProbe::Class() const { return kEchoClass; }

// Adds a captured system log to the loader fixture and frees the extension table after each test,
// so that one test's extensions do not show up in the next.
class ExtensionTest : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        g_Log.clear();
        Console_SetSystemLog(&CaptureLog);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the capture goes first and the base fixture last, after the
        // extensions are freed.
        Console_SetSystemLog(nullptr);
        Extension_Free();
        LoaderTest::TearDown();
    }
    // The loader gets only a pointer and a size, so the bytes are held in m_image beyond the call.
    // A second load in the same test replaces the earlier image.
    bool LoadHeader(const std::vector<uint8_t>& bytes) {
        m_image = std::make_unique<ExactImage>(bytes);
        return LoadGameHeader(m_image->data(), m_image->size());
    }
    // Finds the text anywhere in a line, so whatever stands before or after the message does not
    // matter.
    bool Logged(const std::string& text) const {
        for (const std::string& line : g_Log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// Puts kind and content into one text that can be compared: strings are quoted, so the string 9
// gives '9' while the number gives 9.
std::string Describe(const RValue& v) {
    switch (KindOf(v)) {
    case KIND_UNDEFINED: return "undefined";
    case KIND_BOOL: return v.val != 0 ? "true" : "false";
    // A string value without a body or text reads as empty quotes, since a null pointer must not
    // be appended to a std::string.
    case KIND_STRING: return std::string("'") + (v.pRefString && v.pRefString->m_text ? v.pRefString->m_text : "") + "'";
    case KIND_NUMBER: {
        char text[40];
        // Seventeen significant digits are enough to tell any two doubles apart, so 0.1 that went
        // through single precision shows as 0.10000000149011612, while a whole number stays short,
        // such as 6.
        std::snprintf(text, sizeof text, "%.17g", v.val);
        return text;
    }
    default: return "kind " + std::to_string(KindOf(v));
    }
}

TEST_F(ExtensionTest, DescriptorsAreReadAndTheBindingRoutesOnlyTheFunctionsItShould) {
    ASSERT_TRUE(LoadHeader(Write(ExtensionGame()))) << Error();
    // The empty third record counts as well, though it has no descriptor, so the indexes after it
    // do not shift.
    ASSERT_EQ(Extension_GetCount(), 5);
    EXPECT_EQ(Extension_Get(2), nullptr);
    const CExtension* haptics = Extension_Get(0);
    ASSERT_NE(haptics, nullptr);
    EXPECT_STREQ(haptics->m_origin, "haptics.yy");
    EXPECT_STREQ(haptics->m_version, "1.2.0");
    EXPECT_STREQ(haptics->m_className, "TapticEngine");
    ASSERT_EQ(haptics->m_files.size(), 6u);
    // An empty file slot is an empty file; an empty option slot has no name.
    EXPECT_EQ(haptics->m_files[5]->m_fileName, nullptr);
    EXPECT_TRUE(haptics->m_files[5]->m_functions.empty());
    EXPECT_EQ(haptics->m_options[5]->m_name, nullptr);
    // Twenty declared argument types: the count stays, sixteen are kept.
    const CExtensionFunction* wide = haptics->m_files[4]->m_functions[0];
    EXPECT_EQ(wide->m_argumentCount, 20);
    EXPECT_EQ(wide->GetArgumentType(15), EXTENSION_TYPE_STRING);
    // Past the kept types the answer is a number, although the file declares text at this position
    // too.
    EXPECT_EQ(wide->GetArgumentType(16), EXTENSION_TYPE_NUMBER);

    // maxId counts every file of the bound extensions, not the QuiboGames ids.
    EXPECT_EQ(Extension_GetMaxId(), 12);
    const struct {
        int32_t id;
        int32_t route;
    } routes[] = {
        {1, EXTENSION_ROUTE_PLATFORM_CLASS},  {2, EXTENSION_ROUTE_PLATFORM_CLASS},
        {3, EXTENSION_ROUTE_PLATFORM_CLASS},  {7, EXTENSION_ROUTE_PLATFORM_CLASS},
        {8, EXTENSION_ROUTE_PLATFORM_CLASS},  {10, EXTENSION_ROUTE_UNBOUND},  // .zkc
        {11, EXTENSION_ROUTE_UNBOUND},        {12, EXTENSION_ROUTE_UNBOUND},  // .zkcx, no dot
        {-5, EXTENSION_ROUTE_UNBOUND},        {40, EXTENSION_ROUTE_UNBOUND},  // negative, QuiboGames
        {0, EXTENSION_ROUTE_UNBOUND},
    };
    for (const auto& r : routes) EXPECT_EQ(Extension_GetRoute(r.id), r.route) << r.id;
    // No native library loads here: every native index is -1.
    for (int32_t id = 0; id <= Extension_GetMaxId(); ++id) EXPECT_EQ(Extension_GetNativeIndex(id), -1) << id;
    // An id leads to the extension that declares it: 7 is Other's shared_name, even though a
    // look-up of that name gives 2.
    EXPECT_EQ(Extension_GetFunction(7)->m_pOwner, Extension_Get(3));

    // Names: the first extension that declares one decides; a negative id is
    // passed over; QuiboGames functions are still found by name.
    const struct {
        const char* name;
        int32_t id;
    } ids[] = {{"shared_name", 2}, {"TapticEngine_isSupported", 1}, {"negative_fn", -1}, {"quibo_only", 40},
               {"ads_show", 50},   {"missing", -1},                  {"helper_a", 10}};
    // For quibo_only the earlier QuiboAds wins with 40, an id without a route, over Other's 8,
    // which has one.
    for (const auto& c : ids) EXPECT_EQ(Extension_FindFunctionId(c.name), c.id) << c.name;
    int id = -1;
    ASSERT_TRUE(FindFunctionId("shared_name", &id));
    // The general function look-up shifts extension ids by 500000, so id 2 becomes 500002.
    EXPECT_EQ(id, 500002);

    EXPECT_EQ(Extension_FindIndex("Other"), 3);
    EXPECT_EQ(Extension_FindIndex("QuiboAds"), 1);
    // Upper and lower case must match.
    EXPECT_EQ(Extension_FindIndex("other"), -1);
}

TEST(ExtensionPacking, TheOptionsFileNamesEachClassOnce) {
    Pack::Game game = ExtensionGame();
    game.extensions.push_back(game.extensions[0]);  // a class named twice
    // Six records give four classes: the absent one is left out and the second TapticEngine is not
    // repeated, while the QuiboGames class is listed although its functions have no route.
    EXPECT_EQ(Pack::OptionsIniText(game),
              "[iOS]\nQBNumExtensionClasses=4\nQBExtensionClass0=TapticEngine\nQBExtensionClass1=QuiboAds\n"
              "QBExtensionClass2=GameCenter\nQBExtensionClass3=EchoProbe\n");
    // Without a class there is no section heading either, just an empty text.
    EXPECT_EQ(Pack::OptionsIniText(Pack::Game{}), "");
}

TEST_F(ExtensionTest, OptionQueriesDecodeByType) {
    ASSERT_TRUE(LoadHeader(Write(ExtensionGame()))) << Error();
    const struct {
        int32_t index;
        const char* option;
        const char* value;
    } cases[] = {
        {0, "flag", "true"},   {0, "lower", "false"},  // only "True" is true
        {0, "ratio", "0.10000000149011612"},           // single precision, widened
        {0, "label", "'hello'"}, {0, "odd", "undefined"}, {0, "none", "undefined"},
        {1, "flag", "undefined"}, {-1, "flag", "undefined"}, {9, "flag", "undefined"},
    };
    for (const auto& c : cases) {
        RValue value;
        RValue_SetUndefined(&value);
        Extension_GetOptionValue(c.index, c.option, &value);
        EXPECT_EQ(Describe(value), c.value) << c.index << " " << c.option;
        // A text answer holds a string, so the value is released before the next case.
        RValue_Free(&value);
    }

    RValue result;
    RValue_SetUndefined(&result);
    Extension_GetVersion(1, &result);
    EXPECT_EQ(Describe(result), "'9'");  // QuiboGames extensions still answer
    Extension_GetOptionCount(0, &result);
    // The absent sixth option is included in the count.
    EXPECT_EQ(Describe(result), "6");
    Extension_GetOptionCount(7, &result);
    // The 6 of the query before has to be replaced, not left standing, when the index names no
    // extension.
    EXPECT_EQ(Describe(result), "undefined");

    Extension_GetOptionNames(0, &result);
    ASSERT_EQ(KindOf(result), KIND_ARRAY);
    // The absent option keeps its place here too, so a position in the array is also the option's
    // index, as with label at 3.
    ASSERT_EQ(result.pArray->m_length, 6);
    EXPECT_EQ(Describe(result.pArray->m_pArray[3]), "'label'");
    RValue_Free(&result);

    Extension_GetOptions(0, &result);
    ASSERT_EQ(KindOf(result), KIND_OBJECT);
    // Belongs to result, so it must not be used after the RValue_Free below.
    CObjectBase* options = result.pObj;
    EXPECT_EQ(Describe(*options->FindVariable("flag")), "true");
    EXPECT_EQ(Describe(*options->FindVariable("label")), "'hello'");
    // An option of an unknown type is still a member of the struct, with undefined as its value.
    EXPECT_EQ(Describe(*options->FindVariable("odd")), "undefined");
    RValue_Free(&result);
    Extension_GetOptions(-2, &result);
    EXPECT_EQ(Describe(result), "undefined");
}

// Two options of one name: the struct's member holds what the query by
// name gives, the first one's value.
TEST_F(ExtensionTest, TheOptionsStructTakesTheFirstOptionOfAName) {
    Pack::Game game = ExtensionGame();
    // Lands behind the existing options, so the ratio of 0.1 stays the first of that name; the
    // second would read as 0.5.
    game.extensions[0].options.push_back(Option("ratio", "0.5", 1));
    ASSERT_TRUE(LoadHeader(Write(game))) << Error();
    RValue result;
    RValue_SetUndefined(&result);
    Extension_GetOptionValue(0, "ratio", &result);
    EXPECT_EQ(Describe(result), "0.10000000149011612");
    Extension_GetOptions(0, &result);
    ASSERT_EQ(KindOf(result), KIND_OBJECT);
    EXPECT_EQ(Describe(*result.pObj->FindVariable("ratio")), "0.10000000149011612");
    RValue_Free(&result);
}

TEST_F(ExtensionTest, AFileWithoutExtensionsBindsOneEmptyEntry) {
    Pack::Game game;
    game.extensions = {Pack::Extension{}};
    game.extensions[0].name = "Bare";
    ASSERT_TRUE(LoadHeader(Write(game))) << Error();
    // Without functions the largest id is 0, so 0 is within the limit and still has neither a
    // route nor a function.
    EXPECT_EQ(Extension_GetMaxId(), 0);
    EXPECT_EQ(Extension_GetRoute(0), EXTENSION_ROUTE_UNBOUND);
    EXPECT_EQ(Extension_GetFunction(0), nullptr);
    // No initialisation function anywhere: the pass succeeds without a call.
    EXPECT_TRUE(Extension_Initialize());
    EXPECT_TRUE(Extension_Finalize());

    // A file without extensions forgets those of the file before.
    ASSERT_TRUE(LoadHeader(Write(Pack::Game{}))) << Error();
    EXPECT_EQ(Extension_GetCount(), 0);
    EXPECT_EQ(Extension_FindIndex("Bare"), -1);
}

TEST_F(ExtensionTest, ADamagedChunkFailsTheLoadWithOneMessageAndKeepsNothing) {
    // The intact image is followed once through its own offsets to find the words to damage. Each
    // case then changes one word in a fresh copy, so a failure comes from that word alone.
    const std::vector<uint8_t> good = Write(ExtensionGame());
    const uint32_t body = ChunkBody(good, FormLayout::Tag::EXTN);
    ASSERT_NE(body, 0u);
    // The chunk body starts with a count, followed by one offset for each extension, so the word
    // at body + 4 leads to Haptics. The file list is read the same way.
    const uint32_t record = ReadU32(good, body + 4);
    const uint32_t files = ReadU32(good, record + FormLayout::Extn::Files);
    const uint32_t file = ReadU32(good, files + 4);
    // The offset of the first function stands directly behind the fixed part of the file record.
    const uint32_t function = ReadU32(good, file + FormLayout::Extn::FileSize);
    // Sixteen bytes past the end of the image, where no record or text can lie.
    const uint32_t outside = static_cast<uint32_t>(good.size()) + 16;
    // The large counts also probe the arithmetic: 0x40000000 offsets of four bytes come to 2^32
    // bytes, which is 0 in 32 bits, so a size check that multiplied in 32 bits would let that
    // count through.
    const struct {
        const char* what;
        uint32_t at;
        uint32_t value;
    } damage[] = {
        {"more extensions than the chunk holds", body, 0x40000000u},
        {"an extension record outside the file", body + 4, outside},
        {"a missing file list", record + FormLayout::Extn::Files, 0},
        {"a file list count past the end", files, 0x20000000u},
        {"a name text outside the file", record + FormLayout::Extn::Name, outside},
        {"a function without a record", file + FormLayout::Extn::FileSize, 0},
        {"an id beyond the bound", function + FormLayout::Extn::Id, 1u << 20},
        {"argument types past the end", function + FormLayout::Extn::ArgumentCount, 0x3FFFFFFFu},
    };
    for (const auto& d : damage) {
        std::vector<uint8_t> bytes = good;
        WriteU32(bytes, d.at, d.value);
        // A message left from the case before would satisfy the check on the text below.
        GameFile_ClearError();
        EXPECT_FALSE(LoadHeader(bytes)) << d.what;
        EXPECT_NE(Error().find("Damaged game file"), std::string::npos) << d.what << ": " << Error();
        EXPECT_EQ(Extension_GetCount(), 0) << d.what;
        EXPECT_EQ(Extension_GetMaxId(), 0) << d.what;
    }
}

TEST_F(ExtensionTest, TheExternalTableRefusesWhatItCannotCall) {
    int dummy = 0;
    void* library = &dummy;  // stands for an opened library: nothing loads here
    // One entry for each of the seventeen arguments that too_many declares.
    std::vector<int32_t> numbers(17, 0);
    std::vector<int32_t> fiveWithText = {0, 0, 1, 0, 0};
    const int32_t before = Extension_ExternalCount();
    // Without a library, nothing is defined and nothing is logged.
    EXPECT_EQ(Extension_DefineInLibrary("libnone.so", "fn", 0, 2, numbers.data(), 0), -1);
    EXPECT_EQ(Extension_Define(library, "lib.so", "too_many", 0, 17, numbers.data(), 0), -1);
    // Five arguments with a text among them are turned down without a log line, whereas four
    // texts, further down, get as far as the failed look-up that is logged.
    EXPECT_EQ(Extension_Define(library, "lib.so", "five", 0, 5, fiveWithText.data(), 0), -1);
    EXPECT_TRUE(g_Log.empty());
    std::vector<int32_t> strings = {1, 1, 1, 1};
    EXPECT_EQ(Extension_Define(library, "lib.so", "four_texts", 0, 4, strings.data(), 1), -1);
    EXPECT_TRUE(Logged("Could not find function \"four_texts\" in \"lib.so\" with argument types [1, 1, 1, 1]."));
    // None of the refused definitions leaves an entry behind.
    EXPECT_EQ(Extension_ExternalCount(), before);

    // A call of an index that names no entry answers 0.
    RValue result;
    // Starts as a string, so the 0 must come from the call and not from the initial value.
    RValue_InitString(&result, "kept?");
    Extension_CallFunction(nullptr, nullptr, 3, 0, nullptr, &result);
    EXPECT_EQ(Describe(result), "0");

    // The code is built from decimal digits, 1 for a number and 2 for a text. The return value is
    // the units digit, the first argument the tens, the second the hundreds. A number and a text
    // returning a number give 1 + 10 + 200 = 211.
    const struct {
        std::vector<int32_t> flags;
        int32_t returnsString;
        int32_t code;
    } codes[] = {
        {{}, 0, 1},           {{}, 1, 2},           {{0, 1}, 0, 211},
        {{1, 1, 1, 1}, 1, 22222}, {{1, 1, 1, 1}, 0, 22221}, {{0, 0, 0, 0}, 0, 11111},
    };
    for (const auto& c : codes)
        EXPECT_EQ(Extension_SignatureCode(static_cast<int32_t>(c.flags.size()), c.flags.data(), c.returnsString),
                  c.code);
}

TEST_F(ExtensionTest, PlatformClassCallsCheckTheIdAndConvertAtMostSixteenArguments) {
    ASSERT_TRUE(LoadHeader(Write(ExtensionGame()))) << Error();
    // Comes before SetupExtensions, which is to find the class by the name in the options text.
    // kEchoClass is a global, so the record remains valid after the test.
    ExtensionClass_Register(kEchoClass);
    IniFile ini;
    ini.LoadFromText("[iOS]\nQBNumExtensionClasses=1\nQBExtensionClass0=EchoProbe\n");
    // The global is pointed at a local object for the length of one call; the old pointer has to
    // be back before ini goes out of scope.
    IniFile* saved = g_pOptionsIni;
    g_pOptionsIni = &ini;
    SetupExtensions();
    g_pOptionsIni = saved;
    RValue result;
    // A recognisable text, so that the refused calls below can be shown to leave the result
    // untouched.
    RValue_InitString(&result, "preset");
    Extension_CallPlatformClass(nullptr, nullptr, -1, 0, nullptr, &result);
    EXPECT_TRUE(Logged("Attempting to call extension function with invalid index -1 with max 12"));
    EXPECT_EQ(Describe(result), "'preset'");
    // One past the largest id, 12.
    EXPECT_FALSE(Extension_Call(nullptr, nullptr, 13, 0, nullptr, &result));
    EXPECT_FALSE(Extension_Call(nullptr, nullptr, 10, 0, nullptr, &result));  // unbound
    EXPECT_EQ(Describe(result), "'preset'");

    // Eighteen arguments to a sixteen-slot call: the rest are not converted.
    std::vector<RValue> args(18);
    for (size_t i = 0; i < args.size(); ++i) {
        args[i].val = static_cast<double>(i);
        // Plain numbers hold no string or object, so these arguments need no release afterwards.
        args[i].flags = 0;
        args[i].kind = KIND_NUMBER;
    }
    EXPECT_TRUE(Extension_Call(nullptr, nullptr, 5, 18, args.data(), &result));
    // The sum of 0 to 15; with arguments 16 and 17 it would be 153.
    EXPECT_EQ(Describe(result), "120");

    // Texts come back as new strings; a pointer reaches a text parameter empty.
    RValue text;
    RValue_InitString(&text, "abc");
    EXPECT_TRUE(Extension_Call(nullptr, nullptr, 4, 1, &text, &result));
    EXPECT_EQ(Describe(result), "'<abc>'");
    // The call does not take over its argument, so the caller still releases the string.
    RValue_Free(&text);
    RValue pointer;
    // Its own address serves as a pointer that is not null; the expected answer shows that none of
    // it reaches the method as text.
    pointer.ptr = &pointer;
    pointer.flags = 0;
    pointer.kind = KIND_PTR;
    EXPECT_TRUE(Extension_Call(nullptr, nullptr, 4, 1, &pointer, &result));
    EXPECT_EQ(Describe(result), "'<>'");
    RValue_Free(&result);
    Extension_FreeObjects();
}

TEST_F(ExtensionTest, AMissingInitialisationFunctionRaisesItsErrorAndStopsThePass) {
    Pack::Game game = ExtensionGame();
    // The two names sit in different files of the extension, and neither is declared as a function
    // anywhere, so each pass has to search beyond the first file and fail on its own name.
    game.extensions[0].files[0].initName = "ext_setup";
    game.extensions[0].files[1].finalName = "ext_teardown";
    ASSERT_TRUE(LoadHeader(Write(game))) << Error();
    const struct {
        bool (*pass)();
        const char* message;
    } cases[] = {
        {&Extension_Initialize, "Could not locate initialization function ext_setup"},
        {&Extension_Finalize, "Could not locate finalization function ext_teardown"},
    };
    for (const auto& c : cases) {
        try {
            c.pass();
            // Reached only if the pass returns, which is the failure here, since the error has to
            // arrive as an exception.
            ADD_FAILURE() << "no error: " << c.message;
        } catch (const QBZKCException& e) {
            EXPECT_NE(std::string(e.Message()).find(c.message), std::string::npos) << e.Message();
        }
    }

    // A name the extension declares is called through its route.
    game.extensions[0].files[0].initName = "TapticEngine_isSupported";
    // Left in place, the undeclared ext_teardown would make the finalisation below raise again.
    game.extensions[0].files[1].finalName.clear();
    ASSERT_TRUE(LoadHeader(Write(game))) << Error();
    // The function has id 1 and the platform class route. The pass succeeds even though this test
    // does not call SetupExtensions.
    EXPECT_TRUE(Extension_Initialize());
    EXPECT_TRUE(Extension_Finalize());
}

}  // namespace
