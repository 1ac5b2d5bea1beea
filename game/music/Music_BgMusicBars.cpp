// `BgMusicBars`, the row of 28 bars behind the play field in the classic and
// barrage modes: on every beat each bar jumps to a random height, between
// beats the heights jitter and sink. The choreography follows the measure of
// the round music: quieter in the intro and outro, taller in the builds,
// steady in the breakdown, held off-beat stabs in the stutters. Also the
// routines all three bar types share (members, Update, Draw, the beat frame).
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "music/Music.h"

#include <iterator>

ZK_VARIABLE(dt2)
ZK_VARIABLE(mBarCount)
ZK_VARIABLE(mHeightScale)
ZK_VARIABLE(mHeights)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mAmplitudeModifier)
ZK_VARIABLE(mRange)
ZK_VARIABLE(mDescentSpeed)
ZK_VARIABLE(OnBeat)
ZK_VARIABLE(OnHalfBeat)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_FUNCTION(array_create)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(random_range)
ZK_FUNCTION(floor)
ZK_FUNCTION(abs)
ZK_FUNCTION(max)
ZK_FUNCTION(is_undefined)

ZK_DECLARE_SCRIPT(draw_sprite_special);

namespace {
// The heights jitter every 3/104 s (a 32nd note at 130 beats a minute).
constexpr double kJitterInterval = 0.028846153846153848;
constexpr double kBarColor = 13094852;  // 0xC7CFC4
constexpr double kBaseLow = 25, kBaseHigh = 65, kDescentSpeed = 50;
// Row position in world units: bar i at (5 i, 190 + offset).
constexpr double kBarSpacing = 5, kRowY = 190;

zk::Value Range(double low, double high) {
    zk::Value range = zk::NewArray();
    zk::Store(range, 0, low);
    zk::Store(range, 1, high);
    return range;
}

// The first row whose measures hold m, or null.
const music::BarRow* Match(const zk::Call& fn, const zk::Value& m, const music::BarRow* rows, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (fn.call(zkc_Script_is_between, m, rows[i].first, rows[i].last)) return &rows[i];
    return nullptr;
}

// mRange and mAmplitudeModifier as the row gives them.
void Apply(const zk::Call& fn, const music::BarRow& row) {
    if (row.low != music::kKeep) fn.self[var::mRange] = Range(row.low, row.high);
    if (row.amplitude != music::kKeep) fn.self[var::mAmplitudeModifier] = row.amplitude;
}

// irandom_range(mRange[0], mRange[1])
zk::Value RandomBase(const zk::Call& fn) {
    return fn.call(fun::irandom_range, fn.self[var::mRange][0].Get(), fn.self[var::mRange][1].Get());
}

// The beat rows of the classic and barrage modes.
const music::BarRow kBeatRows[] = {
    {1, 4, 25, 65, 0.75},   {77, 80, 25, 65, 0.75},        {21, 22, 25, 65, music::kKeep},
    {75, 76, 25, 65, music::kKeep}, {39, 50, 50, 65, 0.65, true}, {17, 20, 50, 65, 0.95},
    {67, 74, 50, 65, 0.95},
};
const music::BarRow kBeatFallback = {0, 0, 25, 65, 1};
// The stutters hold narrow heights on every half-beat.
const music::BarRow kHalfBeatRows[] = {{21, 22, 45, 55, 1}, {75, 76, 45, 55, 1}};
}  // namespace

namespace music {

// mBarCount = 28; mHeightScale = 1;
// mHeights = array_create(mBarCount); for (var i = 0; i < mBarCount; i++) mHeights[i] = 0;
// mElapsed = 0; mColor = 0xC7CFC4; mAmplitudeModifier = 1; mRange = [25, 65]; mDescentSpeed = 50;
void InitBars(zk::Call& fn) {
    fn.self[var::mBarCount] = 28.0;
    fn.self[var::mHeightScale] = 1.0;
    fn.self[var::mHeights] = fn.call(fun::array_create, fn.self[var::mBarCount].Get());
    for (zk::Value i = 0.0; i < fn.self[var::mBarCount].Get(); ++i) fn.self[var::mHeights][i.Int()] = 0.0;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mColor] = kBarColor;
    fn.self[var::mAmplitudeModifier] = 1.0;
    fn.self[var::mRange] = Range(kBaseLow, kBaseHigh);
    fn.self[var::mDescentSpeed] = kDescentSpeed;
}

// OnBeat = function(beat) {
//     mElapsed = 0;
//     var weight = abs(beat % 2 - 1) <= 0.00001 ? 1 : 0.75;
//     mRange = [25, 65]; mDescentSpeed = 50;
//     var measure = floor(beat / 4) + 1;
//     <the type's rows: mRange, mAmplitudeModifier, weight>
//     for (var i = 0; i < mBarCount; i++) mHeights[i] = weight * irandom_range(mRange[0], mRange[1]) * mAmplitudeModifier;
// };
void BarsOnBeat(zk::Call& fn, const BarRow* rows, int32_t count, const BarRow& fallback) {
    const zk::Value& beat = fn.arg(0);
    fn.line(2);
    fn.self[var::mElapsed] = 0.0;
    fn.line(3);
    zk::Value weight = fn.call(fun::abs, beat % zk::Value(2.0) - 1.0) <= 0.00001 ? 1.0 : 0.75;
    fn.line(4);
    fn.self[var::mRange] = Range(kBaseLow, kBaseHigh);
    fn.self[var::mDescentSpeed] = kDescentSpeed;
    fn.line(5);
    const zk::Value measure = fn.call(fun::floor, beat / 4.0) + 1.0;
    const BarRow* row = Match(fn, measure, rows, count);
    if (!row) row = &fallback;
    Apply(fn, *row);
    if (row->fullWeight) weight = 1.0;
    fn.line(7);
    for (zk::Value i = 0.0; i < fn.self[var::mBarCount].Get(); ++i)
        fn.self[var::mHeights][i.Int()] = weight * RandomBase(fn) * fn.self[var::mAmplitudeModifier].Get();
}

