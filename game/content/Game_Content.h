// The game's content for the data file writer.
#pragma once
#include <cstdint>
#include <string>

namespace Pack {
struct Game;
struct Content;
}  // namespace Pack

// The game's content source with its properties (Game_Content.def).
Pack::Content Game_Content();
// Checks the content source with the compiled game's event registrations and
// adds its assets to the description; false with a message naming the fault.
// The compiled game must have been described first (code indexes are known
// then).
bool Game_AddContent(Pack::Game* game, std::string* error);
// Puts the cheat object o_ArcadeCheats in the start-up room (a content for
// tests: its presence switches cheats on); false when the content lacks
// either.
bool Game_PlaceCheats(Pack::Content* content, std::string* error);
// "WxH", each side from 1 to 8192: the window size of Game_SetWindow; false
// for any other text.
bool Game_ParseWindow(const char* text, int32_t* width, int32_t* height);
// The content for another window (the display's size and shape the game
// lays itself out for): the rooms' ports take its size, as the runner fits
// the window to a room's ports when the room starts.
void Game_SetWindow(Pack::Content* content, int32_t width, int32_t height);
// Adds the content with the game's own events and room creation code.
bool Game_AddContentOf(const Pack::Content& content, Pack::Game* game, std::string* error);
// The sample game's content, checked with the sample's own events and added
// to the description like the game's.
bool Sample_AddContent(Pack::Game* game, std::string* error);
// The splash clips beside the data file, made from the content's splash logo.
void Game_AddSplashVideos(Pack::Content* content);
// The three distance-field text programs, after the indexed shaders.
void Game_AddSDFShaders(Pack::Game* game);
