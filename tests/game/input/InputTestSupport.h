// What the input tests share: a started game with its input manager, method
// calls by name, the logical buttons' answers as one line of text, and
// playback files written by zentrik-input, and a virtual game controller.
#pragma once
#include "game/support/GameHarness.h"

#include "BuildPaths.h"
#include "support/TempDir.h"

#include "Code/VM_ExecCall.h"
#include "Code/ZK_Kit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace inputtest {

using testsupport::GameHarness;
using zk::Value;

// A variable name the compiled game declares.
inline const zk::VariableName* Name(const char* name) {
    for (zk::VariableName* v = zk::VariableName::UserList().first; v; v = v->m_next)
        if (std::strcmp(v->Name(), name) == 0) return v;
    return nullptr;
}

// target.name(args...) on a struct or instance value (a struct's shared
// methods are found on its type).
inline Value Method(GameHarness& game, const Value& target, const char* name, std::initializer_list<Value> args = {}) {
    const zk::VariableName* variable = Name(name);
    Value callee = variable ? Value(zk::On(target)[*variable]) : game.Member(target, name);
    std::vector<Value> values(args);
    std::vector<RValue*> pointers;
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    CInstance* self = target.Kind() == KIND_OBJECT ? zk::AsInstance(target.pObj) : Instance_FindByIdOrObject(target.Int());
    CallMethodValue(self, nullptr, &result, static_cast<int32_t>(pointers.size()), &callee, pointers.data());
    return result;
}

// A compiled script called with no self.
inline Value Script(CompiledScriptFunction script, std::initializer_list<Value> args = {}) {
    std::vector<Value> values(args);
    std::vector<RValue*> pointers;
    for (Value& v : values) pointers.push_back(&v);
    Value result = Value::Undefined();
    script(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
    return result;
}

// The text of a string value ("" for other kinds).
inline std::string Text(const RValue& value) {
    if (KindOf(value) != KIND_STRING || !value.pRefString || !value.pRefString->m_text) return "";
    return value.pRefString->m_text;
}

inline void Set(GameHarness& game, const Value& holder, const char* name, const Value& value) {
    game.Call("variable_struct_set", {holder, Value::String(name), value});
}

inline Value Pair(double a, double b) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, a);
    zk::Store(pair, 1, b);
    return pair;
}

inline const char* const kButtonNames[] = {"left", "right", "up", "down", "jump",
                                           "select", "pause", "quit", "includeinrandom", "any"};

// Each logical button that answers anything, as "name:HPR" (held,
// pressed, released; '-' for false), in the order the maps define them.
inline std::string Buttons(GameHarness& game) {
    Value manager = game.Global("inputManager");
    std::string out;
    for (const char* name : kButtonNames) {
        std::string flags = "---";
        if (Method(game, manager, "CheckButton", {Value::String(name)})) flags[0] = 'H';
        if (Method(game, manager, "CheckButtonPressed", {Value::String(name)})) flags[1] = 'P';
        if (Method(game, manager, "CheckButtonReleased", {Value::String(name)})) flags[2] = 'R';
        if (flags == "---") continue;
        if (!out.empty()) out += ' ';
        out += std::string(name) + ":" + flags;
    }
    return out;
}

// How often `what` occurs in the text.
inline size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A file's whole content.
inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The members of one compact JSON line, sorted ({""} when the text is not
// one line in braces without spaces): a writer's member order is its own.
inline std::set<std::string> JsonMembers(const std::string& text) {
    if (text.size() < 2 || text.front() != '{' || text.back() != '}' ||
        text.find_first_of(" \n\r\t") != std::string::npos)
        return {""};
    std::set<std::string> members;
    std::stringstream body(text.substr(1, text.size() - 2));
    for (std::string member; std::getline(body, member, ',');) members.insert(member);
    return members;
}

// A button layout file as a reset writes it.
inline constexpr char kDefaultLayoutFile[] =
    R"({"buttonYOffset":0.0,"buttonXOffset":-1.0,"buttonArrowXOffset":0.0,)"
    R"("buttonJumpXOffset":0.0,"buttonSize":1.0,"buttonSpace":0.0})";

// A playback file made from the input script by zentrik-input, in the folder.
inline std::string Playback(const testsupport::TempDir& dir, const std::string& script) {
    const std::string text = dir.String() + "/input.txt", file = dir.String() + "/input.rec";
    std::ofstream(text) << script;
    const std::string command = std::string(ZENTRIK_INPUT_TOOL) + " " + text + " -o " + file + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << script;
    return file;
}

// A virtual controller with SDL's controller layout, attached until
// destroyed or detached.
class Pad {
public:
    explicit Pad(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(device, 0) << SDL_GetError();
        m_stick = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    }
    ~Pad() { Detach(); }
    void Button(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(m_stick, button, down); }
    void Detach() {
        if (!m_stick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_stick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(m_stick);
        m_stick = nullptr;
    }

private:
    SDL_Joystick* m_stick = nullptr;
};

}  // namespace inputtest