// OnHalfBeat = function(halfBeat) {
//     var measure = floor(halfBeat / 2 / 4) + 1;
//     <the first of the type's rows holding measure, else return>
//     mDescentSpeed = 0; <the row's mRange, mAmplitudeModifier>
//     for (var i = 0; i < mBarCount; i++) mHeights[i] = mAmplitudeModifier * irandom_range(mRange[0], mRange[1]);
// };
void BarsOnHalfBeat(zk::Call& fn, const BarRow* rows, int32_t count) {
    fn.line(2);
    const zk::Value measure = fn.call(fun::floor, fn.arg(0) / 2.0 / 4.0) + 1.0;
    const BarRow* row = Match(fn, measure, rows, count);
    if (!row) return;
    fn.line(4);
    fn.self[var::mDescentSpeed] = 0.0;
    Apply(fn, *row);
    fn.line(5);
    for (zk::Value i = 0.0; i < fn.self[var::mBarCount].Get(); ++i)
        fn.self[var::mHeights][i.Int()] = fn.self[var::mAmplitudeModifier].Get() * RandomBase(fn);
}

}  // namespace music

// Update = function() {
//     mElapsed += dt2;
//     if (mElapsed >= 3 / 104) {
//         mElapsed -= 3 / 104;
//         for (var i = 0; i < mBarCount; i++) mHeights[i] *= random_range(0.9, 1.1);
//     }
//     for (var i = 0; i < mBarCount; i++) { mHeights[i] -= dt2 * mDescentSpeed; mHeights[i] = max(0, mHeights[i]); }
// };
ZK_METHOD(BgMusicBars, Update) {
    const zk::Value dt2 = zk::global[var::dt2];
    fn.line(2);
    fn.self[var::mElapsed] += dt2;
    fn.line(3);
    if (fn.self[var::mElapsed].Get() >= kJitterInterval) {
        fn.line(4);
        fn.self[var::mElapsed] -= zk::Value(kJitterInterval);
        fn.line(5);
        for (zk::Value i = 0.0; i < fn.self[var::mBarCount].Get(); ++i)
            fn.self[var::mHeights][i.Int()] = fn.self[var::mHeights][i.Int()].Get() * fn.call(fun::random_range, 0.9, 1.1);
    }
    fn.line(7);
    for (zk::Value i = 0.0; i < fn.self[var::mBarCount].Get(); ++i) {
        const zk::Value height = fn.self[var::mHeights][i.Int()].Get() - dt2 * fn.self[var::mDescentSpeed].Get();
        fn.self[var::mHeights][i.Int()] = fn.call(fun::max, 0.0, height);
    }
}

// Draw = function(offset = 0) {
//     for (var i = 0; i < mBarCount; i++)
//         draw_sprite_special(s_MusicBar, 0, 5 * i, 190 + offset, 1, mHeights[i] * mHeightScale, 0, mColor, 1);
// };
ZK_METHOD(BgMusicBars, Draw) {
    const zk::Value offset = fn.call(fun::is_undefined, fn.arg(0)) ? zk::Value(0.0) : fn.arg(0);
    fn.line(2);
    for (zk::Value i = 0.0; i < fn.self[var::mBarCount].Get(); ++i)
        fn.call(zkc_Script_draw_sprite_special, spr::s_MusicBar, 0.0, kBarSpacing * i, kRowY + offset, 1.0,
                fn.self[var::mHeights][i.Int()].Get() * fn.self[var::mHeightScale].Get(), 0.0,
                fn.self[var::mColor].Get(), 1.0);
}

ZK_METHOD(BgMusicBars, OnBeat) {
    music::BarsOnBeat(fn, kBeatRows, static_cast<int32_t>(std::size(kBeatRows)), kBeatFallback);
}
ZK_METHOD(BgMusicBars, OnHalfBeat) {
    music::BarsOnHalfBeat(fn, kHalfBeatRows, static_cast<int32_t>(std::size(kHalfBeatRows)));
}

// function BgMusicBars() constructor { static OnBeat, OnHalfBeat, Update, Draw; <the shared members> }
ZK_CONSTRUCTOR(BgMusicBars) {
    fn.constructor({{var::OnBeat, zkc_Method_BgMusicBars_OnBeat},
                    {var::OnHalfBeat, zkc_Method_BgMusicBars_OnHalfBeat},
                    {var::Update, zkc_Method_BgMusicBars_Update},
                    {var::Draw, zkc_Method_BgMusicBars_Draw}});
    music::InitBars(fn);
}
