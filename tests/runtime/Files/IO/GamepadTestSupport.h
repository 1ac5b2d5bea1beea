// Gamepads for tests: controllers attached through SDL's virtual joystick
// API (no hardware), read by the real controller poll in process, and the
// "gamepad discovered" / "gamepad lost" events taken from the pending
// asynchronous events.
#pragma once
#include "IO/Gamepad_Class.h"
#include "IO/IO_Main.h"
#include "MainThread.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace padtest {

// The text or number under a key of a live map.
inline std::string MapText(int32_t map, const char* key) {
    CDS_Map* found = DS_MapGet(map);
    if (!found) return "?";
    RValue k;
    RValue_InitString(&k, key);
    CHashEntry* entry = found->Find(&k);
    RValue_Free(&k);
    if (!entry) return "?";
    if (KindOf(entry->m_value) == KIND_STRING)
        return entry->m_value.pRefString && entry->m_value.pRefString->m_text ? entry->m_value.pRefString->m_text : "";
    return std::to_string(static_cast<int64_t>(entry->m_value.val));
}

// Every pending system event as "event_type pad_index", in posting order;
// they are dropped afterwards.
inline std::vector<std::string> TakePadEvents() {
    static std::vector<std::string>* s_seen = nullptr;
    std::vector<std::string> seen;
    s_seen = &seen;
    Async_ForEachPending([](HTTP_REQ_CONTEXT* record) {
        auto* event = static_cast<AsyncEventRecord*>(record->m_pUserData);
        if (event && event->m_subtype == 75)
            s_seen->push_back(MapText(event->m_map, "event_type") + " " + MapText(event->m_map, "pad_index"));
    });
    s_seen = nullptr;
    Async_FreeAll();
    return seen;
}

// Virtual controllers. Start() readies SDL's joysticks, the input state and
// the five slots (as the runner's start-up does); Stop() undoes it.
struct VirtualPads {
    std::vector<SDL_Joystick*> sticks;

    void Start() {
        Thread_MarkMainThread();
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        GamepadList_SetPhysicalControllers(false);
        IO_Init();
    }
    void Stop() {
        if (g_GamepadCount > 0) Gamepad_Final();
        for (size_t i = 0; i < sticks.size(); ++i) Detach(static_cast<int>(i));
        sticks.clear();
        Async_FreeAll();
        DS_FreeAll();
        IO_Init();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // A controller (or, with controller false, a joystick SDL knows no
    // controller layout for); its number in attach order.
    int Attach(const char* name = "Virtual Pad", bool controller = true) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_WHEEL;
        desc.naxes = controller ? SDL_CONTROLLER_AXIS_MAX : 2;
        desc.nbuttons = controller ? SDL_CONTROLLER_BUTTON_MAX : 2;
        desc.name = name;
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(device, 0) << SDL_GetError();
        sticks.push_back(device >= 0 ? SDL_JoystickOpen(device) : nullptr);
        return static_cast<int>(sticks.size()) - 1;
    }
    void Detach(int pad) {
        SDL_Joystick* stick = sticks[static_cast<size_t>(pad)];
        if (!stick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(stick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(stick);
        sticks[static_cast<size_t>(pad)] = nullptr;
    }
    // Values as SDL's controller layout numbers them (the virtual device
    // lists its buttons and axes in that order).
    void Button(int pad, SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(sticks[static_cast<size_t>(pad)], button, down ? 1 : 0);
    }
    void Axis(int pad, SDL_GameControllerAxis axis, int16_t value) {
        SDL_JoystickSetVirtualAxis(sticks[static_cast<size_t>(pad)], axis, value);
    }
};

}  // namespace padtest
