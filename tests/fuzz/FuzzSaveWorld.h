// The running game the saved-game fuzz target loads into and its seed writer
// saves from: two persistent rooms of two objects each, with a tilemap, a
// background, sprites on an asset layer, an instance layer and a view with
// its camera, loaded from a writer-made data file and started in its first
// room. Loading, saving and the frame's room switch run as in a game.
#pragma once
#include <cstdint>
#include <string>

namespace fuzz {

// Writes, loads and starts the game; false (with a line on stderr) when any
// step fails. Once per process.
bool SaveWorld_Start();
// Ends the game and releases everything it loaded (at the process's end).
void SaveWorld_End();
// The whole state saved into a new buffer, as bytes.
std::string SaveWorld_Save();
// The bytes queued with game_load_buffer's queue and applied as the next
// frame applies them, then the frame's room switch; true when applied.
bool SaveWorld_Load(const std::string& bytes);

}  // namespace fuzz
