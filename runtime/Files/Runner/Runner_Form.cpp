// The game data file: the container, the header pass and the chunk pass, the
// header record, and the chunks this file reads itself (GLOB, ZKEN, FEAT,
// TPAG, TXTR). Every offset, count and text is checked against the image
// before it is used; damage stops the pass with one message.
#include "Runner/Runner_Form.h"

#include "Particle/Particle_Main.h"
#include "Background/Background_Main.h"
#include "Code/Code_Main.h"
#include "Code/VM_Exec.h"
#include "Instance/ScriptObject.h"
#include "Base/Debug_Console.h"
#include "Base/VM_ExecError.h"
#include "Extension/Extension_Main.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Object/Object_Main.h"
#include "Language/Language_Manager.h"
#include "Option/Option_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Load.h"
#include "Room/Room_Main.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_FormCompiled.h"
#include "Runner/Runner_FormInternal.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Class.h"
#include "Shader/EffectsManager.h"
#include "Shader/Shader_Main.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_EmbeddedImage.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_TextureGroup.h"
#include "Sprite/Sprite_TextureLoader.h"
#include "Tags/TagManager.h"
#include "TimeLine/TimeLine_Main.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace FormLayout;
using FormView::CountFits;
using FormView::Fits;
using FormView::I32;
using FormView::TagText;
using FormView::U32;

// Keeps the game data file's image and loads it in two passes over the same chunks. LoadGameHeader
// takes the header record, string table, variables, code table and extensions; LoadGameChunks then
// empties the asset tables, creates the global object and sends each chunk that has a body to its
// reader in kChunkReaders. Much of what is published here points into the image instead of being
// copied, so the image must stay in memory until Form_ForgetImage has run. Damage goes through
// GameFile_Error, and its running count tells a pass whether a step failed.
uint8_t* g_pGameFileBase = nullptr;
uint8_t* g_pGameFileEnd = nullptr;
uint32_t g_GameFileSize = 0;

int32_t g_GameFileVersion = 0;
// Set by the header pass alone, from the file's version.
bool g_NewCodeLayout = true;

uint8_t* g_pGEN8 = nullptr;
// Becomes true at the end of GEN8_Load in the chunk pass. The header pass sets g_pGEN8 but leaves
// this flag, so a pointer that is set does not mean that the room order is loaded.
bool g_GEN8Loaded = false;
uint8_t g_DebuggerEventsOff = 0;
// Points into the image, so it is cleared with it and must not be freed.
const char* g_pGameFileName = nullptr;
// This and the project name are heap copies replaced through ReplaceText, so they stay valid after
// the image is forgotten.
char* g_pConfigName = nullptr;
char* g_pProjectName = nullptr;
// Points either at a literal or into the image. It goes back to the literal whenever an image is
// dropped or a header pass starts, and it must not be freed.
const char* g_pDisplayName = "Made with Zentrik";
int32_t g_InitialWindowWidth = Gen8::kDefaultWindowWidth;
int32_t g_InitialWindowHeight = Gen8::kDefaultWindowHeight;
uint32_t g_InitialDisplayFlags = Gen8::kDefaultDisplayFlags;
// The current size, which the header pass sets together with the initial one. GEN8_Load renews the
// initial size and leaves this one alone.
int32_t g_WindowWidth = Gen8::kDefaultWindowWidth;
int32_t g_WindowHeight = Gen8::kDefaultWindowHeight;
uint32_t g_GameId = 0;
uint8_t g_GameGuid[16] = {};
// Holds -1, with each bit set, for files before version 12, which carry no mask.
int64_t g_FeatureMask = -1;
int64_t g_HeaderWord104 = 0;
uint32_t g_HeaderWord120 = 0;
uint32_t g_HeaderWord124 = 0;
double g_GameSpeed = 0.0;
bool g_RunInAWindow = false;
bool g_SteamOptionSet = false;
bool g_NoNativeExtensions = false;

uint32_t g_StringCount = 0;
// The offsets inside the STRG chunk. ReadStringTable sets them after each string has passed its
// check, and GameFile_GetString relies on that.
const uint8_t* g_pStringOffsets = nullptr;

bool g_CodeChunkPresent = false;
int32_t g_CodeCount = 0;
const uint8_t* g_pCodeOffsets = nullptr;
int32_t g_CodeTableCount = 0;

int32_t g_GlobalInitCount = 0;
const int32_t* g_pGlobalInitCodes = nullptr;
int32_t g_GameEndCount = 0;
const int32_t* g_pGameEndCodes = nullptr;

uint32_t g_FeatureCount = 0;
// The array is owned here and freed; the names in it point into the image.
const char** g_ppFeatureNames = nullptr;

const uint8_t* g_pTPAGList = nullptr;
uint32_t g_TPAGSize = 0;
int32_t* g_pTextureIds = nullptr;
uint32_t g_TextureIdCount = 0;

CObjectBase* g_pGlobal = nullptr;
char* g_pWorkingDirectory = nullptr;

// ---------------------------------------------------------------------------
// Errors and checked access

namespace {
char s_error[1024];
bool s_hasError = false;
// Rises with each error that is not muted, even when an earlier message is already kept, and
// GameFile_ClearError does not reset it. A caller takes the count before a step and compares it
// afterwards.
uint32_t s_errorCount = 0;
// File offsets of the CODE chunk's body.
uint64_t s_codeStart = 0;
uint64_t s_codeEnd = 0;
}  // namespace

