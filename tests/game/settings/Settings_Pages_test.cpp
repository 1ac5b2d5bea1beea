// The settings pages in the running game: the gameplay list by what is
// unlocked, a switch's label a step after it flips, the tutorial option
// leaving only the tutorial, the touch volume page's write rules, the
// camera preview's bounds, the score display page's switch and reset, the
// touch position-and-size page mapping through its own ranges, and under
// the desktop build the meters' sweep (and their stillness at an end)
// and the score display's ranges.
#include "game/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace settingstest;

// The settings menu's entry `i` opened; the page on top.
Value OpenPage(Game& s, int32_t entry) {
    const Value menu = s.OpenSettings();
    s.Choose(menu, entry);
    return s.Top();
}

// Back to the main menu, each page left with "quit".
void Close(Game& s) {
    for (int32_t i = 0; i < 8 && s.Depth() > 1; ++i) s.Step({kBackspace});
    s.Step();
}

TEST(HarnessSettingsPages, TheGameplayListFollowsWhatIsUnlockedAndItsSwitchesShowOnTheNextStep) {
    Game s;
    ASSERT_TRUE(s.Start()) << s.game.Error();
    struct Case {
        double modes;
        bool tutorial;
        const char* labels;
        double phantom, barrage;
    } cases[] = {
        {1, false, "CAMERA|SCORE DISPLAY|TIME-UP WARNING: ON|BACKGROUND FX: ON|BACK", -1, -1},  // a new record
        {5, false, "CAMERA|SCORE DISPLAY|TIME-UP WARNING: ON|BACKGROUND FX: ON|BARRAGE FX: ON|BACK", -1, 4},
        {7, true,
         "CAMERA|SCORE DISPLAY|TIME-UP WARNING: ON|BACKGROUND FX: ON|PHANTOM FX: ON|BARRAGE FX: ON|PLAY TUTORIAL|BACK", 4, 5},
    };
    for (const Case& c : cases) {
        s.SetSave("unlockedModes", Value(c.modes));
        s.SetSave("playedTutorial", Value::Bool(c.tutorial));
        const Value page = OpenPage(s, 1);
        ASSERT_EQ(s.TopName(), "GamePlaySettingsState");
        EXPECT_EQ(s.Labels(page), c.labels) << c.modes;
        EXPECT_EQ(s.game.Member(page, "TIME_UP_IDX").Real(), 2);
        EXPECT_EQ(s.game.Member(page, "BG_FX_IDX").Real(), 3);
        EXPECT_EQ(s.game.Member(page, "PHANTOM_FX_IDX").Real(), c.phantom) << c.modes;
        EXPECT_EQ(s.game.Member(page, "BARRAGE_FX_IDX").Real(), c.barrage) << c.modes;
        Close(s);
    }
    // A switch flips its field at once and its label on the next step.
    const Value page = OpenPage(s, 1);
    s.Choose(page, 2);
    EXPECT_FALSE(static_cast<bool>(s.Save("timeupDisplay")));
    EXPECT_EQ(s.Label(page, 2), "TIME-UP WARNING: ON");
    s.Step();
    EXPECT_EQ(s.Label(page, 2), "TIME-UP WARNING: OFF");
    // The tutorial option: the menus leave behind the wipe, the tutorial stays alone.
    const size_t mark = s.Mark();
    s.Choose(page, 6);
    EXPECT_NE(s.Since(mark).find(" event 28 "), std::string::npos);
    EXPECT_NE(s.Since(mark).find(" event 3 "), std::string::npos);
    for (int32_t i = 0; i < 240 && s.Stack() != "Tutorial1State"; ++i) s.Step();
    EXPECT_EQ(s.Stack(), "Tutorial1State");
}

