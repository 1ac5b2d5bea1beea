// Every test runs with the base layer reporting through the runtime, as the
// programs on the runtime do from their start.
#include "Run/Run_PlatformReport.h"

namespace {

[[maybe_unused]] const bool s_installed = [] {
    Runner_InstallPlatformReporting();
    return true;
}();

}  // namespace
