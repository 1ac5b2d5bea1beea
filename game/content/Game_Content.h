// The game's content for the data file writer: its objects and rooms, with
// events and creation code bound to the compiled functions by code index.
#pragma once

namespace Pack {
struct Game;
}

// Adds the game's resources to the description. The compiled game must have
// been described first (code indices are known then).
void Game_AddContent(Pack::Game* game);
// Instead of the game's resources: one room holding the input probe, which
// reports the input it sees (the end-to-end tests of input playback).
void Game_AddInputProbe(Pack::Game* game);
// Instead of the game's resources: one room that exercises the room draw
// (views following an instance, a view surface, a Draw event, a sprite
// element, GUI shapes and script surfaces) for the headless capture test.
void Game_AddDrawProbe(Pack::Game* game);
// The three distance-field text programs, after the indexed shaders.
void Game_AddSDFShaders(Pack::Game* game);
// Instead of the game's resources: one room holding the text probe, which
// draws texts of every font source and reports each text's layout box (the
// end-to-end test of text drawing).
void Game_AddTextProbe(Pack::Game* game);
