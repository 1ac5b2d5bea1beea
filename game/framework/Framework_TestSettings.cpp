// The test settings of the game: environment variables which a shipped run
// never sets (the README and --help list them). The bus log's switch is read
// once, as it is asked for every message; the others at each use.
#include "framework/Framework.h"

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

// Read at each message, so that each game run in one process (the tests'
// harness) follows its own setting.
bool BusLogOn() { return std::strcmp(Setting("ZENTRIK_BUS_LOG"), "1") == 0; }

bool TargetDesktopSetting() {
    return std::strcmp(Setting("ZENTRIK_TARGET"), "desktop") == 0;
}

}  // namespace framework
