// The frame profiler: engine phases, code bodies and built-in calls open and
// close scopes while profiling is active; the profiler keeps a call tree of
// scopes with call counts and microseconds, frame and step totals, reports
// them to the debugger's status reply (then starts over) and, with the
// -profiledump option, writes them as a text table every few seconds and at
// exit.
#pragma once
#include <cstdint>

// Scope kinds.
constexpr uint32_t kProfileBuiltin = 0;  // id: the built-in's table index
constexpr uint32_t kProfileCode = 1;     // id: the code object's index
constexpr uint32_t kProfileEngine = 6;   // id: a ProfileSection

// The engine's sections (names in Profiler_SectionName).
enum ProfileSection : uint32_t {
    kProfHandleCollision, kProfCollisionInstance, kProfComputeBoundingBox, kProfPreciseCollision,
    kProfHandleStep, kProfHandleInstanceMovement, kProfPhysicsWorldUpdate, kProfUpdateActiveLists,
    kProfHandleAlarm, kProfHandleMouse, kProfHandleOther, kProfParticleSystemUpdateAll, kProfDrawRoom,
    kProfDrawTheRoom, kProfGraphicsFlush, kProfSpriteDraw, kProfSpriteDrawSimple, kProfSoundTick,
    kProfProcessMessages, kProfMainloopProcess, kProfRoomSpeedSync, kProfDoAStep, kProfRoundTrip,
    kProfProfileCode, kProfTickDebugger, kProfStartFrame, kProfEndFrame,
    kProfSectionCount
};
const char* Profiler_SectionName(uint32_t section);

// Set at the start of each frame to enabled and not paused; cleared by
// pausing or disabling. Every marker reads it.
extern bool g_ProfilerActive;

namespace Profiler {

// With a file name (placed in the save area unless it has a folder part) the
// profiler is enabled and dumps every `interval` seconds (0: only at exit).
void Init(const char* dumpFile, int32_t interval);
void BeginFrame();
void EndFrame();
// Around the frame body (DoAStep), while profiling is active.
void BeginStep();
void PopStep();
void Push(uint32_t kind, uint32_t id);
void Pop();
void SetPaused(bool paused);
void SetEnabled(bool enabled);
// The status block: s32 0 while in a frame or before any measured frame;
// else the figures and the call tree, after which everything starts over.
// Writes into `out` (at least WriteDebugDataSize() bytes) and answers the
// byte count.
int32_t WriteDebugDataSize();
int32_t WriteDebugData(uint8_t* out);
// Writes the dump table now (the file named at Init).
void DumpToFile();
// The runner's exit: dumps when dumping to a file.
void Shutdown();
// Frees everything; the profiler is uninitialised and disabled afterwards.
void Free();
// Microseconds the profiler spent in the previous frame; 0 from a frame it
// does not run in (disabled or paused).
int64_t LastOverhead();
// The number of nodes in the call tree (the root included).
int32_t NodeCount();

}  // namespace Profiler

// A scope open for the lifetime of the object, when profiling is active at
// its start (its end then closes it whatever happened in between).
class ProfileScope {
public:
    ProfileScope(uint32_t kind, uint32_t id) : m_on(g_ProfilerActive) {
        if (m_on) Profiler::Push(kind, id);
    }
    explicit ProfileScope(ProfileSection section) : ProfileScope(kProfileEngine, section) {}
    ~ProfileScope() {
        if (m_on) Profiler::Pop();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    bool m_on;
};

// The profiler's frame, and the overhead it measured in the last one.
void Profiler_BeginFrame();
void Profiler_EndFrame();
int64_t Profiler_LastOverhead();
