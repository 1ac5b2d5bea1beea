// Virtual keys: the table of 128 slots, the per-frame hit test of this
// frame's touch points, drawing over the frame, and the saved-game block.
//
// Every slot can register a touch: the pressed mask has one bit per slot
// (128 bits), so the last slot is as live as the first.
//
// Sections: the table; the per-frame step; drawing; saved games; the
// built-ins' work.
#include "IO/IO_VirtualKeys.h"

#include "Buffer/IBuffer.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Debug/Debug_Overlay.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"
#include "MemoryManager.h"
#include "Run/Run_GUI.h"
#include "Base/GameFile.h"

#include <bitset>
#include <cstring>

namespace {

using KeyMask = std::bitset<VIRTUAL_KEY_COUNT>;

// The pressed mask has to outlive a frame because the step finds presses and releases by comparing
// two masks. While slots is null there is no table, and the functions below test for that before
// touching it.
struct VirtualKeyTable {
    VirtualKey* slots = nullptr;
    KeyMask previous;  // the pressed mask of the previous frame; kept across rooms
};
VirtualKeyTable s_keys;

// A handle is the slot index plus one, so 0 is never valid: handle 1 names slot 0 and handle 128
// names slot 127.
bool IsHandle(int32_t handle) { return handle >= 1 && handle <= VIRTUAL_KEY_COUNT; }

}  // namespace

// ---------------------------------------------------------------------------
// The table

VirtualKey* IO_VirtualKeys() { return s_keys.slots; }

// Calling this again reuses the block and empties it. Each slot gets its own index back after the
// memset, and clearing the previous mask means that the next step compares against no keys held.
void IO_VirtualKeysAllocate() {
    if (s_keys.slots == nullptr)
        s_keys.slots = static_cast<VirtualKey*>(
            MemoryManager::Alloc(sizeof(VirtualKey) * VIRTUAL_KEY_COUNT, __FILE__, __LINE__, true));
    std::memset(s_keys.slots, 0, sizeof(VirtualKey) * VIRTUAL_KEY_COUNT);
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i) s_keys.slots[i].slot = static_cast<int16_t>(i);
    s_keys.previous.reset();
}

void IO_VirtualKeysFree() {
    MemoryManager::Free(s_keys.slots);
    s_keys.slots = nullptr;
    s_keys.previous.reset();
}

void IO_VirtualKeysClearAll() {
    if (s_keys.slots == nullptr) return;
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i) s_keys.slots[i].flags = 0;
}

// Takes the lowest free slot. The flags are assigned rather than or-ed, so a shown bit left by an
// earlier use is dropped; the rectangle and key stay stale until the caller fills them in.
int32_t IO_VirtualKeyAlloc() {
    if (s_keys.slots == nullptr) return -1;
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i) {
        if (s_keys.slots[i].flags & VIRTUAL_KEY_IN_USE) continue;
        s_keys.slots[i].flags = VIRTUAL_KEY_IN_USE;
        return i;
    }
    return -1;
}

void IO_VirtualKeyFree(int32_t slot) {
    if (s_keys.slots != nullptr && slot >= 0 && slot < VIRTUAL_KEY_COUNT) s_keys.slots[slot].flags = 0;
}

// ---------------------------------------------------------------------------
// The per-frame step

