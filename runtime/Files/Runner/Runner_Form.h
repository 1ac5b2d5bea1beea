// Loading the game data file: the loader's state read by the rest of the runtime.
#pragma once

// True for data files of version 15 and later (the current layout of the
// variable, function and code chunks).
extern bool g_NewCodeLayout;