TEST(HarnessSettingsPages, TheTouchVolumePageWritesMusicWhileHeldAndSoundEffectsOnceOnRelease) {
    Game s;
    ASSERT_TRUE(s.Start()) << s.game.Error();
    const Value menu = s.Top();
    const Value page = OpenPage(s, 0);
    ASSERT_EQ(s.TopName(), "AudioVolumeState");
    const Value left = s.game.Member(menu, "mLeftButton");
    EXPECT_FALSE(static_cast<bool>(s.game.Member(left, "visible")));
    s.Step();
    auto knob = [&](const char* slider, int32_t axis) {
        return zk::At(s.game.Member(s.game.Member(page, slider), "mKnobPos"), axis).Real() * kScale;
    };
    // The music knob held still for three steps (grabbed in the first):
    // three writes, three events 56.
    size_t mark = s.Mark();
    Touch_Began(1, knob("mMusicVolSlider", 0), knob("mMusicVolSlider", 1), 1);
    for (int i = 0; i < 3; ++i) s.Step();
    EXPECT_EQ(inputtest::Count(s.Since(mark), " event 56 "), 3u);
    // Dragged to the left end: the gain 0 at once.
    Touch_Moved(1, 0, knob("mMusicVolSlider", 1));
    s.Step();
    EXPECT_EQ(s.Save("playMusic").Real(), 0);
    Touch_Ended(1);
    s.Step();
    // The sound-effect knob dragged to the middle: one event 57, on release.
    const Value sfx = s.game.Member(page, "mSfxVolSlider");
    const double trackLeft = (s.game.Member(sfx, "x").Real() + zk::At(s.game.Member(sfx, "mSlideOffset"), 0).Real() +
                              s.game.Member(sfx, "mBaseOffsetX").Real());
    const double middle = (trackLeft + s.game.Member(sfx, "mSlideWidth").Real() * 0.5) * kScale;
    mark = s.Mark();
    Touch_Began(2, knob("mSfxVolSlider", 0), knob("mSfxVolSlider", 1), 1);
    s.Step();
    Touch_Moved(2, middle, knob("mSfxVolSlider", 1));
    s.Step();
    s.Step();
    EXPECT_EQ(inputtest::Count(s.Since(mark), " event 57 "), 0u) << "not while held";
    Touch_Ended(2);
    s.Step();
    s.Step();
    EXPECT_EQ(inputtest::Count(s.Since(mark), " event 57 "), 1u);
    EXPECT_NEAR(s.Save("playSfx").Real(), 0.5, 0.02);
    // Released where it stood: nothing written.
    mark = s.Mark();
    Touch_Began(3, knob("mSfxVolSlider", 0), knob("mSfxVolSlider", 1), 1);
    s.Step();
    Touch_Ended(3);
    s.Step();
    s.Step();
    EXPECT_EQ(inputtest::Count(s.Since(mark), " event 57 "), 0u);
    // "select" and "quit" in one step: one leave, the buttons shown again.
    mark = s.Mark();
    s.Step({kSpace, kBackspace});
    EXPECT_EQ(s.TopName(), "SettingsState");
    EXPECT_EQ(inputtest::Count(s.Since(mark), " event 33 "), 1u);
    EXPECT_TRUE(static_cast<bool>(s.game.Member(left, "visible")));
}

TEST(HarnessSettingsPages, TheCameraPreviewShakesWithinTheStrengthsBoundsAndStopsAtZero) {
    Game s;
    ASSERT_TRUE(s.Start()) << s.game.Error();
    const Value gameplay = OpenPage(s, 1);
    s.Choose(gameplay, 0);
    const Value page = s.Top();
    ASSERT_EQ(s.TopName(), "CameraSettingsState");
    struct Case {
        double strength, maxX, maxY;
    } cases[] = {{0, 0, 0}, {1, 180 * 0.0065, 320 * 0.0065}, {0.25, 180 * 0.0065 / 4, 320 * 0.0065 / 4}};
    for (const Case& c : cases) {
        s.SetSave("camShakeAmt", Value(c.strength));
        Method(s.game, page, "ShakeCharacter");
        double seenX = 0, seenY = 0;
        for (int i = 0; i < 11; ++i) {  // 0.175 s at 60 steps a second: the 11th step ends it
            s.Step();
            const double x = s.game.Member(page, "mShakeOffsetX").Real(), y = s.game.Member(page, "mShakeOffsetY").Real();
            EXPECT_GE(x, -c.maxX - 1e-9) << c.strength;
            EXPECT_LT(x, c.maxX + 1e-9) << c.strength;
            EXPECT_GE(y, -c.maxY - 1e-9) << c.strength;
            EXPECT_LT(y, c.maxY + 1e-9) << c.strength;
            seenX = std::max(seenX, std::abs(x));
            seenY = std::max(seenY, std::abs(y));
        }
        EXPECT_EQ(s.game.Member(page, "mShakeOffsetX").Real(), 0) << c.strength;
        EXPECT_EQ(s.game.Member(page, "mShakeOffsetY").Real(), 0) << c.strength;
        if (c.strength > 0) { EXPECT_GT(seenX + seenY, 0) << "a shake moves the preview"; }
    }
    // A beat, delivered after the step's update, restarts the full shake.
    auto beat = [] { inputtest::Script(zkc_Script_trigger_event, {zk::Event(GameEvent::BEAT), Value(-4.0)}); };
    beat();
    s.Step();
    EXPECT_EQ(s.game.Member(page, "mShakeDuration").Real(), 0.175);
    s.Step();
    s.Step();
    EXPECT_LT(s.game.Member(page, "mShakeDuration").Real(), 0.175);
    beat();
    s.Step();
    EXPECT_EQ(s.game.Member(page, "mShakeDuration").Real(), 0.175);
}