void IO_UpdateVirtualKeys() {
    if (s_keys.slots == nullptr) return;
    const float* m = GUI_WindowToGUIMatrix();
    KeyMask mask;
    for (TouchPoint& point : g_TouchPoints) {
        if ((point.flags & TOUCH_RECORD) == 0) continue;
        const float x = static_cast<float>(point.x), y = static_cast<float>(point.y);
        // The matrix is column-major, with the translation in elements 12 and 13. The cast
        // truncates toward zero before the hit test, so 99.9 becomes 99 and still hits a key whose
        // right edge is 100.
        const int32_t gx = static_cast<int32_t>(m[0] * x + m[4] * y + m[12]);
        const int32_t gy = static_cast<int32_t>(m[1] * x + m[5] * y + m[13]);
        for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i) {
            const VirtualKey& k = s_keys.slots[i];
            // Right and bottom are exclusive: a key at left 10 with width 20 covers 10 to 29, so a
            // neighbour starting at 30 never shares a pixel. The search goes on after a hit, so
            // overlapping keys are all pressed by one touch.
            if ((k.flags & VIRTUAL_KEY_IN_USE) && k.left <= gx && gx < k.right && k.top <= gy && gy < k.bottom)
                mask.set(static_cast<size_t>(i));
        }
        // The point is used up here. Touch_Poll fills the list from the front and does not clear
        // the entries beyond its last one, so a lifted touch would otherwise keep its key down.
        point.flags = 0;
    }
    InputState& s = IO_State;
    // A set bit means the slot went down or up since the last step. A key touched for two frames
    // gives keyDown and keyPressed in the first, keyDown alone in the second, and keyReleased in
    // the third.
    const KeyMask changed = mask ^ s_keys.previous;
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i) {
        const VirtualKey& k = s_keys.slots[i];
        // The key code indexes the input tables directly, and it can come from a caller or a saved
        // block, so values outside the table are skipped here.
        if (!(k.flags & VIRTUAL_KEY_IN_USE) || k.key == 0 || k.key < 0 || k.key >= IO_KEY_COUNT) continue;
        const bool now = mask.test(static_cast<size_t>(i));
        const bool edge = changed.test(static_cast<size_t>(i));
        // Neither down nor changed: the tables stay as a hardware key left them.
        if (now) {
            s.keyDown[k.key] = 1;
            if (edge) s.keyPressed[k.key] = 1;
        } else if (edge) {
            s.keyDown[k.key] = 0;
            s.keyReleased[k.key] = 1;
        }
    }
    // The whole mask is stored, including slots skipped above, so the next comparison covers every
    // slot.
    s_keys.previous = mask;
}

// ---------------------------------------------------------------------------
// Drawing

void IO_DrawVirtualKeys() {
    if (s_keys.slots == nullptr) return;
    int32_t shown = 0;
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        if (s_keys.slots[i].flags & VIRTUAL_KEY_SHOWN) ++shown;
    if (shown == 0) return;

    const float windowW = static_cast<float>(g_WindowWidth), windowH = static_cast<float>(g_WindowHeight);
    // A GUI size of zero or less counts as unset, and the window size takes its place, which also
    // keeps the divisions below away from zero.
    const float guiW = GUI_GetWidth() > 0 ? static_cast<float>(GUI_GetWidth()) : windowW;
    const float guiH = GUI_GetHeight() > 0 ? static_cast<float>(GUI_GetHeight()) : windowH;
    DebugText_BeginDraw();
    // Each shown key takes six vertices. The count above and the loop below must use the same flag
    // test, or the loop would write more or fewer vertices than were reserved.
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutTextured, shown * 6));
    int32_t ox = 0, oy = 0;
    AppSurface_GetOffsets(&ox, &oy);
    // Scales GUI units into the window area inside the offsets. With a GUI width of 640, a window
    // width of 1280 and ox 100, 0 maps to 100 and 640 maps to 1180.
    auto toX = [&](int32_t u) { return static_cast<float>(u) / guiW * (windowW - 2.0f * ox) + ox; };
    auto toY = [&](int32_t w) { return static_cast<float>(w) / guiH * (windowH - 2.0f * oy) + oy; };
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT && v != nullptr; ++i) {
        const VirtualKey& k = s_keys.slots[i];
        if (!(k.flags & VIRTUAL_KEY_SHOWN)) continue;
        const float l = toX(k.left), r = toX(k.right), t = toY(k.top), b = toY(k.bottom);
        const float corners[6][2] = {{l, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, t}};
        for (const auto& c : corners) *v++ = Vertex24{c[0], c[1], 0.5f, 0xffffffffu, 0.0f, 0.0f};
    }
    DebugText_EndDraw();
}

// ---------------------------------------------------------------------------
// Saved games

namespace {

bool Put(IBuffer* buffer, int32_t type, int32_t value) {
    RValue v{};
    v.val = value;
    v.kind = KIND_NUMBER;
    return buffer->Write(type, &v) == 0;
}

bool Get(IBuffer* buffer, int32_t type, int32_t* out) {
    RValue v{};
    if (buffer->Read(type, &v) != 0) return false;
    *out = static_cast<int32_t>(RValue_ToReal(&v));
    return true;
}

}  // namespace

// The block is the id, the slot count, then for each slot two 16-bit and ten 32-bit values.
// IO_ReadVirtualKeys depends on this exact order.
bool IO_SaveVirtualKeys(IBuffer* buffer) {
    bool ok = Put(buffer, BUFFER_S32, VIRTUAL_KEY_BLOCK_ID);
    // Put stands before the && so that it runs even after a failure; the result only remembers
    // that something failed.
    ok = Put(buffer, BUFFER_S32, VIRTUAL_KEY_COUNT) && ok;
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i) {
        VirtualKey k{};
        k.slot = static_cast<int16_t>(i);
        // Without a table, empty slots are written, so the block keeps its layout.
        if (s_keys.slots != nullptr) k = s_keys.slots[i];
        ok = Put(buffer, BUFFER_S16, k.flags) && ok;
        ok = Put(buffer, BUFFER_S16, k.slot) && ok;
        for (int32_t value : {k.left, k.top, k.right, k.bottom, k.width, k.height, k.unused[0], k.unused[1], k.key,
                              k.button})
            ok = Put(buffer, BUFFER_S32, value) && ok;
    }
    return ok;
}

