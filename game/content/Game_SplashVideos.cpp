// The splash clips: 2.5 s of the splash logo (sprite 307) fading in and out
// on black, one portrait and one landscape clip for each of the six screen
// aspects the splash screen chooses from, under the bundle names the video
// player looks up ("SpashVideos/..." in lower case); and the launch images,
// the logo on black, which the window shows from its first frame while the
// game loads.
#include "Game_Content.h"
#include "Pack_Content.h"
#include "Pack_Image.h"
#include "Pack_Video.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int32_t kLogoSprite = 307;
constexpr int32_t kFps = 20;
constexpr int32_t kPictures = 50;  // 2.5 s
constexpr int32_t kFadePictures = 8;
constexpr int32_t kLongSide = 480;

struct Aspect {
    double ratio;  // the shorter side over the longer
    const char* portrait;
    const char* landscape;
};

const Aspect kAspects[] = {
    {3.0 / 4.3, "spashvideos/4.3x3/4.3x3_portrait.mp4", "spashvideos/4.3x3/4.3x3_landscape.mp4"},
    {3.0 / 4.5, "spashvideos/4.5x3/4.5x3_portrait.mp4", "spashvideos/4.5x3/4.5x3_landscape.mp4"},
    {0.75, "spashvideos/4x3/4x3_portrait.mp4", "spashvideos/4x3/4x3_landscape.mp4"},
    {0.5625, "spashvideos/16x9/1920_1366_1334_1136/16x9_portrait_1920.mp4",
     "spashvideos/16x9/1920_1366_1334_1136/16x9_landscape_1920.mp4"},
    {0.625, "spashvideos/16x10/1440_1280/16x10_portrait_1440.mp4",
     "spashvideos/16x10/1440_1280/16x10_landscape_1440.mp4"},
    {9.0 / 19.5, "spashvideos/19.5x9/19.5x9_portrait.mp4", "spashvideos/19.5x9/19.5x9_landscape.mp4"},
};

// The logo blended over the picture's centre at a whole scale that fills at
// most 60 % of its shorter side, its opacity times `fade`.
void DrawLogo(const Pack::Image& logo, double fade, Pack::Image& picture) {
    const int32_t room = std::min(picture.width, picture.height) * 3 / 5;
    const int32_t scale = std::max(1, room / std::max(logo.width, logo.height));
    const int32_t left = (picture.width - logo.width * scale) / 2, top = (picture.height - logo.height * scale) / 2;
    for (int32_t y = 0; y < logo.height * scale; ++y) {
        for (int32_t x = 0; x < logo.width * scale; ++x) {
            const int32_t px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            const uint8_t* from = logo.At(x / scale, y / scale);
            uint8_t* to = picture.At(px, py);
            const double a = from[3] / 255.0 * fade;
            for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>(std::lround(from[c] * a + to[c] * (1.0 - a)));
        }
    }
}

std::vector<uint8_t> SplashClip(const Pack::Image& logo, int32_t width, int32_t height) {
    Pack::VideoClip clip;
    clip.width = width;
    clip.height = height;
    clip.fps = kFps;
    clip.pictures = kPictures;
    clip.paint = [&logo](int32_t index, Pack::Image& picture) {
        const int32_t edge = std::min(index + 1, kPictures - index);
        DrawLogo(logo, std::min(1.0, static_cast<double>(edge) / kFadePictures), picture);
    };
    return Pack::EncodeVideoClip(clip);
}

// The logo at full opacity on opaque black.
std::vector<uint8_t> LaunchImage(const Pack::Image& logo, int32_t width, int32_t height) {
    Pack::Image picture(width, height, 0xFF000000u);
    DrawLogo(logo, 1.0, picture);
    return Pack::EncodePNG(picture);
}

// The side of the given length times the ratio, rounded to an even number
// (the encoder's pictures are halved for colour).
int32_t ShortSide(double ratio) { return 2 * static_cast<int32_t>(std::lround(kLongSide * ratio / 2.0)); }

}  // namespace

void Game_AddSplashVideos(Pack::Content* content) {
    auto logo = std::make_shared<Pack::Image>(1, 1);
    for (const auto& sprite : content->sprites) {
        if (sprite.index != kLogoSprite) continue;
        *logo = Pack::Image(sprite.props.width, sprite.props.height);
        if (sprite.props.paint) sprite.props.paint(*logo, 0);
    }
    // Drawn fitted to the window, with the launch colour (black) around.
    constexpr int32_t kLaunchShortSide = 270;
    content->bundleFiles.push_back({"launchscreen.png", [logo] { return LaunchImage(*logo, kLaunchShortSide, kLongSide); }});
    content->bundleFiles.push_back(
        {"launchscreen-landscape.png", [logo] { return LaunchImage(*logo, kLongSide, kLaunchShortSide); }});
    for (const Aspect& aspect : kAspects) {
        const int32_t shortSide = ShortSide(aspect.ratio);
        content->bundleFiles.push_back({aspect.portrait, [logo, shortSide] { return SplashClip(*logo, shortSide, kLongSide); }});
        content->bundleFiles.push_back({aspect.landscape, [logo, shortSide] { return SplashClip(*logo, kLongSide, shortSide); }});
    }
}
