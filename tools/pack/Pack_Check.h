// Loading a game data file with the runtime's own loader, to tell whether it
// is sound.
#pragma once
#include <cstdint>
#include <string>

namespace Pack {

// Runs the runtime's header pass and chunk pass over the image (which they
// patch in place). False with the loader's message when the file is damaged.
bool CheckGameFile(uint8_t* image, uint32_t size, std::string* error);

}  // namespace Pack
