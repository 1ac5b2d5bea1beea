// Writing a game to disk: the data file and the files beside it.
#pragma once
#include <string>

namespace Pack {

struct Game;

// Writes the game data file to `path` and, beside it, the audio group files
// audiogroup<N>.dat of the groups after the first, the page files of pages
// kept outside the data file, the Ogg files of streamed sounds, when the
// game declares extension classes "options.ini", and the game's bundle files
// (its texts). Each file is written whole
// (a temporary file renamed over the target). False with a message naming
// the file that could not be written.
bool WriteGameFiles(const Game& game, const std::string& path, std::string* error);

}  // namespace Pack
