// The state behind the global built-in variables that the runtime core keeps
// itself: the run state (score, lives,
// health, their show flags and captions).
#pragma once
#include "Run/Run_Main.h"
#include <cstdint>

struct RValue;
struct RefString;

// The run state the score, lives, health and cursor variables read and write.
using GlobalRunState = RunState;


// The working directory (the data file's folder with its separator), computed
// once from the data file's path; later calls answer the stored text.
const char* Variable_WorkingDirectory(const char* gameFilePath);
