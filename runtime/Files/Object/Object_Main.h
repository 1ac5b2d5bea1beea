// The object table as the game data loader uses it.
#pragma once

// Empties the object table (start of every chunk pass).
void Object_ResetAll();
// Readies every object's event code; false stops the start-up.
bool Object_Prepare();
