// Shared by the files of the global registrar.
#pragma once
#include <cstdint>
#include <string>

struct RValue;
struct RefString;

namespace globalvars {
void SetReal(RValue* out, double value);
void SetString(RValue* out, const char* text);
void SetRef(RValue* out, int32_t type, int32_t index);
void SetShared(RValue* out, RefString* text);
// A number written to a setter, rounded to the nearest integer (ties to even).
int32_t Rounded(const RValue* value);
// Keeps a string value's shared text (a non-string keeps nothing).
void KeepShared(RefString** slot, const RValue* value);
std::string WithSlash(const char* text);
}  // namespace globalvars

// Registers the global variables from instance_count to audio_bus_main, in order.
void Variable_Global_RegisterRoomAndRest();
