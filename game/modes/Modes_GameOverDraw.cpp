// The game-over screen's drawing (`GameOverState.OnDraw`), over the round
// that goes on beneath it: the score label and score, the rank label and
// rank, the phantom and barrage decorations, the ticket and highscore
// corners, the shown page's option list and the confetti. Every size comes
// from the state's tweened scales, so the texts grow in one after another;
// small sine wobbles keep them moving.
#include "content/Game_Assets.h"
#include "modes/Modes.h"
#include "modes/Modes_GameOver.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(saveData)
ZK_VARIABLE(tickets)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(GetValue)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(current_time)
ZK_FUNCTION(sin)
ZK_FUNCTION(cos)
ZK_FUNCTION(floor)
ZK_FUNCTION(frac)
ZK_FUNCTION(round)
ZK_FUNCTION(string)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(make_colour_rgb)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_text_transformed_color)

ZK_DECLARE_SCRIPT(get_rank);
ZK_DECLARE_SCRIPT(is_tate_mode);

using zk::Value;

namespace {
constexpr double kAlignLeft = 0;
constexpr double kAlignCentre = 1;
constexpr double kAlignRight = 2;
constexpr double kAlignTop = 0;
// Colours: labels, values, the rank below 5 and from 5 up.
constexpr double kLabelColour = 2286553;
constexpr double kValueColour = 14935011;
constexpr double kNoRankColour = 11184810;
constexpr double kRankColour = 2599895;
constexpr double kShadowAlpha = 0.25;
// Outline widths of the labels and the corner texts.
constexpr double kLabelOutline = 1.5;
constexpr double kCornerOutline = 1;
// The score that shows "nice." for its rank, and the first ranked score.
constexpr double kNiceScore = 69;
constexpr double kFirstRankScore = 5;
// The celebration's random colour channels.
constexpr double kPartyLow = 150, kPartyHigh = 210;
// The corner texts' margin: side and top.
constexpr double kMargin = 4, kTateMargin = 16;
// The barrage decoration's turn, degrees a second.
constexpr double kDecorationTurn = 200;
// The UI font's cells keep room above the capitals for accents, so at the
// score's 2.5 scale (2.75 on a beat) its digits would reach down onto the
// rank label; the score and its shadow sit this much higher, which centres
// the digits between the two labels.
constexpr double kScoreLift = 6;

// A shadow: the text in the outline colour at a quarter alpha.
void Shadow(zk::Call& fn, const Value& x, const Value& y, const Value& text, const Value& scale) {
    fn.call(fun::draw_text_transformed_color, x, y, text, scale, scale, 0.0, widgets::kOutlineColour,
            widgets::kOutlineColour, widgets::kOutlineColour, widgets::kOutlineColour, kShadowAlpha);
}

// A random light colour; the blue channel dimmed by `blue` (a warm one).
Value PartyColour(zk::Call& fn, double blue) {
    const Value r = fn.call(fun::irandom_range, kPartyLow, kPartyHigh);
    const Value g = fn.call(fun::irandom_range, kPartyLow, kPartyHigh);
    Value b = fn.call(fun::irandom_range, kPartyLow, kPartyHigh);
    if (blue != 1) b = fn.call(fun::floor, b * blue);
    return fn.call(fun::make_colour_rgb, r, g, b);
}

}  // namespace

namespace gameover {
// string(floor(v)), then "." and the tenths when v has a fraction.
Value TicketText(zk::Call& fn, const Value& v) {
    Value text = fn.call(fun::string, fn.call(fun::floor, v));
    const Value part = fn.call(fun::frac, v);
    if (part > 0.0) text = text + ZK_STR(".") + fn.call(fun::string, fn.call(fun::round, part * 10.0));
    return text;
}
}  // namespace gameover

