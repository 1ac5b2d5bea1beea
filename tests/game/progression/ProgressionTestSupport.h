// What the progression tests share: the real game started in the process
// on the entity tests' screen state (bus messages recorded) with a save
// folder the test owns, and short ways to call the progression scripts and
// read the save record.
#pragma once
#include "game/entities/EntitiesTestSupport.h"
#include "progression/Progression.h"
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace progressiontest {

using entitiestest::Messages;
using entitiestest::Script;
using testsupport::GameHarness;
using zk::Value;

// A fresh folder below the system's temporary folder, removed afterwards,
// with the save tests' file helpers.
struct TempDir {
    testsupport::TempDir folder{"zentrik-progression"};
    std::string path = folder.String();
    std::string File(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(File(name), std::ios::binary) << text; }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
};

inline std::string StartSetting() { return entitiestest::StartState({.step = false, .room = -1}); }

// A value as JSON-like text with numbers as %g, whatever their kind:
// "[0,5]", "12.3", "true".
inline std::string Show(GameHarness& game, const Value& v) {
    if (v.Kind() == KIND_NUMBER || v.Kind() == KIND_INT64 || v.Kind() == KIND_INT32 || v.Kind() == KIND_REF) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v.Real());
        return text;
    }
    if (v.Kind() == KIND_ARRAY) {
        std::string out = "[";
        const int32_t n = game.Call("array_length", {v}).Int();
        for (int32_t i = 0; i < n; ++i) out += (i ? "," : "") + Show(game, zk::At(v, i));
        return out + "]";
    }
    return entitiestest::Text(game.Call("json_stringify", {v}));
}
inline std::string Json(GameHarness& game, const Value& holder, const char* name) {
    return Show(game, game.Member(holder, name));
}
// The value stored in a global array, so that the collector keeps it
// while frames run; returned.
inline Value Keep(GameHarness& game, const Value& value) {
    Value kept = game.Global("testProgressionKeep");
    if (kept.Kind() != KIND_ARRAY) kept = zk::NewArray();
    zk::Store(kept, game.Call("array_length", {kept}).Int(), value);
    game.SetGlobal("testProgressionKeep", kept);
    return value;
}
// record.SaveToFile() (or with the notify flag), record.LoadFromFile().
void SaveRecord(const Value& record);
void SaveRecord(const Value& record, bool notify);
void LoadRecord(const Value& record);
inline Value Save(GameHarness& game) { return game.Global("saveData"); }
inline void SetJson(GameHarness& game, const Value& holder, const char* name, const char* json) {
    entitiestest::Set(game, holder, name, game.Call("json_parse", {Value::String(json)}));
}
inline size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace progressiontest
