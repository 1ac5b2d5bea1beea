// The game's settings from the environment (the README and --help list
// them): the test settings, which a shipped run never sets, and the build
// target. Each is read at each use.
#include "framework/Framework.h"

#include "IO/IO_Platform.h"

#include <cstdlib>
#include <cstring>

namespace framework {

namespace {
const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
}  // namespace

const char* StartStateSetting() {
    return Setting("ZENTRIK_START_STATE");
}

// Read when the game's manager is made, so that each game run in one process
// (the tests' harness) follows its own setting.
bool BusLogOn() { return std::strcmp(Setting("ZENTRIK_BUS_LOG"), "1") == 0; }

// The writes a step under ZENTRIK_SAVE_LOOP (0 when unset or not a count
// from 1 to 1000).
int32_t SaveLoopSetting() {
    const char* text = Setting("ZENTRIK_SAVE_LOOP");
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && n >= 1 && n <= 1000 ? static_cast<int32_t>(n) : 0;
}

// A run in a window on a desktop is the desktop build unless ZENTRIK_TARGET
// names another target ("phone"); a headless run is the phone build unless it
// says "desktop".
bool TargetDesktopSetting() {
    const char* target = Setting("ZENTRIK_TARGET");
    if (target[0] == '\0') return g_DesktopWindow;
    return std::strcmp(target, "desktop") == 0;
}

}  // namespace framework
