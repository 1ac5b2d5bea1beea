// `UILayoutConfigManager`: the named offsets, anchors and flag by which the
// screens place their main containers. Phones and tablets use one fixed set;
// a desktop build uses another, switching eight names between a narrow and
// a wide window (aspect 1.6 and above) at every resize.
#include "widgets/Widgets.h"

ZK_DECLARE_SCRIPT(is_targeting_desktop);

ZK_VARIABLE(mValues)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(GetValue)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(window_get_width)
ZK_FUNCTION(window_get_height)

namespace {
// A stored value: a number, an anchor code (a 64-bit integer) or a flag.
enum class Kind { Offset, Anchor, Flag };
struct Entry {
    const char* name;
    Kind kind;
    double value;
};
zk::Value ValueOf(const Entry& e) {
    switch (e.kind) {
        case Kind::Anchor: return zk::Int64(static_cast<int64_t>(e.value));
        case Kind::Flag: return zk::Value::Bool(e.value != 0);
        case Kind::Offset: break;
    }
    return e.value;
}

// The phone and tablet set: 21 names.
constexpr Entry kMobile[] = {
    {"MenuStateContainerX", Kind::Offset, 0},
    {"MenuStateContainerHAnchor", Kind::Anchor, 1},
    {"MenuStateContainerY", Kind::Offset, 40},
    {"ModeSelectionStateOffsetX", Kind::Offset, 0},
    {"ModeSelectionStateOffsetY", Kind::Offset, 0},
    {"ModeSelectionStateHAnchor", Kind::Anchor, 1},
    {"SelectStateHAnchor", Kind::Anchor, 1},
    {"SelectStateCheckboxHAnchor", Kind::Anchor, 0},
    {"ScoreDisplayStateBGPreviewOffsetX", Kind::Offset, 0},
    {"CharacterStateOffsetY", Kind::Offset, 0},
    {"StatsStateOffsetY", Kind::Offset, 0},
    {"CreditsStateOffsetY", Kind::Offset, 0},
    {"GameOverStateStateOffsetY", Kind::Offset, 0},
    {"CharacterSelectStateAnimOffset", Kind::Offset, 20},
    {"CharacterSelectStateSpikeTopOffset", Kind::Offset, 0},
    {"BackgroundSelectStateDisplayAnimOffset", Kind::Offset, 0},
    {"BackgroundSelectStateNameAnimOffset", Kind::Offset, 10},
    {"BackgroundSelectStateSpikeTopOffset", Kind::Offset, 0},
    {"BackgroundSelectStateDrawLabel", Kind::Flag, 1},
    {"BackgroundUnlockStateOffset", Kind::Offset, 0},
    {"GamePlaySettingsStateOffsetY", Kind::Offset, -80},
};

// The desktop names whatever the window's shape: 15.
constexpr Entry kDesktop[] = {
    {"MenuStateContainerY", Kind::Offset, 55},
    {"ModeSelectionStateOffsetY", Kind::Offset, 32},
    {"SelectStateCheckboxHAnchor", Kind::Anchor, 2},
    {"CharacterStateOffsetY", Kind::Offset, 24},
    {"StatsStateOffsetY", Kind::Offset, 24},
    {"CreditsStateOffsetY", Kind::Offset, 24},
    {"GameOverStateStateOffsetY", Kind::Offset, 16},
    {"CharacterSelectStateAnimOffset", Kind::Offset, 0},
    {"CharacterSelectStateSpikeTopOffset", Kind::Offset, 5},
    {"BackgroundSelectStateDisplayAnimOffset", Kind::Offset, -16},
    {"BackgroundSelectStateNameAnimOffset", Kind::Offset, -18},
    {"BackgroundSelectStateSpikeTopOffset", Kind::Offset, 16},
    {"BackgroundSelectStateDrawLabel", Kind::Flag, 0},
    {"BackgroundUnlockStateOffset", Kind::Offset, 20},
    {"GamePlaySettingsStateOffsetY", Kind::Offset, -50},
};

// The eight desktop names that follow the window: narrow and wide values.
struct Shaped {
    const char* name;
    Kind kind;
    double narrow, wide;
};
constexpr Shaped kShaped[] = {
    {"MenuStateContainerX", Kind::Offset, 10, 150},
    {"MenuStateContainerHAnchor", Kind::Anchor, 2, 1},
    {"ModeSelectionStateOffsetX", Kind::Offset, 20, 160},
    {"ModeSelectionStateHAnchor", Kind::Anchor, 2, 1},
    {"SelectStateHAnchor", Kind::Anchor, 2, 1},
    {"ScoreDisplayStateBGPreviewOffsetX", Kind::Offset, 45, 150},
    {"SteamLeaderboardStateHAnchor", Kind::Anchor, 0, 1},
    {"SteamLeaderboardStateOffsetX", Kind::Offset, 40, -100},
};
// At and above this window aspect a desktop layout is wide.
constexpr double kWideAspect = 1.6;

void Store(zk::Call& fn, const Entry& e) {
    fn.call(fun::ds_map_set, fn.self[var::mValues], zk::Value::String(e.name), ValueOf(e));
}
}  // namespace

ZK_METHOD(UILayoutConfigManager, OnResize) {
    if (!fn.call(zkc_Script_is_targeting_desktop)) return;
    const zk::Value aspect = fn.call(fun::window_get_width) / fn.call(fun::window_get_height);
    const bool narrow = static_cast<bool>(aspect < zk::Value(kWideAspect));
    for (const Shaped& s : kShaped) Store(fn, {s.name, s.kind, narrow ? s.narrow : s.wide});
}

ZK_METHOD(UILayoutConfigManager, GetValue) {
    fn.ret(fn.call(fun::ds_map_find_value, fn.self[var::mValues], fn.arg(0)));
}

ZK_CONSTRUCTOR(UILayoutConfigManager) {
    fn.constructor({{var::OnResize, zkc_Method_UILayoutConfigManager_OnResize},
                    {var::GetValue, zkc_Method_UILayoutConfigManager_GetValue}});
    fn.self[var::mValues] = fn.call(fun::ds_map_create);
    if (fn.call(zkc_Script_is_targeting_desktop)) {
        for (const Entry& e : kDesktop) Store(fn, e);
    } else {
        for (const Entry& e : kMobile) Store(fn, e);
    }
    fn.callOn(fn.self.AsValue(), var::OnResize);
}