// The body must lie in the image set at the time, because the bounds are stored as offsets from
// g_pGameFileBase.
void Form_SetCodeChunk(const uint8_t* body, uint32_t size) {
    s_codeStart = static_cast<uint64_t>(body - g_pGameFileBase);
    s_codeEnd = s_codeStart + size;
}

// The sum is made in 64 bits and cannot wrap, and the end itself is allowed as a limit. With a
// body from 100 to 150, offset 140 with length 10 is inside and length 11 is not.
bool Form_InCodeChunk(int64_t offset, uint32_t length) {
    return offset >= 0 && static_cast<uint64_t>(offset) >= s_codeStart &&
           static_cast<uint64_t>(offset) + length <= s_codeEnd;
}

void Form_CodeChunkBounds(uint64_t* start, uint64_t* end) {
    *start = s_codeStart;
    *end = s_codeEnd;
}

// The text lives in one static buffer, so a caller that needs it beyond the next
// GameFile_ClearError has to copy it.
const char* GameFile_GetError() { return s_hasError ? s_error : nullptr; }
uint32_t GameFile_ErrorCount() { return s_errorCount; }

// The next error becomes the one whose text is kept. The running count goes on, so comparisons
// under way stay valid.
void GameFile_ClearError() {
    s_hasError = false;
    s_error[0] = '\0';
}

namespace {
// While set, errors are noted here instead of reported.
bool s_errorsMuted = false;
// Tells whether an error came up since the last call of GameFile_MuteErrors.
bool s_mutedError = false;
}  // namespace

// Switching in either direction forgets the noted error, so GameFile_MutedError has to be asked
// before errors are unmuted.
void GameFile_MuteErrors(bool muted) {
    s_errorsMuted = muted;
    s_mutedError = false;
}

bool GameFile_MutedError() { return s_mutedError; }

// A muted error is neither counted, kept nor logged. Otherwise each error is counted, but the
// first one since the last clear is the one formatted and logged, since later ones often follow
// from it.
void GameFile_Error(const char* format, ...) {
    if (s_errorsMuted) {
        s_mutedError = true;
        return;
    }
    ++s_errorCount;
    if (s_hasError) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(s_error, sizeof(s_error), format, args);
    va_end(args);
    s_hasError = true;
    LogConsole.Output("%s\n", s_error);
}

// The end is exclusive, so a pointer just behind the last byte is not contained. Without an image
// the answer is false.
bool GameData_Contains(const void* pointer) {
    auto* p = static_cast<const uint8_t*>(pointer);
    return g_pGameFileBase != nullptr && p >= g_pGameFileBase && p < g_pGameFileEnd;
}

// Reports the damage itself, so a caller that gets false has only to stop. Offset and length are
// 64 bits wide, which lets callers pass sums of 32-bit file values without wrapping.
bool GameFile_CheckRange(uint64_t offset, uint64_t length, const char* what) {
    if (Fits(offset, length, g_GameFileSize)) return true;
    GameFile_Error("Damaged game file: %s at offset %llu (%llu bytes) lies outside the file (%u bytes)", what,
                   static_cast<unsigned long long>(offset), static_cast<unsigned long long>(length),
                   g_GameFileSize);
    return false;
}

// The offset names the first character, with the length word just before it. Offset 0 means that
// there is no text and gives null without touching ok. The flag is set to false on damage and is
// not set to true here, so the caller must start it as true and can share it among several calls.
const char* GameFile_Text(uint32_t offset, const char* what, bool* ok) {
    if (offset == 0) return nullptr;
    // An offset below the size of the length word would make the read of that word start before
    // the image.
    if (offset < kTextLengthSize || offset >= g_GameFileSize) {
        GameFile_Error("Damaged game file: %s text at offset %u lies outside the file (%u bytes)", what, offset,
                       g_GameFileSize);
        *ok = false;
        return nullptr;
    }
    // The length word before the text says where its terminator is.
    const uint32_t length = U32(g_pGameFileBase + offset - kTextLengthSize);
    // Comparing with the bytes left avoids a sum that could wrap, and it must come before the
    // terminator is read. In a file of 100 bytes, a text at 90 may have length 9, with its
    // terminator at 99; length 10 is refused.
    if (length >= g_GameFileSize - offset || g_pGameFileBase[offset + length] != 0) {
        GameFile_Error("Damaged game file: %s text at offset %u has no terminator where its length (%u) puts it",
                       what, offset, length);
        *ok = false;
        return nullptr;
    }
    return reinterpret_cast<const char*>(g_pGameFileBase + offset);
}

const char* GameFile_GetString(uint32_t index) {
    // The table's offsets name the length word, not the text, hence the added kTextLengthSize. No
    // range is checked again, because the table is published after ReadStringTable has checked
    // each entry.
    if (g_pStringOffsets == nullptr || index >= g_StringCount) return nullptr;
    return reinterpret_cast<const char*>(g_pGameFileBase + U32(g_pStringOffsets + 4 * index) + kTextLengthSize);
}

