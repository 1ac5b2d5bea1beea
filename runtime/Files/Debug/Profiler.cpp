// The frame profiler.
//   ---- State
//   ---- Frames and steps
//   ---- Scopes
//   ---- The debugger's status block
//   ---- The dump file
#include "Debug/Profiler.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainCodeObject.h"
#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "Base/GameFile.h"
#include "MemoryManager.h"
#include "Support/Support_Various.h"
#include "Timing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define ZENTRIK_PROFILER_TICKS 1
#endif

bool g_ProfilerActive = false;

namespace {

// ---------------------------------------------------------------------------
// State

const char* const kSectionNames[kProfSectionCount] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame"};

struct ProfilerNode {
    uint32_t key;
    uint64_t calls;
    uint64_t total;  // microseconds, profiler time
    int32_t firstChild;
    int32_t nextSibling;
};

struct OpenScope {
    uint32_t kind, id;
    int32_t node;
    uint64_t start;
};

struct ProfilerState {
    // Nanoseconds of profiler work since the frame began: every Push/Pop pair
    // counts the pair's calibrated cost, so each marker reads the clock once.
    uint64_t overheadNs = 0;
    uint64_t pairCostNs = 0;
    bool calibrated = false;
    int64_t lastOverhead = 0;
    std::vector<OpenScope> stack;
    std::vector<ProfilerNode> nodes;
    bool initialised = false, enabled = false, paused = false, inFrame = false, dumpToFile = false;
    std::string dumpFile;
    uint64_t lastDumpTime = 0;
    bool dumpTimeSet = false;
    int32_t dumpInterval = 0;
    std::vector<std::string> codeNames;  // built at the first dump
    bool codeNamesBuilt = false;
    uint32_t frames = 0;
    uint64_t frameStart = 0;
    uint64_t frameTotal = 0, betweenFramesTotal = 0;
    uint64_t stepStart = 0, stepTotal = 0, lastStep = 0;
    int32_t current = 0;
    // Under the system clock the scopes read the processor's time-stamp
    // counter (a fraction of the system clock's cost): microseconds are
    // `tickMicros` + (ticks - `tickBase`) * `tickScale` / 2^32, the scale
    // measured against the system clock. 0 reads the time base.
    uint64_t tickScale = 0, tickBase = 0, tickMicros = 0;
    bool systemClock = false;  // whether the time base ran on the system clock at the calibration
};
ProfilerState s_prof;

uint64_t Now() {
#ifdef ZENTRIK_PROFILER_TICKS
    if (s_prof.tickScale != 0) {
        const uint64_t ticks = __rdtsc() - s_prof.tickBase;
        return s_prof.tickMicros +
               static_cast<uint64_t>((static_cast<unsigned __int128>(ticks) * s_prof.tickScale) >> 32);
    }
#endif
    return static_cast<uint64_t>(Timing_Time());
}

#ifdef ZENTRIK_PROFILER_TICKS
// A counter that runs at one rate whatever the processor's power state.
bool SteadyTicks() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0x80000000u, &a, &b, &c, &d) == 0 || a < 0x80000007u) return false;
    __get_cpuid(0x80000007u, &a, &b, &c, &d);
    return (d & (1u << 8)) != 0;
}

// The system clock in nanoseconds with the counter at the same moment: the
// counter read on both sides of the clock, the closest pair of a few tries
// (a pair the thread lost the processor in is far apart).
void ClockAndTicks(uint64_t* ns, uint64_t* ticks) {
    uint64_t best = UINT64_MAX;
    for (int32_t attempt = 0; attempt < 8; ++attempt) {
        timespec ts;
        const uint64_t before = __rdtsc();
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const uint64_t after = __rdtsc();
        if (after - before >= best) continue;
        best = after - before;
        *ns = static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
        *ticks = before + (after - before) / 2;
    }
}
#endif

// Chooses the scopes' clock: the time-stamp counter when the time base runs
// on the system clock and the counter is steady, its rate measured over a
// millisecond; otherwise the time base itself (a replaced clock is followed
// reading for reading).
void ChooseClock() {
    s_prof.tickScale = 0;
    s_prof.systemClock = Timing_UsesSystemClock();
#ifdef ZENTRIK_PROFILER_TICKS
    static const bool steady = SteadyTicks();
    if (!steady || !s_prof.systemClock) return;
    uint64_t ns0 = 0, t0 = 0, ns1 = 0, t1 = 0;
    ClockAndTicks(&ns0, &t0);
    do {
        ClockAndTicks(&ns1, &t1);
    } while (ns1 - ns0 < 1000000u);
    if (t1 <= t0) return;
    const auto scale = static_cast<uint64_t>((static_cast<unsigned __int128>(ns1 - ns0) << 32) / ((t1 - t0) * 1000u));
    if (scale == 0) return;
    s_prof.tickBase = __rdtsc();
    s_prof.tickMicros = static_cast<uint64_t>(Timing_Time());
    s_prof.tickScale = scale;
#endif
}

