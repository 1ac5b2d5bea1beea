// The platform built-ins over their own table: the other platforms' stubs,
// digests and Base64, URL and analytics errors, cloud answers, orientation
// locks, the GUI size, video before any open, the pointer devices, the
// system facts (device rows, versions, locale, the information map), the
// one-frame pause, the clipboard, the caption and half floats.
#include "runtime/Files/Function/Function_TestCall.h"
#include "runtime/Files/IO/FileAreaTest.h"

#include "Base/Debug_Console.h"
#include "Function/Quibo_Functions.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Platform.h"
#include "IO/iPad/SystemServices.h"
#include "Run/Run_GUI.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "Support/Support_Data_StructuresMap.h"
#include "IO/IO_DeviceIdentifier.h"
#include "Platform_Audio.h"
#include "Platform_Shell.h"
#include "support/BuiltinCall.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using fntest::A;
using fntest::Show;

namespace {

// Console lines caught since the last clear. It is a global because the hook is a plain function
// pointer and can't carry the fixture along.
std::vector<std::string> g_Log;

// The value under a text key of a live map, or null.
const RValue* MapValue(int32_t index, const char* key) {
    // The key value is needed only for the lookup and is freed at once. The returned pointer leads
    // into the map's own entry, so it holds only while the map and that entry exist. The index
    // must name a live map.
    RValue text;
    RValue_InitString(&text, key);
    CHashEntry* entry = DS_MapGet(index)->Find(&text);
    RValue_Free(&text);
    return entry != nullptr ? &entry->m_value : nullptr;
}

// Joins the value fixture with a file area on disk and catches console output. Its Call and Run
// take a built-in's name and hide the base versions that take a function; CallOn stays reachable,
// and the clipboard test uses it.
struct PlatformBuiltins : fntest::BuiltinTest, filetest::FileAreaDirs {
    testbuiltins::BuiltinTableSwap table;
    ConsoleOutputHookFn savedHook = nullptr;

    void SetUp() override {
        BuiltinTest::SetUp();
        MakeArea();
        table.Empty();
        Quibo_InitFunctions();
        g_Log.clear();
        // The previous hook is kept so that TearDown can put it back; the new one only appends to
        // g_Log.
        savedHook = ConsoleOutputHook;
        ConsoleOutputHook = [](const char* line) { g_Log.emplace_back(line); };
        // The GUI size, the clipboard and the pause state belong to the process, not to the
        // fixture. Without these resets a test would start from what the one before it left.
        g_GuiSize = GuiSizeSettings{};
        Clipboard_Reset();
        SystemServices_ResetPause();
    }
    void TearDown() override {
        // The hook goes back first, so lines written during the rest of the clean-up no longer
        // reach g_Log.
        ConsoleOutputHook = savedHook;
        g_GuiSize = GuiSizeSettings{};
        OrientationMask = 15;
        // Releases the maps that os_get_info created; the tests hold only references to them and
        // never destroy them.
        DS_FreeAll();
        BuiltinTest::TearDown();
        table.Restore();
        RemoveArea();
    }

