// The packed game as the runtime loads it: its sprite indexes run to the
// last one the game names; the settings (window, version, arrays shared on
// write); the start-up room's creation code; the extensions bound to the
// platform's classes with kinds their methods take; and the files beside the
// data file (options.ini, the twelve splash clips).
#include "support/GameBundle.h"

#include "Code/Code_MainCodeObject.h"
#include "Code/Code_Value.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Main.h"
#include "IO/iPad/ExtensionClass.h"
#include "Option/Option_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Runner/Runner_Form.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

class GameBundle : public testsupport::GameBundleTest {};

TEST_F(GameBundle, EverySpriteIndexUpToTheLastTheGameNamesExists) {
    for (int32_t index = 0; index <= 565; ++index) EXPECT_EQ(Num("sprite_exists", {Number(index)}), 1.0) << index;
}

TEST_F(GameBundle, ThePhoneWindowTheVersionAndArraysSharedWhenWritten) {
    EXPECT_EQ(g_InitialWindowWidth, 540);
    EXPECT_EQ(g_InitialWindowHeight, 960);
    EXPECT_EQ(g_VersionMajor, 1);
    EXPECT_EQ(g_VersionMinor, 28);
    EXPECT_EQ(g_VersionBuild, 0);
    EXPECT_EQ(g_VersionRevision, 0);
    // The tween library keeps references to the arrays it is handed.
    EXPECT_FALSE(g_ArrayCopyOnWrite);
    EXPECT_EQ(g_OptionStored.m_flags & OPTION_BIT_COPY_ON_WRITE, 0u);
}

TEST_F(GameBundle, OnlyTheStartUpRoomHasCreationCode) {
    EXPECT_EQ(Text("room_get_name", {Number(0)}), "init");
    for (int32_t index = 0; Room_GetData(index) != nullptr; ++index) {
        const CRoom* room = Room_GetData(index);
        if (index == 0) {
            ASSERT_NE(room->m_pCreationCode, nullptr);
            EXPECT_STREQ(room->m_pCreationCode->m_name, "zkc_Room_init_Create");
        } else {
            EXPECT_EQ(room->m_pCreationCode, nullptr) << "room " << index;
        }
    }
}

// The catalogue's functions of each extension, bound to the platform class of
// its name; each finds a method of that class taking its argument kinds.
TEST_F(GameBundle, TheExtensionsAreBoundToMethodsOfThePlatformClasses) {
    const struct {
        const char* extension;
        std::vector<const char*> functions;
    } expected[] = {
        {"GameCenter",
         {"GameCenter_LocalPlayer_IsAuthenticated", "GameCenter_LocalPlayer_Authenticate",
          "GameCenter_Leaderboard_Submit", "GameCenter_PresentView_Leaderboard", "GameCenter_PresentView_Leaderboards",
          "GameCenter_PresentView_Default", "GameCenter_PresentView_Achievements", "GameCenter_Achievement_Report",
          "GameCenter_Achievement_Load", "GameCenter_Achievement_ResetAll", "GameCenter_SavedGames_Fetch",
          "GameCenter_SavedGames_GetData", "GameCenter_SavedGames_Save", "GameCenter_SavedGames_Delete"}},
        {"TapticEngine",
         {"TapticEngine_isSupported", "TapticEngine_SelectionFeedbackGenerator_init",
          "TapticEngine_SelectionFeedbackGenerator_prepare", "TapticEngine_SelectionFeedbackGenerator_selectionChanged",
          "TapticEngine_SelectionFeedbackGenerator_release"}},
        {"MobileReview", {"MobileReview_Show"}},
    };
    for (const auto& e : expected) {
        const int32_t index = Extension_FindIndex(e.extension);
        ASSERT_GE(index, 0) << e.extension;
        const ExtensionClass* cls = ExtensionClass_Find(Extension_Get(index)->m_className);
        ASSERT_NE(cls, nullptr) << e.extension;
        for (const char* name : e.functions) {
            const int32_t id = Extension_FindFunctionId(name);
            ASSERT_GE(id, 0) << name;
            EXPECT_EQ(Extension_GetRoute(id), EXTENSION_ROUTE_PLATFORM_CLASS) << name;
            const CExtensionFunction* f = Extension_GetFunction(id);
            bool found = false;
            for (int32_t m = 0; m < cls->methodCount && !found; ++m) {
                const ExtensionMethod& method = cls->methods[m];
                if (std::strncmp(method.selector, name, std::strlen(name)) != 0 ||
                    static_cast<int32_t>(std::strlen(method.argumentTypes)) != f->m_argumentCount)
                    continue;
                bool fits = true;
                for (int32_t k = 0; k < f->m_argumentCount; ++k) {
                    const bool text = method.argumentTypes[k] == '*' || method.argumentTypes[k] == '@';
                    fits = fits && text == (f->GetArgumentType(k) == EXTENSION_TYPE_STRING);
                }
                found = fits;
            }
            EXPECT_TRUE(found) << name << " finds no method of class " << cls->name << " taking its kinds";
        }
    }
}

TEST_F(GameBundle, OptionsIniKeepsTheDebugOverlayOffAndNamesTheClasses) {
    std::ifstream in(testsupport::GameBundleFolder() / "options.ini");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "[iOS]\nDebug=0\nQBNumExtensionClasses=3\nQBExtensionClass0=GameCenter\n"
              "QBExtensionClass1=TapticEngine\nQBExtensionClass2=MobileReview\n");
}

// Each splash clip under the lower-case name the bundle mapping looks up:
// 2.5 s of MPEG-4 pictures, the long side 480 pixels, the short side the
// aspect's share of it.
TEST_F(GameBundle, TheSplashClipsComeInEveryAspectAndOrientation) {
    const struct {
        const char* folder;
        const char* stem;
        const char* suffix;
        int32_t shortSide;
    } aspects[] = {
        {"4.3x3", "4.3x3", "", 334}, {"4.5x3", "4.5x3", "", 320},
        {"4x3", "4x3", "", 360},     {"16x9/1920_1366_1334_1136", "16x9", "_1920", 270},
        {"16x10/1440_1280", "16x10", "_1440", 300}, {"19.5x9", "19.5x9", "", 222},
    };
    for (const auto& a : aspects) {
        for (bool portrait : {true, false}) {
            const std::string name = std::string("spashvideos/") + a.folder + "/" + a.stem +
                                     (portrait ? "_portrait" : "_landscape") + a.suffix + ".mp4";
            const std::string path = (testsupport::GameBundleFolder() / name).string();
            AVFormatContext* format = nullptr;
            ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0) << name;
            ASSERT_GE(avformat_find_stream_info(format, nullptr), 0) << name;
            ASSERT_EQ(format->nb_streams, 1u) << name;
            const AVCodecParameters* codec = format->streams[0]->codecpar;
            EXPECT_EQ(codec->codec_id, AV_CODEC_ID_MPEG4) << name;
            EXPECT_EQ(codec->width, portrait ? a.shortSide : 480) << name;
            EXPECT_EQ(codec->height, portrait ? 480 : a.shortSide) << name;
            EXPECT_NEAR(static_cast<double>(format->duration) / AV_TIME_BASE, 2.5, 0.06) << name;
            avformat_close_input(&format);
        }
    }
}

}  // namespace
