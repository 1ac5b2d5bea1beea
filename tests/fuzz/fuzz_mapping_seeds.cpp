// Writes the controller mapping fuzz target's seed corpus: mapping lines the
// runtime itself writes back (every element and binding kind, each
// platform), a mapping file's text with comments and both line ends, and
// lines the parser reads leniently.
#include "FuzzSupport.h"

#include "IO/Gamepad_Class.h"
#include "Run/Run_PlatformReport.h"

#include <string>

namespace {

// A record with every element bound, written back as the runtime writes it.
std::string WrittenLine(int32_t platform) {
    GamepadMapping* mapping = GamepadMapping_Parse("03000000de280000ff11000001000000,Steam Virtual Gamepad,");
    mapping->platform = platform;
    for (int32_t i = 0; i < GAMEPAD_MAPPING_ELEMENTS; ++i) {
        GamepadMappingBinding& binding = mapping->bindings[i];
        binding.kind = MAPPING_AXIS + i % 3;
        binding.index = i;
        binding.hatMask = i % 4 == 0 ? -1 : 1 << (i % 4);
    }
    char* text = GamepadMapping_ToText(mapping);
    std::string line = text;
    MemoryManager::Free(text);
    GamepadMapping_Delete(mapping);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "controller mapping", &status);
    if (dir.empty()) return status;
    Runner_InstallPlatformReporting();
    fuzz::QuietRuntime();
    bool ok = true;
    const int32_t platforms[] = {MAPPING_PLATFORM_WINDOWS, MAPPING_PLATFORM_MACOS, MAPPING_PLATFORM_ANDROID,
                                 MAPPING_PLATFORM_LINUX};
    for (int32_t platform : platforms)
        ok = fuzz::WriteSeed(dir, "written-" + std::to_string(platform), WrittenLine(platform)) && ok;
    ok = fuzz::WriteSeed(dir, "file",
                         "# Game controller mappings\r\n"
                         "030000005e0400008e02000010010000,Pad One,a:b0,b:b1,dpup:h0.1,leftx:a0,+lefty:+a1,"
                         "-righty:-a4~,lefttrigger:a2,platform:Linux,\r\n"
                         "\n#comment\n"
                         "05000000c82d00000161000000010000,Pad Two,x:b3,guide:b12,dpdown:h0.4,platform:Mac OS X,\n") &&
         ok;
    ok = fuzz::WriteSeed(dir, "lenient", "guid,,a:,b:x9,c:b1,leftx:a,dpleft:h.,platform:android,trailing") && ok;
    return ok ? 0 : 1;
}
