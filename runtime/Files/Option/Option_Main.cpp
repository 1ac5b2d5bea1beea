// The options chunk (OPTN): the project's options, in the current layout (a
// negative first word, then a flag word) or the old one (one word per option).
#include "Option/Option_Main.h"
#include "Option/Option_Layout.h"

#include "Base/Code_Value.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_View.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"
#include "Base/VM_ExecError.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

// Turns the options chunk into runtime switches. Option_SetDefaults puts the settings back, and
// Option_Load checks sizes and constant texts before it hands the fixed part to ReadCurrent or
// ReadOld, so both layouts end in the same globals. Two passes over the constants follow: the
// first takes out two settings and sizes the arrays, the second fills the arrays and the version
// numbers. The state is plain globals, and some bits of the stored flag word carry over from one
// read to the next.
bool g_OptionShowCursor = true;
uint32_t g_OptionWindowColour = 0xFFFFFF;
bool g_OptionAbortOnError = false;
int32_t g_SleepMargin = 10;
uint32_t g_OptionDrawColour = 0;
int32_t g_VersionMajor = 0, g_VersionMinor = 0, g_VersionBuild = 0, g_VersionRevision = 0;
OptionStored g_OptionStored{};
char** g_ppOptionConstantNames = nullptr;
char** g_ppOptionConstantValues = nullptr;
int32_t g_OptionConstantCount = 0;
bool g_RunAsWallpaper = false;

namespace {

using FormView::I32;
using FormView::U32;

// Bits 23, 24, 25 and 28 keep their values through the defaults.
constexpr uint32_t kKeptBits = (1u << 23) | (1u << 24) | (1u << 25) | (1u << 28);
// Bits whose default is 1: 9 to 14, 16 and 18.
constexpr uint32_t kDefaultOnBits = (0x3Fu << 9) | (1u << 16) | (1u << 18);
// The stored bits of the flag word.
constexpr uint32_t kStoredBits = 0x1u | 0x2u | 0x8u | 0x20u | 0x40u | 0x100u | (0x3FFu << 9) | (1u << 20) |
                                 (1u << 22) | (1u << 23) | (1u << 24) | (1u << 25) | (1u << 28);

namespace OL = OptionLayout;
constexpr uint32_t kConstantSize = OL::ConstantSize;

// The count and both arrays must agree, since the loop trusts the count for both. Resetting the
// count with the pointers lets a second call, as when a load follows the defaults, walk no
// entries.
void FreeConstants() {
    for (int32_t i = 0; i < g_OptionConstantCount; ++i) {
        MemoryManager::Free(g_ppOptionConstantNames[i]);
        MemoryManager::Free(g_ppOptionConstantValues[i]);
    }
    MemoryManager::Free(g_ppOptionConstantNames);
    MemoryManager::Free(g_ppOptionConstantValues);
    g_ppOptionConstantNames = nullptr;
    g_ppOptionConstantValues = nullptr;
    g_OptionConstantCount = 0;
}

// Touches one bit and leaves the others: bit 3 switched on in 0x1 gives 0x9, and switched off
// again gives 0x1.
void SetBit(uint32_t* flags, uint32_t bit, bool on) { *flags = on ? (*flags | (1u << bit)) : (*flags & ~(1u << bit)); }

// Reads the current layout's fixed part.
void ReadCurrent(const uint8_t* body) {
    const uint32_t flags = U32(body + OL::Flags);  // only the low half of the 64-bit word
    // The four kept bits start from the previous word, the other stored bits from the chunk. Bits
    // 24, 25 and 28 are then overwritten, so bit 23 is the one whose old value can survive, which
    // happens when g_GameFileVersion is 4 or less.
    uint32_t stored = (g_OptionStored.m_flags & kKeptBits) | (flags & kStoredBits & ~kKeptBits);
    for (uint32_t bit : {24u, 25u, 28u}) SetBit(&stored, bit, (flags >> bit) & 1u);
    if (g_GameFileVersion > 4) SetBit(&stored, 23, (flags >> 23) & 1u);
    // The command-line modes come after the chunk's bits because they override them: a set bit 0
    // still ends as 0 in a windowed run.
    if (g_RunInAWindow) SetBit(&stored, 0, false);
    if (g_RunAsWallpaper) SetBit(&stored, 28, false);
    g_OptionStored.m_flags = stored;
    // These four switches read the raw flags, not `stored`: bits 4, 21, 27 and 29 are outside
    // kStoredBits and would always read as 0 there.
    g_OptionShowCursor = (flags & OPTION_BIT_SHOW_CURSOR) != 0;
    g_OptionAbortOnError = (flags & OPTION_BIT_ABORT_ON_ERROR) != 0;
    g_IntegerCollision = (flags & OPTION_BIT_COLLISION_COMPATIBILITY) != 0;
    g_ArrayCopyOnWrite = (flags & OPTION_BIT_COPY_ON_WRITE) != 0;
    g_OptionStored.m_scale = I32(body + OL::Scale);
    g_OptionWindowColour = U32(body + OL::WindowColour);
    g_OptionStored.m_word36 = I32(body + OL::Word36);
    g_OptionStored.m_word40 = I32(body + OL::Word40);
    // An offset of 0 gives the image base itself, not null.
    g_OptionStored.m_address52 = g_pGameFileBase + U32(body + OL::Address52);
    g_OptionStored.m_switch56 = U32(body + OL::Switch56) != 0 ? 1 : 0;
}

// Reads the old layout's fixed part: one word per option.
void ReadOld(const uint8_t* body) {
    auto on = [body](uint32_t at) { return I32(body + at) != 0; };
    // A bit that is not written below keeps its previous value. That holds for bit 28, and for bit
    // 23 in files of version 4 or less.
    uint32_t stored = g_OptionStored.m_flags;
    SetBit(&stored, 0, on(0) && !g_RunInAWindow);
    SetBit(&stored, 1, on(4));
    SetBit(&stored, 3, on(12));
    SetBit(&stored, 5, on(24));
    SetBit(&stored, 6, on(28));
    SetBit(&stored, 8, on(52));
    // Six neighbouring words fill bits 9 to 14: i = 0 takes the word at 60 into bit 9, i = 5 the
    // word at 80 into bit 14.
    for (uint32_t i = 0; i < 6; ++i) SetBit(&stored, 9 + i, on(60 + 4 * i));
    SetBit(&stored, 15, on(88));
    SetBit(&stored, 16, on(92));
    SetBit(&stored, 17, on(108));
    SetBit(&stored, 18, on(116));
    SetBit(&stored, 20, on(124));
    SetBit(&stored, 22, on(132));
    if (g_GameFileVersion > 4) SetBit(&stored, 23, on(136));
    // This layout takes no word for bits 24 and 25, so they are cleared instead of keeping what an
    // earlier chunk left.
    SetBit(&stored, 24, false);
    SetBit(&stored, 25, false);
    g_OptionStored.m_flags = stored;
    g_OptionShowCursor = on(16);
    g_OptionStored.m_scale = I32(body + 20);
    g_OptionWindowColour = U32(body + 32);
    g_OptionStored.m_word36 = I32(body + 56);
    g_OptionStored.m_word40 = I32(body + 84);
    g_OptionStored.m_address52 = g_pGameFileBase + U32(body + 104);
    g_OptionStored.m_switch56 = on(112) ? 1 : 0;
    g_OptionAbortOnError = on(128);
}

}  // namespace

