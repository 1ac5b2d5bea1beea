// The packed game as the runtime loads it: its sprite indexes run to the
// last one the game names; the settings (window, version, arrays shared on
// write); the start-up room's creation code; the extensions bound to the
// platform's classes with kinds their methods take; and the files beside the
// data file (options.ini, the twelve splash clips).
#include "support/GameBundle.h"

#include "Code/Code_MainCodeObject.h"
#include "Base/Code_Value.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Main.h"
#include "IO/iPad/ExtensionClass.h"
#include "Option/Option_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Runner/Runner_Form.h"

#include "Game_Content.h"
#include "Pack_Content.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The empty subclass gives these tests a suite name of their own.
class GameBundle : public testsupport::GameBundleTest {};

TEST_F(GameBundle, EverySpriteIndexUpToTheLastTheGameNamesExists) {
    // The bound is inclusive, so 566 indexes are asked for. EXPECT rather than ASSERT lets one run
    // report every gap, each with its index.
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
    // The runtime's global and the stored option bit are checked separately, so a disagreement
    // between the two shows up.
    EXPECT_EQ(g_OptionStored.m_flags & OPTION_BIT_COPY_ON_WRITE, 0u);
}

TEST_F(GameBundle, OnlyTheStartUpRoomHasCreationCode) {
    EXPECT_EQ(Text("room_get_name", {Number(0)}), "init");
    // The walk ends at the first index without room data, so it relies on the rooms being numbered
    // from 0 without gaps.
    for (int32_t index = 0; Room_GetData(index) != nullptr; ++index) {
        const CRoom* room = Room_GetData(index);
        if (index == 0) {
            // ASSERT stops here on null, because the next line reads the name through the pointer.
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
        {"AdService",
         {"AdService_TrackingAvailable", "AdService_TrackingStatus", "AdService_RequestTracking",
          "AdService_Initialise", "AdService_RequestConsentInfo", "AdService_ConsentStatus", "AdService_ConsentType",
          "AdService_LoadConsentForm", "AdService_ShowConsentForm", "AdService_SetInterstitialUnit",
          "AdService_SetRewardedUnit", "AdService_LoadInterstitial", "AdService_LoadRewarded",
          "AdService_InterstitialReady", "AdService_RewardedReady", "AdService_ShowInterstitial",
          "AdService_ShowRewarded", "AdService_UseTestAds"}},
    };
    for (const auto& e : expected) {
        // The path goes from the extension's name to its index, and from there to the class name
        // it declares, which picks the platform class. Both steps are asserted since the loop
        // below reads through cls.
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
            // Several methods can begin with the same function name, so a misfit moves on to the
            // next method instead of failing. GameCenter_PresentView_Leaderboard, for one, is also
            // a prefix of GameCenter_PresentView_Leaderboards.
            for (int32_t m = 0; m < cls->methodCount && !found; ++m) {
                const ExtensionMethod& method = cls->methods[m];
                // Only the first strlen(name) characters are compared, as a selector may run on
                // past the function's name. argumentTypes holds one character per argument, so its
                // length must equal the declared argument count.
                if (std::strncmp(method.selector, name, std::strlen(name)) != 0 ||
                    static_cast<int32_t>(std::strlen(method.argumentTypes)) != f->m_argumentCount)
                    continue;
                bool fits = true;
                for (int32_t k = 0; k < f->m_argumentCount; ++k) {
                    // '*' (a C string) and '@' (an object) count as text and must meet a declared
                    // string; any other character must meet a declared non-string. A function
                    // without arguments never enters this loop, so its name and count alone
                    // decide.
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
    // If the file cannot be opened, nothing is copied, text stays empty and the comparison below
    // fails.
    std::ifstream in(testsupport::GameBundleFolder() / "options.ini");
    std::stringstream text;
    text << in.rdbuf();
    // The whole file is compared, so key order and the final newline matter too. The class count
    // must move together with the numbered entries: 4 goes with classes 0 to 3.
    EXPECT_EQ(text.str(),
              "[iOS]\nDebug=0\nQBLaunchScreenBackgroundRed=0\nQBLaunchScreenBackgroundGreen=0\n"
              "QBLaunchScreenBackgroundBlue=0\nQBNumExtensionClasses=4\nQBExtensionClass0=GameCenter\n"
              "QBExtensionClass1=TapticEngine\nQBExtensionClass2=MobileReview\nQBExtensionClass3=AdService\n");
}

// Each splash clip under the lower-case name the bundle mapping looks up:
// 2.5 s of MPEG-4 pictures, the long side 480 pixels, the short side the
// aspect's share of it.
TEST_F(GameBundle, TheSplashClipsComeInEveryAspectAndOrientation) {
    // The short sides are 480 divided by the aspect and brought to an even number: 480 * 3 / 4.3
    // is 334.9 and gives 334, 480 * 9 / 19.5 is 221.5 and gives 222. The suffix is kept apart from
    // the stem because the orientation goes between them.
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
            // For the 16x9 row in portrait this gives
            // spashvideos/16x9/1920_1366_1334_1136/16x9_portrait_1920.mp4.
            const std::string name = std::string("spashvideos/") + a.folder + "/" + a.stem +
                                     (portrait ? "_portrait" : "_landscape") + a.suffix + ".mp4";
            const std::string path = (testsupport::GameBundleFolder() / name).string();
            AVFormatContext* format = nullptr;
            // Opening allocates the context when handed a null pointer, and the lines below read
            // through it, so a failure has to end the test here.
            ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0) << name;
            ASSERT_GE(avformat_find_stream_info(format, nullptr), 0) << name;
            ASSERT_EQ(format->nb_streams, 1u) << name;
            const AVCodecParameters* codec = format->streams[0]->codecpar;
            EXPECT_EQ(codec->codec_id, AV_CODEC_ID_MPEG4) << name;
            EXPECT_EQ(codec->width, portrait ? a.shortSide : 480) << name;
            EXPECT_EQ(codec->height, portrait ? 480 : a.shortSide) << name;
            // The container's duration counts in units of 1 / AV_TIME_BASE second, so the division
            // gives seconds; 2.44 to 2.56 passes.
            EXPECT_NEAR(static_cast<double>(format->duration) / AV_TIME_BASE, 2.5, 0.06) << name;
            // Closing frees the context and sets the pointer back to null.
            avformat_close_input(&format);
        }
    }
}

// The picture of a clip at the index, as RGBA; empty when it cannot be read.
Pack::Image DecodePicture(const std::string& path, int32_t index) {
    // Stays empty, and is returned so, when the clip does not open or ends before the wanted
    // picture.
    Pack::Image picture;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return picture;
    avformat_find_stream_info(format, nullptr);
    // Only stream 0 gets a decoder, and every packet read below is sent to it unfiltered. This
    // relies on the clips having a single stream, which the test above asserts.
    const AVCodecParameters* parameters = format->streams[0]->codecpar;
    AVCodecContext* codec = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
    avcodec_parameters_to_context(codec, parameters);
    avcodec_open2(codec, codec->codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int32_t seen = 0;
    bool done = false;
    while (!done && av_read_frame(format, packet) >= 0) {
        avcodec_send_packet(codec, packet);
        // The packet is reused for the next read, so its data is released once the decoder has
        // been given it.
        av_packet_unref(packet);
        // One packet can yield no picture or several, so the decoder is drained before the next
        // packet is read.
        while (!done && avcodec_receive_frame(codec, frame) == 0) {
            // Counts decoded pictures from 0, in the order the decoder hands them out: index 25 is
            // the 26th.
            if (seen++ != index) continue;
            picture = Pack::Image(frame->width, frame->height);
            // Source and target sizes are equal, so this only converts the pixel format to RGBA
            // and does not resample.
            SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                                frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr,
                                                nullptr, nullptr);
            uint8_t* out[1] = {picture.rgba.data()};
            const int stride[1] = {frame->width * 4};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, out, stride);
            sws_freeContext(scaler);
            done = true;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return picture;
}

// Midway through a clip the splash logo shows whole: centred on black, each
// texel a square of a whole size, in its colours (give or take the encoder's
// loss).
TEST_F(GameBundle, TheSplashClipsShowTheSplashLogo) {
    const Pack::Content content = Game_Content();
    // The logo is looked up by its sprite index, not by its place in the list.
    const auto logo = std::find_if(content.sprites.begin(), content.sprites.end(), [](const auto& s) { return s.index == 307; });
    ASSERT_NE(logo, content.sprites.end());
    Pack::Image art(logo->props.width, logo->props.height);
    if (logo->props.paint) logo->props.paint(art, 0);
    const Pack::Image picture =
        DecodePicture((testsupport::GameBundleFolder() / "spashvideos/4x3/4x3_portrait.mp4").string(), 25);
    // Also stops the test when decoding failed, since an empty picture has other dimensions.
    ASSERT_EQ(picture.width, 360);
    ASSERT_EQ(picture.height, 480);
    // The lit pixels' box: the logo at its scale.
    int32_t left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            // A sum below 60 over the three channels counts as black, which keeps faint encoder
            // noise out of the box.
            if (p[0] + p[1] + p[2] < 60) continue;
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    int32_t artLeft = art.width, artTop = art.height, artRight = -1, artBottom = -1;
    for (int32_t y = 0; y < art.height; ++y)
        for (int32_t x = 0; x < art.width; ++x) {
            const uint8_t* p = art.At(x, y);
            // The colour is weighted by alpha, as if drawn over black, so both boxes use the same
            // measure. A texel of 200, 200, 200 at alpha 51 gives 600 * 51 / 255 = 120 and is lit;
            // at alpha 25 it gives 58 and is not.
            if (p[3] == 0 || (p[0] + p[1] + p[2]) * p[3] / 255 < 60) continue;
            artLeft = std::min(artLeft, x), artTop = std::min(artTop, y);
            artRight = std::max(artRight, x), artBottom = std::max(artBottom, y);
        }
    // A blank logo has no box to measure, so this comes before the check for a black picture,
    // which would otherwise fail for it.
    if (artRight < 0) GTEST_SKIP() << "the splash logo is blank";
    ASSERT_GE(right, 0) << "the picture is black";
    // The scale comes from the widths of the two boxes and is rounded, which absorbs a blurred
    // edge: 241 pixels over 40 texels is 6.03 and gives 6.
    const int32_t scale = static_cast<int32_t>(std::lround(static_cast<double>(right - left + 1) / (artRight - artLeft + 1)));
    ASSERT_GE(scale, 1);
    // The height is checked with the scale taken from the width, so a stretched logo fails.
    EXPECT_NEAR(bottom - top + 1, (artBottom - artTop + 1) * scale, 2);
    // Steps back from the lit box to the corner of the whole sprite, empty margin included: left
    // 60, artLeft 3 and scale 6 give 42. Centring is then judged on the full sprite, not on its
    // lit part.
    const int32_t originX = left - artLeft * scale, originY = top - artTop * scale;
    EXPECT_NEAR(originX + art.width * scale / 2.0, picture.width / 2.0, 2.0);
    EXPECT_NEAR(originY + art.height * scale / 2.0, picture.height / 2.0, 2.0);
    // Each texel's square, sampled at its middle, against the art over black.
    double difference = 0.0;
    for (int32_t y = 0; y < art.height; ++y)
        for (int32_t x = 0; x < art.width; ++x) {
            const uint8_t* a = art.At(x, y);
            // At scale 6 the sample lies 3 pixels into the square, away from the edges where the
            // encoder mixes neighbouring colours.
            const uint8_t* p = picture.At(originX + x * scale + scale / 2, originY + y * scale + scale / 2);
            for (int c = 0; c < 3; ++c) difference += std::abs(a[c] * a[3] / 255.0 - p[c]);
        }
    // The mean is per channel, on the 0 to 255 scale, and takes in transparent texels, which are
    // expected to be black.
    EXPECT_LT(difference / (art.width * art.height * 3), 12.0);
}

}  // namespace