// The profiler's own time so far this frame, in clock microseconds.
uint64_t Overhead() { return s_prof.overheadNs / 1000; }

// Microseconds from `start` to `now` less the overhead; the estimate may
// exceed a stretch shorter than the clock's step, which then counts 0.
uint64_t Elapsed(uint64_t now, uint64_t start) {
    const int64_t spent = static_cast<int64_t>(now - Overhead() - start);
    return spent > 0 ? static_cast<uint64_t>(spent) : 0;
}

void ResetTree() {
    s_prof.stack.clear();
    s_prof.nodes.clear();
    s_prof.nodes.push_back({0, 0, 0, -1, -1});
    s_prof.current = 0;
}

uint32_t KeyOf(uint32_t kind, uint32_t id) { return kind << 28 | (id & 0x0FFFFFFFu); }

}  // namespace

const char* Profiler_SectionName(uint32_t section) {
    return section < kProfSectionCount ? kSectionNames[section] : "<?>";
}

namespace Profiler {

void Init(const char* dumpFile, int32_t interval) {
    s_prof = ProfilerState();
    s_prof.stack.reserve(10);
    s_prof.nodes.reserve(128);
    ResetTree();
    s_prof.dumpInterval = interval;
    s_prof.initialised = true;
    g_ProfilerActive = false;
    if (dumpFile == nullptr) return;
    s_prof.dumpToFile = true;
    s_prof.enabled = true;
    char* folder = Support_ExtractFilePath(dumpFile, 0);
    const bool hasFolder = folder[0] != '\0';
    MemoryManager::Free(folder);
    if (hasFolder) {
        s_prof.dumpFile = dumpFile;
    } else {
        char path[1024];
        LoadSave_SaveFileName(path, sizeof path, dumpFile);
        s_prof.dumpFile = path;
    }
}

// ---------------------------------------------------------------------------
// Frames and steps

namespace {

// Measures a Push/Pop pair on the fresh tree (the least of a few rounds, so a
// round the thread lost the processor in does not count), then starts the
// tree afresh. Under a clock that stands still the cost is 0.
void Calibrate() {
    constexpr int32_t kRounds = 8, kPairs = 512;
    ChooseClock();
    s_prof.calibrated = true;
    s_prof.pairCostNs = 0;
    uint64_t best = UINT64_MAX;
    for (int32_t round = 0; round < kRounds; ++round) {
        const uint64_t t0 = Now();
        for (int32_t i = 0; i < kPairs; ++i) {
            Push(kProfileEngine, kProfProfileCode);
            Pop();
        }
        best = std::min(best, Now() - t0);
    }
    s_prof.pairCostNs = best * 1000 / kPairs;
    s_prof.overheadNs = 0;
    ResetTree();
}

}  // namespace

void BeginFrame() {
    g_ProfilerActive = s_prof.enabled && !s_prof.paused;
    if (!g_ProfilerActive) {
        // Not running: it spends nothing, the frame wait takes nothing off.
        s_prof.lastOverhead = 0;
        s_prof.frameStart = 0;
        return;
    }
    s_prof.inFrame = true;
    // A clock replaced or restored since the last calibration calibrates anew.
    if (s_prof.calibrated && s_prof.systemClock != Timing_UsesSystemClock()) s_prof.calibrated = false;
    if (!s_prof.calibrated) Calibrate();
    s_prof.lastOverhead = static_cast<int64_t>(Overhead());
    s_prof.overheadNs = 0;
    s_prof.stack.clear();
    s_prof.current = 0;
    const uint64_t now = Now();
    if (s_prof.frameStart != 0) s_prof.betweenFramesTotal += now - s_prof.frameStart;
    s_prof.frameStart = now;
}

void EndFrame() {
    s_prof.inFrame = false;
    if (!g_ProfilerActive) return;
    ++s_prof.frames;
    const uint64_t now = Now();
    s_prof.frameTotal += Elapsed(now, s_prof.frameStart);
    if (!s_prof.dumpToFile || s_prof.dumpInterval < 1) return;
    if (!s_prof.dumpTimeSet) {
        s_prof.dumpTimeSet = true;
        s_prof.lastDumpTime = now;
    } else if (now - s_prof.lastDumpTime > static_cast<uint64_t>(s_prof.dumpInterval) * 1000000u) {
        DumpToFile();
        s_prof.lastDumpTime = Now();
    }
}

void BeginStep() {
    s_prof.stepStart = Now() - Overhead();
    s_prof.lastStep = 0;
    Push(kProfileEngine, kProfDoAStep);
}

void PopStep() {
    Pop();
    s_prof.lastStep = Elapsed(Now(), s_prof.stepStart);
    s_prof.stepTotal += s_prof.lastStep;
}

// ---------------------------------------------------------------------------
// Scopes

void Push(uint32_t kind, uint32_t id) {
    if (s_prof.nodes.empty()) ResetTree();
    const uint32_t key = KeyOf(kind, id);
    const uint64_t now = Now();
    int32_t last = -1;
    int32_t node = s_prof.nodes[s_prof.current].firstChild;
    while (node >= 0 && s_prof.nodes[node].key != key) {
        last = node;
        node = s_prof.nodes[node].nextSibling;
    }
    if (node < 0) {
        if (s_prof.nodes.size() + 1 >= s_prof.nodes.capacity()) s_prof.nodes.reserve(s_prof.nodes.capacity() * 2);
        node = static_cast<int32_t>(s_prof.nodes.size());
        s_prof.nodes.push_back({key, 0, 0, -1, -1});
        if (last < 0) s_prof.nodes[s_prof.current].firstChild = node;
        else s_prof.nodes[last].nextSibling = node;
    }
    s_prof.current = node;
    if (s_prof.stack.size() == s_prof.stack.capacity()) s_prof.stack.reserve(s_prof.stack.capacity() + 10);
    // The scope's own reading holds about half of its pair's cost (the end
    // of this read and the start of the closing one); its parent's, all.
    const uint64_t start = now - (s_prof.overheadNs + s_prof.pairCostNs / 2) / 1000;
    s_prof.stack.push_back({kind, id, node, start});
    s_prof.overheadNs += s_prof.pairCostNs;
}

void Pop() {
    if (s_prof.stack.empty()) return;
    const uint64_t t = Now();
    const OpenScope top = s_prof.stack.back();
    s_prof.stack.pop_back();
    ProfilerNode& node = s_prof.nodes[top.node];
    ++node.calls;
    node.total += static_cast<uint32_t>(Elapsed(t, top.start));
    s_prof.current = s_prof.stack.empty() ? 0 : s_prof.stack.back().node;
}

void SetPaused(bool paused) {
    s_prof.paused = paused;
    if (paused) g_ProfilerActive = false;
}

void SetEnabled(bool enabled) {
    s_prof.enabled = enabled;
    if (!enabled) g_ProfilerActive = false;
}

int64_t LastOverhead() { return s_prof.lastOverhead; }
int32_t NodeCount() { return static_cast<int32_t>(s_prof.nodes.size()); }

// ---------------------------------------------------------------------------
// The debugger's status block

int32_t WriteDebugDataSize() { return 4 * 5 + 20 * NodeCount() + 4; }

int32_t WriteDebugData(uint8_t* out) {
    uint8_t* p = out;
    auto put = [&p](const void* v) {
        std::memcpy(p, v, 4);
        p += 4;
    };
    auto putU = [&put](uint32_t v) { put(&v); };
    auto putF = [&put](float v) { put(&v); };
    if (s_prof.inFrame || s_prof.frames == 0) {
        putU(0);
        return 4;
    }
    putU(s_prof.frames);
    putF(static_cast<float>(s_prof.frameTotal) / 1000.0f);
    putF(static_cast<float>(s_prof.stepTotal) / 1000.0f);
    putF(static_cast<float>(s_prof.betweenFramesTotal) / 1000.0f);
    const int32_t n = NodeCount();
    putU(static_cast<uint32_t>(n));
    if (n >= 2) {
        for (const ProfilerNode& node : s_prof.nodes) {
            putU((node.key & 0x0FFFFFFFu) + (node.key >> 28) * 100000u);
            putU(static_cast<uint32_t>(node.calls));
            putU(static_cast<uint32_t>(node.total));
            putU(static_cast<uint32_t>(node.firstChild));
            putU(static_cast<uint32_t>(node.nextSibling));
        }
    }
    putU(0);
    s_prof.frames = 0;
    s_prof.frameTotal = s_prof.betweenFramesTotal = s_prof.stepTotal = 0;
    ResetTree();
    return static_cast<int32_t>(p - out);
}

// ---------------------------------------------------------------------------
// The dump file

namespace {

// The platform names by os_type; this runtime answers as iOS (3).
constexpr const char* kPlatformNames[] = {
    "Win32", "MacOSX", "PSP", "iOS", "Android", "Symbian", "Linux", "WindowsPhone", "Tizen", "Windows8Native",
    "WiiU", "3DS", "PSVita", "BB10", "PS4", "XboxOne", "PS3", "Xbox360", "Windows UWP"};
constexpr int32_t kOsType = 3;

void WriteLine(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteLine(std::string& out, const char* format, ...) {
    char line[1023];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
    out += '\n';
}

std::string RowName(uint32_t key) {
    const uint32_t kind = key >> 28, id = key & 0x0FFFFFFFu;
    if (kind == kProfileCode)
        return id < s_prof.codeNames.size() && !s_prof.codeNames[id].empty() ? s_prof.codeNames[id] : "<?>";
    if (kind == kProfileEngine) return "[" + std::string(Profiler_SectionName(id)) + "]";
    if (kind == kProfileBuiltin && static_cast<int64_t>(id) < g_BuiltinFunctionCount)
        return Function_GetName(&g_BuiltinFunctions[id]);
    return "<?>";
}

}  // namespace

void DumpToFile() {
    DebugConsole->Output("Dumping profile data to %s\n", s_prof.dumpFile.c_str());
    if (!s_prof.codeNamesBuilt) {
        s_prof.codeNamesBuilt = true;
        // Names by code index, from every live code object.
        for (const CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext) {
            if (code->m_index < 0 || code->m_name == nullptr) continue;
            const size_t index = static_cast<size_t>(code->m_index);
            if (index >= s_prof.codeNames.size()) s_prof.codeNames.resize(index + 1);
            s_prof.codeNames[index] = code->m_name;
        }
    }
    struct Row {
        uint32_t key;
        uint64_t calls, total;
    };
    std::vector<Row> rows;
    for (size_t i = 1; i < s_prof.nodes.size(); ++i) {
        const ProfilerNode& node = s_prof.nodes[i];
        auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.key == node.key; });
        if (row == rows.end()) rows.push_back({node.key, node.calls, node.total});
        else row->calls += node.calls, row->total += node.total;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.total > b.total; });

    // A dump with no measured frame writes zero averages.
    const double frames = s_prof.frames;
    auto per = [](double v, double n) { return n > 0 ? v / n : 0.0; };
    std::string text;
    const char* game = g_pGameFilePath != nullptr ? g_pGameFilePath : "";
    WriteLine(text, "%s (%s)\n", game, kOsType < 19 ? kPlatformNames[kOsType] : "?");
    WriteLine(text, "%-30s %d", "Frame Count:", static_cast<int32_t>(s_prof.frames));
    WriteLine(text, "%-30s %d", "Frame total ms:", static_cast<int32_t>(s_prof.frameTotal / 1000.0));
    WriteLine(text, "%-30s %.2f", "Average frame time(ms):", per(s_prof.frameTotal / 1000.0, frames));
    WriteLine(text, "%-30s %.2f", "Average step time(ms):", per(s_prof.stepTotal / 1000.0, frames));
    WriteLine(text, "%s", "");
    WriteLine(text, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const Row& row : rows) {
        WriteLine(text, "%-50s %-12.3f %-12.3f %.3f", RowName(row.key).c_str(), per(row.total, frames) * 0.001,
                  per(static_cast<double>(row.total), static_cast<double>(row.calls)) * 0.001,
                  per(static_cast<double>(row.calls), frames));
    }

    // Written whole: a temporary file renamed over the old dump.
    const std::string temporary = s_prof.dumpFile + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    bool ok = file != nullptr;
    if (ok) {
        ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        ok = std::fclose(file) == 0 && ok;
        ok = ok && std::rename(temporary.c_str(), s_prof.dumpFile.c_str()) == 0;
        if (!ok) std::remove(temporary.c_str());
    }
    if (!ok) DebugConsole->Output("...FAILED to open file\n");
}

void Shutdown() {
    if (s_prof.initialised && s_prof.dumpToFile && !s_prof.dumpFile.empty()) DumpToFile();
}

void Free() {
    s_prof = ProfilerState();
    g_ProfilerActive = false;
}

}  // namespace Profiler

void Profiler_BeginFrame() { Profiler::BeginFrame(); }
void Profiler_EndFrame() { Profiler::EndFrame(); }
int64_t Profiler_LastOverhead() { return Profiler::LastOverhead(); }
