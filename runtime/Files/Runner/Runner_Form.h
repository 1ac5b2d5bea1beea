// Loading the game data file: the container and its two passes, the header
// record, the binding of the compiled game and its code tables, and the
// start-up steps around the load. What the load leaves for the rest of the
// runtime to read is declared in Base/GameFile.h; the record layouts live in
// Base/Runner_FormLayout.h.
#pragma once
#include "Base/GameFile.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// The two passes.

// Header pass: the header record, the built-in table, the string, variable
// and code tables and the extensions. False when the file is damaged.
bool LoadGameHeader(uint8_t* fileBase, uint32_t size);
// Chunk pass: empties the asset tables, makes the global object, hands every
// chunk to its reader and binds the compiled game. False for a null image,
// an unrecognised chunk or a damaged file.
bool LoadGameChunks(uint8_t* fileBase, uint32_t size);

// Readers of this file's own chunks (chunk pass).
bool GEN8_Load(uint8_t* body, uint32_t size);

// ---------------------------------------------------------------------------
// Code tables and the binding of the compiled game.

bool VARI_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
bool VARI_LoadOld(uint8_t* body, uint32_t size, uint8_t* fileBase);
bool Code_Prepare(uint8_t* body, uint32_t ignored, uint8_t* fileBase);
// Drops what the prepare walk learnt of the bytecode (a new image is walked).
void Code_ForgetOperandMap();
bool FUNC_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
bool FUNC_LoadOld(uint8_t* body, uint32_t size, uint8_t* fileBase);

// The binding steps before and after the chunk walk.
void CompiledGame_BindGlobals();
void CompiledGame_Bind();

// ---------------------------------------------------------------------------
// Loading the game file and the start-up steps around it.

// Finds and reads the game file, "options.ini" and the debug file, and makes
// the compiled-game descriptor. Ends the program when no game file can be read.
int RunnerLoadGame();
// The chunk pass over the image RunnerLoadGame read.
bool LoadGameData();
// The graphics step of the start-up.
bool Graphics_InitStep();
// Prepares audio, the game, scripts, time lines, objects, rooms and sequences.
bool PrepareGame();
// Releases the image, the descriptor and the debug file (shutdown).
void ReleaseGameData();
// The platform's way to ask for a game file when none was named: none here.
const char* Platform_ChooseGameFile();

// Applies the options read from "options.ini".
void Options_ApplyIni(IniFile* ini);
// Allows again the orientations the options file's four flags allow.
void Options_RestoreOrientations();
void Options_ApplyIniStartup(IniFile* ini);
