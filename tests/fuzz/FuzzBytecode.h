// Shared by the bytecode fuzz target and its seed writer: how the input's
// bytes become code entries of a game data file. The input is up to
// kMaxEntries code entries, split at the 4-byte word kSeparator (at offsets
// that are multiples of 4); entry k is also script k (id 100000 + k). A call
// by id whose id is kFunctionMark + n calls the n-th name of kFunctions, and a
// variable operand whose slot bits are kVariableMark + n names the n-th of
// kVariables: the target makes them references the loader patches, as a
// written game has them. String operands index kStrings.
#pragma once
#include "Pack_Game.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

constexpr uint32_t kSeparator = 0x0C0DEC0Du;
constexpr size_t kMaxEntries = 4;
constexpr uint32_t kFunctionMark = 0xFFFFFF00u;
constexpr uint32_t kVariableMark = 0x07FFFF00u;
constexpr uint32_t kSlotBits = 0x07FFFFFFu;

inline const std::vector<std::string>& BytecodeStrings() {
    static const std::vector<std::string> strings = {"", "a", "5", "x", "0x10", "true", "hello world", "m"};
    return strings;
}
inline const std::vector<std::string>& BytecodeFunctions() {
    static const std::vector<std::string> names = {
        "@@try_hook@@", "@@try_unhook@@", "@@finish_catch@@", "@@finish_finally@@", "@@throw@@", "@@NewObject@@",
        "@@NewZKCArray@@", "method", "script_execute", "string", "string_length", "real", "max", "abs",
        "array_create", "array_length", "array_get", "is_callable", "typeof", "variable_instance_get",
        "array_foreach", "debug_event", "ds_map_create"};
    return names;
}
inline const std::vector<std::string>& BytecodeVariables() {
    static const std::vector<std::string> names = {"i", "s", "e", "k", "hp", "total", "x", "argument0", "argument1",
                                                   "argument", "argument_count"};
    return names;
}

inline uint32_t ReadWord(const std::vector<uint8_t>& code, size_t at) {
    uint32_t w;
    std::memcpy(&w, &code[at], 4);
    return w;
}
inline void WriteWord(std::vector<uint8_t>* code, size_t at, uint32_t w) { std::memcpy(&(*code)[at], &w, 4); }

// The instruction starts of a code, each with its word, as the interpreter
// walks it (a word with bit 30 is followed by the operand of its type1).
template <class Visit>
void ForEachInstruction(const std::vector<uint8_t>& code, Visit visit) {
    static const uint8_t kExtra[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t at = 0; at + 4 <= code.size();) {
        const uint32_t word = ReadWord(code, at);
        const size_t length = 4 + ((word & 0x40000000u) ? kExtra[(word >> 16) & 0xF] : 0);
        if (length > code.size() - at) return;
        visit(at, word);
        at += length;
    }
}

// True for an instruction whose operand is a variable reference the loader patches.
inline bool HasVariableOperand(uint32_t word) {
    const uint32_t handler = (word >> 24) & 0x1F, type = (word >> 16) & 0xF;
    if (!(word & 0x40000000u)) return false;
    return ((handler == 1 || handler == 2 || handler == 3) && type <= 7) || (handler == 0 && type == 5) ||
           (handler == 5 && (type == 2 || type == 5));
}
inline bool IsCallById(uint32_t word) {
    return ((word >> 24) & 0x1F) == 25 && ((word >> 16) & 0xF) == 2 && (word & 0x40000000u);
}

// The seed writer's side: an assembled game's code entries as one input,
// their function and variable references turned into marks.
inline std::vector<uint8_t> BytecodeInput(const Pack::Game& game) {
    std::vector<std::vector<uint8_t>> codes;
    for (const Pack::Code& c : game.code) codes.push_back(c.bytecode);
    auto indexOf = [](const std::vector<std::string>& names, const std::string& name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<uint32_t>(i);
        return 0xFFu;  // names nothing: the load refuses it
    };
    for (const Pack::Function& f : game.functions)
        for (const Pack::Reference& r : f.references)
            WriteWord(&codes[static_cast<size_t>(r.code)], r.offset + 4, kFunctionMark + indexOf(BytecodeFunctions(), f.name));
    for (const Pack::Variable& v : game.variables)
        for (const Pack::Reference& r : v.references) {
            std::vector<uint8_t>& code = codes[static_cast<size_t>(r.code)];
            const uint32_t word = ReadWord(code, r.offset + 4);
            WriteWord(&code, r.offset + 4, (word & ~kSlotBits) | (kVariableMark + indexOf(BytecodeVariables(), v.name)));
        }
    std::vector<uint8_t> input;
    for (size_t k = 0; k < codes.size(); ++k) {
        if (k > 0) {
            input.resize(input.size() + 4);
            WriteWord(&input, input.size() - 4, kSeparator);
        }
        input.insert(input.end(), codes[k].begin(), codes[k].end());
    }
    return input;
}

// The target's side: the input as a game of its code entries, scripts s0 to
// s3, the marked references and the strings.
inline Pack::Game BytecodeGame(const uint8_t* data, size_t size) {
    Pack::Game game;
    game.strings = BytecodeStrings();
    std::vector<uint8_t> current;
    auto finish = [&] {
        Pack::Code code;
        code.name = "s" + std::to_string(game.code.size());
        code.bytecode = current;
        code.locals = 4;
        code.argumentWord = 2;
        game.scripts.push_back({code.name, static_cast<int32_t>(game.code.size())});
        game.code.push_back(code);
        current.clear();
    };
    for (size_t at = 0; at < size; at += 4) {
        uint32_t word = 0;
        std::memcpy(&word, data + at, size - at < 4 ? size - at : 4);
        if (size - at >= 4 && word == kSeparator && game.code.size() + 1 < kMaxEntries) {
            finish();
            continue;
        }
        current.insert(current.end(), data + at, data + (size - at < 4 ? size : at + 4));
    }
    finish();
    const auto& functions = BytecodeFunctions();
    const auto& variables = BytecodeVariables();
    std::vector<Pack::Function> calls(functions.size());
    std::vector<Pack::Variable> names(variables.size());
    for (size_t k = 0; k < game.code.size(); ++k) {
        const auto index = static_cast<int32_t>(k);
        ForEachInstruction(game.code[k].bytecode, [&](size_t at, uint32_t word) {
            if (!IsCallById(word) && !HasVariableOperand(word)) return;
            const uint32_t operand = ReadWord(game.code[k].bytecode, at + 4);  // inside: both have operand bytes
            if (IsCallById(word) && operand >= kFunctionMark && operand - kFunctionMark < functions.size())
                calls[operand - kFunctionMark].references.push_back({index, static_cast<uint32_t>(at)});
            const uint32_t slot = operand & kSlotBits;
            if (HasVariableOperand(word) && slot >= kVariableMark && slot - kVariableMark < variables.size())
                names[slot - kVariableMark].references.push_back({index, static_cast<uint32_t>(at)});
        });
    }
    for (size_t n = 0; n < functions.size(); ++n)
        if (!calls[n].references.empty()) game.functions.push_back({functions[n], calls[n].references});
    for (size_t n = 0; n < variables.size(); ++n)
        if (!names[n].references.empty())
            game.variables.push_back({variables[n], -1, static_cast<int32_t>(game.variables.size()), names[n].references});
    game.globalVariables = 0;
    game.instanceVariables = static_cast<int32_t>(game.variables.size());
    game.maxLocals = 4;
    return game;
}

}  // namespace fuzz
