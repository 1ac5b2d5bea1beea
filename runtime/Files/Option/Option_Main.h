// The game's options (the OPTN chunk) and the switches the runtime reads.
#pragma once
#include <cstdint>

// Settings the runtime acts on.
extern bool g_OptionShowCursor;           // default on
extern uint32_t g_OptionWindowColour;     // default 0xFFFFFF
extern bool g_OptionAbortOnError;         // every shown runtime error ends the game
extern int32_t g_SleepMargin;             // 10 at start, not reset by the defaults
extern uint32_t g_OptionDrawColour;       // made the current draw colour when the game starts
extern int32_t g_VersionMajor, g_VersionMinor, g_VersionBuild, g_VersionRevision;

// Settings that are stored and not read again: the flag word's bits in their
// places (only the stored bits are kept), the scale word and the stored words
// of the current layout (at 36, 40, the address from 52 and the switch at 56).
struct OptionStored {
    uint32_t m_flags;
    int32_t m_scale;
    int32_t m_word36;
    int32_t m_word40;
    const uint8_t* m_address52;
    int32_t m_switch56;  // 255 until a chunk is read, then 0 or 1
};
extern OptionStored g_OptionStored;

// Constants of the options chunk: managed copies of names and values.
extern char** g_ppOptionConstantNames;
extern char** g_ppOptionConstantValues;
extern int32_t g_OptionConstantCount;

// Flag word bits the runtime reads.
constexpr uint32_t OPTION_BIT_SHOW_CURSOR = 1u << 4;
constexpr uint32_t OPTION_BIT_ABORT_ON_ERROR = 1u << 21;
// Bit 27 sets the collision tests' integer mode (g_IntegerCollision, off at
// start, not reset by the defaults).
constexpr uint32_t OPTION_BIT_COLLISION_COMPATIBILITY = 1u << 27;
// The collision tests' integer mode, defined with the collision code.
extern bool g_IntegerCollision;
constexpr uint32_t OPTION_BIT_COPY_ON_WRITE = 1u << 29;

// Set by the command line "-wallpaper": bit 28 is stored as 0.
extern bool g_RunAsWallpaper;

// Puts every option back to its default (start of every chunk pass).
void Option_SetDefaults();
// Reads the options chunk, either layout by the sign of its first word. False
// for a current-layout chunk whose layout version is not 2 and, with the
// damage reported, for a chunk too short for its fields or constants.
bool Option_Load(uint8_t* body, uint32_t size);
