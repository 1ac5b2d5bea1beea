// `BgMusicBarsMenu`, the bars of the background previews and the background
// unlock screen: the shared bars (Music_BgMusicBars.cpp) at 0.95 on every
// beat and still on the half-beats.
#include "music/Music.h"

ZK_VARIABLE(OnBeat)
ZK_VARIABLE(OnHalfBeat)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)

namespace {
const music::BarRow kBeatFallback = {0, 0, 25, 65, 0.95};
}  // namespace

ZK_METHOD(BgMusicBarsMenu, OnBeat) { music::BarsOnBeat(fn, nullptr, 0, kBeatFallback); }
ZK_METHOD(BgMusicBarsMenu, OnHalfBeat) {}

// function BgMusicBarsMenu() constructor { static OnBeat, OnHalfBeat, Update, Draw; <the shared members> }
ZK_CONSTRUCTOR(BgMusicBarsMenu) {
    fn.constructor({{var::OnBeat, zkc_Method_BgMusicBarsMenu_OnBeat},
                    {var::OnHalfBeat, zkc_Method_BgMusicBarsMenu_OnHalfBeat},
                    {var::Update, zkc_Method_BgMusicBars_Update},
                    {var::Draw, zkc_Method_BgMusicBars_Draw}});
    music::InitBars(fn);
}
