// The interpreter's test harness: code entries written in the assembler's
// text, packed into a game data file, loaded by the loader and run by the
// interpreter entry; a run reports its result's kind and text, or the
// message of the error it raised.
#pragma once
#include "Code/Code_Main.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/VM_Exec.h"
#include "Code/VM_ExecException.h"
#include "Code/Code_Function.h"
#include "Instance/Instance_Object.h"
#include "Pack_Assembler.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_BuiltIn.h"
#include "runtime/Files/Runner/Runner_FormTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vmtest {

// A code object of a code entry for one run, off the global list. The
// index's bit 31, which keeps it off, also marks a constructor's code: these
// are none.
struct DetachedCode : CCode {
    explicit DetachedCode(int32_t index) : CCode(index | static_cast<int32_t>(CODE_INDEX_DETACHED_BIT), false) {
        m_flags &= ~CODE_FLAG_CONSTRUCTOR;
    }
};

// What a run gave: the result's kind name and text, or "error: <message>".
struct Outcome {
    std::string kind;
    std::string text;
};

inline std::string KindName(const RValue& v) {
    switch (KindOf(v)) {
    case KIND_NUMBER: return "real";
    case KIND_STRING: return "string";
    case KIND_ARRAY: return "array";
    case KIND_UNDEFINED: return "undefined";
    case KIND_OBJECT: return "struct";
    case KIND_INT32: return "int32";
    case KIND_INT64: return "int64";
    case KIND_BOOL: return "bool";
    case KIND_PTR: return "ptr";
    default: return "kind " + std::to_string(KindOf(v));
    }
}

inline std::string TextOf(const RValue& v) {
    char text[64];
    switch (KindOf(v)) {
    case KIND_NUMBER:
    case KIND_BOOL: std::snprintf(text, sizeof text, "%.17g", v.val); return text;
    case KIND_INT32: return std::to_string(v.v32);
    case KIND_INT64: return std::to_string(v.v64);
    case KIND_STRING: return v.pRefString && v.pRefString->m_text ? v.pRefString->m_text : "";
    default: return "";
    }
}

class Harness : public formtest::LoaderTest {
protected:
    void SetUp() override {
        formtest::LoaderTest::SetUp();
        // The argument and instance built-in variables.
        Variable_BuiltIn_Init();
        // Slots an earlier test's game looked up by name are not this game's.
        VM_ForgetCachedSlots();
    }
    void TearDown() override {
        // The scripts' code objects lie in this test's image.
        Script_Free();
        formtest::LoaderTest::TearDown();
    }
    // Adds a code entry (and, when named, a script of that name for calls).
    // Lines may be separated by "|".
    int32_t Add(const std::string& name, std::string text, bool script = false) {
        for (char& c : text)
            if (c == '|') c = '\n';
        int32_t index = -1;
        std::string error;
        Pack::AssembledLines lines;
        EXPECT_TRUE(Pack::Assemble(text, name, &m_game, &index, &error, &lines)) << error;
        if (!lines.words.empty() || !lines.source.empty()) m_lines[index] = lines;
        if (script) m_game.scripts.push_back({name, index});
        return index;
    }
    bool LoadGame() {
        if (!Load(formtest::Write(m_game)) || !Script_Prepare()) return false;
        m_loaded = true;
        return true;
    }
    // Runs a code entry; the result or the error's message.
    Outcome Run(int32_t index, CInstance* self = nullptr, std::vector<RValue> args = {}) {
        DetachedCode code(index);
        RValue result;
        RValue_SetUndefined(&result);
        Outcome outcome;
        try {
            VM_RunCode(&code, self, self, &result, nullptr, static_cast<int32_t>(args.size()),
                       args.empty() ? nullptr : args.data());
            outcome = {KindName(result), TextOf(result)};
        } catch (const QBZKCException& e) {
            outcome = {"error", e.Message()};
        }
        for (RValue& a : args) RValue_Free(&a);
        RValue_Free(&result);
        return outcome;
    }

    Pack::Game m_game;
    std::map<int32_t, Pack::AssembledLines> m_lines;
    bool m_loaded = false;
};

}  // namespace vmtest
