// Ends a profiled frame begun by a test, writes the profiler's dump, shuts the
// profiler and the test clock down and returns the dump's text, for tests
// that check the sections a piece of code times.
#pragma once
#include "Debug/Profiler.h"
#include "Timing.h"

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string EndProfiledFrame(const std::string& dumpPath) {
    Profiler::EndFrame();
    Profiler::DumpToFile();
    Profiler::Free();
    Timing_SetClock(nullptr);
    std::ifstream in(dumpPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
