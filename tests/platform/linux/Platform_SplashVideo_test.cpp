// The splash video's path for each display the launch sequence may meet.
#include "Platform_SplashVideo.h"

#include <gtest/gtest.h>

namespace {

// For 16x10 and 16x9 the long side picks a size folder, and the file takes the first size in that
// folder's name: 1242x2208 is portrait, its 2208 falls in 2560_2208, so 16x9_portrait_2560.mp4.
TEST(SplashVideo, ThePathFollowsTheDisplaysAspectLongSideAndOrientation) {
    // Ratios need not match exactly: 2388 / 1668 is about 1.432, yet expects 4.3x3 (1.433).
    struct Case {
        int32_t width, height;
        const char* path;
    } cases[] = {
        {2048, 1536, "/b/games/h265/4x3/4x3_landscape.mp4"},
        {2388, 1668, "/b/games/h265/4.3x3/4.3x3_landscape.mp4"},
        {1170, 2532, "/b/games/h265/19.5x9/19.5x9_portrait.mp4"},
        {2560, 1600, "/b/games/h265/16x10/2880_2560_2304/16x10_landscape_2880.mp4"},
        {1280, 800, "/b/games/h265/16x10/1440_1280/16x10_landscape_1440.mp4"},
        {1920, 1080, "/b/games/h265/16x9/1920_1366_1334_1136/16x9_landscape_1920.mp4"},
        {1242, 2208, "/b/games/h265/16x9/2560_2208/16x9_portrait_2560.mp4"},
        {3840, 2160, "/b/games/h265/16x9/4096_3840/16x9_landscape_4096.mp4"},
        {5120, 2880, "/b/games/h265/16x9/5120_and_higher/16x9_landscape_5120.mp4"},
    };
    // A failing row prints its display size, and the rows after it still run.
    for (const Case& c : cases) EXPECT_EQ(SplashVideoPath("/b/", c.width, c.height), c.path) << c.width << "x" << c.height;
}

}  // namespace
