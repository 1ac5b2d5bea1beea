// Motion-planning grids as the data-structure built-ins reach them.
#pragma once
#include <cstdint>

struct RValue;

// Fills the motion grid from the cells of the data-structure grid: with a
// function, a cell is blocked when the function (cell value, x, y) answers
// true; without one, a cell holding the number 0 is free and any other value
// blocked. Missing grids or different sizes are runtime errors naming
// ds_grid_to_mp_grid.
void MotionGrid_FromDsGrid(int32_t dsGrid, int32_t motionGrid, RValue* function);