TEST(HarnessSettingsPages, DesktopMetersSweepAtTheUnscaledClockAndMapOntoTheirRanges) {
    Game s("desktop");
    ASSERT_TRUE(s.Start()) << s.game.Error();
    // Thirty steps of 1/60 s with "right" held: a meter from 0 to 0.5.
    struct Case {
        const char* page;
        std::initializer_list<int32_t> path;  // the entries chosen to reach it
        const char* field;
        double from, after;
    } cases[] = {
        {"DesktopAudioVolumeState", {0}, "playMusic", 0, 0.5},
        {"DesktopCameraSettingsState", {1, 0}, "camShakeAmt", 0, 0.5},
        {"DesktopScoreDisplayConfigState", {1, 1, 1}, "scoreDisplayOffsetX", -70, 0},
    };
    for (const Case& c : cases) {
        s.SetSave(c.field, Value(c.from));
        Value screen = s.OpenSettings();
        for (int32_t entry : c.path) {
            s.Choose(screen, entry);
            screen = s.Top();
        }
        ASSERT_EQ(s.TopName(), c.page);
        s.Step();
        s.game.Call("keyboard_key_press", {Value(kRight)});
        s.game.Frames(30);
        s.game.Call("keyboard_key_release", {Value(kRight)});
        // (a frame of the fixed clock is 16666 microseconds)
        EXPECT_NEAR(s.Save(c.field).Real(), c.after, 0.003) << c.page;
        for (int32_t i = 0; i < 6 && s.Depth() > 1; ++i) s.Step({kEscape});
        s.Step();
    }
    // A meter at its end held further, or held both ways: nothing written.
    s.SetSave("playMusic", Value(1.0));
    s.Choose(s.OpenSettings(), 0);
    ASSERT_EQ(s.TopName(), "DesktopAudioVolumeState");
    s.Step();
    const size_t mark = s.Mark();
    for (auto keys : {std::initializer_list<double>{kRight}, std::initializer_list<double>{kLeft, kRight}}) {
        for (double key : keys) s.game.Call("keyboard_key_press", {Value(key)});
        s.game.Frames(5);
        for (double key : keys) s.game.Call("keyboard_key_release", {Value(key)});
        s.game.Frames(1);
    }
    EXPECT_EQ(inputtest::Count(s.Since(mark), " event 56 "), 0u);
    EXPECT_EQ(s.Save("playMusic").Real(), 1);
    for (int32_t i = 0; i < 4 && s.Depth() > 1; ++i) s.Step({kEscape});
    s.Step();
    // Progress 0.5 on each score display meter: 0, 5 and 0.85; the ends exact.
    const Value page = [&] {
        Value screen = s.OpenSettings();
        for (int32_t entry : {1, 1, 1}) s.Choose(screen, entry), screen = s.Top();
        return screen;
    }();
    ASSERT_EQ(s.TopName(), "DesktopScoreDisplayConfigState");
    const char* fields[] = {"scoreDisplayOffsetX", "scoreDisplayOffsetY", "scoreDisplaySize"};
    const double half[] = {0, 5, 0.85}, ends[][2] = {{-70, 70}, {-80, 90}, {0.2, 1.5}};
    for (int32_t i = 0; i < 3; ++i) {
        const Value meter = s.Entry(page, i);
        for (double progress : {0.5, 0.0, 1.0}) {
            inputtest::Set(s.game, meter, "mProgress", Value(progress));
            Method(s.game, meter, "OnValueChanged");
            const double expected = progress == 0.5 ? half[i] : ends[i][progress == 1.0];
            EXPECT_NEAR(s.Save(fields[i]).Real(), expected, 1e-12) << fields[i] << " at " << progress;
        }
    }
}

