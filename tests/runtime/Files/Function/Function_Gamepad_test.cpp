// The gamepad built-ins over the real slots: readings of a virtual
// controller and of the arcade stick, pads out of range, the range errors of
// the threshold and dead zone, options, mappings from strings and files
// (save area before bundle) and at start-up, and a compiled script reading
// the first controller.
#include "runtime/Files/Code/kit_samples/KitSamples.h"
#include "runtime/Files/IO/FileAreaTest.h"
#include "runtime/Files/IO/GamepadTestSupport.h"

#include "Base/Debug_Console.h"
#include "Function/Function_Gamepad.h"
#include "runtime/Files/Function/Function_TestCall.h"
#include "support/BuiltinCall.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Built-ins are called by name through a table that SetUp empties and refills for each test, and
// their results come back as text, so numbers, strings, undefined and raised errors are compared
// in one form. Input goes the other way: a virtual controller or an arcade stick event changes
// first, and a frame update must follow before the built-ins report it. The hardware mapping list
// and the log sink are shared by the whole process, so the fixture clears both around each test.
// The second fixture feeds the same kind of input to a compiled script.
std::vector<std::string> g_Log;

struct GamepadBuiltins : ::testing::Test, filetest::FileAreaDirs {
    testbuiltins::BuiltinTableSwap table;
    padtest::VirtualPads pads;

    void SetUp() override {
        MakeArea();
        pads.Start();
        g_Log.clear();
        // The lambda captures nothing, so it can reach the log only because g_Log has namespace
        // scope.
        Console_SetSystemLog([](const char* line) { g_Log.emplace_back(line); });
        // Mappings left by an earlier test would otherwise show up in the listings, which are
        // compared whole.
        GamepadMapping_FreeList();
        table.Empty();
        Gamepad_RegisterBuiltins();
        Gamepad_Init();
        // Drops the lines written during registration and initialisation, so that a test comparing
        // the whole log sees only what its own calls wrote.
        g_Log.clear();
    }
    void TearDown() override {
        pads.Stop();
        table.Restore();
        GamepadMapping_FreeList();
        // Without this, lines logged by later tests would still be appended to g_Log.
        Console_SetSystemLog(nullptr);
        RemoveArea();
    }
    // The returned text shows a number plainly, a string in single quotes, undefined as that word
    // and a raised error as "error: " followed by its message.
    static std::string Call(const char* name, std::vector<fntest::A> list = {}) { return fntest::CallNamed(name, list); }
    static void Frame() { IO_Update(); }
};

