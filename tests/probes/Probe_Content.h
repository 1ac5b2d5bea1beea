// The probe games: small games of one room each that the end-to-end tests
// pack (zentrik_probe_pack) and run (zentrik_probes, the runtime with the
// probes as its compiled game). Their records are built by hand; each
// object's event table comes from the events its code registers
// (ZK_EVENT(o_input_probe, Create)), joined by the object's name.
#pragma once
#include "Pack_Game.h"

#include <cstdint>
#include <string>

// An object named `name` with the events registered for it (the compiled
// game must have been described first, so that code indexes are known).
Pack::Object ProbeObject(const char* name, int32_t sprite = -1);

inline Pack::RoomInstance ProbePlace(int32_t id, int32_t object, int32_t x, int32_t y) {
    Pack::RoomInstance instance;
    instance.id = id;
    instance.object = object;
    instance.x = x;
    instance.y = y;
    return instance;
}

// Instead of a game's resources, each of these adds one probe's.
// The input probe reports the input it sees (the tests of input playback).
void Probe_AddInput(Pack::Game* game);
// The network probe opens a server and a UDP socket, connects, exchanges
// packets and logs its network events in order.
void Probe_AddNetwork(Pack::Game* game);
// The drawing probe exercises the room draw (views following an instance, a
// view surface, a Draw event, a sprite element, GUI shapes and script
// surfaces) for the headless capture test.
void Probe_AddDraw(Pack::Game* game);

// The layer-effects probe: a single-layer filter from a room record, a
// full-target filter named by its layer, and an effect struct that logs the
// calls it receives, for the headless capture test.
void Probe_AddFx(Pack::Game* game);
// The text probe draws texts of every font source and reports each text's
// layout box.
void Probe_AddText(Pack::Game* game);
// The scene probe's Draw event draws a known scene with the drawing
// built-ins and reports what draw_getpixel reads.
void Probe_AddScene(Pack::Game* game);
// The sprite-sequence probe: an instance whose sprite plays through its own
// sequence, for the headless capture.
void Probe_AddSequence(Pack::Game* game);
// The extension probe calls the platform's extensions and logs their
// answers, with the extensions declared.
void Probe_AddExtension(Pack::Game* game);
// The collision probe's scenes meet in the collision event phase and log
// each Collision event and every position frame by frame.
void Probe_AddCollision(Pack::Game* game);
// The physics probe's bodies fall in a physics room, left and entered again,
// and log their positions and Collision events with the contact points.
void Probe_AddPhysics(Pack::Game* game);
// The liquid probe pours particles into a container of fixtures beside
// jointed bodies, deletes a region, exports and draws the particles.
void Probe_AddLiquid(Pack::Game* game);
// The Other-events probe's movers leave and re-enter the room and its views
// (plain, turned and without a camera) and log each Outside Room, Intersect
// Boundary, Outside View and Intersect Boundary of View event.
void Probe_AddOther(Pack::Game* game);
// The particle probe: a particle system asset on a layer, script-made types
// and systems, and effects, all standing still, for the headless capture test.
void Probe_AddParticles(Pack::Game* game);
// The skeleton probe draws figures of the fixture skeleton posed, turned,
// coloured, with bounds and with blend modes.
void Probe_AddSkeleton(Pack::Game* game);
// The gallery: the game's own content with a room first in the order whose
// object shows the game's art and plays its music; false with the packing
// step's message when the content does not pack.
bool Probe_AddGallery(Pack::Game* game, std::string* error);

// The tween blade: the game's content with a room first in its order where
// one saw blade is moved across by a tween (Probe_Tween.cpp).
bool Probe_AddTweenBlade(Pack::Game* game, std::string* error);
// The blend blade: the same with a room where tweens blend a saw blade from
// red to blue and double its size while a path setter moves it along a path.
bool Probe_AddTweenBlend(Pack::Game* game, std::string* error);
// The rollback probes: a three-player sync test of managed players and
// shots over 600 frames; the same game copying a counter kept outside the
// managed state; two single-player games logging the managed-object
// refusals, the seed, the start event and the player instances.
void Probe_AddRollbackSync(Pack::Game* game);
void Probe_AddRollbackLeak(Pack::Game* game);
void Probe_AddRollbackEdge(Pack::Game* game);
// The patrol blades: the same with a room where four saw blades patrol,
// loop, bounce and wait out a delay, each by a tween of its x.
bool Probe_AddTweenPatrol(Pack::Game* game, std::string* error);
// The debug probe plays a stereo tone and pauses another, and reports every
// frame, for the overlay's end-to-end run under -debug.
void Probe_AddDebug(Pack::Game* game);
// The ease blade: the same with a room where a saw blade slides in on an
// overshooting ease, and a fourth animation curve; without the named curves,
// the game's three are renamed.
// A room named rm_tween_dotween makes the blade slide in through DoTween.
bool Probe_AddTweenEase(Pack::Game* game, bool namedCurves, std::string* error, const char* roomName = "rm_tween_ease");
