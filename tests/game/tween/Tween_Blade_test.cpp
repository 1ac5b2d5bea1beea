// The tween blade run headless (zentrik_probe_pack --tween-blade, then
// zentrik_probes): a tween fired in the blade's Create moves its x from 0 to
// 100 over 60 steps through the shared tweener, the log showing each step's
// x and the captured frames the blade where its x says (the view shows x
// -20 to 140 twice enlarged).
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kViewLeft = -20, kScale = 2;

// The middle of the light pixels of a captured frame: the blade's x on screen.
double BladeMiddle(const std::filesystem::path& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return -1;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return -1;
    int left = static_cast<int>(png.width), right = -1;
    for (uint32_t y = 0; y < png.height; ++y)
        for (uint32_t x = 0; x < png.width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * png.width + x) * 4];
            if (p[0] + p[1] + p[2] > 300) {
                left = std::min(left, static_cast<int>(x));
                right = std::max(right, static_cast<int>(x));
            }
        }
    return right < 0 ? -1 : (left + right) / 2.0;
}

TEST(TweenBlade, ATweenMovesTheBladeAcrossInSixtySteps) {
    const testsupport::TempDir dir{"zentrik_tween_blade"};
    ASSERT_TRUE(testsupport::PackProbe(dir, "--tween-blade"));
    std::filesystem::create_directories(dir.Path() / "frames");
    ASSERT_EQ(testsupport::RunProbe(dir, "ZENTRIK_MAX_FRAMES=64 ZENTRIK_AUDIO_DEVICE=null ZENTRIK_CAPTURE_DIR=" +
                                             (dir.Path() / "frames").string() + " ZENTRIK_CAPTURE_FRAMES=1,31,61"),
              0);
    std::map<int, double> xs;
    std::ifstream log(dir.Path() / "log");
    for (std::string line; std::getline(log, line);) {
        int step;
        double x;
        if (std::sscanf(line.c_str(), "tweenblade: %d %lf", &step, &x) == 2) xs[step] = x;
    }
    ASSERT_GE(xs.size(), 62u);
    // The tween is fired in step 1 and first advanced in step 2: its time is
    // the step less one, and the blade stays at 100 once it is 60.
    for (int step = 1; step <= 63; ++step) {
        const double expected = step <= 61 ? 100.0 * (step - 1) / 60 : 100;
        EXPECT_NEAR(xs[step], expected, 0.01) << "step " << step;
    }
    for (int frame : {1, 31, 61}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        const double x = xs[frame];
        EXPECT_NEAR(BladeMiddle(dir.Path() / "frames" / name), (x - kViewLeft) * kScale, 3) << "frame " << frame;
    }
}

}  // namespace
