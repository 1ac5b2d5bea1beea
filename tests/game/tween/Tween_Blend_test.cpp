// The blend blade run headless (zentrik_probe_pack --tween-blend, then
// zentrik_probes): tweens fired in the blade's Create blend it from red to
// blue and double its scale over 60 steps while the path setter, stepped by
// the blade itself, moves it along a path of three points; its user event
// answers the user-event property's read and notes its write. The log shows
// each step's place, blend and scale, the captured frames the blade there in
// those colours and sizes (the view is the room twice enlarged).
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kScale = 2;

struct Step {
    double x, y, blend, scale;
};

// The blade's pixels in a captured frame (those whose red and blue stand
// out from their green: the backdrop and the black outline are grey).
struct Blade {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    double red = 0, green = 0, blue = 0;
    double Width() const { return right - left + 1; }
};
Blade BladeIn(const std::filesystem::path& file) {
    Blade blade;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return blade;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return blade;
    for (int y = 0; y < static_cast<int>(png.height); ++y)
        for (int x = 0; x < static_cast<int>(png.width); ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * png.width + x) * 4];
            if (p[0] + p[2] <= 2 * p[1] + 40) continue;
            blade.left = std::min(blade.left, x);
            blade.right = std::max(blade.right, x);
            blade.top = std::min(blade.top, y);
            blade.bottom = std::max(blade.bottom, y);
            blade.red += p[0];
            blade.green += p[1];
            blade.blue += p[2];
        }
    return blade;
}

// Where the path of (30, 70), (100, 30), (170, 70) is at a position: its two
// stretches are of one length.
std::pair<double, double> OnPath(double t) {
    if (t <= 0.5) return {30 + 140 * t, 70 - 80 * t};
    return {100 + 140 * (t - 0.5), 30 + 80 * (t - 0.5)};
}

TEST(TweenBlend, TweensBlendAndScaleTheBladeWhileThePathSetterMovesIt) {
    const testsupport::TempDir dir{"zentrik_tween_blend"};
    ASSERT_TRUE(testsupport::PackProbe(dir, "--tween-blend"));
    std::filesystem::create_directories(dir.Path() / "frames");
    ASSERT_EQ(testsupport::RunProbe(dir, "ZENTRIK_MAX_FRAMES=64 ZENTRIK_AUDIO_DEVICE=null ZENTRIK_CAPTURE_DIR=" +
                                             (dir.Path() / "frames").string() + " ZENTRIK_CAPTURE_FRAMES=1,31,61"),
              0);
    std::map<int, Step> steps;
    std::string user;
    std::ifstream log(dir.Path() / "log");
    for (std::string line; std::getline(log, line);) {
        int step;
        Step s;
        if (std::sscanf(line.c_str(), "tweenblend: %d %lf %lf %lf %lf", &step, &s.x, &s.y, &s.blend, &s.scale) == 5)
            steps[step] = s;
        if (line.rfind("tweenuser: ", 0) == 0) user = line;
    }
    // A read answered by the event (the flag back at 0); a write seen by the
    // event with the value, the flag at 0 and the data.
    EXPECT_EQ(user, "tweenuser: 37 0 12 0 note");
    ASSERT_GE(steps.size(), 62u);
    // Fired in step 1 and first advanced in step 2: the amount is the step
    // less one over 60, held at 1 from step 61.
    for (int step = 1; step <= 63; ++step) {
        const double t = std::min(step - 1, 60) / 60.0;
        const auto [x, y] = OnPath(t);
        EXPECT_NEAR(steps[step].x, x, 0.01) << "step " << step;
        EXPECT_NEAR(steps[step].y, y, 0.01) << "step " << step;
        EXPECT_NEAR(steps[step].scale, 1 + t, 0.01) << "step " << step;
        // merge_colour of red (0x0000FF) and blue (0xFF0000): red falls as blue rises.
        const int blend = static_cast<int>(steps[step].blend);
        EXPECT_NEAR(blend & 0xFF, 255 * (1 - t), 1) << "step " << step;
        EXPECT_NEAR(blend >> 16 & 0xFF, 255 * t, 1) << "step " << step;
        EXPECT_EQ(blend >> 8 & 0xFF, 0) << "step " << step;
    }
    double firstWidth = 0;
    for (int frame : {1, 31, 61}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        const Blade blade = BladeIn(dir.Path() / "frames" / name);
        ASSERT_GE(blade.right, 0) << "no blade in frame " << frame;
        const double t = (frame - 1) / 60.0;
        // The blended colour: red's share of red and blue, no green.
        EXPECT_NEAR(blade.red / (blade.red + blade.blue), 1 - t, 0.05) << "frame " << frame;
        EXPECT_LT(blade.green, 0.05 * (blade.red + blade.blue)) << "frame " << frame;
        // The place and the size.
        EXPECT_NEAR((blade.left + blade.right) / 2.0, steps[frame].x * kScale, 3) << "frame " << frame;
        EXPECT_NEAR((blade.top + blade.bottom) / 2.0, steps[frame].y * kScale, 3) << "frame " << frame;
        if (frame == 1) firstWidth = blade.Width();
        EXPECT_NEAR(blade.Width() / firstWidth, 1 + t, 0.15) << "frame " << frame;
    }
}

}  // namespace
