// The game's content for the data file writer.
#pragma once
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
// Instead of the game's resources: one room holding the scene probe, whose
// Draw event draws a known scene with the drawing built-ins and reports what
// draw_getpixel reads (the end-to-end test of the drawing built-ins).
void Game_AddSceneProbe(Pack::Game* game);
// Instead of the game's resources: one room holding the extension probe,
// which calls the platform's extensions and logs their answers, with the
// extensions declared.
void Game_AddExtensionProbe(Pack::Game* game);
// Instead of the game's resources: one room holding the collision probe,
// whose scenes meet in the collision event phase and log each Collision
// event and every position frame by frame.
void Game_AddCollisionProbe(Pack::Game* game);