    // An unknown name records a failure and gives -1. Call then skips the call and returns
    // undefined, so the test goes on without using -1 as a row.
    static int RowOf(const char* name) {
        int id = -1;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name << " is not registered";
        return id;
    }
    // The result cell starts as undefined and lives until TearDown. A built-in that writes no
    // result therefore shows as "undefined" in Run.
    RValue& Call(const char* name, const std::vector<A>& list) {
        RValue* result = Keep(RValue{});
        RValue_SetUndefined(result);
        const int row = RowOf(name);
        if (row >= 0) CallBuiltinRow(row, *result, nullptr, nullptr, static_cast<int>(list.size()), Args(list));
        return *result;
    }
    std::string Run(const char* name, const std::vector<A>& list = {}) {
        try {
            return Show(Call(name, list));
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
    }
    // Searches for a part of a line, not a whole one. Callers end the text with "\n" where the end
    // matters: "page.html\n" doesn't match a line that goes on after the name.
    static bool Logged(const std::string& text) {
        for (const std::string& line : g_Log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// The stubs give a fixed answer whatever they are passed: 0, -1 or an empty text, depending on the
// name.
TEST_F(PlatformBuiltins, OtherPlatformsNamesAnswerTheirStubsAndLogTheirFamily) {
    struct Row {
        const char* name;
        std::vector<A> args;
        const char* result;
    } rows[] = {
        {"achievement_post", {"ach", 50, "extra"}, "0"},
        {"push_local_notification", {}, "0"},
        {"extension_stubfunc_real", {}, "0"},
        {"switch_check_profanity", {"word"}, "-1"},
        {"xboxone_get_user_count", {}, "-1"},
        {"psn_account_id_for_pad", {0}, "-1"},
        {"win8_livetile_tile_clear", {}, "0"},
        {"uwp_appbar_enable", {1}, "0"},
        {"extension_stubfunc_string", {}, "''"},
    };
    for (const Row& row : rows) EXPECT_EQ(Run(row.name, row.args), row.result) << row.name;
    // Both checks search everything logged since SetUp, so they have to come after the loop that
    // calls the stubs.
    EXPECT_TRUE(Logged("Windows8 functionality not supported\n"));
    EXPECT_TRUE(Logged("Windows UWP functionality not supported\n"));
    // The desktop tile built-ins keep their own counts; the stubs take any.
    EXPECT_EQ(g_BuiltinFunctions[RowOf("win8_secondarytile_pin")].m_argCount, 8);
    EXPECT_EQ(g_BuiltinFunctions[RowOf("uwp_appbar_add_element")].m_argCount, 7);
    // Counts rows by comparing names, since a lookup by name yields just one row. SetUp emptied
    // the table first, so both rows come from Quibo_InitFunctions.
    int psnRows = 0;
    for (int i = 0; i < g_BuiltinFunctionCount; ++i)
        psnRows += std::string(g_BuiltinFunctions[i].m_name) == "psn_account_id_for_pad";
    EXPECT_EQ(psnRows, 2);
}

TEST_F(PlatformBuiltins, DigestsAndBase64MatchPublishedValues) {
    // The file digests take a name and find it in the save area. A missing file gives an empty
    // text and no error, whereas an empty text is still digested and gives the MD5 of zero bytes.
    Put(save / "data.bin", "file body");
    struct Row {
        const char* name;
        A arg;
        const char* result;
    } rows[] = {
        {"md5_string_utf8", "abc", "'900150983cd24fb0d6963f7d28e17f72'"},
        {"sha1_string_utf8", "abc", "'a9993e364706816aba3e25717850c26c9cd0d89d'"},
        {"md5_string_utf8", "", "'d41d8cd98f00b204e9800998ecf8427e'"},
        // U+1F600 digests as the four bytes 00 F6 01 00.
        {"md5_string_unicode", "\xF0\x9F\x98\x80", "'3a027bf5e5541e10f98dc576cc42b991'"},
        {"md5_string_unicode", "h\xC3\xA9", "'a6863f142e78b444c09e9121e358d971'"},
        {"sha1_string_unicode", "\xC3\xA9", "'29cb44b6fba6968e58a7088a126fedc445f76645'"},
        {"md5_file", "data.bin", "'c63eceea886927f78a294d09eadfd64c'"},
        {"sha1_file", "data.bin", "'26cab9eb8b2b4f54d2354e549615fb0dcb5403c7'"},
        {"md5_file", "missing.bin", "''"},
        {"base64_encode", "hello", "'aGVsbG8='"},
        {"base64_decode", "aGVsbG8=", "'hello'"},
        {"base64_decode", "", "''"},
    };
    for (const Row& row : rows) EXPECT_EQ(Run(row.name, {row.arg}), row.result) << row.name << " " << row.arg.text;
}

TEST_F(PlatformBuiltins, UrlsAnalyticsAndNetworkChecksRaiseTheirErrors) {
    Put(save / "page.html", "<p>");
    // The scheme is compared without regard to case, so mixed or upper case doesn't get past the
    // check. A name without a scheme that matches no file gets the other message, about the
    // missing protocol.
    EXPECT_EQ(Run("url_open", {"JaVaScRiPt:alert(1)"}), "error: Requested URI protocol is not supported.");
    EXPECT_EQ(Run("url_open", {"FILE:/etc/passwd"}), "error: Requested URI protocol is not supported.");
    EXPECT_EQ(Run("url_open", {"nowhere.html"}),
              "error: Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
              "included file.");
    EXPECT_EQ(Run("url_open", {1}), "error: Illegal argument type");
    // Headless nothing starts: the URL is logged.
    EXPECT_EQ(Run("url_open", {"page.html"}), "0");
    EXPECT_TRUE(Logged("file://" + (save / "page.html").string() + "\n"));
    EXPECT_EQ(Run("url_open_ext", {"https://example.org/", "_blank"}), "0");
    EXPECT_TRUE(Logged("https://example.org/"));

    // After the event name come pairs of a text key and a number. The first call has the pair "k",
    // 1 and then a lone "j", which is accepted; the second has a number where a key belongs and
    // raises the error.
    EXPECT_EQ(Run("analytics_event_ext", {"e", "k", 1, "j"}), "undefined");
    EXPECT_EQ(Run("analytics_event_ext", {"e", 1, "k"}), "error: malformed analytics parameter must be string, number pair");

    // The test settings answer without asking the machine; unset or unknown
    // values answer no.
    for (const auto& [setting, answer] : {std::pair<const char*, const char*>{"connected", "true"},
                                          {"none", "false"},
                                          {"Connected", "false"},
                                          {"yes", "false"}}) {
        // The setting is read again on every call and matched exactly, which is why "Connected"
        // with a capital answers false.
        setenv("ZENTRIK_NETWORK", setting, 1);
        EXPECT_EQ(Run("os_is_network_connected"), answer) << setting;
    }
    setenv("ZENTRIK_NETWORK", "connected", 1);
    EXPECT_EQ(Run("os_is_network_connected", {2}), "true");
    // The variable belongs to the process and would reach later tests. Unset, it answers false
    // with or without the argument 2, and the argument 4 is refused by value.
    unsetenv("ZENTRIK_NETWORK");
    EXPECT_EQ(Run("os_is_network_connected"), "false");
    EXPECT_EQ(Run("os_is_network_connected", {2}), "false");
    EXPECT_EQ(Run("os_is_network_connected", {4}),
              "error: os_is_network_connected called with unsupported attempt_connection parameter (4)\n");
}

// The desktop is handed only http, https and mailto addresses and documents
// and media lying in the save area or the bundle, the latter as file
// addresses of their whole paths; headless each is logged as
// "Opening URL (no window, nothing started): <url>".
TEST_F(PlatformBuiltins, UrlOpenHandsTheDesktopOnlyWebAndMailAddressesAndTheGamesOwnFiles) {
    // This file lies outside both the save area and the bundle, while the two links to it lie
    // inside. The links must be judged by where they lead, not by where they are.
    Put(root / "outside.html", "<p>");
    std::filesystem::create_symlink(root / "outside.html", save / "saved-link.html");
    std::filesystem::create_symlink(root / "outside.html", games / "bundled-link.html");
    Put(games / "manual.html", "<p>");
    for (const char* name : {"my manual.pdf", "a#b.png", "100%.jpg", "what?.txt", "photo.PNG", "launcher.desktop",
                             "run.sh", "program", "launcher.desktop.bak"})
        Put(save / name, "data");
    // The link's own name has an accepted ending, but its target is a launcher.
    std::filesystem::create_symlink(save / "launcher.desktop", save / "picture.png");
    // The folders' paths hold only bytes a file address keeps as they are.
    const std::string opened = "Opening URL (no window, nothing started): file://";
    // File addresses carry the whole path with special characters escaped: a space becomes %20,
    // "#" %23, "?" %3F and "%" itself %25, so "100%.jpg" ends as "100%25.jpg". Unescaped, "#" and
    // "?" would cut the path short.
    const std::string saved = opened + save.string() + "/", bundled = opened + games.string() + "/";
    // The two messages tell the cases apart. This one answers a refused scheme or a file of a
    // refused kind, such as picture.png, whose target is in the save area. The other answers a
    // name that leads to no file inside the two folders, such as saved-link.html.
    const std::string unsupported = "error: Requested URI protocol is not supported.";
    const std::string missing =
        "error: Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
        "included file.";
    struct Row {
        std::string url, result, logged;
    } rows[] = {
        {"http://example.org/a?b=c", "0", "Opening URL (no window, nothing started): http://example.org/a?b=c"},
        {"HTTPS://example.org/", "0", "Opening URL (no window, nothing started): HTTPS://example.org/"},
        {"mailto:someone@example.org", "0", "Opening URL (no window, nothing started): mailto:someone@example.org"},
        {"manual.html", "0", bundled + "manual.html"},  // an included file
        {"my manual.pdf", "0", saved + "my%20manual.pdf"},  // a saved file
        {"a#b.png", "0", saved + "a%23b.png"},
        {"100%.jpg", "0", saved + "100%25.jpg"},
        {"what?.txt", "0", saved + "what%3F.txt"},
        {"photo.PNG", "0", saved + "photo.PNG"},
        {"launcher.desktop", unsupported, ""},  // a launcher the desktop would run
        {"run.sh", unsupported, ""},
        {"program", unsupported, ""},
        {"launcher.desktop.bak", unsupported, ""},
        {"picture.png", unsupported, ""},  // a link to the launcher, beside it
        {"ftp://example.org/", unsupported, ""},
        {"smb://host/share", unsupported, ""},
        {"data:text/html,<script>x</script>", unsupported, ""},
        {"vscode://file/etc/passwd", unsupported, ""},
        {"file:///etc/passwd", unsupported, ""},
        {"https://example.org/\n--help", unsupported, ""},  // a control character
        {"saved-link.html", missing, ""},                  // a link out of the save area
        {"bundled-link.html", missing, ""},                // a link out of the bundle
        {"../outside.html", missing, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        // Cleared for each row, because a refused row checks that nothing was opened and would
        // otherwise find the line of an accepted row before it.
        g_Log.clear();
        EXPECT_EQ(Run("url_open", {row.url.c_str()}), row.result);
        if (!row.logged.empty()) EXPECT_TRUE(Logged(row.logged + "\n"));
        else EXPECT_FALSE(Logged("Opening URL"));
    }
}

// The counter's value isn't fixed by the test, so the first answer serves as the measure. Later
// saves of a text or an existing file repeat it, since nothing advances the counter; a file that
// can't be opened gives 0 and a log line.
TEST_F(PlatformBuiltins, CloudSavesAnswerTheUnadvancedRequestCounter) {
    Put(save / "slot.sav", "state");
    const std::string first = Run("cloud_string_save", {"text", "description"});
    EXPECT_EQ(Run("cloud_string_save", {"text", "description"}), first);
    EXPECT_EQ(Run("cloud_file_save", {"slot.sav", "description"}), first);
    EXPECT_EQ(Run("cloud_file_save", {"absent.sav", "description"}), "0");
    EXPECT_TRUE(Logged("ERROR!!! :: Failed to open file: absent.sav\n"));
    EXPECT_EQ(Run("cloud_string_save", {1, 2}), "error: Illegal argument type");
    EXPECT_EQ(Run("cloud_string_save", {"only"}), "error: Illegal argument count");
}

TEST_F(PlatformBuiltins, ArgumentErrorsEndTheCallWhileErrorsAreSilent) {
    // A debugger watch evaluates with errors silenced: the error returns, and
    // the built-in must not go on to read arguments that are not there.
    const struct {
        const char* name;
        std::vector<A> args;
    } kRows[] = {{"url_open", {}}, {"url_open_ext", {}}, {"cloud_string_save", {"only"}}, {"cloud_file_save", {}}};
    for (const auto& row : kRows) {
        g_SilentErrors = 1;
        // Cleared for each row so that a failure recorded by the row before can't count for this
        // one.
        g_EvaluationFailed = 0;
        const std::string result = Run(row.name, row.args);
        // The flag is read right after the call and silence is lifted before the checks, so no
        // later call in the test runs with errors silenced. The result is still the undefined that
        // Call put there.
        const bool failed = g_EvaluationFailed != 0;
        g_SilentErrors = 0;
        EXPECT_TRUE(failed) << row.name;
        EXPECT_EQ(result, "undefined") << row.name;
    }
}

TEST_F(PlatformBuiltins, OrientationLocksSetTheAllowedMask) {
    // One mask: the shell's launch gives all four, the locks change that one.
    OrientationMask = -1;
    Shell_DidFinishLaunching();
    EXPECT_EQ(OrientationMask, 15);
    // The first argument allows the bit 2 and the second the bit 4, so both together give 6.
    // Allowing neither doesn't block everything but opens all four orientations, 15.
    Run("os_set_orientation_lock", {0, 1});
    EXPECT_EQ(OrientationMask, 4);
    Run("os_set_orientation_lock", {0, 0});
    EXPECT_EQ(OrientationMask, 15);
    Run("os_set_orientation_lock", {1, 0});
    EXPECT_EQ(OrientationMask, 2);
    Run("os_set_orientation_lock", {1, 1});
    EXPECT_EQ(OrientationMask, 6);
    // os_lock_orientation decides by the display's shape: at 480 by 800 it is taller than wide,
    // and locking gives 4. The size is global, so the real one is kept and put back at the end.
    const int32_t width = DisplayWidth, height = DisplayHeight;
    DisplayWidth = 480;
    DisplayHeight = 800;
    Run("os_lock_orientation", {1});  // portrait now
    EXPECT_EQ(OrientationMask, 4);
    DisplayWidth = width;
    DisplayHeight = height;
}

TEST_F(PlatformBuiltins, GuiSizeFollowsTheSettingsOrTheDisplay) {
    const int32_t width = DisplayWidth;
    // A fixed width makes the maximised sizes predictable: at scale 2 the GUI is 2048 / 2 = 1024
    // wide, and the 640 set before no longer counts.
    DisplayWidth = 2048;
    Run("display_set_gui_size", {640, 360});
    EXPECT_EQ(Run("display_get_gui_width"), "640");
    EXPECT_EQ(Run("display_get_gui_height"), "360");
    Run("display_set_gui_maximise", {2, 2});
    EXPECT_EQ(Run("display_get_gui_width"), "1024");
    // Only -1 for both scales stands for the default of 1. With one of them different, as in the
    // next call, -1 is kept as an ordinary scale.
    Run("display_set_gui_maximize", {-1, -1});
    EXPECT_EQ(g_GuiSize.xScale, 1.0f);
    EXPECT_EQ(g_GuiSize.yScale, 1.0f);
    Run("display_set_gui_maximise", {-1, 2});
    EXPECT_EQ(g_GuiSize.xScale, -1.0f);
    EXPECT_EQ(g_GuiSize.yScale, 2.0f);
    Run("display_set_gui_maximise", {3, 4, 10, 20});
    EXPECT_EQ(g_GuiSize.xOffset, 10.0f);
    EXPECT_EQ(g_GuiSize.yOffset, 20.0f);
    // Without arguments the earlier scale of 3 and the offsets are dropped, and the width is the
    // display's full 2048 again.
    Run("display_set_gui_maximise", {});
    EXPECT_EQ(g_GuiSize.xOffset, 2147483648.0f);
    EXPECT_EQ(Run("display_get_gui_width"), "2048");
    DisplayWidth = width;
}

TEST_F(PlatformBuiltins, VideoAndDevicesAnswerAsNothingIsThere) {
    // Show has no case for references and prints them as "kind" with their number. The array holds
    // a status of -2 and two such references.
    EXPECT_EQ(Run("video_draw"), "[-2,kind 15,kind 15]");
    const RValue& drawn = Call("video_draw", {});
    // The reference is of the surface type with all index bits set, which is -1 as a signed
    // number.
    EXPECT_EQ(drawn.pArray->m_pArray[1].v64, RefType_Encode(REFTYPE_SURFACE, 0xFFFFFFFFu));
    EXPECT_EQ(Run("video_get_status"), "0");
    EXPECT_EQ(Run("video_get_format"), "0");
    // Device numbers with no pointer behind them raise no error: the raw position and the button
    // answer 0, the GUI position undefined.
    EXPECT_EQ(Run("device_mouse_raw_x", {10}), "0");
    EXPECT_EQ(Run("device_mouse_x_to_gui", {10}), "undefined");
    EXPECT_EQ(Run("device_mouse_check_button", {12, 1}), "0");
    EXPECT_EQ(Run("device_get_tilt_x"), "0");
    EXPECT_EQ(Run("code_is_compiled"), "1");
    // A window that lost the focus still has it for scripts.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Platform_AudioEvent(focus);
    EXPECT_EQ(Run("window_has_focus"), "1");
    EXPECT_EQ(Run("application_get_position"), "[0,0," + std::to_string(Window_GetWidth()) + "," +
                                                    std::to_string(Window_GetHeight()) + "]");
}

// The expected answers alternate between on and off, so each row after the first has to change the
// state; a call without effect would show the previous row's answer.
TEST_F(PlatformBuiltins, VideoLoopingTurnsOnFromOneHalfIncluded) {
    const struct {
        double argument;
        const char* looping;
    } kRows[] = {{0.5, "1"}, {0.49, "0"}, {1, "1"}, {0, "0"}};
    for (const auto& row : kRows) {
        Run("video_enable_loop", {row.argument});
        EXPECT_EQ(Run("video_is_looping"), row.looping) << row.argument;
    }
    // The loop setting isn't among the things SetUp resets, so it is turned off here for later
    // tests.
    Run("video_enable_loop", {0});
}

// Requests before a frame don't add up: two of them give one paused frame. The one raised during
// that frame carries the pause over the second ProcessPauseEvent, and the third finds no request
// and ends it.
TEST_F(PlatformBuiltins, ThePauseSignalLastsOneFramePerRequest) {
    RequestPauseEvent();
    RequestPauseEvent();
    ProcessPauseEvent();
    EXPECT_EQ(Run("os_is_paused"), "1");
    RequestPauseEvent();  // raised in the paused frame: one more frame
    ProcessPauseEvent();
    EXPECT_EQ(Run("os_is_paused"), "1");
    ProcessPauseEvent();
    EXPECT_EQ(Run("os_is_paused"), "0");
    EXPECT_TRUE(Logged("Pause event has been registered for this frame\n"));
    EXPECT_TRUE(Logged("Pause event has been unregistered\n"));
}

TEST_F(PlatformBuiltins, TheClipboardKeepsATextHeadless) {
    // The functions are called directly through CallOn, not looked up by name. Before any text is
    // set the answer is undefined, not an empty text, which relies on the reset in SetUp.
    EXPECT_EQ(Show(CallOn(F_ClipboardHasText, nullptr, 0)), "false");
    EXPECT_EQ(Show(CallOn(F_ClipboardGetText, nullptr, 0)), "undefined");
    EXPECT_EQ(Show(CallOn(F_ClipboardSetText, Args({"copied"}), 1)), "0");
    EXPECT_EQ(Show(CallOn(F_ClipboardGetText, nullptr, 0)), "'copied'");
    EXPECT_EQ(Show(CallOn(F_ClipboardHasText, nullptr, 0)), "true");
}

TEST_F(PlatformBuiltins, TheInformationMapListsTheSystemsFacts) {
    const RValue& map = Call("os_get_info", {});
    ASSERT_EQ(KindOf(map), KIND_REF);
    // The lower 32 bits of the reference are the map's index; the upper ones hold its type.
    const int32_t index = static_cast<int32_t>(map.v64 & 0xFFFFFFFF);
    CDS_Map* info = DS_MapGet(index);
    ASSERT_NE(info, nullptr);
    const char* keys[] = {"name", "systemName", "systemVersion", "model", "localisedModel", "uiIdiom", "platform",
                          "hwModel", "freeDiskSpace", "totalDiskSpace", "cpuFrequency", "busFrequency", "cpuCount",
                          "totalMemory", "userMemory", "maxSocketBufferSize", "GL_VERSION", "GL_VENDOR",
                          "GL_RENDERER", "GL_EXTENSIONS", "GL_SHADING_LANGUAGE_VERSION", "GL_MAX_TEXTURE_SIZE",
                          "udid", "is64bit"};
    for (const char* key : keys) EXPECT_TRUE(MapValue(index, key) != nullptr) << key;
    EXPECT_STREQ(testvalues::TextOf(*MapValue(index, "systemName")), "iOS");
    EXPECT_STREQ(testvalues::TextOf(*MapValue(index, "systemVersion")), "17.0");
    // The identifier and the texture size depend on the machine, so the first is compared with the
    // function that supplies it and the second only with a lower bound.
    EXPECT_STREQ(testvalues::TextOf(*MapValue(index, "udid")), GetDeviceIdentifier());
    EXPECT_EQ(MapValue(index, "is64bit")->val, 1.0);
    EXPECT_GE(MapValue(index, "GL_MAX_TEXTURE_SIZE")->val, 1024.0);
    EXPECT_EQ(MapValue(index, "uiIdiom")->val, 0.0);
}

TEST_F(PlatformBuiltins, TheTabletSettingMakesTheDeviceATablet) {
    // Only "1" turns the tablet on; "yes" counts as off. The setting is read anew for each call,
    // so both the map and GetDeviceKind follow it within one run.
    for (auto [setting, idiom, tablet] : {std::tuple{"1", 1.0, true}, {"0", 0.0, false}, {"yes", 0.0, false}}) {
        setenv("ZENTRIK_TABLET", setting, 1);
        const RValue& map = Call("os_get_info", {});
        ASSERT_EQ(KindOf(map), KIND_REF);
        EXPECT_EQ(MapValue(static_cast<int32_t>(map.v64 & 0xFFFFFFFF), "uiIdiom")->val, idiom) << setting;
        EXPECT_EQ(GetDeviceKind() == kDeviceKindTablet, tablet) << setting;
    }
    unsetenv("ZENTRIK_TABLET");
    EXPECT_NE(GetDeviceKind(), kDeviceKindTablet);
}

TEST(SystemServices, DeviceRowsVersionsLocaleAndHalfFloats) {
    // Rows are found by the exact model name, and a name not in the table gives null, not a
    // default row.
    const DeviceModel* row = FindDeviceModelByName("iPhone11,8");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->dpi, 326);
    EXPECT_EQ(row->kind, 16);
    EXPECT_EQ(FindDeviceModelByName("iPad3,4")->kind, 3);
    EXPECT_EQ(FindDeviceModelByName("x86_64")->kind, 18);
    EXPECT_EQ(FindDeviceModelByName("iPhone99,1"), nullptr);

    // The version is packed as major * 2^24 + minor * 2^12 + patch, so 17.2.1 becomes 285212672 +
    // 8192 + 1 = 285220865. Missing parts count as zero, and larger numbers mean later versions as
    // long as minor and patch stay below 4096.
    EXPECT_EQ(EncodeSystemVersion("17.2.1"), 17.0 * 16777216 + 2 * 4096 + 1);
    EXPECT_EQ(EncodeSystemVersion("16"), 16.0 * 16777216);
    EXPECT_EQ(EncodeSystemVersion("17.0"), 17.0 * 16777216);

    // The language comes from LC_ALL if set, otherwise from LANG, and "C" means English. The
    // region is looked up separately: with LC_ALL "C" and LANG "pt_BR.UTF-8" the answer is "en"
    // with "BR".
    struct Locale {
        const char* all;
        const char* lang;
        const char* language;
        const char* region;
    } locales[] = {
        {nullptr, "en_GB.UTF-8", "en", "GB"},
        {nullptr, "C", "en", "unknown"},
        {"fr_CA.UTF-8", "en_GB.UTF-8", "fr", "CA"},
        {nullptr, "de", "de", "unknown"},
        // Without a region of its own the current locale takes the system's (LANG).
        {"zh.UTF-8", "zh_TW.UTF-8", "zh", "TW"},
        {"de_AT", "fr_FR", "de", "AT"},
        {"C", "pt_BR.UTF-8", "en", "BR"},
        {"C", nullptr, "en", "unknown"},
    };
    const char* oldAll = std::getenv("LC_ALL");
    const char* oldLang = std::getenv("LANG");
    // The texts are copied because setenv and unsetenv may invalidate what getenv returned. The
    // old pointers serve afterwards only to tell a variable that was set from one that wasn't.
    const std::string savedAll = oldAll ? oldAll : "", savedLang = oldLang ? oldLang : "";
    // LC_MESSAGES ranks between LC_ALL and LANG, so one set on the machine could override the rows
    // that leave LC_ALL out.
    unsetenv("LC_MESSAGES");
    for (const Locale& l : locales) {
        if (l.all) setenv("LC_ALL", l.all, 1);
        else unsetenv("LC_ALL");
        if (l.lang) setenv("LANG", l.lang, 1);
        else unsetenv("LANG");
        // The locale answers are remembered after the first request; without the reset every row
        // would get the answers of the one before.
        SystemServices_ResetLocale();
        const std::string which = std::string(l.all ? l.all : "-") + " / " + (l.lang ? l.lang : "-");
        EXPECT_STREQ(GetPreferredLanguage(), l.language) << which;
        EXPECT_STREQ(GetRegionCode(), l.region) << which;
    }
    if (oldAll) setenv("LC_ALL", savedAll.c_str(), 1);
    else unsetenv("LC_ALL");
    if (oldLang) setenv("LANG", savedLang.c_str(), 1);
    else unsetenv("LANG");
    // Drops the last row's answers, so later callers see the restored environment.
    SystemServices_ResetLocale();

    // A half float has 1 sign bit, 5 exponent bits with a bias of 15 and 10 fraction bits. 0x3C00
    // has the exponent 15, so 2^0 = 1; 0xC000 has the sign and the exponent 16, so -2.
    EXPECT_EQ(Half_ToFloat(0x3C00), 1.0f);
    EXPECT_EQ(Half_ToFloat(0xC000), -2.0f);
    // With a zero exponent there is no implied leading 1 and the value is the fraction * 2^-24;
    // 0x0001 and 0x03FF are the smallest and largest of these.
    EXPECT_EQ(Half_ToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(Half_ToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_EQ(Half_ToFloat(0x7C00), std::numeric_limits<float>::infinity());
    // Negative zero compares equal to zero and NaN is unequal even to itself, so these two need
    // signbit and isnan instead of a comparison.
    EXPECT_TRUE(std::signbit(Half_ToFloat(0x8000)));
    EXPECT_TRUE(std::isnan(Half_ToFloat(0x7E00)));
}

TEST(WindowLayer, TheCaptionIsACopyAndEmptyIsEmpty) {
    std::string text = "Level 1";
    Window_SetCaption(text.c_str());
    // Changing the source after the call shows that the window keeps its own copy and not the
    // caller's pointer.
    text[0] = 'X';
    EXPECT_STREQ(Window_GetCaption(), "Level 1");
    Window_SetCaption("");
    EXPECT_STREQ(WindowCaption, "");
    // Null is accepted and leaves an empty text, so WindowCaption can be read as a string
    // afterwards.
    Window_SetCaption(nullptr);
    EXPECT_STREQ(WindowCaption, "");
    Window_SetCaption("Made with Zentrik");
}

}  // namespace
