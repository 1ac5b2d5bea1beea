// The loaded game file as the rest of the runtime reads it: the image and its
// bounds, the header record's fields, the string, code and texture tables,
// the global object, the debug file and the options read at start-up, and
// the load errors. Runner (Runner_Form*.cpp) loads and fills it.
#pragma once
#include <cstdint>

class CObjectBase;
struct CompiledGameDescriptor;

// ---------------------------------------------------------------------------
// The loaded image. Records and texts are used in place for the whole run.

extern uint8_t* g_pGameFileBase;  // offsets resolve against this; 0 means none
extern uint8_t* g_pGameFileEnd;   // base + size
extern uint32_t g_GameFileSize;

// True when the pointer lies inside the loaded image.
bool GameData_Contains(const void* pointer);

// The data-file version (byte 1 of the header body) and the flag derived from
// it: true for version 15 and later (the current layout of the variable,
// function and code chunks).
extern int32_t g_GameFileVersion;
extern bool g_NewCodeLayout;

// Header record and what was read from it.
extern uint8_t* g_pGEN8;                // header body, null before the header pass
extern bool g_GEN8Loaded;               // set by the chunk pass's header reader
extern uint8_t g_DebuggerEventsOff;     // nonzero: built-ins send no debugger events
extern const char* g_pGameFileName;     // file name text of the header (in the image)
extern char* g_pConfigName;             // managed copy; "Default" when none
extern char* g_pProjectName;            // managed copy; empty when none
extern const char* g_pDisplayName;      // "Made with Zentrik" when none
extern int32_t g_InitialWindowWidth;
extern int32_t g_InitialWindowHeight;
extern uint32_t g_InitialDisplayFlags;
extern int32_t g_WindowWidth;           // the current window size, set from the header
extern int32_t g_WindowHeight;
extern uint32_t g_GameId;
extern uint8_t g_GameGuid[16];
extern int64_t g_FeatureMask;           // -1 before version 12
extern int64_t g_HeaderWord104;
extern uint32_t g_HeaderWord120;
extern uint32_t g_HeaderWord124;
extern double g_GameSpeed;              // frames per second from the header (version 14 on)
// Set by the command line: "-inawindow" clears bit 0 of the display flags,
// "-steam" keeps the native extension built-ins unregistered.
extern bool g_RunInAWindow;
extern bool g_SteamOptionSet;
extern bool g_NoNativeExtensions;  // display flags bit 12 or "-steam"

// String table (STRG): count and the offset array.
extern uint32_t g_StringCount;
extern const uint8_t* g_pStringOffsets;
// The text of string i, null out of range.
const char* GameFile_GetString(uint32_t index);

// Code table (CODE). With a compiled game bound, its entries run where the
// compiled game has no function; the code count is the larger of the two.
extern bool g_CodeChunkPresent;
extern int32_t g_CodeCount;
extern const uint8_t* g_pCodeOffsets;
// Entries of the file's code table (0 without one).
extern int32_t g_CodeTableCount;

// Global-initialisation code list (GLOB) and game-end code list (ZKEN).
extern int32_t g_GlobalInitCount;
extern const int32_t* g_pGlobalInitCodes;  // may be unaligned: read with GameFile_ListEntry
extern int32_t g_GameEndCount;             // -1 after the game-end code has run
extern const int32_t* g_pGameEndCodes;
// Entry i of a GLOB or ZKEN list.
int32_t GameFile_ListEntry(const int32_t* list, int32_t index);

// Feature names (FEAT): an array of text pointers (null for offset 0).
extern uint32_t g_FeatureCount;
extern const char** g_ppFeatureNames;

// Texture page entry list (TPAG body) and the TXTR record-to-texture table.
extern const uint8_t* g_pTPAGList;
extern uint32_t g_TPAGSize;
extern int32_t* g_pTextureIds;
extern uint32_t g_TextureIdCount;

// ---------------------------------------------------------------------------
// Errors. A damaged file is never read outside its image: the pass that
// meets the damage stops with one message naming it and reports failure.

// The first problem met since the last GameFile_ClearError, or null.
const char* GameFile_GetError();
// Problems reported since start-up; a reader met damage when it changed.
uint32_t GameFile_ErrorCount();
void GameFile_ClearError();
// Records a problem (only the first one is kept) and writes it to the system log.
void GameFile_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------
// The global object: the self and other of global code, owner of the global
// variables. Made by the chunk pass; null before the game data loads.
extern CObjectBase* g_pGlobal;
// From the VARI chunk: global count, instance count, most locals of any code.
extern int32_t g_VariGlobalCount;
extern int32_t g_VariInstanceCount;
extern int32_t g_VariMaxLocals;
// The compiled game of this program (null when there is none), made by
// RunnerLoadGame.
extern CompiledGameDescriptor* g_pCompiledGame;
// The game file name from the command line, replaced by the resolved path.
extern char* g_pGameFilePath;
// Derived once from the game file's path: up to and including its last
// separator; empty when it has none (or only a leading one).
extern char* g_pWorkingDirectory;

// The debug record of a code index, null when the debug file has none.
const uint8_t* DebugInfo_GetRecord(int32_t codeIndex);
// The source text of a code index from the debug file, null when none.
const char* DebugInfo_GetSource(int32_t codeIndex);
// The whole debug file as read at start-up (null and 0 when there is none).
const uint8_t* DebugInfo_GetFile(int32_t* length);
// Name i of the debug file's instance-name table (the rooms' instance
// creation code, in order across all rooms); null when the table has no
// such entry or its text lies outside the file.
const char* DebugInfo_GetInstanceName(uint32_t index);
// Count and entries of the debug file's instance-name table.
extern uint32_t g_DebugInstanceCount;
extern const uint8_t* g_pDebugInstances;
// Options from "options.ini".
class IniFile;
extern IniFile* g_pOptionsIni;
extern int32_t g_SplashTimeMicros;  // 500000 unless the options file says otherwise
extern bool g_DebugSwitch;
extern uint32_t g_RuntimeDebugFlags;
extern bool g_TraceSwitch;
extern bool g_BroadcastEnabled;
