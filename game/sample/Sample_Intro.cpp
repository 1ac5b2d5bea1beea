// The sample game's intro: an invisible object in the intro room reports the
// game's start and, when the intro sequence's end message reaches it, moves
// on to the first room. Its content entry is in content/Sample.def.
#include "Code/ZK_Kit.h"
#include "sample/Sample_Assets.h"

#undef ZK_EVENT_GROUP
#define ZK_EVENT_GROUP "sample"

ZK_BUILTIN_VARIABLE(room)
ZK_FUNCTION(show_debug_message)

namespace {
// The sequences' broadcast message event (Other 76).
constexpr zk::EventId kBroadcastMessage{EVENT_OTHER, 76};
}  // namespace

ZK_EVENT(o_Intro, GameStart) { fn.call(fun::show_debug_message, ZK_STR("sample: game start (intro)")); }

// room = rm_Arena;
ZK_EVENT(o_Intro, kBroadcastMessage) {
    fn.call(fun::show_debug_message, ZK_STR("sample: intro ends"));
    fn.builtin(var::room) = sample::rm::rm_Arena;
}
