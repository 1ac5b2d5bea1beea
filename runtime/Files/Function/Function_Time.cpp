// The time-source and timed-call built-ins: each reads its arguments, calls
// the time-source module (TimeLine/TimeSource.h) and turns the answer into a
// script value. The module prints its own console lines and raises the
// validation errors.
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Run/Run_Registrars.h"
#include "TimeLine/TimeSource.h"

#include <limits>

namespace {

// Reads one argument as a time-source reference. The existence query below does not use it,
// because it passes a different last value to QBGetRefChecked.
int32_t SourceArg(int argc, RValue* args, int index) {
    return QBGetRefChecked(argc, args, index, REFTYPE_TIME_SOURCE, nullptr, 1, 0);
}

// A real, or undefined for the module's -1.
void SetRealOrUndefined(RValue& result, double value) {
    // The comparison is exact, so -1 can never reach the script as a number through this helper,
    // while -0.5 would.
    if (value == -1) {
        // The old result is released first, because setting the kind would otherwise drop whatever
        // it held.
        RValue_Free(&result);
        RValue_SetUndefined(&result);
    } else {
        Result_SetReal(result, value);
    }
}

// The shared layout of create and reconfigure: (source or parent, period,
// units, callback, [arguments], [repetitions = 1], [expiry type = 1]).
struct SourceArgs {
    // The parent when creating, the source itself when reconfiguring.
    int32_t node;
    double period;
    int32_t units;
    // This pointer and the next point into the caller's args array, so the struct must not outlive
    // the built-in call.
    const RValue* callback;
    // Null when the script gave fewer than five arguments.
    const RValue* arguments;
    int64_t repetitions;
    int32_t expiryType;
};

// Fills out only when the count is right. On false the error has been raised and the fields are
// unset, so the caller must return without reading them.
bool ReadSourceArgs(int argc, RValue* args, const char* countError, SourceArgs* out) {
    if (argc < 4 || argc > 7) {
        // The text is passed as data for "%s", so a percent sign in it could not be taken as a
        // format.
        RuntimeError_Printf("%s", countError);
        return false;
    }
    out->node = SourceArg(argc, args, 0);
    out->period = QBGetReal(argc, args, 1);
    out->units = QBGetInt32(argc, args, 2);
    out->callback = &args[3];
    // Optional arguments are positional: with five given, the argument array is read, repetitions
    // is 1 and the expiry type is TIMESOURCE_EXPIRY_AFTER.
    out->arguments = argc >= 5 ? &args[4] : nullptr;
    out->repetitions = argc >= 6 ? QBGetInt64(argc, args, 5) : 1;
    out->expiryType = argc >= 7 ? QBGetInt32(argc, args, 6) : TIMESOURCE_EXPIRY_AFTER;
    return true;
}

double SecondsBpm(double x) { return x > 0 ? 60.0 / x : std::numeric_limits<double>::infinity(); }

#define TIME_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args)

TIME_BUILTIN(F_TimeSourceCreate) {
    SourceArgs a;
    if (!ReadSourceArgs(argc, args, "time_source_create: 4-7 arguments are required", &a)) return;
    // The module's parameter order differs from the script's: units come second and period last.
    const int32_t index =
        TimeSource_Create(a.node, a.units, a.callback, a.arguments, a.repetitions, a.expiryType, a.period);
    Result_SetRef(result, REFTYPE_TIME_SOURCE, index);
}

TIME_BUILTIN(F_TimeSourceDestroy) {
    const int32_t index = SourceArg(argc, args, 0);
    // The count is tested first, so an omitted second argument is never read and counts as false.
    if (argc > 1 && QBGetBool(argc, args, 1))
        TimeSource_DestroyTree(index);
    else
        TimeSource_Destroy(index);
}

TIME_BUILTIN(F_TimeSourceStart) { TimeSource_Start(SourceArg(argc, args, 0)); }
TIME_BUILTIN(F_TimeSourceStop) { TimeSource_Stop(SourceArg(argc, args, 0)); }
TIME_BUILTIN(F_TimeSourcePause) { TimeSource_Pause(SourceArg(argc, args, 0)); }
TIME_BUILTIN(F_TimeSourceResume) { TimeSource_Resume(SourceArg(argc, args, 0)); }
TIME_BUILTIN(F_TimeSourceReset) { TimeSource_Reset(SourceArg(argc, args, 0)); }

TIME_BUILTIN(F_TimeSourceReconfigure) {
    SourceArgs a;
    if (!ReadSourceArgs(argc, args, "time_source_reconfigure: 4-7 arguments are required", &a)) return;
    // Same order as in TimeSource_Create. No result is set.
    TimeSource_Reconfigure(a.node, a.units, a.callback, a.arguments, a.repetitions, a.expiryType, a.period);
}

TIME_BUILTIN(F_TimeSourceGetPeriod) { SetRealOrUndefined(result, TimeSource_GetPeriod(SourceArg(argc, args, 0))); }
TIME_BUILTIN(F_TimeSourceGetRepsCompleted) {
    // The count is widened to double so that the module's -1 is recognised and becomes undefined.
    SetRealOrUndefined(result, static_cast<double>(TimeSource_GetRepsCompleted(SourceArg(argc, args, 0))));
}
TIME_BUILTIN(F_TimeSourceGetRepsRemaining) {
    SetRealOrUndefined(result, static_cast<double>(TimeSource_GetRepsRemaining(SourceArg(argc, args, 0))));
}
// Units, like the state below, go out unfiltered: a -1 would stay a number here.
TIME_BUILTIN(F_TimeSourceGetUnits) { Result_SetReal(result, TimeSource_GetUnits(SourceArg(argc, args, 0))); }
TIME_BUILTIN(F_TimeSourceGetTimeRemaining) {
    SetRealOrUndefined(result, TimeSource_GetTimeRemaining(SourceArg(argc, args, 0)));
}
TIME_BUILTIN(F_TimeSourceGetState) { Result_SetReal(result, TimeSource_GetState(SourceArg(argc, args, 0))); }
// The parent is returned as a plain number, not as a typed reference like the one
// time_source_create gives.
TIME_BUILTIN(F_TimeSourceGetParent) { SetRealOrUndefined(result, TimeSource_GetParent(SourceArg(argc, args, 0))); }

TIME_BUILTIN(F_TimeSourceGetChildren) {
    const std::vector<CTimeSource*>* children = TimeSource_GetChildren(SourceArg(argc, args, 0));
    // A null list leaves result as it was, whereas an empty list gives an empty array.
    if (!children) return;
    RValueArray* array = Array_New(static_cast<int32_t>(children->size()));
    for (size_t i = 0; i < children->size(); ++i) {
        RValue* cell = &array->m_pArray[i];
        // Each child is stored as its index in a plain number cell, in the order of the module's
        // list.
        cell->val = (*children)[i]->m_index;
        cell->flags = 0;
        cell->kind = KIND_NUMBER;
    }
    Array_SetResult(result, array);
}

TIME_BUILTIN(F_TimeSourceExists) {
    Result_SetBool(result, TimeSource_Exists(QBGetRefChecked(argc, args, 0, REFTYPE_TIME_SOURCE, nullptr, 1, 1)));
}

TIME_BUILTIN(F_TimeSecondsToBpm) { Result_SetReal(result, SecondsBpm(QBGetReal(argc, args, 0))); }
TIME_BUILTIN(F_TimeBpmToSeconds) { Result_SetReal(result, SecondsBpm(QBGetReal(argc, args, 0))); }

// call_later(period, units, callback, [loop = false])
TIME_BUILTIN(F_CallLater) {
    // Checked before args[2] is used below, since the callback is passed on by address.
    if (argc < 3) {
        RuntimeError_Printf("call_later: 3-4 arguments are required");
        return;
    }
    const double period = QBGetReal(argc, args, 0);
    const int32_t units = QBGetInt32(argc, args, 1);
    // An absent fourth argument is not read and means a single call.
    const bool loop = argc >= 4 && QBGetBool(argc, args, 3);
    const int32_t index = TimeSource_CallLater(units, &args[2], loop, period);
    // A negative index must not be encoded as a reference, so failure is answered with the plain
    // number -1.
    if (index < 0)
        Result_SetReal(result, -1);
    else
        Result_SetRef(result, REFTYPE_TIME_SOURCE, index);
}

// Takes the reference that call_later returned, so it is read like any other time source.
TIME_BUILTIN(F_CallCancel) { TimeSource_CancelCall(SourceArg(argc, args, 0)); }

#undef TIME_BUILTIN

}  // namespace

