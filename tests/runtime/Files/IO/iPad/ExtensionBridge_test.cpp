// The extension bridge: objects made from the options' class list, method
// matching by name prefix, argument count and kinds, the type letters both
// ways; and the haptics, review and orientation classes.
#include "Base/IniFile.h"
#include "Base/Debug_Console.h"
#include "IO/iPad/ExtensionBridge.h"
#include "IO/iPad/ExtensionClass.h"
#include "IO/iPad/ExtensionClasses.h"
#include "Runner/Runner_Form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the extension bridge from the game's side: an options text names the classes, the bridge
// makes the objects, and calls go in by class and method name. Setup does the first part and
// Invoke the second, in that order, since a call without objects is refused. Two classes of the
// test's own, joined as base and subclass, stand beside the built-in ones and answer with numbers
// that tell which function ran. The console's system log is caught in g_Log, because a refused
// call leaves its reason there and otherwise looks like an answer of 0.
std::vector<std::string> g_Log;
void CaptureLog(const char* line) { g_Log.emplace_back(line); }

// A class of the test's own: the methods show what reached them.
int g_ProbeMade = 0;
class Probe final : public ExtensionObject {
public:
    const ExtensionClass& Class() const override;
    bool RespondsToInit() const override { return true; }
    void Init() override { initialised = true; }
    // Counts up over the whole process and is not reset between tests, so a check compares it with
    // the field of a known object, not with a fixed number.
    int serial = ++g_ProbeMade;
    bool initialised = false;
};

// A row holds the selector, one letter per argument, the letter of the result and the function.
// Order is part of the test: the first row that fits the call wins. The two probe_take: rows
// differ in their argument letter alone, so the kind of the argument has to choose between them.
const ExtensionMethod kProbeMethods[] = {
    // Comes first, so "probe_name" reaches it too.
    {"probe_nameX", "", 'c', [](ExtensionObject*, const ExtensionValue*) { return ExtensionValue::Int(-1); }},
    {"probe_name", "", 'C',
     [](ExtensionObject*, const ExtensionValue*) {
         ExtensionValue r;
         r.u = 200;
         return r;
     }},
    {"probe_take:", "d", 'd', [](ExtensionObject*, const ExtensionValue* a) { return ExtensionValue::Number(a[0].d * 2); }},
    {"probe_take:", "*", '*',
     [](ExtensionObject* o, const ExtensionValue* a) {
         // The joined string is gone when this function returns, while Invoke reads the result
         // after that, so the object is given the text to keep.
         return ExtensionValue::Text(o->KeepText(std::string("<") + a[0].text + ">"));
     }},
    {"probe_mixed:b:c:", "@ii", 'l',
     [](ExtensionObject*, const ExtensionValue* a) { return ExtensionValue::Int(static_cast<int64_t>(std::string(a[0].text).size()) * 1000 + a[1].i * 10 + a[2].i); }},
    {"probe_serial", "", 'i',
     [](ExtensionObject* o, const ExtensionValue*) { return ExtensionValue::Int(static_cast<Probe*>(o)->serial); }},
    {"probe_void", "", 'v', [](ExtensionObject*, const ExtensionValue*) { return ExtensionValue::Number(9); }},
    {"probe_odd:", "q", 'x', [](ExtensionObject*, const ExtensionValue*) { return ExtensionValue::Number(9); }},
    {"probe_unsigned:", "I", 'I',
     [](ExtensionObject*, const ExtensionValue* a) {
         ExtensionValue r;
         r.u = a[0].u;
         return r;
     }},
};
const ExtensionClass kProbeClass = {"Probe", nullptr, kProbeMethods, sizeof kProbeMethods / sizeof kProbeMethods[0],
                                    []() -> ExtensionObject* { return new Probe(); }};
const ExtensionClass& Probe::Class() const { return kProbeClass; }

