// What the library's public units share beyond the system unit's header:
// the event numbers they raise, a few value tests, the start-up guard of a
// public function, the playing test of a state and the target a record holds.
#pragma once
#include "tween/Tween.h"

#include <initializer_list>

namespace tween::unit {

// Event numbers the public units raise.
inline constexpr double kEventFinish = 1;
inline constexpr double kEventStop = 2;
inline constexpr double kEventPause = 3;
inline constexpr double kEventResume = 4;
inline constexpr double kEventReverse = 6;
inline constexpr double kEventStopDelay = 7;
inline constexpr double kEventPauseDelay = 8;
inline constexpr double kEventResumeDelay = 9;

inline bool IsMethod(const RValue& value) {
    return KindOf(value) == KIND_OBJECT && value.pObj && ObjectBase_GetObjectKind(value.pObj) == OBJECT_KIND_METHOD;
}
inline bool IsUndefined(const RValue& value) { return KindOf(value) == KIND_UNDEFINED; }

// static _ = first(); — a public function's start-up guard: `first` runs on
// the function's first call only.
inline void StartOnce(const zk::Call& fn, const zk::Code& code, const zk::VariableName& guard,
                      CompiledScriptFunction first) {
    const zk::Statics statics = zk::StaticsOf(code);
    if (zk::Value(statics[guard]).Kind() == KIND_UNSET) statics[guard] = fn.call(first);
}

// A unit's global code: each function, as an unbound method value, in the
// global variable of its own name (the code's name without "zkc_Script_").
void BindGlobals(const zk::Call& fn, std::initializer_list<const zk::Code*> functions);

// The playing test of a state: a struct, or real(state) >= 0.
bool IsPlayingState(const zk::Call& fn, const zk::Value& state);
// The target a record holds as the processing takes it: a weak reference's
// struct, anything else as it is.
zk::Value TargetOfHeld(const zk::Value& held);

}  // namespace tween::unit