// A count of -1 marks the built-ins with optional arguments, which look at argc themselves; the
// others are entered with their fixed count.
void Time_InitFunctions() {
    RegisterBuiltinFunction("time_source_create", F_TimeSourceCreate, -1);
    RegisterBuiltinFunction("time_source_destroy", F_TimeSourceDestroy, -1);
    RegisterBuiltinFunction("time_source_start", F_TimeSourceStart, 1);
    RegisterBuiltinFunction("time_source_stop", F_TimeSourceStop, 1);
    RegisterBuiltinFunction("time_source_pause", F_TimeSourcePause, 1);
    RegisterBuiltinFunction("time_source_resume", F_TimeSourceResume, 1);
    RegisterBuiltinFunction("time_source_reset", F_TimeSourceReset, 1);
    RegisterBuiltinFunction("time_source_reconfigure", F_TimeSourceReconfigure, -1);
    RegisterBuiltinFunction("time_source_get_period", F_TimeSourceGetPeriod, 1);
    RegisterBuiltinFunction("time_source_get_reps_completed", F_TimeSourceGetRepsCompleted, 1);
    RegisterBuiltinFunction("time_source_get_reps_remaining", F_TimeSourceGetRepsRemaining, 1);
    RegisterBuiltinFunction("time_source_get_units", F_TimeSourceGetUnits, 1);
    RegisterBuiltinFunction("time_source_get_time_remaining", F_TimeSourceGetTimeRemaining, 1);
    RegisterBuiltinFunction("time_source_get_state", F_TimeSourceGetState, 1);
    RegisterBuiltinFunction("time_source_get_parent", F_TimeSourceGetParent, 1);
    RegisterBuiltinFunction("time_source_get_children", F_TimeSourceGetChildren, 1);
    RegisterBuiltinFunction("time_source_exists", F_TimeSourceExists, 1);
    RegisterBuiltinFunction("time_seconds_to_bpm", F_TimeSecondsToBpm, 1);
    RegisterBuiltinFunction("time_bpm_to_seconds", F_TimeBpmToSeconds, 1);
    RegisterBuiltinFunction("call_later", F_CallLater, -1);
    RegisterBuiltinFunction("call_cancel", F_CallCancel, 1);
}