int32_t GameFile_ListEntry(const int32_t* list, int32_t index) {
    // The list is a place in the image, so the entry is read from its byte address through I32
    // instead of as list[index]. The index is not checked here; the caller keeps it from 0 to
    // below the list's count.
    return I32(reinterpret_cast<const uint8_t*>(list) + 4 * static_cast<size_t>(index));
}

namespace {

// A null base also forces the size to 0, so range checks against the file size do not keep using
// the size of the former image.
void SetImage(uint8_t* base, uint32_t size) {
    g_pGameFileBase = base;
    g_pGameFileEnd = base != nullptr ? base + size : nullptr;
    g_GameFileSize = base != nullptr ? size : 0;
}

// The container check shared by both passes: the body size must match.
// The header pass raises a wrong size as a runtime error, shown at once (its
// box goes to the log too), which ends the game; the file's error keeps its
// text without a second log line. The chunk pass, which comes after, only
// notes it.
bool CheckContainer(const uint8_t* base, uint32_t size, bool raise) {
    // Has to come first, as the body size is read from inside this header.
    if (size < kContainerHeaderSize) {
        GameFile_Error("Damaged game file: %u bytes is too short for the container header", size);
        return false;
    }
    const uint32_t body = U32(base + kContainerBodySize);
    // Added in 64 bits, so that a body size close to the 32-bit limit cannot wrap round and match
    // a small file.
    if (static_cast<uint64_t>(body) + kContainerHeaderSize != size) {
        constexpr const char* kFormat = "Error attempting to load wad file with unexpected size %d szFORM %d\n";
        if (!raise) {
            GameFile_Error(kFormat, static_cast<int>(size), static_cast<int>(body));
            return false;
        }
        char text[1024];
        std::snprintf(text, sizeof text, kFormat, static_cast<int>(size), static_cast<int>(body));
        // Does the counting and keeping of GameFile_Error by hand, since going through that
        // function would log the text as well.
        ++s_errorCount;
        if (!s_hasError) {
            std::snprintf(s_error, sizeof s_error, "%s", text);
            s_hasError = true;
        }
        // Shown, not thrown: no script runs yet that could catch it.
        RuntimeError_Raise(text, true, true);
        return false;
    }
    return true;
}

// Calls visit(tag, body, size) for every chunk in file order; false when a
// chunk runs past the end of the file or the visitor stops the walk.
template <class Visit>
bool WalkChunks(uint8_t* base, uint32_t size, Visit visit) {
    // Offset stays at or below size throughout, which keeps the subtractions below from wrapping.
    // Each round moves on by at least a chunk header, so the walk ends even over empty chunks.
    uint32_t offset = kContainerHeaderSize;
    while (offset < size) {
        if (size - offset < kChunkHeaderSize) {
            GameFile_Error("Damaged game file: truncated chunk header at offset %u (%u bytes left)", offset,
                           size - offset);
            return false;
        }
        const uint32_t tag = U32(base + offset);
        const uint32_t body = U32(base + offset + kChunkSizeField);
        // Safe to subtract the header size here because the test above has shown that a whole
        // header is left. It also bounds the step at the end of the loop to the end of the file.
        if (body > size - offset - kChunkHeaderSize) {
            GameFile_Error("Damaged game file: chunk %s at offset %u has a body of %u bytes but only %u are left",
                           TagText(tag).m_text, offset, body, size - offset - kChunkHeaderSize);
            return false;
        }
        // A visitor may stop the walk without reporting an error, so false alone does not mean
        // that there is a message.
        if (!visit(tag, base + offset + kChunkHeaderSize, body)) return false;
        offset += kChunkHeaderSize + body;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Header record

// What both passes read of the header body, after checking it.
struct HeaderFields {
    // Taken from a single byte of the record, so it lies between 0 and 255.
    int32_t version;
    const char* fileName;
    const char* configName;
    const char* projectName;
    const char* displayName;
    // Counted from the start of the header body. The room count stands there and the room entries
    // follow it, 4 bytes each.
    uint32_t roomOrderOffset;
    uint32_t roomCount;
    uint32_t gameSpeedOffset;  // 0 before version 14
};

// Checks the record from front to back: the fixed part, the room order whose place depends on the
// version, the game speed block behind it, and last the texts. Each check makes the next read
// possible. When it answers false, out may be partly filled and must not be used.
bool ReadHeader(const uint8_t* body, uint32_t size, HeaderFields* out) {
    if (size < Gen8::FixedSize) {
        GameFile_Error("Damaged game file: header chunk of %u bytes is shorter than the %u every version has", size,
                       Gen8::FixedSize);
        return false;
    }
    out->version = body[Gen8::Version];
    out->roomOrderOffset = Gen8::RoomOrderOffset(out->version);
    if (!Fits(out->roomOrderOffset, 4, size)) {
        GameFile_Error("Damaged game file: header chunk of %u bytes is too short for version %d", size,
                       out->version);
        return false;
    }
    out->roomCount = U32(body + out->roomOrderOffset);
    uint64_t end = static_cast<uint64_t>(out->roomOrderOffset) + 4;
    if (!CountFits(out->roomCount, 4, size - end)) {
        GameFile_Error("Damaged game file: header room order of %u rooms does not fit in the header chunk",
                       out->roomCount);
        return false;
    }
    // End is where the data behind the room order begins. With the count at offset 100 and 3 rooms
    // it is first 104 and then 116.
    end += 4ull * out->roomCount;
    out->gameSpeedOffset = 0;
    if (out->version >= 14) {
        if (!Fits(end, Gen8::BlockAfterRoomOrder + Gen8::GameSpeedSize, size)) {
            GameFile_Error("Damaged game file: header chunk ends before its game speed");
            return false;
        }
        out->gameSpeedOffset = static_cast<uint32_t>(end + Gen8::BlockAfterRoomOrder);
    }
    // One flag gathers the checks of the names. A name with offset 0 comes back as null and is not
    // damage, so callers have to allow for null.
    bool ok = true;
    out->fileName = GameFile_Text(U32(body + Gen8::FileName), "header file name", &ok);
    out->configName = GameFile_Text(U32(body + Gen8::ConfigName), "header configuration name", &ok);
    out->projectName = GameFile_Text(U32(body + Gen8::ProjectName), "header project name", &ok);
    out->displayName = out->version >= 10 ? GameFile_Text(U32(body + Gen8::DisplayName), "header display name", &ok)
                                          : nullptr;
    return ok;
}

// Both passes take the flags through here, so the chunk pass does not bring back the bit that
// g_RunInAWindow cleared. In that case flags of 0x1001 become 0x1000.
uint32_t DisplayFlagsOf(const uint8_t* body) {
    uint32_t flags = U32(body + Gen8::DisplayFlags);
    if (g_RunInAWindow) flags &= ~1u;
    return flags;
}

void ReplaceText(char** target, const char* text) {
    // The old text is freed before the new one is copied, so text must not point into the string
    // being replaced.
    MemoryManager::Free(*target);
    *target = MemoryManager::StrDup(text);
}

// The header pass's reading of the header record.
bool HeaderPass_ReadHeader(uint8_t* body, uint32_t size) {
    DebugConsole->Output("Get Header Information\n");
    HeaderFields fields;
    // The record is read into a local first, so a damaged header leaves the globals set below as
    // they were.
    if (!ReadHeader(body, size, &fields)) return false;
    g_pGEN8 = body;
    g_DebuggerEventsOff = body[Gen8::DebuggerEvents];
    g_pGameFileName = fields.fileName;
    ReplaceText(&g_pConfigName, fields.configName ? fields.configName : "Default");
    ReplaceText(&g_pProjectName, fields.projectName ? fields.projectName : "");
    g_GameId = U32(body + Gen8::GameId);
    g_GameFileVersion = fields.version;
    // A file without a display name keeps the built-in one that LoadGameHeader has just put back.
    if (fields.version >= 10 && fields.displayName != nullptr) g_pDisplayName = fields.displayName;
    if (fields.version > 10) g_HeaderWord104 = static_cast<int64_t>(FormView::U64(body + Gen8::Word104));
    if (fields.version >= 12) {
        const int64_t low = I32(body + Gen8::FeatureMask);
        const int64_t high = I32(body + Gen8::FeatureMask + 4);
        g_FeatureMask = low | static_cast<int64_t>(static_cast<uint64_t>(high) << 32);
    } else {
        g_FeatureMask = -1;
    }
    if (fields.version >= 13) g_HeaderWord120 = U32(body + Gen8::Word120);
    if (fields.version >= 14) g_HeaderWord124 = U32(body + Gen8::Word124);
    // Files before version 8 leave the window sizes, the display flags and g_NoNativeExtensions at
    // their former values.
    if (fields.version >= 8) {
        g_InitialWindowWidth = I32(body + Gen8::WindowWidth);
        g_InitialWindowHeight = I32(body + Gen8::WindowHeight);
        g_WindowWidth = g_InitialWindowWidth;
        g_WindowHeight = g_InitialWindowHeight;
        g_InitialDisplayFlags = DisplayFlagsOf(body);
        // Bit 12 acts as "-steam": no native extension built-ins.
        g_NoNativeExtensions = g_SteamOptionSet || (g_InitialDisplayFlags & (1u << 12)) != 0;
    }
    g_NewCodeLayout = fields.version >= kNewCodeLayoutVersion;
    DebugConsole->Output("InitZKCFunctions\n");
    // Comes last, when the version, the flags and g_NoNativeExtensions already hold this file's
    // values. It also comes before the VARI, CODE and EXTN chunks are read, as LoadGameHeader
    // refuses those until this function has succeeded.
    InitZKCFunctions();
    return true;
}

// ---------------------------------------------------------------------------
// Header pass readers

bool ReadStringTable(uint8_t* body, uint32_t size) {
    DebugConsole->Output("ID_STRG\n");
    if (size < kListCountSize) {
        GameFile_Error("Damaged game file: string table chunk of %u bytes has no count", size);
        return false;
    }
    const uint32_t count = U32(body);
    // Bounds the count by the room in the chunk, so the loop below cannot read offsets beyond it.
    if (!CountFits(count, kListEntrySize, size - kListCountSize)) {
        GameFile_Error("Damaged game file: string table count %u does not fit in its chunk (%u bytes)", count, size);
        return false;
    }
    const uint8_t* offsets = body + kListCountSize;
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint32_t offset = U32(offsets + 4 * i);
        // An entry needs its length word and at least one byte for the terminator. Offset 0 is
        // refused here, although GameFile_Text takes it to mean no text.
        if (offset == 0 || !Fits(offset, kTextLengthSize + 1, g_GameFileSize)) {
            GameFile_Error("Damaged game file: string %u at offset %u lies outside the file", i, offset);
            return false;
        }
        GameFile_Text(offset + kTextLengthSize, "string table", &ok);
    }
    if (!ok) return false;
    // Published after the loop, so a table with a damaged string is not made visible.
    g_StringCount = count;
    g_pStringOffsets = offsets;
    return true;
}

// ---------------------------------------------------------------------------
// Chunk pass readers of this file

bool ReadCodeList(uint8_t* body, uint32_t size, const char* what, int32_t* count, const int32_t** list) {
    // Count and list are handed out once the whole list is known to fit in the chunk; on failure
    // both keep their values. The list is not copied and is valid as long as the image.
    if (size < kListCountSize) {
        GameFile_Error("Damaged game file: %s chunk of %u bytes has no count", what, size);
        return false;
    }
    const uint32_t n = U32(body);
    if (!CountFits(n, kListEntrySize, size - kListCountSize)) {
        GameFile_Error("Damaged game file: %s count %u does not fit in its chunk (%u bytes)", what, n, size);
        return false;
    }
    *count = static_cast<int32_t>(n);
    *list = reinterpret_cast<const int32_t*>(body + kListCountSize);
    return true;
}

bool GLOB_Load(uint8_t* body, uint32_t size, uint8_t*) {
    return ReadCodeList(body, size, "global-initialisation code list", &g_GlobalInitCount, &g_pGlobalInitCodes);
}

bool ZKEN_Load(uint8_t* body, uint32_t size, uint8_t*) {
    return ReadCodeList(body, size, "game-end code list", &g_GameEndCount, &g_pGameEndCodes);
}

bool FEAT_Load(uint8_t* body, uint32_t size, uint8_t*) {
    if (size < kListCountSize || !CountFits(U32(body), kListEntrySize, size - kListCountSize)) {
        GameFile_Error("Damaged game file: feature list count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    // Room for at least one pointer is asked for, so that an empty list still gives an array and
    // not a request for 0 bytes.
    auto** names = static_cast<const char**>(
        MemoryManager::Alloc(sizeof(char*) * (count ? count : 1), __FILE__, __LINE__, true));
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i)
        names[i] = GameFile_Text(U32(body + kListCountSize + 4 * i), "feature name", &ok);
    // The names point into the image, so freeing the array is enough. The list published before
    // stays in use.
    if (!ok) {
        MemoryManager::Free(names);
        return false;
    }
    // The old array goes once the new one is complete, which also lets a repeated FEAT chunk
    // replace the first without a leak.
    MemoryManager::Free(g_ppFeatureNames);
    g_ppFeatureNames = names;
    g_FeatureCount = count;
    return true;
}

// Page entries lie in the TPAG chunk, after its list.
bool TPAG_EntryInChunk(const uint8_t* body, uint32_t size, uint32_t offset) {
    // Entry offsets count from the start of the file, so the body's own offset is taken off first.
    // The test against start must precede the subtraction, which is unsigned. For a body of 500
    // bytes at 1000, offset 900 is refused and offset 1400 has 100 bytes left for its record.
    const uint64_t start = static_cast<uint64_t>(body - g_pGameFileBase);
    return offset >= start && Fits(offset - start, Tpe::RecordSize, size);
}

bool TPAG_Load(uint8_t* body, uint32_t size, uint8_t*) {
    if (size < kListCountSize || !CountFits(U32(body), kListEntrySize, size - kListCountSize)) {
        GameFile_Error("Damaged game file: texture page entry count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + kListCountSize + 4 * i);
        // Offset 0 is let through as a slot without an entry.
        if (offset != 0 && !TPAG_EntryInChunk(body, size, offset)) {
            GameFile_Error("Damaged game file: texture page entry %u at offset %u lies outside its chunk", i, offset);
            return false;
        }
    }
    // The list and the entry table are set after the whole list has passed, so code that uses them
    // meets offsets that are 0 or inside the chunk.
    g_pTPAGList = body;
    g_TPAGSize = size;
    TextureEntry_SetFileEntries(body, size);
    return true;
}

// This adapter and those like it drop the file base, which gives the loaders the common signature
// of ChunkReader.
bool SHDR_Load(uint8_t* body, uint32_t size, uint8_t*) { return Shader_Load(body, size); }

bool TXTR_Load(uint8_t* body, uint32_t size, uint8_t*) { return Texture_Load(body, size); }

bool TGIN_Load(uint8_t* body, uint32_t size, uint8_t*) { return TextureGroup_Load(body, size); }

bool EMBI_Load(uint8_t* body, uint32_t size, uint8_t*) {
    const bool ok = EmbeddedImage_Load(body, size);
    // Runs after the embedded images have been loaded, and also when that load failed; the answer
    // is still that of the load.
    Particle_FindShapeImages();
    return ok;
}

bool SOND_LoadChunk(uint8_t* body, uint32_t size, uint8_t*) { return SOND_Load(body, size); }
bool AGRP_LoadChunk(uint8_t* body, uint32_t size, uint8_t*) { return AGRP_Load(body, size); }
bool AUDO_LoadChunk(uint8_t* body, uint32_t size, uint8_t*) { return AUDO_Load(body, size); }

bool GEN8_LoadChunk(uint8_t* body, uint32_t size, uint8_t*) { return GEN8_Load(body, size); }

bool FUNC_LoadChunk(uint8_t* body, uint32_t size, uint8_t* fileBase) { return FUNC_Load(body, size, fileBase); }

// Leaves a log line but no error, so a file with this chunk still loads.
bool NINE_Log(uint8_t*, uint32_t, uint8_t*) {
    DebugConsole->Output("Nine-slice resource type not handled yet\n");
    return true;
}

// Chunks that are accepted and not read, and those read by the header pass.
bool Chunk_Skip(uint8_t*, uint32_t, uint8_t*) { return true; }

bool OPTN_Load(uint8_t* body, uint32_t size, uint8_t*) { return Option_Load(body, size); }

bool LANG_Load(uint8_t* body, uint32_t size, uint8_t*) { return Language_Load(body, size); }

using ChunkReader = bool (*)(uint8_t* body, uint32_t size, uint8_t* fileBase);

struct ChunkHandler {
    uint32_t m_tag;
    // WalkImage does not look at the returned bool. A reader makes the load fail by reporting
    // through GameFile_Error, so one that returns false silently counts as successful.
    ChunkReader m_reader;
};

// Every tag the chunk pass accepts, with its reader, in alphabetical order.
const ChunkHandler kChunkReaders[] = {
    {Tag::ACRV, &AnimCurve_Load},
    {Tag::AGRP, &AGRP_LoadChunk},
    {Tag::AUDO, &AUDO_LoadChunk},
    {Tag::BGND, &Background_Load},
    {Tag::CODE, &Code_Prepare},
    {Tag::DAFL, &Chunk_Skip},
    {Tag::EMBI, &EMBI_Load},
    {Tag::EXTN, &Chunk_Skip},      // read by the header pass
    {Tag::FEAT, &FEAT_Load},
    {Tag::FEDS, &EffectsManager_LoadDefs},
    {Tag::FONT, &Font_Load},
    {Tag::FUNC, &FUNC_LoadChunk},
    {Tag::GEN8, &GEN8_LoadChunk},
    {Tag::GLOB, &GLOB_Load},
    {Tag::HELP, &Chunk_Skip},
    {Tag::LANG, &LANG_Load},
    {Tag::NINE, &NINE_Log},
    {Tag::OBJT, &Object_Load},
    {Tag::OPTN, &OPTN_Load},
    {Tag::PATH, &Path_Load},
    {Tag::PSEM, &Particle_LoadEmitters},
    {Tag::PSPS, &Chunk_Skip},
    {Tag::PSYS, &Particle_LoadSystems},
    {Tag::RASP, &Chunk_Skip},
    {Tag::ROOM, &Room_Load},
    {Tag::SCPT, &Script_Load},
    {Tag::SEQN, &Sequence_Load},
    {Tag::SHDR, &SHDR_Load},
    {Tag::SOND, &SOND_LoadChunk},
    {Tag::SPRT, &Sprite_Load},
    {Tag::STAT, &Chunk_Skip},
    {Tag::STRG, &Chunk_Skip},      // read by the header pass
    {Tag::TAGS, &TagManager_LoadChunk},
    {Tag::TGIN, &TGIN_Load},
    {Tag::TMLN, &TimeLine_Load},
    {Tag::TPAG, &TPAG_Load},
    {Tag::TXTR, &TXTR_Load},
    {Tag::VARI, &Chunk_Skip},      // read by the header pass
    {Tag::ZKEN, &ZKEN_Load},
};

// Compares the tags one by one, so the table's alphabetical order is not needed for the search.
// Null means an unknown tag, which the caller must handle before calling.
ChunkReader FindChunkReader(uint32_t tag) {
    for (const ChunkHandler& handler : kChunkReaders)
        if (handler.m_tag == tag) return handler.m_reader;
    return nullptr;
}

// Step 2 of the chunk pass: the asset tables are emptied, in this order.
void ResetAssetTables() {
    Sprite_Init();
    Background_DeleteAll();
    Path_Init();
    Script_Init();
    Font_Init();
    TimeLine_ResetAll();
    AnimCurveManager::FreeAll();
    SequenceAssets::FreeAll();
    Object_ResetAll();
    Room_ResetAll();
    Option_SetDefaults();
    Camera_ResetAll();
    // Must follow Camera_ResetAll, which would otherwise clear the default camera again.
    Camera_CreateDefault();
}

// Step 4: objects made while the game data loads start in the oldest generation.
void EnterLoadGeneration() {
    for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) g_GCGenerations[i].m_number = i;
    // Holds until LoadGameChunks sets generation 0 at its end.
    GC_SetCurrentGeneration(GC_GENERATION_COUNT - 1);
}

// Step 5: the global object with its root set.
void CreateGlobalObject() {
    CObjectBase* prototype = JS_CreateObjectPrototype();
    // The larger count is taken so that one object has slots enough for either: 40 and 25 give 40.
    const int32_t slots = g_VariInstanceCount > g_VariGlobalCount ? g_VariInstanceCount : g_VariGlobalCount;
    CObjectBase* global = CObjectBase::Alloc(slots, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    global->m_prototype = prototype;
    g_pGlobal = global;
    // Made once and then kept, so a later load hangs the same root set on its new global object.
    if (g_pGCRootSet == nullptr) g_pGCRootSet = new GCRootSet();
    global->SetVarObject("@@ObjectContainer@@", g_pGCRootSet, 0);
    if (g_GC.m_enabled) {
        // The global object is entered in the oldest generation before the collector's thread is
        // started, so the thread does not begin without it.
        GCGeneration::AddObject(&g_GCGenerations[GC_GENERATION_COUNT - 1], global);
        GC_StartThread();
    }
}

}  // namespace

// Drops the references into the image held here and in the texture, group, embedded image and
// shader tables. It does not free the image's memory, which stays with the caller and may be
// released after this call. The kept error text and the error count are left alone.
void Form_ForgetImage() {
    SetImage(nullptr, 0);
    g_pGEN8 = nullptr;
    g_GEN8Loaded = false;
    g_pGameFileName = nullptr;
    g_pDisplayName = "Made with Zentrik";
    g_pStringOffsets = nullptr;
    g_StringCount = 0;
    g_CodeChunkPresent = false;
    g_pCodeOffsets = nullptr;
    g_CodeTableCount = 0;
    // A compiled game brings its own code count, which does not come from the image and so
    // remains.
    g_CodeCount = g_pCompiledGame == nullptr ? 0 : g_pCompiledGame->m_codeCount;
    g_pGlobalInitCodes = nullptr;
    g_GlobalInitCount = 0;
    g_pGameEndCodes = nullptr;
    g_GameEndCount = 0;
    g_pTPAGList = nullptr;
    g_TPAGSize = 0;
    TextureEntry_SetFileEntries(nullptr, 0);
    s_codeStart = s_codeEnd = 0;
    MemoryManager::Free(g_ppFeatureNames);
    g_ppFeatureNames = nullptr;
    g_FeatureCount = 0;
    MemoryManager::Free(g_pTextureIds);
    g_pTextureIds = nullptr;
    g_TextureIdCount = 0;
    // The data file's pages, both tables and the loader's requests point into the image.
    TextureLoadManager::Clear();
    // Follows the clearing of the loader, so that no request is left waiting for a page released
    // here.
    Texture_ReleaseGamePages();
    TextureGroup_FreeAll();
    EmbeddedImage_Free();
    Shader_Free();
}

// ---------------------------------------------------------------------------
// The passes

bool LoadGameHeader(uint8_t* fileBase, uint32_t size) {
    // The state of the former file is dropped before anything is checked, so a load that fails
    // early does not leave pointers into the old image.
    GameFile_ClearError();
    SetImage(fileBase, size);
    s_codeStart = s_codeEnd = 0;
    g_pGEN8 = nullptr;
    g_pGameFileName = nullptr;
    g_pDisplayName = "Made with Zentrik";
    g_pStringOffsets = nullptr;
    g_StringCount = 0;
    g_CodeChunkPresent = false;
    Extension_Free();
    g_pCodeOffsets = nullptr;
    g_CodeTableCount = 0;
    g_CodeCount = g_pCompiledGame == nullptr ? 0 : g_pCompiledGame->m_codeCount;
    // A null image is a valid call that just resets and succeeds. LoadGameChunks differs here and
    // answers false for null.
    if (fileBase == nullptr) return true;
    if (!CheckContainer(fileBase, size, true)) return false;
    if (size < 9) return true;

    bool haveHeader = false;
    return WalkChunks(fileBase, size, [&](uint32_t tag, uint8_t* body, uint32_t bodySize) {
        // An empty chunk is passed over, whatever its tag. An empty header chunk therefore does
        // not count as the header, and a string table after it is refused.
        if (bodySize == 0) return true;
        // These chunks are read with the version and code layout that the header sets, so their
        // place in the file matters.
        const bool needsHeader = tag == Tag::STRG || tag == Tag::VARI || tag == Tag::CODE || tag == Tag::EXTN;
        if (needsHeader && !haveHeader) {
            GameFile_Error("Damaged game file: chunk %s comes before the header chunk", TagText(tag).m_text);
            return false;
        }
        switch (tag) {
        case Tag::STRG: return ReadStringTable(body, bodySize);
        case Tag::VARI: {
            DebugConsole->Output("VARI_Load()\n");
            // Damage inside VARI_Load is recognised by the count having moved.
            const uint32_t errors = GameFile_ErrorCount();
            VARI_Load(body, bodySize, fileBase);
            return GameFile_ErrorCount() == errors;
        }
        case Tag::CODE:
            DebugConsole->Output("Code_Load()\n");
            return Form_ReadCodeTable(body, bodySize);
        case Tag::EXTN:
            if (!Extension_Load(body, bodySize)) return false;
            // Binding follows a successful load, and both happen in this pass, before the chunk
            // pass starts.
            Extension_Bind();
            return true;
        case Tag::GEN8:
        case Tag::GEN7:
        case Tag::GENL:
            // A damaged header gives false, which ends the walk at once.
            haveHeader = HeaderPass_ReadHeader(body, bodySize);
            return haveHeader;
        default: return true;
        }
    });
}

namespace {
bool WalkImage(uint8_t* fileBase, uint32_t size);
}  // namespace

// Empties the tables, binds the compiled game's globals and creates the global object before any
// chunk is read, so that readers can already use them. Those steps also run for a null image,
// after which the answer is false. The header pass has to come first, because the chunk pass skips
// the string table, the variables and the extensions as already read.
bool LoadGameChunks(uint8_t* fileBase, uint32_t size) {
    DebugConsole->Output("initialise everything! %p, %u\n", static_cast<void*>(fileBase), size);
    ResetAssetTables();
    CompiledGame_BindGlobals();
    EnterLoadGeneration();
    CreateGlobalObject();
    const bool result = fileBase != nullptr && WalkImage(fileBase, size);
    // Reached after success and failure alike, so objects made later do not start in the oldest
    // generation.
    GC_SetCurrentGeneration(0);
    return result;
}

namespace {

// Steps 6 to 9 of the chunk pass.
bool WalkImage(uint8_t* fileBase, uint32_t size) {
    // Must be the image that the header pass was given, because the string offsets found there are
    // kept and are now applied to this base.
    SetImage(fileBase, size);
    Code_ForgetOperandMap();
    // Lists of an earlier image are forgotten; this image's chunks set them.
    TextureGroup_FreeAll();
    EmbeddedImage_Free();
    g_pTPAGList = nullptr;
    g_TPAGSize = 0;
    TextureEntry_SetFileEntries(nullptr, 0);
    g_GlobalInitCount = 0;
    g_pGlobalInitCodes = nullptr;
    g_GameEndCount = 0;
    g_pGameEndCodes = nullptr;
    // Taken before the container check and compared at the very end, which also catches errors
    // from steps that return nothing.
    const uint32_t errors = GameFile_ErrorCount();

    // A body size that does not match reads no chunk and fails the load.
    if (!CheckContainer(fileBase, size, false)) return false;
    bool result = true;
    if (size >= 9) {
        const bool whole = WalkChunks(fileBase, size, [&](uint32_t tag, uint8_t* body, uint32_t bodySize) {
            DebugConsole->Output("Process Chunk: %s   %u  (%4.2fMB)\n", TagText(tag).m_text, bodySize,
                                 bodySize * (1.0 / 1048576.0));
            if (bodySize == 0) return true;
            ChunkReader reader = FindChunkReader(tag);
            if (reader == nullptr) {
                char text[5];
                // The tag is four bytes without a terminator, so it is copied and ended before it
                // is printed as text.
                std::memcpy(text, &tag, 4);
                text[4] = '\0';
                DebugConsole->Output("unknown Chunk %s:%d\n", text, static_cast<int32_t>(tag));
                GameFile_Error("Damaged game file: unknown chunk %s", TagText(tag).m_text);
                // The walk goes on; the pass fails at its end.
                result = false;
                return true;
            }
            // Taken anew for each chunk, so an unknown chunk reported earlier does not stop the
            // walk at the next good one.
            const uint32_t before = GameFile_ErrorCount();
            reader(body, bodySize, fileBase);
            // A reader that met damage stops the walk.
            return GameFile_ErrorCount() == before;
        });
        if (!whole) result = false;
    }
    if (!result) return false;
    // Waits until the walk is over, so that the order of the chunks in the file does not matter to
    // it.
    if (!Particle_CheckSystemAssets()) return false;
    // Bytecode's operands are checked before any of it runs.
    if (g_CodeChunkPresent && !Form_CheckCodeOperands()) return false;
    // From here on the steps build on loaded assets, so they run after the checks have passed. An
    // error they report still makes the load fail through the comparison below.
    EmbeddedImage_FindFallback();
    Font_InitSDFShaders();
    CompiledGame_Bind();
    return GameFile_ErrorCount() == errors;
}

}  // namespace

// ---------------------------------------------------------------------------
// Header and texture readers

bool GEN8_Load(uint8_t* body, uint32_t size) {
    // The record is checked again because the first pass did not keep its offsets, and the room
    // order and game speed are needed here. The GUID, the last ids and the room order are taken in
    // this pass and not in the header pass.
    HeaderFields fields;
    if (!ReadHeader(body, size, &fields)) return false;
    g_pGEN8 = body;
    g_GameFileVersion = fields.version;
    g_GameId = U32(body + Gen8::GameId);
    std::memcpy(g_GameGuid, body + Gen8::Guid, Gen8::GuidSize);
    Room_SetLastInstanceId(I32(body + Gen8::LastInstanceId));
    Room_SetLastTileId(I32(body + Gen8::LastTileId));
    if (fields.version >= 8) {
        g_InitialWindowWidth = I32(body + Gen8::WindowWidth);
        g_InitialWindowHeight = I32(body + Gen8::WindowHeight);
        g_InitialDisplayFlags = DisplayFlagsOf(body);
        // The application surface starts at the game's window size.
        g_ApplicationSurface.width = g_InitialWindowWidth;
        g_ApplicationSurface.height = g_InitialWindowHeight;
    }
    // Gets no size, and relies on ReadHeader having shown that the whole room order fits in the
    // chunk.
    Room_LoadOrder(body, fields.version);
    g_GEN8Loaded = true;
    if (fields.version >= 14) {
        // The offset is set from version 14 on, so the version test must stay the same as in
        // ReadHeader. Older files leave the game speed and the frame clock untouched here.
        g_GameSpeed = FormView::F32(body + fields.gameSpeedOffset);
        FrameClock_SetFPS(g_GameSpeed);
    }
    return true;
}