TEST_F(GamepadBuiltins, ReadAControllerAndAnswerOutOfRangePads) {
    // The returned number addresses the virtual pad in Button and Axis. It is not the slot: the
    // built-ins find this controller in slot 1, as slot 0 belongs to the arcade stick.
    const int pad = pads.Attach("Virtual Pad");
    // One update with the button still up gives the next one something to compare with, so the
    // button reads as pressed in that frame and not merely as held.
    Frame();
    pads.Button(pad, SDL_CONTROLLER_BUTTON_X, true);
    // The axis is divided by 32767, so -16384 reads as -16384 / 32767 = -0.500015 in the table
    // below.
    pads.Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -16384);
    Frame();
    // The device count of 5 makes 0 to 4 the valid pads. Pad 2 stands for a valid but empty slot,
    // while -1, 5, 7 and 9 are out of range. The two differ for some built-ins: an out of range
    // pad gets an error text as its guid and mapping, but plain zeros or empty strings elsewhere.
    struct Row {
        const char* name;
        std::vector<fntest::A> args;
        const char* result;
    } rows[] = {
        {"gamepad_is_supported", {}, "1"},
        {"gamepad_get_device_count", {}, "5"},
        {"gamepad_is_connected", {1}, "1"},
        {"gamepad_is_connected", {0}, "0"},
        {"gamepad_is_connected", {5}, "0"},
        {"gamepad_is_connected", {-1}, "0"},
        {"gamepad_get_description", {1}, "'Virtual Pad'"},
        {"gamepad_get_description", {2}, "''"},
        {"gamepad_get_description", {7}, "''"},
        {"gamepad_button_count", {1}, "26"},
        {"gamepad_button_count", {0}, "0"},
        {"gamepad_button_count", {2}, "0"},
        {"gamepad_axis_count", {1}, "4"},
        {"gamepad_hat_count", {1}, "0"},
        {"gamepad_hat_value", {1, 0}, "0"},
        {"gamepad_button_check", {1, GP_FACE3}, "1"},
        {"gamepad_button_check_pressed", {1, GP_FACE3}, "1"},
        {"gamepad_button_check_released", {1, GP_FACE3}, "0"},
        {"gamepad_button_value", {1, GP_FACE3}, "1"},
        {"gamepad_button_check", {1, GP_FACE1}, "0"},
        {"gamepad_button_check", {1, 13}, "1"},  // a plain button index
        {"gamepad_button_check", {2, GP_FACE3}, "0"},
        {"gamepad_button_check", {9, GP_FACE3}, "0"},
        {"gamepad_axis_value", {1, GP_AXISRH}, "-0.500015"},
        {"gamepad_axis_value", {1, GP_AXISLH}, "0"},
        {"gamepad_axis_value", {9, GP_AXISRH}, "0"},
        {"gamepad_button_value", {9, GP_FACE3}, "0"},
        {"gamepad_get_button_threshold", {1}, "0.5"},
        {"gamepad_get_button_threshold", {9}, "0"},
        {"gamepad_get_axis_deadzone", {1}, "0"},
        {"gamepad_get_guid", {1}, "'none'"},
        {"gamepad_get_guid", {9}, "'device index out of range'"},
        {"gamepad_get_mapping", {9}, "'device index out of range'"},
        {"gamepad_set_vibration", {1, 0.25, 3}, "0"},
        {"gamepad_set_vibration", {9, 0.25, 3}, "0"},
        {"gamepad_set_colour", {1, 255}, "0"},
        {"gamepad_set_color", {9, 255}, "0"},
        {"gamepad_enumerate", {}, "undefined"},
    };
    for (const Row& row : rows) EXPECT_EQ(Call(row.name, row.args), row.result) << row.name;
    // The vibration call returned 0, yet it stored its motor values: 0.25 was kept and 3 was cut
    // to 1. The later call for pad 9 left them alone.
    EXPECT_EQ(Gamepad_Get(1)->m_vibration[0], 0.25f);
    EXPECT_EQ(Gamepad_Get(1)->m_vibration[1], 1.0f);
}

TEST_F(GamepadBuiltins, ThresholdAndDeadZoneRefuseValuesOutsideTheRange) {
    // A refused value raises an error and leaves the old one in place, which the read after it
    // confirms.
    EXPECT_EQ(Call("gamepad_set_button_threshold", {1, 1.5}),
              "error: Button threshold is outside the accepted range");
    EXPECT_EQ(Call("gamepad_get_button_threshold", {1}), "0.5");
    EXPECT_EQ(Call("gamepad_set_axis_deadzone", {1, -0.1}), "error: Axis dead zone is outside the accepted range");
    EXPECT_EQ(Call("gamepad_get_axis_deadzone", {1}), "0");
    EXPECT_EQ(Call("gamepad_set_button_threshold", {9, 1.5}), "0");  // no pad, no error
    // The upper limit itself is accepted, so the range includes 1.
    EXPECT_EQ(Call("gamepad_set_button_threshold", {1, 1}), "0");
    EXPECT_EQ(Call("gamepad_set_axis_deadzone", {1, 0.25}), "0");
    EXPECT_EQ(Call("gamepad_get_button_threshold", {1}), "1");
    EXPECT_EQ(Call("gamepad_get_axis_deadzone", {1}), "0.25");
}

