// The game-over screen as drawn over a test round (a flat 0x404040 ground),
// read back from the presented frame: nothing before 1.0 s, the rank's
// colours and "nice.", the highscore corner hidden while celebrating, the
// mode's decoration beside the score label, and the corners' margins in the
// vertical layout.
#include "game/modes/ModesTestSupport.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace modestest;

constexpr uint32_t kGround = 0x404040;
constexpr uint32_t kRankGold = 0xD7AB27;   // 2599895 as red, green, blue
constexpr uint32_t kRankGrey = 0xAAAAAA;   // 11184810
constexpr uint32_t kValueGrey = 0xE3E3E3;  // 14935011

struct Box {
    int32_t x0, y0, x1, y1;
};

struct HarnessGameOverDraw : ::testing::Test {
    Round round;
    GameHarness& game = round.game;
    double scale = 1;  // frame pixels per room unit
    double top = 0;    // get_offset_y()
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        ASSERT_TRUE(round.Start()) << round.Stack();
        game.Frames(1);
        const double width = Script(zkc_Script_get_screen_right).Real() - Script(zkc_Script_get_screen_left).Real();
        scale = game.Capture().width / width;
        top = Script(zkc_Script_get_offset_y).Real();
    }
    // The frame of the screen as it stands once everything has grown in
    // and slid in (the tweens' end values, set before they start at 1.0 s),
    // then the state popped.
    GameHarness::Frame Drawn(double score, double mode) {
        const Value state = round.PushGameOver(score, 0, false, mode);
        const std::pair<const char*, double> ends[] = {{"mScoreLabelScale", 0.5}, {"mScoreScale", 2.5},
                                                       {"mRankLabelScale", 0.5},  {"mRankScale", 0.6},
                                                       {"mUIContainerY", 30},     {"mTicketScale", 0.25}};
        for (const auto& [name, value] : ends) Set(game, state, name, Value(value));
        game.Frames(2);
        GameHarness::Frame frame = game.Capture();
        round.Pop();
        return frame;
    }
    // Pixels within 12 of the colour in the box (room units; whole frame
    // when empty).
    int32_t Count(const GameHarness::Frame& f, uint32_t rgb, Box box = {}) {
        if (box.x1 == 0) box = {0, 0, static_cast<int32_t>(f.width / scale), static_cast<int32_t>(f.height / scale)};
        int32_t n = 0;
        for (int32_t y = static_cast<int32_t>(box.y0 * scale); y < std::min<int32_t>(f.height, box.y1 * scale); ++y)
            for (int32_t x = static_cast<int32_t>(box.x0 * scale); x < std::min<int32_t>(f.width, box.x1 * scale); ++x) {
                const uint8_t* p = f.At(x, y);
                n += std::abs(p[0] - static_cast<int>(rgb >> 16)) <= 12 &&
                     std::abs(p[1] - static_cast<int>((rgb >> 8) & 0xFF)) <= 12 &&
                     std::abs(p[2] - static_cast<int>(rgb & 0xFF)) <= 12;
            }
        return n;
    }
    // The columns holding the colour in a band of rows: rightmost - leftmost.
    int32_t Span(const GameHarness::Frame& f, uint32_t rgb, double y0, double y1) {
        int32_t lo = f.width, hi = -1;
        for (int32_t x = 0; x < f.width; ++x)
            if (Count(f, rgb, {static_cast<int32_t>(x / scale), static_cast<int32_t>(y0),
                               static_cast<int32_t>(x / scale) + 1, static_cast<int32_t>(y1)}) > 0) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        return hi - lo;
    }
    // The view's image of a frame the post-processing turned a quarter
    // clockwise onto the display (its top-left corner at the display's
    // top-right); the parts turned off the display stay black.
    static GameHarness::Frame Upright(const GameHarness::Frame& turned) {
        GameHarness::Frame f{turned.width, turned.height, std::vector<uint8_t>(turned.rgba.size())};
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < std::min(f.width, turned.height); ++x) {
                const int32_t tx = turned.width - 1 - y;
                if (tx >= 0) std::copy_n(turned.At(tx, x), 4, &f.rgba[(static_cast<size_t>(y) * f.width + x) * 4]);
            }
        return f;
    }
    // The first column and row (frame pixels) holding the colour in a box.
    std::pair<int32_t, int32_t> Corner(const GameHarness::Frame& f, uint32_t rgb, const Box& box) {
        int32_t left = f.width, topRow = f.height;
        for (int32_t y = static_cast<int32_t>(box.y0 * scale); y < box.y1 * scale; ++y)
            for (int32_t x = static_cast<int32_t>(box.x0 * scale); x < box.x1 * scale; ++x)
                if (Count(f, rgb, {static_cast<int32_t>(x / scale), static_cast<int32_t>(y / scale),
                                   static_cast<int32_t>(x / scale) + 1, static_cast<int32_t>(y / scale) + 1}) > 0) {
                    left = std::min(left, x);
                    topRow = std::min(topRow, y);
                }
        return {left, topRow};
    }
};

