// The patrol blades run headless (zentrik_probe_pack --tween-patrol, then
// zentrik_probes) under the fixed clock: four tweens fired through the
// argument grammar move four blades' x between 20 and 80 (the room 100
// wide, shown twice enlarged): a patrol of 30 steps each way, a loop of 40
// steps, a bounce of 30 steps with a rest of 10, and a delayed once tween.
// The log gives every step's x, which follows each mode frame by frame; the
// captured frames show each blade where its x says.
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
constexpr int kRows = 4, kRowY[kRows] = {20, 50, 80, 110};

// The x a row's blade has in step k (the tweens are fired in step 1 and
// first advanced in step 2, so their time in step k is k - 1).
double Expected(int row, int k) {
    const int u = k - 1;
    switch (row) {
        case 0: {  // patrol: 20 to 80 in 30 steps, back in 30, for ever
            const int phase = u % 60;
            return 20 + 2.0 * (phase <= 30 ? phase : 60 - phase);
        }
        case 1: return 20 + 60.0 * (u % 40) / 40;  // loop: from the start again every 40 steps
        case 2:  // bounce: out in 30 steps, 10 at rest, back in 30, then done
            if (u < 30) return 20 + 2.0 * u;
            if (u < 40) return 80;
            return u <= 70 ? 20 + 2.0 * (70 - u) : 20;
        default:  // once after a delay of 20: the delay runs out in step 21
            return k <= 21 ? 20 : std::min(80.0, 20 + 2.0 * (k - 21));
    }
}

// The middle of the light pixels in a row's band of a captured frame.
double BladeMiddle(const std::filesystem::path& file, int row) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return -1;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return -1;
    int left = static_cast<int>(png.width), right = -1;
    for (int y = (kRowY[row] - 12) * kScale; y < (kRowY[row] + 12) * kScale; ++y)
        for (uint32_t x = 0; x < png.width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * png.width + x) * 4];
            if (p[0] + p[1] + p[2] > 300) {
                left = std::min(left, static_cast<int>(x));
                right = std::max(right, static_cast<int>(x));
            }
        }
    return right < 0 ? -1 : (left + right) / 2.0;
}

TEST(TweenPatrol, PatrolLoopBounceAndDelayFollowTheirModesFrameByFrame) {
    const testsupport::TempDir dir{"zentrik_tween_patrol"};
    ASSERT_TRUE(testsupport::PackProbe(dir, "--tween-patrol"));
    std::filesystem::create_directories(dir.Path() / "frames");
    const int frames[] = {1, 16, 31, 46, 61, 76, 91, 121};
    std::string list;
    for (int frame : frames) list += (list.empty() ? "" : ",") + std::to_string(frame);
    ASSERT_EQ(testsupport::RunProbe(dir, "ZENTRIK_MAX_FRAMES=125 ZENTRIK_AUDIO_DEVICE=null ZENTRIK_CAPTURE_DIR=" +
                                             (dir.Path() / "frames").string() + " ZENTRIK_CAPTURE_FRAMES=" + list),
              0);
    std::map<std::pair<int, int>, double> xs;
    std::vector<std::string> events;
    std::ifstream log(dir.Path() / "log");
    for (std::string line; std::getline(log, line);) {
        int row, step;
        double x;
        char name[32];
        if (std::sscanf(line.c_str(), "tweenpatrol: event %31s %d", name, &step) == 2)
            events.push_back(std::string(name) + " " + std::to_string(step));
        else if (std::sscanf(line.c_str(), "tweenpatrol: %d %d %lf", &row, &step, &x) == 3)
            xs[std::pair(row, step)] = x;
    }
    for (int row = 0; row < kRows; ++row)
        for (int step = 1; step <= 121; ++step) {
            ASSERT_TRUE(xs.count({row, step})) << "row " << row << " step " << step;
            EXPECT_NEAR(xs[std::pair(row, step)], Expected(row, step), 0.01) << "row " << row << " step " << step;
        }
    // The delay runs out in the Begin Step of step 21, before that step's
    // Step counts it: finish-delay, then play.
    EXPECT_EQ(events, (std::vector<std::string>{"finish-delay 20", "play 20"}));
    for (int frame : frames) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        for (int row = 0; row < kRows; ++row)
            EXPECT_NEAR(BladeMiddle(dir.Path() / "frames" / name, row), xs[std::pair(row, frame)] * kScale, 3)
                << "frame " << frame << " row " << row;
    }
}

}  // namespace