TEST_F(GamepadBuiltins, SlotZeroFollowsTheArcadeStickWithoutCountingAsConnected) {
    // Event 32 shows up as GP_FACE1 and event 1 as the left vertical axis at -1. Both wait for the
    // next frame update to become visible.
    Gamepad_ArcadeStickEvent(32, true);
    Gamepad_ArcadeStickEvent(1, true);
    Frame();
    EXPECT_EQ(Call("gamepad_button_count", {0}), "0");
    EXPECT_EQ(Call("gamepad_is_connected", {0}), "0");
    EXPECT_EQ(Call("gamepad_button_check", {0, GP_FACE1}), "1");
    EXPECT_EQ(Call("gamepad_axis_value", {0, GP_AXISLV}), "-1");
    Gamepad_ArcadeStickEvent(32, false);
    // The release needs its own update. In that frame the button reads as up and as just released.
    Frame();
    EXPECT_EQ(Call("gamepad_button_check", {0, GP_FACE1}), "0");
    EXPECT_EQ(Call("gamepad_button_check_released", {0, GP_FACE1}), "1");
}

TEST_F(GamepadBuiltins, OptionsAreNeverFoundAndSaySo) {
    EXPECT_EQ(Call("gamepad_set_option", {1, "rumble", 3}), "false");
    // A key that is not a string is logged as an empty name and raises no error.
    EXPECT_EQ(Call("gamepad_set_option", {1, 7, 3}), "false");
    EXPECT_EQ(Call("gamepad_set_option", {9, "rumble", 3}), "false");
    EXPECT_EQ(Call("gamepad_get_option", {2, "rumble"}), "undefined");
    EXPECT_EQ(Call("gamepad_get_option", {9, "rumble"}), "undefined");
    // Five calls leave three lines: those for pad 9, which is out of range, fail without logging.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Failed to set option 'rumble' for gamepad 1.",
                                               "Failed to set option '' for gamepad 1.",
                                               "Could not get option 'rumble' for gamepad 2."}));
}

TEST_F(GamepadBuiltins, APadTestsAMappingUntilItIsRemoved) {
    EXPECT_EQ(Call("gamepad_get_mapping", {0}), "'no mapping'");
    // The string is parsed and written out again for the listing: platform:Windows is put in where
    // none was named, the ~ after a1 is dropped and a comma closes the line. Slot 0 takes a
    // mapping although no controller is attached.
    EXPECT_EQ(Call("gamepad_test_mapping", {0, "g1,Pad,a:b0,lefty:a1~"}), "undefined");
    EXPECT_EQ(Call("gamepad_get_mapping", {0}), "'g1,Pad,platform:Windows,a:b0,lefty:a1,'");
    EXPECT_EQ(Call("gamepad_remove_mapping", {0}), "undefined");
    EXPECT_EQ(Call("gamepad_get_mapping", {0}), "'no mapping'");
    Call("gamepad_test_mapping", {0, "g1,Pad,a:b0"});
    // The failed parse does more than refuse the new string: it also takes away the mapping set
    // just before.
    Call("gamepad_test_mapping", {0, "unparsable"});
    EXPECT_EQ(Call("gamepad_get_mapping", {0}), "'no mapping'");
    EXPECT_TRUE(g_Log.empty());  // a test mapping that does not parse says nothing
}

TEST_F(GamepadBuiltins, HardwareMappingsComeFromStringsAndFilesNewestFirst) {
    EXPECT_EQ(Call("gamepad_get_hardware_mappings"), "''");
    // The file mixes CRLF line ends, comment lines and one line that is no mapping. Comments are
    // skipped in silence, the broken line is logged without its line end, and loading goes on to
    // g3 after it.
    Put(save / "pads.txt",
        "# Three pads\r\ng1,First,a:b0\r\n# and a broken line\r\ng2,Second,b:b1\r\nbroken,line\r\ng3,Third,x:b2\r\n");
    // The result counts the mappings added, not the lines read.
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {"pads.txt"}), "3");
    EXPECT_EQ(Call("gamepad_get_hardware_mappings"),
              "'g3,Third,platform:Windows,x:b2,\ng2,Second,platform:Windows,b:b1,\ng1,First,platform:Windows,a:b0,\n'");
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Unable to parse mapping string - broken,line"}));
    // The save area's copy wins over the bundle's; the bundle's when alone.
    Put(games / "pads.txt", "b1,Bundle,a:b0\n");
    Put(games / "more.txt", "b2,Bundle,a:b0\nb3,Bundle,a:b0\n");
    // Three mappings and not one shows that the save area's file was read, since the bundle's
    // pads.txt holds only b1.
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {"pads.txt"}), "3");
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {"more.txt"}), "2");
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {"missing.txt"}), "0");
    // The file loads logged their broken line, which must not be in the way of the comparison
    // after the two string calls.
    g_Log.clear();
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_string", {"s1,String,y:b3"}), "undefined");
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_string", {"s2 without commas"}), "undefined");
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Unable to parse mapping string - s2 without commas"}));
    // Each new mapping goes to the head of the list, and a guid already present is added again,
    // not replaced. Read from the back: g1 g2 g3 from the first load, the same three from the
    // second, then b2 b3 from more.txt and s1 from the string. The unparsable s2 left no entry.
    std::string guids;
    for (const GamepadMapping* m = HardwareMappingList; m; m = m->next) guids += std::string(m->guid) + " ";
    EXPECT_EQ(guids, "s1 b3 b2 g3 g2 g1 g3 g2 g1 ");
}

