// The game's options (the OPTN chunk).
#pragma once

// Puts every option back to its default (start of every chunk pass).
void Option_SetDefaults();