// A subclass of the probe: an override of its base's method and one of its own.
class ProbeChild final : public ExtensionObject {
public:
    const ExtensionClass& Class() const override;
};
// Here probe_take triples its number where the base doubles it, so 5 giving 15 and not 10 proves
// that the override ran.
const ExtensionMethod kProbeChildMethods[] = {
    {"probe_void", "", 'v', [](ExtensionObject*, const ExtensionValue*) { return ExtensionValue::Number(9); }},
    {"probe_take:", "d", 'd', [](ExtensionObject*, const ExtensionValue* a) { return ExtensionValue::Number(a[0].d * 3); }},
    {"probe_childonly", "", 'd', [](ExtensionObject*, const ExtensionValue*) { return ExtensionValue::Number(7); }},
};
// The second field is the whole link to the base: ProbeChild derives from ExtensionObject, not
// from Probe. A base row that casts its object to Probe, as probe_serial does, must therefore not
// be called on a ProbeChild.
const ExtensionClass kProbeChildClass = {"ProbeChild", &kProbeClass, kProbeChildMethods,
                                         sizeof kProbeChildMethods / sizeof kProbeChildMethods[0],
                                         []() -> ExtensionObject* { return new ProbeChild(); }};
const ExtensionClass& ProbeChild::Class() const { return kProbeChildClass; }

struct Arg {
    bool text;
    double number;
    const char* chars;
};
Arg N(double d) { return {false, d, nullptr}; }
Arg T(const char* t) { return {true, 0, t}; }

struct Answer {
    double number;
    std::string text;  // "(none)" when no text came back
};

class ExtensionBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration comes before any Setup, because the names in the options are matched to
        // classes there.
        ExtensionClass_Register(kProbeClass);
        ExtensionClass_Register(kProbeChildClass);
        g_Log.clear();
        Console_SetSystemLog(&CaptureLog);
        m_saved = g_pOptionsIni;
    }
    void TearDown() override {
        Extension_FreeObjects();
        // The global has to leave m_ini before the fixture, and the options it owns, are
        // destroyed.
        g_pOptionsIni = m_saved;
        Console_SetSystemLog(nullptr);
    }
    // Replaces the options and has the bridge make its objects from them; the global must point at
    // the new options before SetupExtensions runs. A test may call it again, and then just the
    // objects of the new list remain.
    void Setup(const char* ini) {
        m_ini = std::make_unique<IniFile>();
        m_ini->LoadFromText(ini);
        g_pOptionsIni = m_ini.get();
        SetupExtensions();
    }
    // Packs the arguments into three arrays that share an index: the text or null, the number or
    // 0, and the kind, 1 for a text and 2 for a number. The outputs start as 0 and null, so a call
    // that finds no method gives back 0 and "(none)". The result text is copied into the Answer
    // before returning.
    Answer Invoke(const char* cls, const char* fn, const std::vector<Arg>& args) {
        std::vector<const char*> texts;
        std::vector<double> numbers;
        std::vector<int32_t> kinds;
        for (const Arg& a : args) {
            texts.push_back(a.chars);
            numbers.push_back(a.number);
            kinds.push_back(a.text ? 1 : 2);
        }
        double number = 0;
        const char* text = nullptr;
        Extension_InvokeMethod({cls, fn, 0, static_cast<int32_t>(args.size()), texts.data(), numbers.data(),
                                kinds.data(), &number, &text});
        return {number, text ? text : "(none)"};
    }
    bool Logged(const std::string& text) const {
        for (const std::string& line : g_Log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<IniFile> m_ini;
    IniFile* m_saved = nullptr;
};

TEST_F(ExtensionBridge, ObjectsComeFromTheOptionsClassList) {
    // Of the four entries announced, 1 is left out and 2 names a class that cannot be made. The
    // objects close up over the gaps, so TapticEngine, entry 3, becomes object 1. The missing
    // entry passes without a message, the unknown class does not.
    Setup("[iOS]\nQBNumExtensionClasses=4\nQBExtensionClass0=\"Probe\"\nQBExtensionClass2=AdsClass\n"
          "QBExtensionClass3=TapticEngine\n");
    ASSERT_EQ(Extension_ObjectCount(), 2);
    EXPECT_STREQ(Extension_Object(0)->Class().name, "Probe");
    EXPECT_TRUE(static_cast<Probe*>(Extension_Object(0))->initialised);
    EXPECT_STREQ(Extension_Object(1)->Class().name, "TapticEngine");
    EXPECT_TRUE(Logged("Expecting 4 extensions"));
    EXPECT_TRUE(Logged("Unable to create extension class AdsClass"));
    EXPECT_TRUE(Logged("Calling Init for extension 0"));
    EXPECT_FALSE(Logged("Calling Init for extension 1"));
    EXPECT_FALSE(Logged("QBExtensionClass1"));
    EXPECT_TRUE(Logged("Created 2 classes"));

    // A class no object was made of, or no list at all, answers nothing.
    const Answer ads = Invoke("AdsClass", "ads_show", {});
    EXPECT_EQ(ads.number, 0);
    EXPECT_TRUE(Logged("Unable to find extension class for AdsClass"));
    Setup("[iOS]\nQBNumExtensionClasses=0\n");
    EXPECT_EQ(Extension_ObjectCount(), 0);
    // Cleared so that the message checked below can come from this call alone.
    g_Log.clear();
    EXPECT_EQ(Invoke("Probe", "probe_name", {}).number, 0);
    EXPECT_TRUE(Logged("Attempting to call extension function without any extensions"));
}

TEST_F(ExtensionBridge, MethodsMatchByPrefixCountAndKindsAndResultsConvertByLetter) {
    Setup("[iOS]\nQBNumExtensionClasses=2\nQBExtensionClass0=Probe\nQBExtensionClass1=Probe\n");
    // For probe_mixed, the length of "abc" and the truncated numbers 4 and -2 give 3 * 1000 + 4 *
    // 10 - 2 = 3038. The function of probe_void returns 9, but its result letter v drops it and
    // the number stays 0. For probe_unsigned, -1 wraps to 2^32 - 1 = 4294967295.
    const struct {
        const char* fn;
        std::vector<Arg> args;
        double number;
        const char* text;
    } cases[] = {
        {"probe_name", {}, -1, "(none)"},         // the longer selector comes first and matches
        {"probe_nameX", {}, -1, "(none)"},
        {"probe_take", {N(21)}, 42, "(none)"},    // a number skips the text method
        {"probe_take", {T("hi")}, 0, "<hi>"},     // a text skips the number method
        {"probe_mixed", {T("abc"), N(4.9), N(-2.7)}, 3038, "(none)"},  // truncated through 32 bits
        {"probe_void", {}, 0, "(none)"},
        {"probe_unsigned", {N(-1)}, 4294967295.0, "(none)"},
        {"probe_take", {N(1), N(2)}, 0, "(none)"},  // no method takes two
    };
    for (const auto& c : cases) {
        const Answer a = Invoke("Probe", c.fn, c.args);
        EXPECT_EQ(a.number, c.number) << c.fn;
        EXPECT_EQ(a.text, c.text) << c.fn;
    }
    EXPECT_TRUE(Logged("Unable to find extension method probe_take on class Probe"));
    // Two objects of one class: the call goes to the first.
    EXPECT_EQ(Invoke("Probe", "probe_serial", {}).number, static_cast<Probe*>(Extension_Object(0))->serial);
    // Both messages come from this one call: an unknown argument letter is reported but does not
    // stop the call before its result is looked at.
    Invoke("Probe", "probe_odd", {N(1)});
    EXPECT_TRUE(Logged("Unknown argument type q"));
    EXPECT_TRUE(Logged("Extension function returning unknown type x"));
}

TEST_F(ExtensionBridge, ACallNamingABaseClassSearchesThatClassesMethodsOnASubclassObject) {
    Setup("[iOS]\nQBNumExtensionClasses=1\nQBExtensionClass0=ProbeChild\n");
    const struct {
        const char* cls;
        const char* fn;
        std::vector<Arg> args;
        double number;
    } cases[] = {
        {"Probe", "probe_name", {}, -1},            // the base's own method, on the subclass object
        {"Probe", "probe_take", {N(5)}, 15},        // the subclass's override answers
        {"Probe", "probe_childonly", {}, 0},        // not a method of the class named
        {"ProbeChild", "probe_childonly", {}, 7},
        {"ProbeChild", "probe_name", {}, 0},        // inherited methods are not searched
    };
    for (const auto& c : cases) EXPECT_EQ(Invoke(c.cls, c.fn, c.args).number, c.number) << c.cls << " " << c.fn;
    // Compares whole lines, unlike Logged: "on class Probe" is also the start of "on class
    // ProbeChild", so a search for part of a line could accept the wrong class.
    const auto said = [](const char* line) { return std::find(g_Log.begin(), g_Log.end(), line) != g_Log.end(); };
    EXPECT_TRUE(said("Unable to find extension method probe_childonly on class Probe"));
    EXPECT_TRUE(said("Unable to find extension method probe_name on class ProbeChild"));
}

TEST_F(ExtensionBridge, HapticsReviewAndOrientationAreAcceptedAndLogged) {
    Setup("[iOS]\nQBNumExtensionClasses=3\nQBExtensionClass0=TapticEngine\nQBExtensionClass1=MobileReview\n"
          "QBExtensionClass2=DeviceOrientation\n");
    ASSERT_EQ(Extension_ObjectCount(), 3);
    ExtensionObject* engine = Extension_Object(0);
    EXPECT_EQ(Invoke("TapticEngine", "TapticEngine_isSupported", {}).number, 0);
    // The test setting is the device's level: 2 and 1 answer as they are, any
    // other level and a value that is not a whole number answer 0.
    for (auto [setting, answer] :
         {std::pair{"2", 2}, {"1", 1}, {"0", 0}, {"3", 0}, {"-1", 0}, {"two", 0}, {"2x", 0}, {"", 0}}) {
        setenv("ZENTRIK_HAPTICS", setting, 1);
        EXPECT_EQ(Invoke("TapticEngine", "TapticEngine_isSupported", {}).number, answer) << setting;
    }
    // The environment belongs to the whole process, so the setting is taken back before other
    // tests run.
    unsetenv("ZENTRIK_HAPTICS");
    // Firing before any generator exists does nothing.
    Invoke("TapticEngine", "TapticEngine_ImpactFeedbackGenerator_impactOccurred", {});
    EXPECT_EQ(TapticEngine_HeldImpactStyle(engine), -1);
    // 2.7 is cut to 2 and 0 stays 0, while 3 and -1 are out of range and give 1. Each init
    // replaces the style held before it, with no release between.
    const struct {
        double style;
        int32_t held;
    } styles[] = {{2.7, 2}, {3, 1}, {-1, 1}, {0, 0}};
    for (const auto& s : styles) {
        Invoke("TapticEngine", "TapticEngine_ImpactFeedbackGenerator_init", {N(s.style)});
        EXPECT_EQ(TapticEngine_HeldImpactStyle(engine), s.held) << s.style;
    }
    Invoke("TapticEngine", "TapticEngine_ImpactFeedbackGenerator_release", {});
    EXPECT_EQ(TapticEngine_HeldImpactStyle(engine), -1);
    // An unknown notification type is refused with -1, where an unknown impact style falls back to
    // 1.
    EXPECT_EQ(TapticEngine_NotificationType(5), -1);
    EXPECT_EQ(TapticEngine_NotificationType(1.5), 1);
    Invoke("TapticEngine", "TapticEngine_SelectionFeedbackGenerator_init", {});
    Invoke("TapticEngine", "TapticEngine_SelectionFeedbackGenerator_selectionChanged", {});
    EXPECT_TRUE(Logged("TapticEngine_SelectionFeedbackGenerator_init"));
    EXPECT_TRUE(Logged("selection fired"));

    Invoke("MobileReview", "MobileReview_Show", {});
    EXPECT_TRUE(Logged("MobileReview: review requested"));
    EXPECT_EQ(Invoke("DeviceOrientation", "DeviceOrientationLandscape", {}).number, 0);
    EXPECT_TRUE(Logged("DeviceOrientation: landscape requested"));
    EXPECT_EQ(DeviceOrientationAppDelegate_SupportedOrientations(0), 2u);
    EXPECT_EQ(DeviceOrientationAppDelegate_SupportedOrientations(1), 24u);
}

}  // namespace