// OnDraw = function() { ... } (eight steps, in order)
ZK_METHOD(GameOverState, OnDraw) {
    fn.line(2);
    const Value offsetY = fn.callOn(zk::global[var::uiLayoutConfigManager].Get(), var::GetValue,
                                    ZK_STR("GameOverStateStateOffsetY"));
    const Value elapsed = fn.self[var::mElapsed];
    const Value s1 = fn.call(fun::sin, elapsed * 8.0);
    const Value s2 = fn.call(fun::sin, (elapsed + 7.5) * 6.5);
    const Value cx = fn.call(zkc_Script_get_screen_center_x);
    const Value y0 = 30.0 + fn.call(zkc_Script_get_offset_y) + offsetY;
    const Value score = fn.self[var::mScore];
    const Value rank = score == kNiceScore ? ZK_STR("nice.") : fn.call(zkc_Script_get_rank, score);
    const bool celebrating = fn.self[var::mConfettiRenderer].Get().Kind() != KIND_UNDEFINED;
    const Value ws = fn.call(fun::sin, elapsed * 20.0);
    const Value wc = fn.call(fun::cos, elapsed * 20.12 + 1.25);
    fn.line(3);
    fn.call(fun::draw_set_font, fnt::fnt_main);
    fn.call(fun::draw_set_halign, kAlignCentre);
    fn.call(fun::draw_set_valign, kAlignTop);

    // Shadows.
    const Value labelScale = fn.self[var::mScoreLabelScale];
    const Value scoreText = fn.call(fun::string, score);
    const Value scoreScale = fn.self[var::mScoreScale].Get() * fn.self[var::mScoreScaleAdditional];
    const Value rankLabelScale = fn.self[var::mRankLabelScale];
    const Value rankScale = fn.self[var::mRankScale];
    fn.line(5);
    if (celebrating) Shadow(fn, cx + 3.0 + ws, y0 + 3.0 + wc, ZK_STR("HIGHSCORE"), labelScale);
    else Shadow(fn, cx + 3.0, y0 + 3.0, ZK_STR("SCORE"), labelScale);
    fn.line(6);
    Shadow(fn, cx + 3.0 + s1 + 7.0, y0 + 12.0 - kScoreLift + s2 + 7.0, scoreText, scoreScale * 1.1);
    fn.line(7);
    Shadow(fn, cx + 3.0, y0 + 75.0 + 3.0, ZK_STR("RANK"), rankLabelScale);
    fn.line(8);
    Shadow(fn, cx - 0.5 * s1 + 5.0, y0 + 90.0 - 0.5 * s2 + 5.0, rank, rankScale);

    // The score label: a wobbling, flickering "HIGHSCORE" with "NEW" above
    // it while celebrating.
    fn.line(10);
    if (celebrating) {
        const Value colour = PartyColour(fn, 1);
        fn.call(zkc_Script_draw_outline_text, cx + ws, y0 + wc, ZK_STR("HIGHSCORE"), labelScale, colour,
                kLabelOutline);
        fn.line(12);
        const Value warm = PartyColour(fn, 0.35);
        fn.call(zkc_Script_draw_outline_text, cx - 0.7 * ws, y0 - 0.7 * wc - 13.5, ZK_STR("NEW"), labelScale, warm,
                kLabelOutline);
    } else {
        fn.line(14);
        fn.call(zkc_Script_draw_outline_text, cx, y0, ZK_STR("SCORE"), labelScale, kLabelColour, kLabelOutline);
    }

    // The score, the rank label and the rank.
    fn.line(16);
    fn.call(zkc_Script_draw_outline_text, cx + 3.0 + s1, y0 + 12.0 - kScoreLift + s2, scoreText, scoreScale, kValueColour);
    fn.line(17);
    fn.call(zkc_Script_draw_outline_text, cx, y0 + 75.0, ZK_STR("RANK"), rankLabelScale, kLabelColour, kLabelOutline);
    fn.line(18);
    fn.call(zkc_Script_draw_outline_text, cx - 0.5 * s1, y0 + 90.0 - 0.5 * s2, rank, rankScale,
            score < kFirstRankScore ? kNoRankColour : kRankColour);

    // The mode's decoration flanking the score label.
    fn.line(20);
    const Value mode = fn.self[var::mMode];
    const Value sc = 2.0 * labelScale;
    const double dx = celebrating ? 14 : 0;
    const Value rightX = cx + 0.25 * s1 + 31.0 + dx;
    const Value leftX = cx + 0.25 * s1 - 32.0 - dx;
    const Value decorationY = y0 + 6.0 + 0.25 * s2;
    if (mode == 1.0) {
        fn.line(22);
        fn.call(fun::draw_sprite_ext, spr::s_EmblemPhantom, 0.0, rightX, decorationY, sc, sc, 0.0, c_white, 1.0);
        fn.call(fun::draw_sprite_ext, spr::s_EmblemPhantom, 0.0, leftX, decorationY, sc, sc, 0.0, c_white, 1.0);
    } else if (mode == 2.0) {
        fn.line(25);
        const Value turn = Value(fn.builtin(var::current_time)) / 1000.0 * kDecorationTurn;
        fn.call(fun::draw_sprite_ext, spr::s_DecorationSaw, 0.0, rightX, decorationY, -sc, sc, turn, c_white, 1.0);
        fn.call(fun::draw_sprite_ext, spr::s_DecorationSaw, 0.0, leftX, decorationY, sc, sc, -turn, c_white, 1.0);
    }

    // The ticket corners: the round's reward on the right, the total and
    // (unless celebrating) the mode's highscore on the left; labels in the
    // text table's first language.
    fn.line(30);
    const Value reward = fn.call(zkc_Script_get_rewarded_tickets, score, mode);
    const Value total = zk::On(zk::global[var::saveData].Get())[var::tickets];
    const double m = fn.call(zkc_Script_is_tate_mode) ? kTateMargin : kMargin;
    const Value top = m + fn.call(zkc_Script_get_offset_y);
    const Value labelSize = fn.self[var::mTicketScale];
    const Value valueSize = labelSize * 1.5;
    const Value right = fn.call(zkc_Script_get_screen_right) - m;
    const Value left = fn.call(zkc_Script_get_screen_left) + m;
    fn.line(32);
    fn.call(fun::draw_set_halign, kAlignRight);
    fn.call(zkc_Script_draw_outline_text, right, top, fn.call(zkc_Script_get_text_ext, ZK_STR("tickets_earned"), 0.0),
            labelSize, kLabelColour, kCornerOutline);
    fn.call(zkc_Script_draw_outline_text, right, top + 6.0, gameover::TicketText(fn, reward), valueSize, kValueColour,
            kCornerOutline);
    fn.line(35);
    fn.call(fun::draw_set_halign, kAlignLeft);
    fn.call(zkc_Script_draw_outline_text, left, top, fn.call(zkc_Script_get_text_ext, ZK_STR("total"), 0.0),
            labelSize, kLabelColour, kCornerOutline);
    fn.call(zkc_Script_draw_outline_text, left, top + 6.0, gameover::TicketText(fn, total), valueSize, kValueColour,
            kCornerOutline);
    if (!celebrating) {
        fn.line(39);
        const zk::VariableName* member = gameover::HighscoreOf(mode);
        const Value best = member ? zk::On(zk::global[var::saveData].Get())[*member].Get() : Value(0.0);
        fn.call(zkc_Script_draw_outline_text, left, top + 20.0,
                fn.call(zkc_Script_get_text_ext, ZK_STR("highscore"), 0.0), labelSize, kLabelColour, kCornerOutline);
        fn.call(zkc_Script_draw_outline_text, left, top + 26.0, fn.call(fun::string, fn.call(fun::floor, best)),
                valueSize, kValueColour, kCornerOutline);
    }

    // The shown page's options, then the confetti.
    fn.line(44);
    const bool standard = fn.self[var::mPageIndex].Get() == fn.self[var::PAGE_STANDARD].Get();
    fn.callOn(standard ? fn.self[var::mUIContainer].Get() : fn.self[var::mLeaderboardContainer].Get(), var::Draw);
    fn.line(45);
    if (celebrating) fn.callOn(fn.self[var::mConfettiRenderer].Get(), var::Draw);
}
