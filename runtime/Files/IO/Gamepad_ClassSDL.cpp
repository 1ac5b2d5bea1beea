// The platform's controller list on SDL2: every joystick SDL lists, in SDL's
// device order (headless, only its virtual joysticks). A joystick SDL knows
// as a game controller is opened as one and read as an extended gamepad; any
// other is listed without a profile. The only file that sees SDL's headers.
//
// SDL's own joystick events are switched off: the poll updates the devices
// itself once a frame, so a reading is the state at that moment whether or
// not a window pumps events.
#include "IO/Gamepad_Class.h"

#include "Base/Debug_Console.h"

#include <SDL.h>

#include <vector>

namespace {

struct ListedController {
    SDL_JoystickID id;
    SDL_GameController* controller;  // null for a joystick without a profile
    SDL_Joystick* joystick;          // the controller's, or owned when it has none
    bool pauseHandler;
    int32_t playerIndex;
    bool startWasDown;
};

struct ControllerList {
    bool open = false;
    bool physical = false;
    std::vector<ListedController> listed;
    std::vector<ListedController> scratch;
};
ControllerList s_list;

void CloseController(ListedController& entry) {
    if (entry.controller) SDL_GameControllerClose(entry.controller);
    else if (entry.joystick) SDL_JoystickClose(entry.joystick);
    entry.controller = nullptr;
    entry.joystick = nullptr;
}

bool OpenController(int32_t deviceIndex, ListedController* entry) {
    *entry = ListedController{};
    entry->id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    entry->playerIndex = -1;
    if (SDL_IsGameController(deviceIndex)) {
        entry->controller = SDL_GameControllerOpen(deviceIndex);
        if (entry->controller) entry->joystick = SDL_GameControllerGetJoystick(entry->controller);
    } else {
        entry->joystick = SDL_JoystickOpen(deviceIndex);
    }
    return entry->joystick != nullptr;
}

float Stick(SDL_GameController* c, SDL_GameControllerAxis axis) {
    const float v = static_cast<float>(SDL_GameControllerGetAxis(c, axis)) / 32767.0f;
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

float Trigger(SDL_GameController* c, SDL_GameControllerAxis axis) {
    const float v = static_cast<float>(SDL_GameControllerGetAxis(c, axis)) / 32767.0f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

bool Down(SDL_GameController* c, SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(c, button) != 0;
}

// The pause handler's side: the start button going down.
void CheckPause(ListedController& entry) {
    if (!entry.controller) return;
    const bool down = Down(entry.controller, SDL_CONTROLLER_BUTTON_START);
    if (entry.pauseHandler && down && !entry.startWasDown) Gamepad_OnControllerPaused(entry.playerIndex);
    entry.startWasDown = down;
}

}  // namespace

void GamepadList_SetPhysicalControllers(bool listed) { s_list.physical = listed; }

void GamepadList_Open() {
    if (s_list.open) return;
    // Headless runs read no device of the machine, so SDL need not scan for
    // them; and they have no window with the focus, without which SDL would
    // drop every controller's input.
    if (!s_list.physical) {
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        LogConsole.Output("Game controllers are unavailable: %s\n", SDL_GetError());
        return;
    }
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
    s_list.open = true;
}

void GamepadList_Close() {
    if (!s_list.open) return;
    for (ListedController& entry : s_list.listed) CloseController(entry);
    s_list.listed.clear();
    s_list.open = false;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int32_t GamepadList_Refresh() {
    if (!s_list.open) return 0;
    // The devices SDL lists now, in its order, keeping those already open.
    std::vector<ListedController>& next = s_list.scratch;
    next.clear();
    const int32_t devices = SDL_NumJoysticks();
    for (int32_t i = 0; i < devices; ++i) {
        if (!s_list.physical && !SDL_JoystickIsVirtual(i)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool kept = false;
        for (ListedController& entry : s_list.listed) {
            if (entry.joystick && entry.id == id) {
                next.push_back(entry);
                entry.joystick = nullptr;
                entry.controller = nullptr;
                kept = true;
                break;
            }
        }
        ListedController opened;
        if (!kept && OpenController(i, &opened)) next.push_back(opened);
    }
    for (ListedController& entry : s_list.listed) CloseController(entry);
    s_list.listed.swap(next);
    next.clear();

    SDL_GameControllerUpdate();
    // A device that went away during the update is gone from this frame on.
    size_t kept = 0;
    for (size_t i = 0; i < s_list.listed.size(); ++i) {
        ListedController& entry = s_list.listed[i];
        if (!SDL_JoystickGetAttached(entry.joystick)) {
            CloseController(entry);
            continue;
        }
        CheckPause(entry);
        s_list.listed[kept++] = entry;
    }
    s_list.listed.resize(kept);
    return static_cast<int32_t>(s_list.listed.size());
}

bool GamepadList_Read(int32_t position, GamepadControllerReading* r) {
    if (position < 0 || static_cast<size_t>(position) >= s_list.listed.size()) return false;
    const ListedController& entry = s_list.listed[static_cast<size_t>(position)];
    *r = GamepadControllerReading{};
    r->id = entry.id;
    r->hasPauseHandler = entry.pauseHandler;
    SDL_GameController* c = entry.controller;
    if (c == nullptr) {
        r->profile = GAMEPAD_KIND_NONE;
        r->name = SDL_JoystickName(entry.joystick);
        return true;
    }
    r->profile = GAMEPAD_KIND_EXTENDED;
    r->name = SDL_GameControllerName(c);
    auto digital = [c](SDL_GameControllerButton button, float* value, bool* pressed) {
        *pressed = Down(c, button);
        *value = *pressed ? 1.0f : 0.0f;
    };
    digital(SDL_CONTROLLER_BUTTON_A, &r->a, &r->aPressed);
    digital(SDL_CONTROLLER_BUTTON_B, &r->b, &r->bPressed);
    digital(SDL_CONTROLLER_BUTTON_X, &r->x, &r->xPressed);
    digital(SDL_CONTROLLER_BUTTON_Y, &r->y, &r->yPressed);
    digital(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, &r->leftShoulder, &r->leftShoulderPressed);
    digital(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, &r->rightShoulder, &r->rightShoulderPressed);
    digital(SDL_CONTROLLER_BUTTON_DPAD_UP, &r->up, &r->upPressed);
    digital(SDL_CONTROLLER_BUTTON_DPAD_DOWN, &r->down, &r->downPressed);
    digital(SDL_CONTROLLER_BUTTON_DPAD_LEFT, &r->left, &r->leftPressed);
    digital(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, &r->right, &r->rightPressed);
    r->leftTrigger = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    r->rightTrigger = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    r->menu = Down(c, SDL_CONTROLLER_BUTTON_START) ? 1.0f : 0.0f;
    r->hasOptions = SDL_GameControllerHasButton(c, SDL_CONTROLLER_BUTTON_BACK) == SDL_TRUE;
    r->options = Down(c, SDL_CONTROLLER_BUTTON_BACK) ? 1.0f : 0.0f;
    r->hasLeftThumbstickButton = SDL_GameControllerHasButton(c, SDL_CONTROLLER_BUTTON_LEFTSTICK) == SDL_TRUE;
    r->leftThumbstickButton = Down(c, SDL_CONTROLLER_BUTTON_LEFTSTICK) ? 1.0f : 0.0f;
    r->hasRightThumbstickButton = SDL_GameControllerHasButton(c, SDL_CONTROLLER_BUTTON_RIGHTSTICK) == SDL_TRUE;
    r->rightThumbstickButton = Down(c, SDL_CONTROLLER_BUTTON_RIGHTSTICK) ? 1.0f : 0.0f;
    // SDL's vertical axes already grow downwards, as the engine's do.
    r->leftX = Stick(c, SDL_CONTROLLER_AXIS_LEFTX);
    r->leftY = Stick(c, SDL_CONTROLLER_AXIS_LEFTY);
    r->rightX = Stick(c, SDL_CONTROLLER_AXIS_RIGHTX);
    r->rightY = Stick(c, SDL_CONTROLLER_AXIS_RIGHTY);
    return true;
}

void GamepadList_InstallPauseHandler(int32_t position, int32_t playerIndex) {
    if (position < 0 || static_cast<size_t>(position) >= s_list.listed.size()) return;
    ListedController& entry = s_list.listed[static_cast<size_t>(position)];
    entry.pauseHandler = true;
    entry.playerIndex = playerIndex;
    SDL_JoystickSetPlayerIndex(entry.joystick, playerIndex);
}
