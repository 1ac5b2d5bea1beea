// Sleeping and the scheduler's resolution.
#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Function/Function_GameInstance.h"
#include "Base/Function_Result.h"
#include "Base/Run_Frame.h"

// Blocks the main thread for the milliseconds given (at most 3 s a call).
void F_Sleep(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const double millis = QBGetReal(argc, args, 0);
    if (!(millis > 0.0)) return;
    Timing_SleepFor(millis >= 3000.0 ? 3000000 : static_cast<int64_t>(millis * 1000.0), false);
}

// The scheduler's resolution cannot be changed on this platform.
void F_SchedulerResolutionSet(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_SchedulerResolutionGet(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetReal(result, -1.0); }
