// The one FreeType library of the process, started by Font_Init.
#pragma once

struct FT_LibraryRec_;

// Null while FreeType could not be started.
FT_LibraryRec_* Font_FreeTypeLibrary();
