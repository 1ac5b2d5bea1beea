// The allocator raises its failures through the report hook the runtime
// installs; this test executable does not link the runtime, so here a raised
// error ends the call with a plain exception (log lines go to stderr).
#include "Platform_Report.h"

#include <stdexcept>

namespace {

void Throw(const char* text) { throw std::runtime_error(text ? text : ""); }

[[maybe_unused]] const bool s_installed = [] {
    PlatformReportHooks hooks;
    hooks.raise = &Throw;
    Platform_SetReportHooks(hooks);
    return true;
}();

}  // namespace
