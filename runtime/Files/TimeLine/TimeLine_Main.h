// The time-line table as the game data loader uses it.
#pragma once

// Deletes every time line and starts an empty manager (start of every chunk pass).
void TimeLine_ResetAll();
// Readies every time line's code; false stops the start-up.
bool TimeLine_Prepare();
// Deletes every time line at shutdown.
void TimeLine_FreeAll();
