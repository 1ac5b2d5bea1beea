// What the global built-in variables keep of their own: the working directory.
// Score, lives, health, their show flags and captions live in the runner's
// run state (`g_RunState`, Base/Run_Main.h).
#pragma once
#include "Base/Run_Main.h"
#include <cstdint>

struct RValue;
struct RefString;

// The working directory (the data file's folder with its separator), derived
// once when the game file is loaded; the empty text before that.
const char* Variable_WorkingDirectory();
