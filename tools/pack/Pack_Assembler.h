// The bytecode assembler: the text form of bytecode (one instruction per line,
// labels, variables by target and name, functions by name, strings in double
// quotes) turned into a code entry of a game description, with the variable
// and function references the loader patches and the strings of the string
// table. docs/bytecode-assembler.md describes the text.
#pragma once
#include "Pack_Game.h"

#include <string>

namespace Pack {

// A code entry's line records and source text, for the debug file.
struct AssembledLines {
    std::vector<uint32_t> words;  // {code offset, source position} pairs
    std::string source;
};

// Assembles the text as a new code entry named `name` of the game: appends it
// to game->code (its index in *codeIndex), its references to game->variables
// and game->functions, its strings to game->strings, and its ".line" records
// and ".source" text to *lines when given. On a mistake: false, and *error
// names the line.
bool Assemble(const std::string& text, const std::string& name, Game* game, int32_t* codeIndex, std::string* error,
              AssembledLines* lines = nullptr);

// Adds the assembled lines of code entries to a debug file description.
void AddLines(int32_t codeIndex, const AssembledLines& lines, DebugInfo* info);

}  // namespace Pack
