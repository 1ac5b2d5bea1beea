// The game's animation curves as the packed bundle carries them: each is
// found by name and its channel 0 runs from 0 to 1 over [0, 1], the
// heartbeat rising above 1 on the way.
#include "support/GameBundle.h"

namespace {

class GameCurves : public testsupport::GameBundleTest {};

TEST_F(GameCurves, TheThreeEasesAreFoundAndRunFromZeroToOne) {
    for (const char* name : {"EaseFastToSlow", "EaseMidSlow", "EaseHeartbeat"}) {
        const double index = Num("asset_get_index", {String(name)});
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(Num("asset_get_type", {String(name)}), 10) << name;  // an animation curve
        testbuiltins::Result channel = Call("animcurve_get_channel", {Number(index), Number(0)});
        ASSERT_EQ(channel.Kind(), static_cast<uint32_t>(KIND_OBJECT)) << name;
        EXPECT_NEAR(Num("animcurve_channel_evaluate", {channel.v, Number(0)}), 0.0, 1e-6) << name;
        EXPECT_NEAR(Num("animcurve_channel_evaluate", {channel.v, Number(1)}), 1.0, 1e-6) << name;
    }
    // The ease-out is past half way at a quarter; the heartbeat's first
    // pulse overshoots.
    testbuiltins::Result fast = Call("animcurve_get_channel", {Number(Num("asset_get_index", {String("EaseFastToSlow")})), Number(0)});
    EXPECT_GT(Num("animcurve_channel_evaluate", {fast.v, Number(0.25)}), 0.5);
    testbuiltins::Result beat = Call("animcurve_get_channel", {Number(Num("asset_get_index", {String("EaseHeartbeat")})), Number(0)});
    EXPECT_GT(Num("animcurve_channel_evaluate", {beat.v, Number(0.25)}), 1.2);
}

}  // namespace
