// With blocks: which instances (or struct) a target designates, in which
// order a block visits them, and the entries through which compiled code and
// the interpreter's environment opcodes drive a block.
//
// Targets: undefined designates nothing; a struct or instance value
// designates that object; numbers, strings, int32, int64, bool and references
// are read as an int32: -1 and -6 self, -2 other, -3 every selectable
// instance of the current room, -4 noone, -5 global and -7 local (nothing),
// 0 to 99999 an object index (its instances and its descendants'), 100000
// and up an instance id. Any other kind raises "invalid with reference".
// A selectable instance is neither destroyed, deactivated nor dying.
//
// Compiled code: count = VM_WithBegin; when count > 0, run the body while
// VM_WithNext; then VM_WithEnd (also after a break); then WithIterator_Free
// on every way out of the block's scope.
#pragma once
#include <cstdint>

class CInstance;
struct RValue;
struct VMFrame;

// Numbers, strings, int32, int64, bool and references stand for an id (a
// with target, a -9 value, a -10 container); kind is without its upper marks.
bool VM_KindStandsForId(uint32_t kind);

// One with block of a compiled function, kept in its frame.
struct WithState {
    CInstance* m_savedSelf;
    CInstance* m_savedOther;
    // An empty entry, then the instances in gathering order; null when none.
    CInstance** m_list;
    // The entry of the instance being visited.
    CInstance** m_cursor;
};

// Saves self and other and designates the target's instances: -1 when the
// target designates nothing by keyword (undefined, noone, global, local), 0
// when it designates no instance now, else their number, with self on the
// first to visit (the last gathered: a block visits in reverse gathering
// order) and other on the saved self.
int32_t VM_WithBegin(WithState* state, CInstance** self, CInstance** other, const RValue* target);
// Moves self to the next instance; false when there is none (or no list).
bool VM_WithNext(WithState* state, CInstance** self);
// Frees the list and puts self and other back.
void VM_WithEnd(WithState* state, CInstance** self, CInstance** other);
// Frees the list when there is one; self and other stay as they are.
WithState* WithIterator_Free(WithState* state);

// ---------------------------------------------------------------------------
// The instance scratch list: one intrusive list through the instances' own
// link nodes, so that gathering an object's instances without duplicates
// allocates nothing. Main thread only; never used re-entrantly.

void InstanceScratchList_Clear();
// Appends the instance; one already on the list moves to its end.
void InstanceScratchList_Append(CInstance* instance);
int32_t InstanceScratchList_Count();
// Moves every instance of the list into the array in list order (each one
// becoming *current in turn) and returns the end of what was written.
CInstance** InstanceScratchList_Drain(CInstance** array, CInstance** current);

// ---------------------------------------------------------------------------
// The interpreter's environment push and pop. Their record lies on the
// interpreter's value stack, which grows downwards, as words from the top:
//   one instance        {0, saved other, saved self}
//   two instances       {second instance, 0, saved other, saved self}
//   three or more       {-1, cursor, array, saved other, saved self}
// Two instances are visited in gathering order, three or more in reverse.

using VMEnvWord = intptr_t;

// Push: the target is the top value; for -9 the value below it is the target.
// Writes the record below `top`, sets self and other, and returns the new
// top. *skip is set when no instance is designated (the record is then
// {0, saved other, saved self}). -7 and -5 raise the interpreter errors
// "Cannot use local in with statement" and "Cannot use global in with
// statement".
VMEnvWord* VM_EnvPush(VMFrame* frame, VMEnvWord* top, const RValue* target, const RValue* below, CInstance** self,
                      CInstance** other, bool* skip);
// Push of a struct or instance value as the single target; any other kind
// raises the interpreter error "FOo".
VMEnvWord* VM_EnvPushObject(VMFrame* frame, VMEnvWord* top, const RValue* value, CInstance** self,
                            CInstance** other, bool* skip);
// Pop at the end of the body: *again is set (with self on the next instance)
// while instances remain; otherwise the block ends, self and other are put
// back and the record is removed. With `leave` (leaving the block early) the
// block ends at once.
VMEnvWord* VM_EnvPop(VMEnvWord* top, bool leave, CInstance** self, CInstance** other, bool* again);