TEST(HarnessSettingsPages, TheScoreDisplayPageHidesAndResetsTheDisplayAndLeavesTheSavingToTheGameplayPage) {
    Game s;
    ASSERT_TRUE(s.Start()) << s.game.Error();
    const Value gameplay = OpenPage(s, 1);
    s.Choose(gameplay, 1);
    const Value page = s.Top();
    ASSERT_EQ(s.TopName(), "ScoreDisplayState");
    EXPECT_EQ(s.Labels(page), "VISIBILITY: ON|POSITION & SIZE|RESET|BACK");
    // Hidden, and shown in the label of the same step.
    s.Choose(page, 0);
    EXPECT_FALSE(static_cast<bool>(s.Save("scoreDisplay")));
    EXPECT_EQ(s.Label(page, 0), "VISIBILITY: OFF");
    // The reset restores a new record's place and size, and shows it.
    s.SetSave("scoreDisplayOffsetX", Value(12.0));
    s.SetSave("scoreDisplayOffsetY", Value(-30.0));
    s.SetSave("scoreDisplaySize", Value(1.4));
    s.Choose(page, 2);
    EXPECT_EQ(s.Save("scoreDisplayOffsetX").Real(), 0);
    EXPECT_EQ(s.Save("scoreDisplayOffsetY").Real(), 0);
    EXPECT_EQ(s.Save("scoreDisplaySize").Real(), 1);
    EXPECT_TRUE(static_cast<bool>(s.Save("scoreDisplay")));
    // Leaving it writes nothing; leaving the gameplay page below writes it all.
    s.Choose(page, 0);
    const std::string file = s.dir.String() + "/save.dat";
    const std::string before = inputtest::FileText(file);
    s.Choose(page, 3);
    EXPECT_EQ(s.TopName(), "GamePlaySettingsState");
    EXPECT_EQ(inputtest::FileText(file), before);
    s.Step({kBackspace});
    EXPECT_NE(inputtest::FileText(file).find("\"scoreDisplay\":false"), std::string::npos);
}

// The touch position-and-size page maps its sliders through the ranges it
// holds: ranges changed on the open page set the progress on entering and
// the value written while a knob is held.
TEST(HarnessSettingsPages, TheTouchScoreDisplayPageMapsThroughItsOwnRanges) {
    Game s;
    ASSERT_TRUE(s.Start()) << s.game.Error();
    s.Choose(OpenPage(s, 1), 1);
    s.Choose(s.Top(), 1);
    ASSERT_EQ(s.Stack(), "MenuState,SettingsState,GamePlaySettingsState,ScoreDisplayState,ScoreDisplayConfigState");
    const Value page = s.Top();
    struct Case {
        const char *slider, *range, *field;
        double lo, hi, saved, progress;  // the fixed ranges would give other progresses
        double heldLo, heldHi;           // the range while the knob is held
    } cases[] = {
        {"mPosXSlider", "mXRange", "scoreDisplayOffsetX", -10, 10, 5, 0.75, 0, 100},
        {"mPosYSlider", "mYRange", "scoreDisplayOffsetY", 0, 40, 10, 0.25, -100, 0},
        {"mSizeSlider", "mSizeRange", "scoreDisplaySize", 1, 2, 1.5, 0.5, 0, 10},
    };
    int64_t touch = 1;
    for (const Case& c : cases) {
        inputtest::Set(s.game, page, c.range, inputtest::Pair(c.lo, c.hi));
        s.SetSave(c.field, Value(c.saved));
        Method(s.game, page, "OnEnter");
        const Value slider = s.game.Member(page, c.slider);
        EXPECT_NEAR(s.game.Member(slider, "mProgress").Real(), c.progress, 1e-9) << c.slider;
        s.Step();
        inputtest::Set(s.game, page, c.range, inputtest::Pair(c.heldLo, c.heldHi));
        const Value knob = s.game.Member(slider, "mKnobPos");
        Touch_Began(touch, zk::At(knob, 0).Real() * kScale, zk::At(knob, 1).Real() * kScale, 1);
        s.Step();
        const double held = s.game.Member(slider, "mProgress").Real();
        EXPECT_NEAR(held, c.progress, 0.05) << c.slider << " held where it stood";
        EXPECT_NEAR(s.Save(c.field).Real(), c.heldLo + held * (c.heldHi - c.heldLo), 1e-9) << c.slider;
        Touch_Ended(touch++);
        s.Step();
    }
}

}  // namespace
