// Virtual keys: screen rectangles in GUI coordinates that act as keyboard
// keys while a touch lies inside them. Once per frame the input update
// hit-tests this frame's touch points against them; shown keys are drawn as
// white rectangles over the finished frame. The table is emptied at the end
// of every room and travels with saved games. Main thread only.
#pragma once
#include <cstdint>

class IBuffer;

constexpr int32_t VIRTUAL_KEY_COUNT = 128;
// Flags of a slot.
constexpr int16_t VIRTUAL_KEY_IN_USE = 1;
constexpr int16_t VIRTUAL_KEY_SHOWN = 2;
// The first value of a saved block.
constexpr int32_t VIRTUAL_KEY_BLOCK_ID = 852;

struct VirtualKey {
    int16_t flags;
    int16_t slot;  // the slot's own index, set at allocation
    int32_t left, top, right, bottom;  // GUI coordinates; right and bottom exclusive
    int32_t width, height;
    int32_t unused[2];  // always 0
    int32_t key;        // 0: no key
    int32_t button;     // always 0
};

// The table (null before IO_Init and after IO_End).
VirtualKey* IO_VirtualKeys();
// The lowest free slot, marked in use; -1 when all are taken.
int32_t IO_VirtualKeyAlloc();
void IO_VirtualKeyFree(int32_t slot);
// Draws the shown keys over the frame (the main-loop frame, after the body).
void IO_DrawVirtualKeys();
// The table as one block of the buffer's typed writes (false when a write
// did not fit); reading checks the whole block before anything changes,
// false (table untouched) when damaged.
bool IO_SaveVirtualKeys(IBuffer* buffer);
bool IO_LoadVirtualKeys(IBuffer* buffer);
// The two halves of a load: the block read into `loaded` (VIRTUAL_KEY_COUNT
// slots; false when damaged or before IO_Init), then the table replaced.
bool IO_ReadVirtualKeys(IBuffer* buffer, VirtualKey* loaded);
void IO_ApplyVirtualKeys(const VirtualKey* loaded);

// The built-ins' work: a handle is slot + 1.
int32_t VirtualKey_Add(int32_t x, int32_t y, int32_t width, int32_t height, int32_t key);
void VirtualKey_Delete(int32_t handle);
void VirtualKey_Show(int32_t handle, bool shown);

// The virtual key table: made at input start, freed at its end, emptied, and
// this frame's key states set from the pointers over the keys.
void IO_VirtualKeysAllocate();
void IO_VirtualKeysFree();
void IO_VirtualKeysClearAll();
void IO_UpdateVirtualKeys();
