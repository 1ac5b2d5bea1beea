// What the music folder's units share: the beat follower both music managers
// run in their Update, and the routines of the three beat-bar types (one data
// layout, one update and draw; each type its own reaction to the beat).
#pragma once
#include "Code/ZK_Kit.h"

ZK_DECLARE_SCRIPT(SfxManager);
ZK_DECLARE_SCRIPT(IngameMusicManager);
ZK_DECLARE_SCRIPT(TitleMusicManager);
ZK_DECLARE_SCRIPT(BgMusicBars);
ZK_DECLARE_SCRIPT(BgMusicBarsGlitchMode);
ZK_DECLARE_SCRIPT(BgMusicBarsMenu);

// The bars' shared methods, bound by all three constructors.
ZK_DECLARE_METHOD(BgMusicBars, Update);
ZK_DECLARE_METHOD(BgMusicBars, Draw);

namespace music {

// The handle a manager holds while it has no music: noone.
inline constexpr double kNoInstance = -4;

// A music manager's Update: the playing track's position turned into the
// half-beat (55) and beat (54) events, each posted when its number changes.
void FollowBeats(zk::Call& fn);

// One row of a choreography table: the measures first..last (both ends in,
// tested with is_between) give the random base height's range and the
// amplitude; kKeep leaves a value as the last beat or half-beat set it.
inline constexpr double kKeep = -1;
struct BarRow {
    double first, last;
    double low, high;
    double amplitude;
    bool fullWeight = false;  // weight 1 instead of the beat weight
};

// The members every bar type starts with.
void InitBars(zk::Call& fn);
// OnBeat's common frame around the type's rows (tried in order; the
// fallback when none matches).
void BarsOnBeat(zk::Call& fn, const BarRow* rows, int32_t count, const BarRow& fallback);
// OnHalfBeat over the type's rows: nothing outside them.
void BarsOnHalfBeat(zk::Call& fn, const BarRow* rows, int32_t count);

}  // namespace music
