// `o_Steamworks`, the Steam service object of Steam builds: one call of the
// Steam extension every step and one when the game ends, both results
// ignored. The start-up room makes it only when targeting Steam, which this
// build never does; here both calls are the stubs of absent extensions.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "services/Services.h"

ZK_FUNCTION(extension_stubfunc_string)

// steam_update();
ZK_EVENT(o_Steamworks, Step) {
    fn.line(1);
    services::PlatformStubCall(fn, "steam_update");
}

// steam_shutdown();
ZK_EVENT(o_Steamworks, GameEnd) {
    fn.line(1);
    fn.call(fun::extension_stubfunc_string);
}
