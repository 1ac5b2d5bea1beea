// The runner's state that the runtime core reads. Run sets it and
// implements the functions.
#pragma once
#include <cstdint>

// The main loop is running: set when it starts, cleared when the game ends.
extern bool GameRunning;
// The runner was started with the -headless option.
extern bool g_RunnerHeadless;
// The game clock's rate in frames per second (the set rate, else measured,
// 30 before any frame was measured). Any thread may ask.
double FrameClock_GetFPS();

class CInstance;

// The step stamp: every event phase takes its value and increments it;
// instances made during a phase (a greater creation stamp) miss its events.
extern int64_t StepStamp;

// The run loop's pending lists (instances whose object changed this step,
// instances whose activation changed) are g_ChangedObjectInstances and
// g_ActivationChangeInstances (Instance/Instance_Lookup.h). Appending leaves
// an instance that is there already in its place.
void Run_AddChangedObjectInstance(CInstance* instance);
void Run_AddActivationChange(CInstance* instance);
// The two marks that the room's instance lists changed, read by the
// activation built-ins.
extern bool g_ActiveCandidatesChanged;
extern bool g_DeactivatedCandidatesChanged;
// Removes every occurrence of the instance from the pending lists, so that
// none keeps a deleted instance.
void Run_RemoveInstanceReferences(CInstance* instance);
// Raised when an instance is given a path, or activated with one, during the
// game step: the motion phase then steps paths although none was running
// when the step began.
extern bool g_PathGiven;

// The whole frame rate the main loop reports.
int32_t Run_GetFrameRate();
// While set the frame body is skipped (a debugger is awaited).
extern bool WaitingForDebugger;
// The exit code game_end stored (0 when none was given). game_end stores it
// here and ends the game as the room-change request -100 does; on this
// platform the program then exits with it.
extern int32_t g_GameEndExitCode;
// The room-change request (Room/Room_Types.h says its values); low areas
// read it to see a pending end of the game (-100).
extern int32_t NewRoom;
// One frame of the game: pacing, the frame body, the room switch. Returns
// the game clock's rate (60 when the game has just ended).
int32_t Run_MainLoopFrame();
// Acts on the room-change request after a frame; true when the game ended.
bool Run_RoomSwitch();
// Game start before the first room, and game end.
void Run_GameInit();
void Run_GameEnd();
// A restart's release after the game end: the surfaces the ended game made
// go with it, as after a display reset (a game checks that its surfaces
// still exist and makes them again; the application surface is made again
// for the next draw).
void Run_FreeGameSurfaces();

struct RefString;
// A caption: a shared text with one reference.
RefString* RunCaption_Make(const char* text);
// Drops one reference and forgets the caption (null stays null).
void RunCaption_Release(RefString** caption);

// The run state scripts reach through global built-in variables; the game
// save writes it in this order after game_id, the room index and NewRoom.
struct RunState {
    int32_t transitionKind = 0;
    int32_t score = 0;
    bool showScore = true;
    bool showScoreSet = false;
    RefString* captionScore = nullptr;
    int32_t lives = -1;
    bool showLives = false;
    RefString* captionLives = nullptr;
    double health = 100.0;
    bool showHealth = false;
    RefString* captionHealth = nullptr;
    int32_t cursorSprite = -1;
    int32_t cursorImage = 0;
    bool drawEnableDrawEvent = true;
};
extern RunState g_RunState;
// Seconds since the epoch when the game file was read.
extern int64_t g_GameStartTime;
// Run state set from the loaded game (called by Game_Prepare): the game
// speed, score, lives, cursor sprite and image, transition kind, the window
// cursor from the options' show-cursor switch (0 shown, -1 hidden) and the
// texture interpolation of every sampler stage from bit 0 of the options flags.
void Run_ResetRunState();
