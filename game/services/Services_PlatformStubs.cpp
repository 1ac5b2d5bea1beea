// The Play services and Steam requests of the services that only tests
// construct. This platform has neither service: every request answers as
// the stub built-in (0; the empty text for texts) and nothing answers later.
#include "services/Services.h"

ZK_FUNCTION(extension_stubfunc_real)

namespace services {

zk::Value PlayServicesCall(zk::Call& fn, const char*) { return fn.call(fun::extension_stubfunc_real); }
zk::Value SteamCall(zk::Call& fn, const char*) { return fn.call(fun::extension_stubfunc_real); }

}  // namespace services
