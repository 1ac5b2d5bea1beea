// The allocator's failures raise runtime errors; the report, its box and the
// script exception that carries it belong to the full runtime, which this
// test executable does not link. Here a raised error ends the call with a
// plain exception and a shown one goes to the log.
#include "Code/VM_ExecError.h"

#include <stdexcept>

void RuntimeError_Raise(const char* message, bool, bool) { throw std::runtime_error(message ? message : ""); }
void RuntimeError_Show(const char* text, bool) { LogConsole.Output("%s\n", text ? text : ""); }