// Fills the caller's array, which must hold VIRTUAL_KEY_COUNT entries, and leaves the live table
// alone. After a false return the array may be unset or partly filled and must not be applied.
bool IO_ReadVirtualKeys(IBuffer* buffer, VirtualKey* loaded) {
    int32_t id = 0, count = 0;
    if (!Get(buffer, BUFFER_S32, &id) || id != VIRTUAL_KEY_BLOCK_ID) return false;
    if (!Get(buffer, BUFFER_S32, &count) || count < 0 || count > VIRTUAL_KEY_COUNT || s_keys.slots == nullptr)
        return false;
    // Slots past the block's count keep what the table holds.
    std::memcpy(loaded, s_keys.slots, sizeof(VirtualKey) * VIRTUAL_KEY_COUNT);
    for (int32_t i = 0; i < count; ++i) {
        int32_t flags = 0, slot = 0;
        int32_t values[10];
        bool ok = Get(buffer, BUFFER_S16, &flags) && Get(buffer, BUFFER_S16, &slot);
        for (int32_t& value : values) ok = ok && Get(buffer, BUFFER_S32, &value);
        if (!ok) return false;
        VirtualKey& k = loaded[i];
        k.flags = static_cast<int16_t>(flags & (VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN));
        // The slot index belongs to the position, whatever the block says.
        k.slot = static_cast<int16_t>(i);
        k.left = values[0];
        k.top = values[1];
        k.right = values[2];
        k.bottom = values[3];
        k.width = values[4];
        k.height = values[5];
        // Values 6 and 7 are read only to keep the position in the block.
        k.unused[0] = k.unused[1] = 0;
        k.key = values[8];
        k.button = values[9];
    }
    return true;
}

void IO_ApplyVirtualKeys(const VirtualKey* loaded) {
    if (s_keys.slots != nullptr) std::memcpy(s_keys.slots, loaded, sizeof(VirtualKey) * VIRTUAL_KEY_COUNT);
}

bool IO_LoadVirtualKeys(IBuffer* buffer) {
    // The block is read whole into a copy; the table changes only once every
    // slot has been read.
    VirtualKey loaded[VIRTUAL_KEY_COUNT];
    if (!IO_ReadVirtualKeys(buffer, loaded)) return false;
    IO_ApplyVirtualKeys(loaded);
    return true;
}

// ---------------------------------------------------------------------------
// The built-ins' work

int32_t VirtualKey_Add(int32_t x, int32_t y, int32_t width, int32_t height, int32_t key) {
    const int32_t slot = IO_VirtualKeyAlloc();
    if (slot < 0) return -1;
    VirtualKey& k = s_keys.slots[slot];
    k.flags = VIRTUAL_KEY_IN_USE;
    k.left = x;
    k.top = y;
    // right = left + width, wrapping on 32 bits as the stored ints do.
    k.right = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(width));
    k.bottom = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(height));
    k.width = width;
    k.height = height;
    k.unused[0] = k.unused[1] = 0;
    k.key = key;
    k.button = 0;
    // Callers get the slot plus one, which VirtualKey_Delete and VirtualKey_Show turn back into an
    // index.
    return slot + 1;
}

void VirtualKey_Delete(int32_t handle) {
    if (!IsHandle(handle)) {
        RuntimeError_Printf("Illegal virtual key handle");
        return;
    }
    IO_VirtualKeyFree(handle - 1);
}

void VirtualKey_Show(int32_t handle, bool shown) {
    if (!IsHandle(handle)) {
        RuntimeError_Printf("Illegal virtual key handle");
        return;
    }
    if (s_keys.slots == nullptr) return;
    VirtualKey& k = s_keys.slots[handle - 1];
    // Only the drawing changes: the hit test looks at the in-use bit, so a hidden key still
    // answers touches.
    k.flags = static_cast<int16_t>(shown ? (k.flags | VIRTUAL_KEY_SHOWN) : (k.flags & ~VIRTUAL_KEY_SHOWN));
}
