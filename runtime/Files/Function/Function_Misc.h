// The miscellaneous built-ins' registrar: events and external calls, debug
// output, GIF capture, alarms, variables, structs and statics, the
// collector's switches, the clipboard, dates, game speed and extension
// queries.
#pragma once

// Registers the miscellaneous built-ins into the built-in table, in their order.
void Misc_InitFunctions();
