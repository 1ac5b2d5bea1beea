// The touch settings menu over the main menu: its nine entries, the
// language, background and cloud-save entries with their labels in the same
// step, the feedback address, the controls page there and back, the save
// record written on leaving, one leave per step, and the desktop menu's
// five entries under the desktop build.
#include "game/settings/SettingsTestSupport.h"

#include "content/Game_Assets.h"

#include <gtest/gtest.h>

namespace {

using namespace settingstest;
using inputtest::FileText;

TEST(HarnessSettingsMenu, EntriesChangeTheirSettingsAndShowItInTheSameStep) {
    Game s;
    ASSERT_TRUE(s.Start()) << s.game.Error();
    const Value menu = s.OpenSettings();
    ASSERT_EQ(s.TopName(), "SettingsState");
    EXPECT_EQ(s.Labels(menu),
              "AUDIO|GAMEPLAY|CONTROLS|MODE: PHONE|BACKGROUND: RANDOM|CLOUD SAVE: ON|LANGUAGE: ENGLISH|FEEDBACK|BACK");
    EXPECT_EQ(s.game.Member(s.Options(menu), "mIndex").Real(), 0) << "four arguments: \"audio\" highlighted";

    // The language: every label in the next locale in the step it is chosen.
    s.Choose(menu, 6);
    EXPECT_EQ(s.Save("locale").Real(), 1);
    EXPECT_EQ(s.Label(menu, 0), "ÁUDIO");
    EXPECT_NE(s.Label(menu, 6), "LANGUAGE: ENGLISH");

    // The background: -1 (random), then 0, then 1, named by the catalogue.
    const Value names = s.game.Member(s.game.Call("array_get", {s.game.Global("backgrounds"), Value(0.0)}),
                                      "checkeredSpriteNames");
    for (double expected : {0.0, 1.0}) {
        s.Choose(menu, 4);
        EXPECT_EQ(s.Save("backgroundIndex").Real(), expected);
        EXPECT_NE(s.Label(menu, 4).find(Text(zk::At(names, static_cast<int32_t>(expected)))), std::string::npos)
            << s.Label(menu, 4);
        EXPECT_EQ(s.game.Global("backgroundTile").Real(),
                  zk::At(s.game.Member(s.game.Call("array_get", {s.game.Global("backgrounds"), Value(0.0)}),
                                       "checkeredSprites"),
                         static_cast<int32_t>(expected))
                      .Real());
    }

    // Cloud save with the local game service signed in: the toggle flips and
    // confirms (32), and turning it on asks for a sync (86); each switch
    // shows the processing overlay until it leaves by itself.
    auto waitProcessing = [&] {
        EXPECT_EQ(s.TopName(), "WaitingState");
        for (int i = 0; i < 300 && s.TopName() != "SettingsState"; ++i) s.Step();
        ASSERT_EQ(s.TopName(), "SettingsState");
    };
    size_t mark = s.Mark();
    s.Choose(menu, 5);
    EXPECT_FALSE(static_cast<bool>(s.Save("cloudSave")));
    EXPECT_NE(s.Since(mark).find(" event 32 "), std::string::npos);
    waitProcessing();
    mark = s.Mark();
    s.Choose(menu, 5);
    EXPECT_TRUE(static_cast<bool>(s.Save("cloudSave")));
    EXPECT_NE(s.Since(mark).find(" event 86 "), std::string::npos);
    waitProcessing();

    // Without a game service: grey, refused with the not-signed-in notice,
    // which closes by itself.
    const Value service = s.game.Global("leaderboard");
    s.game.SetGlobal("leaderboard", Value::Undefined());
    s.Step();
    const Value cloud = s.Entry(menu, 5);
    EXPECT_EQ(s.game.Member(cloud, "mDefaultColor").Real(), 6908272);
    EXPECT_EQ(s.game.Member(cloud, "mHighlightColor").Real(), 4010395);
    mark = s.Mark();
    s.Choose(menu, 5);
    EXPECT_EQ(s.TopName(), "NotSignedInState");
    EXPECT_TRUE(static_cast<bool>(s.Save("cloudSave")));
    EXPECT_EQ(s.Since(mark).find(" event 32 "), std::string::npos) << "a refused toggle confirms nothing";
    for (int i = 0; i < 200 && s.TopName() != "SettingsState"; ++i) s.Step();
    ASSERT_EQ(s.TopName(), "SettingsState");
    s.game.SetGlobal("leaderboard", service);

    // The feedback form: its address logged once.
    mark = s.Mark();
    s.Choose(menu, 7);
    EXPECT_EQ(inputtest::Count(s.Since(mark), "Opening URL (no window, nothing started): https://"), 1u) << s.Since(mark);

    // The controls page opens over the menu and "quit" brings it back.
    s.Choose(menu, 2);
    EXPECT_EQ(s.TopName(), "ButtonModeState");
    s.Step();
    s.Step({kBackspace});
    s.Step();
    EXPECT_EQ(s.TopName(), "SettingsState");

    // "back" with "quit" in one step: the settings menu leaves, the main menu stays.
    mark = s.Mark();
    s.Choose(menu, 8, {kSpace, kBackspace});
    EXPECT_EQ(s.Stack(), "MenuState");
    EXPECT_EQ(inputtest::Count(s.Since(mark), " event 33 "), 1u);
    // Leaving wrote the record.
    const std::string saved = FileText(s.dir.String() + "/save.dat");
    EXPECT_NE(saved.find("\"locale\":1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"backgroundIndex\":1"), std::string::npos) << saved;

    // A page chosen with "quit" in one step: the page opens and stays.
    const Value again = s.OpenSettings();
    s.Step();
    s.Choose(again, 0, {kSpace, kBackspace});
    EXPECT_EQ(s.Stack(), "MenuState,SettingsState,AudioVolumeState");
}

TEST(HarnessSettingsMenu, DesktopMenuHasFiveEntriesAndLeavesOncePerStep) {
    Game s("desktop");
    ASSERT_TRUE(s.Start()) << s.game.Error();
    const Value menu = s.OpenSettings();
    ASSERT_EQ(s.TopName(), "DesktopSettingsState");
    EXPECT_EQ(s.Labels(menu), "AUDIO|GAMEPLAY|BACKGROUND: RANDOM|LANGUAGE: ENGLISH|BACK");
    // "up" on "audio" wraps to "back".
    s.Step({kUp});
    EXPECT_EQ(s.game.Member(s.Options(menu), "mIndex").Real(), 4);
    s.Choose(menu, 3);
    EXPECT_EQ(s.Label(menu, 0), "ÁUDIO");
    s.Choose(menu, 1, {kSpace, kEscape});
    EXPECT_EQ(s.Stack(), "MenuState,DesktopSettingsState,GamePlaySettingsState");
    s.Step({kEscape});
    s.Step();
    s.Choose(menu, 4, {kSpace, kEscape});
    EXPECT_EQ(s.Stack(), "MenuState");
}

// The mode entry turns the picture, covers it for five updates and reopens
// the settings on "mode", navigation held back for a step; a new run in the
// same save area starts turned.
TEST(HarnessSettingsMenu, TheModeEntryTurnsThePictureAndTheNextRunStartsTurned) {
    testsupport::TempDir saves("zentrik_settings_mode");
    auto viewWide = [](Game& s) {
        const Value camera = s.game.Call("view_get_camera", {Value(0.0)});
        return s.game.Call("camera_get_view_width", {camera}).Real() > s.game.Call("camera_get_view_height", {camera}).Real();
    };
    {
        GameHarness game({{"ZENTRIK_START_STATE", "MenuState"}, {"ZENTRIK_SAVE_DIR", saves.c_str()}}, "-noaudio");
        Game s(game);
        ASSERT_TRUE(s.Start()) << game.Error();
        EXPECT_FALSE(viewWide(s));
        const Value menu = s.OpenSettings();
        s.Choose(menu, 3);
        EXPECT_EQ(s.Stack(), "MenuState,SettingsState,BlackScreenState");
        EXPECT_EQ(s.Save("display").Real(), 1);
        const Value fresh = s.State(1);
        EXPECT_NE(fresh.pObj, menu.pObj);
        EXPECT_EQ(s.game.Member(s.Options(fresh), "mIndex").Real(), 3);
        EXPECT_EQ(s.Label(fresh, 3), "MODE: TABLET");
        for (int i = 0; i < 4; ++i) s.Step();
        EXPECT_EQ(s.TopName(), "BlackScreenState") << "four updates";
        s.Step();
        EXPECT_EQ(s.TopName(), "SettingsState") << "the fifth";
        EXPECT_TRUE(viewWide(s)) << "the picture turned";
        // Its first step reads no navigation (it only finds the buttons up);
        // "down" counts from the next.
        EXPECT_TRUE(static_cast<bool>(s.game.Member(fresh, "mIgnoreInput")));
        s.Step({kDown});
        EXPECT_EQ(s.game.Member(s.Options(fresh), "mIndex").Real(), 3);
        s.Step({kDown});
        EXPECT_EQ(s.game.Member(s.Options(fresh), "mIndex").Real(), 4);
        s.Step({kBackspace});
    }
    GameHarness game({{"ZENTRIK_START_STATE", "MenuState"}, {"ZENTRIK_SAVE_DIR", saves.c_str()}}, "-noaudio");
    Game s(game);
    ASSERT_TRUE(s.Start()) << game.Error();
    EXPECT_TRUE(viewWide(s));
}

// With a game controller attached the mode entry names and flips the
// controller's own screen mode, leaving the player's layout alone.
TEST(HarnessSettingsMenu, WithAControllerTheModeEntryFlipsTheControllersScreenMode) {
    Game s;
    ASSERT_TRUE(s.Start()) << s.game.Error();
    inputtest::Pad pad("MFi");
    for (int i = 0; i < 70 && !static_cast<bool>(s.game.Member(s.game.Find(obj::o_ScreenResizer.index), "mTateMode")); ++i)
        s.Step();
    for (int i = 0; i < 8 && s.TopName() != "MenuState"; ++i) s.Step();  // the black cover
    ASSERT_EQ(s.TopName(), "MenuState");
    const Value menu = s.OpenSettings();
    EXPECT_EQ(s.Label(menu, 3), "MODE: LANDSCAPE");
    s.Choose(menu, 3);
    EXPECT_EQ(s.Save("backboneControllerScreenDisplay").Real(), 0);
    EXPECT_EQ(s.Save("display").Real(), 0);
    EXPECT_EQ(s.Label(s.State(1), 3), "MODE: PORTRAIT");
    EXPECT_FALSE(static_cast<bool>(s.game.Member(s.game.Find(obj::o_ScreenResizer.index), "mTateMode")));
}

}  // namespace
