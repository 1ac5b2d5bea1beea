// Stands in until motion planning exists: there is no motion grid, so every
// destination is refused as the real check refuses a missing one.
#include "Motion/Motion_Grid.h"

#include "Code/VM_ExecError.h"

void MotionGrid_FromDsGrid(int32_t, int32_t, RValue*) {
    RuntimeError_Printf("ds_grid_to_mp_grid :: Invalid source or destination grid");
}
