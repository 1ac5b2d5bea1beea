// Argument getters: every built-in reads its arguments through these. Each
// takes the built-in's argument count and array and a 0-based index; an index
// outside the arguments reads as undefined. A getter accepts a fixed set of
// kinds and converts them; any other kind raises a runtime error naming the
// running built-in, the argument number and the kind. While errors are silent
// the getter returns its failure value instead.
#pragma once
#include <cstdint>

struct RValue;
struct RValueArray;
class CObjectBase;
class CInstance;

// The argument itself (undefined when outside the arguments), for built-ins
// that look at its kind before converting it.
const RValue* QBGetArgument(int argc, const RValue* args, int index);
int32_t QBGetInt32(int argc, const RValue* args, int index);
uint32_t QBGetUint32(int argc, const RValue* args, int index);
int64_t QBGetInt64(int argc, const RValue* args, int index);
double QBGetReal(int argc, const RValue* args, int index);
float QBGetFloat(int argc, const RValue* args, int index);
bool QBGetBool(int argc, const RValue* args, int index);
// A pointer argument only.
void* QBGetPtr(int argc, const RValue* args, int index);
// A number, pointer or integer as a 64-bit word; -1 on failure.
int64_t QBGetPtrOrInt(int argc, const RValue* args, int index);
// An array argument; with refuseImmutable an immutable array is refused.
RValueArray* QBGetArray(int argc, const RValue* args, int index, bool refuseImmutable);
// A struct (or method) object, never an instance.
CObjectBase* QBGetStruct(int argc, const RValue* args, int index);

// The index of a reference of the wanted type, or a plain number read as by
// QBGetInt32. Undefined, objects and references of another type are refused:
// -1, silently when bit 0 of quiet is set.
int32_t QBGetRefValue(int argc, const RValue* args, int index, int32_t wantedType, int32_t quiet);
// QBGetRefValue, then (unless bit 0 of skipCheck is set) the index must lie in
// 0 to tableSize - 1 and, when a table is given, name a non-null entry.
int32_t QBGetRef(int argc, const RValue* args, int index, int32_t wantedType, int32_t tableSize,
                 const void* const* table, int32_t skipCheck, int32_t quiet);
// QBGetRefValue, then (unless there is no test or bit 0 of skipCheck is set)
// isValid must accept the index.
int32_t QBGetRefChecked(int argc, const RValue* args, int index, int32_t wantedType, bool (*isValid)(int32_t),
                        int32_t skipCheck, int32_t quiet);

// Raises an error unless self is an instance; answers whether it is.
bool CheckInstanceContext(CInstance* self);