TEST_F(GamepadBuiltins, StartUpLoadsTheMappingFileAndTheEnvironment) {
    Put(games / "gamecontrollerdb.txt", "b1,Bundle,a:b0\n");
    // Start-up loading adds to the list, so it is emptied first to make the head entry tell which
    // file was read.
    GamepadMapping_FreeList();
    GamepadMapping_LoadStartupMappings();
    // The next line reads through this pointer, so the test has to stop here if nothing was
    // loaded.
    ASSERT_NE(HardwareMappingList, nullptr);
    EXPECT_STREQ(HardwareMappingList->guid, "b1");
    Put(save / "gamecontrollerdb.txt", "s1,Saved,a:b0\ns2,Saved,a:b0\n");
    const char* old = std::getenv("SDL_GAMECONTROLLERCONFIG");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("SDL_GAMECONTROLLERCONFIG", "e1,Environment,a:b0,platform:Linux", 1);
    GamepadMapping_FreeList();
    GamepadMapping_LoadStartupMappings();
    // A variable that was unset before is removed again, not left behind as an empty string.
    if (old) setenv("SDL_GAMECONTROLLERCONFIG", saved.c_str(), 1);
    else unsetenv("SDL_GAMECONTROLLERCONFIG");
    // The environment is loaded after the file, so e1 heads the list. Its own platform is kept in
    // lower case and moved to the front, and b1 is absent because the save area's file was used.
    EXPECT_EQ(Call("gamepad_get_hardware_mappings"),
              "'e1,Environment,platform:linux,a:b0,\ns2,Saved,platform:Windows,a:b0,\n"
              "s1,Saved,platform:Windows,a:b0,\n'");
}

// A compiled script reads the first controller through the built-ins.
struct GamepadScript : kit::KitFixture {
    padtest::VirtualPads pads;
    // The kit is set up before the pads and torn down after them, so the controller support runs
    // only while the kit is in place.
    void SetUp() override {
        KitFixture::SetUp();
        pads.Start();
    }
    void TearDown() override {
        pads.Stop();
        KitFixture::TearDown();
    }
};

TEST_F(GamepadScript, FollowsTheControllerInSlotOne) {
    // The controller is attached before Gamepad_Init here, unlike in the fixture above where it
    // arrives later.
    const int pad = pads.Attach();
    Gamepad_Init();
    IO_Update();
    EXPECT_EQ(Run(zkc_Script_pad_reading, nullptr, {}).val, 0);
    pads.Button(pad, SDL_CONTROLLER_BUTTON_A, true);
    // 32767 and -32768 are the two ends of the axis's signed 16-bit range: down is positive, up is
    // negative.
    pads.Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    IO_Update();
    EXPECT_EQ(Run(zkc_Script_pad_reading, nullptr, {}).val, 11);  // pressed, stick down
    pads.Button(pad, SDL_CONTROLLER_BUTTON_A, false);
    pads.Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    IO_Update();
    EXPECT_EQ(Run(zkc_Script_pad_reading, nullptr, {}).val, -1);  // released, stick up
}

}  // namespace