TEST_F(HarnessGameOverDraw, NothingShowsBeforeTheLabelsGrowIn) {
    round.PushGameOver(12, 0, false, 0);
    game.Frames(50);
    const GameHarness::Frame frame = game.Capture();
    const int32_t all = static_cast<int32_t>(frame.rgba.size() / 4);
    EXPECT_EQ(Count(frame, kGround), all) << "every text at scale 0, the list below the view";
    game.Frames(40);
    EXPECT_LT(Count(game.Capture(), kGround), all) << "the score label and the score at 1.5 s";
}

TEST_F(HarnessGameOverDraw, TheRankIsGreyBelowFiveGoldFromFiveAndNiceAt69) {
    round.SetSave("highscore", 1000);
    const double rankTop = 30 + top + 85, rankBottom = rankTop + 20;
    const GameHarness::Frame four = Drawn(4, 0);
    const GameHarness::Frame five = Drawn(5, 0);
    EXPECT_GT(Count(four, kRankGrey), 50);
    EXPECT_EQ(Count(four, kRankGold), 0);
    EXPECT_GT(Count(five, kRankGold), 50);
    // "nice." is narrower than the rank of 68 and 70, in the same gold.
    const int32_t nice = Span(Drawn(69, 0), kRankGold, rankTop, rankBottom);
    EXPECT_GT(nice, 10);
    EXPECT_LT(nice, Span(Drawn(68, 0), kRankGold, rankTop, rankBottom) * 0.7);
    EXPECT_LT(nice, Span(Drawn(70, 0), kRankGold, rankTop, rankBottom) * 0.7);
}

TEST_F(HarnessGameOverDraw, ANewHighscoreHidesTheHighscoreCornerAndTheModesDecorate) {
    // The corner's highscore value (left, below the total) shows until a
    // new highscore of 5 or more is celebrated.
    const Box corner{0, static_cast<int32_t>(top + 4 + 25), 40, static_cast<int32_t>(top + 4 + 40)};
    round.SetSave("highscore", 50);
    EXPECT_GT(Count(Drawn(12, 0), kValueGrey, corner), 10);
    round.SetSave("highscore", 5);
    EXPECT_EQ(Count(Drawn(12, 0), kValueGrey, corner), 0);
    // Beside the score label: the ground in classic, the phantom emblem and
    // the barrage saws in their modes.
    const Box beside{static_cast<int32_t>(Script(zkc_Script_get_screen_center_x).Real()) + 20,
                     static_cast<int32_t>(top + 25), static_cast<int32_t>(Script(zkc_Script_get_screen_center_x).Real()) + 60,
                     static_cast<int32_t>(top + 50)};
    const int32_t area = static_cast<int32_t>(40 * 25 * scale * scale);
    round.SetSave("highscore", 100);
    round.SetSave("phantomHighscore", 100);
    round.SetSave("barrageHighscore", 100);
    EXPECT_GT(Count(Drawn(12, 0), kGround, beside), area * 95 / 100);
    EXPECT_LT(Count(Drawn(12, 1), kGround, beside), area * 90 / 100);
    EXPECT_LT(Count(Drawn(12, 2), kGround, beside), area * 90 / 100);
}

// The vertical layout turns the display, so its frame is read upright.
TEST_F(HarnessGameOverDraw, TheCornersSitSixteenInInTheVerticalLayout) {
    const Box topLeft{0, static_cast<int32_t>(top), 40, static_cast<int32_t>(top + 40)};
    const auto flat = Corner(Drawn(12, 0), kValueGrey, topLeft);
    Script(zkc_Script_set_tate_mode, {Value::Bool(true)});
    const auto tate = Corner(Upright(Drawn(12, 0)), kValueGrey, topLeft);
    Script(zkc_Script_set_tate_mode, {Value::Bool(false)});
    EXPECT_NEAR(tate.first - flat.first, 12 * scale, scale) << "the side margin, 16 instead of 4";
    EXPECT_NEAR(tate.second - flat.second, 12 * scale, scale) << "the top margin, 16 instead of 4";
}

}  // namespace
