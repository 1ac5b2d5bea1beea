// The motion-planning built-ins of the game registrar: mp_linear_*,
// mp_potential_* and mp_grid_*.
#pragma once

// Declares the motion-planning handlers: steps and whole paths for self, and grids that are named
// by number and need no self except when instances are added.
struct RValue;
class CInstance;

// One parameter list serves all handlers, though many ignore self or other; the definitions must
// match it exactly, or the linker will not find the declared function.
#define GAME_PLANNING_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
GAME_PLANNING_BUILTIN(F_MpLinearStep);
GAME_PLANNING_BUILTIN(F_MpLinearStepObject);
GAME_PLANNING_BUILTIN(F_MpLinearPath);
GAME_PLANNING_BUILTIN(F_MpLinearPathObject);
GAME_PLANNING_BUILTIN(F_MpPotentialSettings);
GAME_PLANNING_BUILTIN(F_MpPotentialStep);
GAME_PLANNING_BUILTIN(F_MpPotentialStepObject);
GAME_PLANNING_BUILTIN(F_MpPotentialPath);
GAME_PLANNING_BUILTIN(F_MpPotentialPathObject);
GAME_PLANNING_BUILTIN(F_MpGridCreate);
GAME_PLANNING_BUILTIN(F_MpGridDestroy);
GAME_PLANNING_BUILTIN(F_MpGridClearAll);
GAME_PLANNING_BUILTIN(F_MpGridClearCell);
GAME_PLANNING_BUILTIN(F_MpGridClearRectangle);
GAME_PLANNING_BUILTIN(F_MpGridAddCell);
GAME_PLANNING_BUILTIN(F_MpGridGetCell);
GAME_PLANNING_BUILTIN(F_MpGridAddRectangle);
GAME_PLANNING_BUILTIN(F_MpGridAddInstances);
GAME_PLANNING_BUILTIN(F_MpGridPath);
GAME_PLANNING_BUILTIN(F_MpGridDraw);
GAME_PLANNING_BUILTIN(F_MpGridToDsGrid);
#undef GAME_PLANNING_BUILTIN
