// Rollback inputs: which live inputs a rollback game packs (the input
// definition: labels with key codes, each code packed in its own width), the
// bit packing of the local player's record, the per-player tables the
// synchronised inputs are split into, and the struct rollback_get_input
// answers. Mock definitions let other players of a local sync test follow
// devices of this machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CObjectBase;

struct RollbackInputEntry {
    std::string label;
    int32_t key = 0;
};

// Packed widths of the codes that are not one bit wide.
extern int32_t g_RollbackAxisBits;     // gamepad axes (9)
extern int32_t g_RollbackTriggerBits;  // gamepad triggers (8)
extern int32_t g_RollbackWindowBits;   // window coordinates (14)

// Width in bits of a key code's packed value.
int32_t Rollback_InputWidth(int32_t key);
// Bit packing: position p is bit p % 8 of byte p / 8; a value's most
// significant bit goes first. Writes and reads stay within length bytes.
void Rollback_PackBits(uint8_t* bytes, int32_t length, int32_t position, int32_t width, uint32_t value);
uint32_t Rollback_UnpackBits(const uint8_t* bytes, int32_t length, int32_t position, int32_t width);

// Replaces the definition from a struct's members (a real or an array of
// reals each). The new definition is built aside and installed whole: after
// an error the previous definition and input size stay.
void Rollback_DefineInputs(CObjectBase* definition);
void Rollback_DefineMockInputs(int32_t player, CObjectBase* definition);
// The twelve default keys when no definition was given.
void Rollback_DefaultInputs();
int32_t Rollback_GetInputSize();
const std::vector<RollbackInputEntry>& Rollback_GetInputDefinition();

void Rollback_ResizeInputTables(int32_t players);
int32_t Rollback_GetInputPlayers();
// The local record packed from the live input.
const std::vector<uint8_t>& Rollback_PackLocalInput();
std::vector<uint8_t>& Rollback_GetCurrentInputBlock();
// Per-player current and previous records from the two blocks; then the
// current block becomes the previous one.
void Rollback_SplitInputs();
// The struct of a player's input values (with mocks: live devices for the
// labels of the player's mock definition).
CObjectBase* Rollback_GetPlayerInput(int32_t player, bool withMocks);
// Leaving a game: the mocks and per-player records go; the definition, the
// local record and the blocks stay.
void Rollback_ClearInputTables();
