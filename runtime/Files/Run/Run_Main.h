// The runner's state that the runtime core reads.
#pragma once

// The main loop is running: set when it starts, cleared when the game ends.
extern bool GameRunning;
// The runner was started with the -headless option.
extern bool g_RunnerHeadless;
// The game clock's rate in frames per second (the set rate, else measured,
// 30 before any frame was measured). Any thread may ask.
double FrameClock_GetFPS();
