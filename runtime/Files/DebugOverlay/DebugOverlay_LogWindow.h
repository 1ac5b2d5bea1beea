// The Log window's console commands: splitting a line, turning an argument
// into a value, running a command, and the completion candidates of a word.
#pragma once
#include <cstdint>
#include <vector>

struct RValue;

// Splits the line in place at whitespace outside double quotes; an argument
// in quotes loses them. Answers the arguments in order.
std::vector<char*> Console_Tokenise(char* line);
// "global" the global struct, an asset name its reference, "true"/"false"
// booleans, a whole number text a real, anything else a string; undefined
// for null.
void Console_ParseArgument(RValue* out, const char* text);
// Runs a command: a function or script is called with the parsed arguments
// and its result printed (unless quiet); a built-in variable's value is
// printed; anything else prints the unknown-command line.
void Console_Execute(int32_t argc, char** argv, bool quiet);
// Every built-in function, built-in variable, object and data-file string
// containing the word; those beginning with it first, then shorter first.
void Console_FindCandidates(std::vector<const char*>* candidates, const char* word);
