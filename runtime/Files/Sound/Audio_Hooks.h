// The engine's side of the mixer library's hook tables: its allocator, files,
// mutexes and threads lent to the library at start-up.
#pragma once

// Hands the four tables to the library in order; a refused table is reported
// as the runtime error that names it, and the next table is still offered.
void Audio_InstallLibraryHooks();