// The sleep margin, draw colour, version numbers and m_address52 are left alone. The constants are
// freed, so pointers into them end here.
void Option_SetDefaults() {
    g_OptionShowCursor = true;
    g_OptionWindowColour = 0xFFFFFF;
    g_OptionAbortOnError = false;
    g_ErrorOptions.m_abortOnError = false;
    // kDefaultOnBits is 0x7E00 + 0x10000 + 0x40000 = 0x57E00; stored bits outside it and kKeptBits
    // become 0.
    g_OptionStored.m_flags = (g_OptionStored.m_flags & kKeptBits) | kDefaultOnBits;
    g_OptionStored.m_scale = 100;
    g_OptionStored.m_word36 = 0;
    g_OptionStored.m_word40 = 0;
    g_OptionStored.m_switch56 = 255;
    FreeConstants();
}

// Each return of false comes before the first option is written, so a refused chunk leaves the
// earlier settings and constants in place.
bool Option_Load(uint8_t* body, uint32_t size) {
    if (size < 4) {
        GameFile_Error("Damaged game file: options chunk of %u bytes has no layout word", size);
        return false;
    }
    const bool current = I32(body + OL::LayoutWord) < 0;
    const uint32_t fixed = current ? OL::Fixed : OL::OldFixed;
    // The size test keeps the version read inside the chunk. A current chunk of 4 to 7 bytes
    // passes here and fails the length check below. A wrong version is refused without a report.
    if (current && size >= 8 && U32(body + OL::Version) != OL::LayoutVersion) return false;
    if (size < fixed) {
        GameFile_Error("Damaged game file: options chunk of %u bytes is shorter than its %u fixed bytes", size, fixed);
        return false;
    }
    // In both layouts the count is the last word of the fixed part: at 60 of 64 bytes, or at 140
    // of 144.
    const uint32_t count = U32(body + fixed - 4);
    // The length check above keeps size - fixed from wrapping. A current chunk of 80 bytes has 16
    // left, room for 2 entries of 8 bytes.
    if (!FormView::CountFits(count, kConstantSize, size - fixed)) {
        GameFile_Error("Damaged game file: %u option constants do not fit in the options chunk (%u bytes)", count, size);
        return false;
    }
    // Every constant's texts are checked before anything is set.
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        GameFile_Text(U32(body + fixed + kConstantSize * i), "option constant name", &ok);
        if (ok) GameFile_Text(U32(body + fixed + kConstantSize * i + 4), "option constant value", &ok);
    }
    if (!ok) return false;

    if (current)
        ReadCurrent(body);
    else
        ReadOld(body);
    g_ErrorOptions.m_abortOnError = g_OptionAbortOnError;  // the error reporter's switch
    GR_SetWindowColour(g_OptionWindowColour);

    // The texts passed the check above, so the flag is ignored here. The empty string in place of
    // null keeps strcmp and strtol on a valid pointer.
    auto name = [&](uint32_t i) {
        bool unused = true;
        const char* text = GameFile_Text(U32(body + fixed + kConstantSize * i), "option constant name", &unused);
        return text ? text : "";
    };
    auto value = [&](uint32_t i) {
        bool unused = true;
        const char* text = GameFile_Text(U32(body + fixed + kConstantSize * i + 4), "option constant value", &unused);
        return text ? text : "";
    };
    // First pass: the two settings that are not stored as constants.
    int32_t kept = static_cast<int32_t>(count);
    // Of 5 constants with one sleep margin and one draw colour, `kept` ends at 3. A repeated
    // setting is applied again, so the last one wins.
    for (uint32_t i = 0; i < count; ++i) {
        if (std::strcmp(name(i), "@@SleepMargin") == 0) {
            g_SleepMargin = static_cast<int32_t>(std::strtol(value(i), nullptr, 10));
            --kept;
        } else if (std::strcmp(name(i), "@@DrawColour") == 0) {
            // Base 0 lets the prefix choose the base: "0x10" gives 16, "010" gives 8 and "10"
            // gives 10. The other numbers in this chunk are read in base 10.
            g_OptionDrawColour = static_cast<uint32_t>(std::strtoul(value(i), nullptr, 0));
            GR_Draw_SetColour(static_cast<int32_t>(g_OptionDrawColour));  // the current colour at once
            --kept;
        }
    }
    // Runs even when nothing is kept, so constants of an earlier chunk do not outlive this one.
    FreeConstants();
    if (kept > 0) {
        const size_t bytes = sizeof(char*) * static_cast<size_t>(kept);
        g_ppOptionConstantNames = static_cast<char**>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
        g_ppOptionConstantValues = static_cast<char**>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
        g_OptionConstantCount = kept;
    }
    // Second pass: the version numbers, then every other constant in order.
    // A version entry is not stored, and its slot stays empty.
    int32_t next = 0;
    // `next` moves only when a constant is stored, so the stored ones are packed from slot 0. With
    // 3 kept entries of which one is a version number, slots 0 and 1 are filled and slot 2 is not.
    for (uint32_t i = 0; i < count; ++i) {
        const char* n = name(i);
        const char* v = value(i);
        if (std::strcmp(n, "@@SleepMargin") == 0 || std::strcmp(n, "@@DrawColour") == 0) continue;
        if (std::strcmp(n, "@@VersionMajor") == 0) g_VersionMajor = static_cast<int32_t>(std::strtol(v, nullptr, 10));
        else if (std::strcmp(n, "@@VersionMinor") == 0) g_VersionMinor = static_cast<int32_t>(std::strtol(v, nullptr, 10));
        else if (std::strcmp(n, "@@VersionBuild") == 0) g_VersionBuild = static_cast<int32_t>(std::strtol(v, nullptr, 10));
        else if (std::strcmp(n, "@@VersionRevision") == 0)
            g_VersionRevision = static_cast<int32_t>(std::strtol(v, nullptr, 10));
        else if (next < g_OptionConstantCount) {
            // Duplicates, because FreeConstants frees every slot and the text itself belongs to
            // the game file.
            g_ppOptionConstantNames[next] = MemoryManager::StrDup(n);
            g_ppOptionConstantValues[next] = MemoryManager::StrDup(v);
            ++next;
        }
    }
    return true;
}
