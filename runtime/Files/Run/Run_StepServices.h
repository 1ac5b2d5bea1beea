// Services of other subsystems that the game step calls (for the step files
// only).
#pragma once
#include <cstdint>

class CRoom;

// Input phases.
void HandleKeyboard();
void HandleMouse();
// Position-driven Other events: outside room, boundary and views.
void HandleOther();
// Collision events.
void HandleCollision();
// Sequences: step events of the room's sequences, their update and the
// sprite messages collected by image animation.
void SequenceManager_DispatchEvent(CRoom* room, int32_t type, int32_t subtype);
void SequenceManager_Update(CRoom* room);
void Sequence_DispatchSpriteMessages();
void Sequence_ClearMessages();
// Networking: socket polling.
void Network_Poll();
// Layer effects step, automatically updated particle systems.
void LayerEffects_Step();
void ParticleSystem_UpdateAll();
// Audio housekeeping after each phase.
void Audio_Housekeeping();
