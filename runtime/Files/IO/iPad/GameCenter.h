// The local Game Center service's store in the save area.
#pragma once
#include <string>

// The save-area file of the saved game of that name (the name encoded, so
// that it stays inside the service's folder).
std::string GameCenter_SavedGameFile(const std::string& name);
