// Loading the game data file: the loader's state read by the rest of the runtime.
#pragma once

class CObjectBase;

// True for data files of version 15 and later (the current layout of the
// variable, function and code chunks).
extern bool g_NewCodeLayout;

// The global object: the self and other of global code, owner of the global
// variables. Made by the chunk pass; null before the game data loads.
extern CObjectBase* g_pGlobal;
