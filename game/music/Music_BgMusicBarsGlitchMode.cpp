// `BgMusicBarsGlitchMode`, the bars of the phantom mode: the shared bars
// (Music_BgMusicBars.cpp) with a choreography of their own, measure by
// measure alternating tall and low, held half-beat stabs in the glitch
// sections.
#include "music/Music.h"

#include <iterator>

ZK_VARIABLE(OnBeat)
ZK_VARIABLE(OnHalfBeat)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)

namespace {
using music::BarRow;
using music::kKeep;

// The beat rows, tried in order (a row of single measures is one entry each);
// the weight is always the beat weight.
const BarRow kBeatRows[] = {
    {1, 8, 25, 65, 0.75},                                                           // 1 to 8
    {9, 9, 50, 65, 1},     {11, 11, 50, 65, 1},    {13, 13, 50, 65, 1},    {15, 15, 50, 65, 1},
    {10, 10, 25, 65, 0.5}, {12, 12, 25, 65, 0.5},  {14, 14, 25, 65, 0.5},  {16, 16, 25, 65, 0.5},
    {17, 18, 50, 55, 1},                                                            // 17 to 18
    {19, 20, 25, 65, 1.12},                                                         // 19 to 20
    {21, 21, 50, 65, 1},   {23, 23, 50, 65, 1},    {25, 25, 50, 65, 1},    {27, 27, 50, 65, 1},
    {22, 22, 25, 65, 0.75}, {24, 24, 25, 65, 0.75}, {26, 26, 25, 65, 0.75}, {28, 28, 25, 65, 0.75},
    {29, 36, 50, 65, 1},                                                            // 29 to 36
    {53, 55, 25, 65, 0.7},                                                          // 53 to 55
    {65, 68, 40, 50, 1},                                                            // 65 to 68
};
const BarRow kBeatFallback = {0, 0, 25, 65, 1};

// The half-beat rows: in these measures every half-beat re-rolls and holds.
const BarRow kHalfBeatRows[] = {
    {9, 9, 45, 55, 0.5},       {11, 11, 45, 55, 0.5},     {13, 13, 45, 55, 0.5},     {15, 15, 45, 55, 0.5},
    {17, 18, 50, 55, 1},
    {19, 20, kKeep, kKeep, 1.12},
    {21, 21, 45, 55, 0.5},     {23, 23, 45, 55, 0.5},     {25, 25, 45, 55, 0.5},     {27, 27, 45, 55, 0.5},
    {22, 22, kKeep, kKeep, 0.75}, {24, 24, kKeep, kKeep, 0.75}, {26, 26, kKeep, kKeep, 0.75}, {28, 28, kKeep, kKeep, 0.75},
    {29, 36, 50, 65, 1},
};
}  // namespace

ZK_METHOD(BgMusicBarsGlitchMode, OnBeat) {
    music::BarsOnBeat(fn, kBeatRows, static_cast<int32_t>(std::size(kBeatRows)), kBeatFallback);
}
ZK_METHOD(BgMusicBarsGlitchMode, OnHalfBeat) {
    music::BarsOnHalfBeat(fn, kHalfBeatRows, static_cast<int32_t>(std::size(kHalfBeatRows)));
}

// function BgMusicBarsGlitchMode() constructor { static OnBeat, OnHalfBeat, Update, Draw; <the shared members> }
ZK_CONSTRUCTOR(BgMusicBarsGlitchMode) {
    fn.constructor({{var::OnBeat, zkc_Method_BgMusicBarsGlitchMode_OnBeat},
                    {var::OnHalfBeat, zkc_Method_BgMusicBarsGlitchMode_OnHalfBeat},
                    {var::Update, zkc_Method_BgMusicBars_Update},
                    {var::Draw, zkc_Method_BgMusicBars_Draw}});
    music::InitBars(fn);
}
