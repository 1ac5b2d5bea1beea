// The path table as the game data loader uses it.
#pragma once

// Deletes every path and empties the table (start of every chunk pass).
void Path_ResetAll();
// The same at shutdown.
void Path_FreeAll();
