// The debug information file beside the game data file: the code-to-debug
// map and debug records, the instance-name table and the script sources.
// Every table is checked against the file's image when it is read.
#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormInternal.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"

#include <cstring>

using namespace FormLayout;
using FormView::CountFits;
using FormView::Fits;
using FormView::U32;

// Loads one debug file into a single image and answers lookups from it. Form_LoadDebugFile reads
// the file, walks its chunks and hands each to ReadDebugChunk, which checks a table and keeps a
// pointer to it inside the image. The DebugInfo getters then follow file offsets, counted from the
// image's first byte, and return pointers into that same image. What they return is therefore good
// only until the next load or Form_ForgetDebugFile. With no file loaded the tables are null and
// the getters return null.
uint32_t g_DebugInstanceCount = 0;
const uint8_t* g_pDebugInstances = nullptr;

namespace {

// The debug file's image and its tables (pointers into the image).
uint8_t* s_debugImage = nullptr;
uint32_t s_debugSize = 0;
uint32_t s_debugMapCount = 0;
const uint8_t* s_debugMap = nullptr;
uint32_t s_debugRecordCount = 0;
const uint8_t* s_debugRecords = nullptr;
const uint8_t* s_debugScripts = nullptr;
uint32_t s_debugScriptCount = 0;

// The image and the tables go together, since each table pointer leads into the image. The counts
// must drop to zero with them, as the getters use them as bounds.
void ForgetDebugFileTables() {
    MemoryManager::Free(s_debugImage);
    s_debugImage = nullptr;
    s_debugSize = 0;
    s_debugMapCount = 0;
    s_debugMap = nullptr;
    s_debugRecordCount = 0;
    s_debugRecords = nullptr;
    s_debugScripts = nullptr;
    s_debugScriptCount = 0;
    g_DebugInstanceCount = 0;
    g_pDebugInstances = nullptr;
}

// A text fits when it starts inside the image and a zero byte follows before the end. In a
// 100-byte image, offset 96 passes only if one of bytes 96 to 99 is zero. The first test also
// keeps the subtraction from wrapping.
bool DebugTextFits(uint32_t offset) {
    return offset < s_debugSize && std::memchr(s_debugImage + offset, 0, s_debugSize - offset) != nullptr;
}

// The chunks of the debug file; every table is checked against its image.
bool ReadDebugChunk(uint32_t tag, const uint8_t* body, uint32_t size) {
    DebugConsole->Output("Process Chunk: %s   %d\n", FormView::TagText(tag).m_text, static_cast<int>(size));
    if (tag == Tag::DBGI) {
        // The size test comes first because size - 4 is unsigned and would wrap for a shorter
        // chunk.
        if (size < 4 || !CountFits(U32(body), 4, size - 4)) {
            GameFile_Error("Damaged debug file: the code-to-debug map does not fit in its chunk");
            return false;
        }
        const uint32_t mapCount = U32(body);
        // The record table follows the map directly. With size 40 and 3 map entries, rest is 40 -
        // 4 - 12 = 24 and the table starts at body + 16, which leaves room for its count and up to
        // 5 offsets.
        const uint32_t rest = size - 4 - 4 * mapCount;
        const uint8_t* table = body + 4 + 4 * static_cast<size_t>(mapCount);
        if (rest < 4 || !CountFits(U32(table), 4, rest - 4)) {
            GameFile_Error("Damaged debug file: the debug record table does not fit in its chunk");
            return false;
        }
        const uint32_t recordCount = U32(table);
        for (uint32_t i = 0; i < recordCount; ++i) {
            const uint32_t record = U32(table + 4 + 4 * i);
            // Offset 0 means there is no record; DebugInfo_GetRecord turns it into null.
            if (record == 0) continue;
            // A record starts with a count, followed by that many 4-byte words. Both parts must
            // lie in the file, and the count may be read only once its own 4 bytes are known to
            // fit.
            if (!Fits(record, 4, s_debugSize) ||
                !CountFits(U32(s_debugImage + record), 4, s_debugSize - record - 4)) {
                GameFile_Error("Damaged debug file: debug record %u at offset %u lies outside the file", i, record);
                return false;
            }
        }
        // Published only after every record has passed, so DebugInfo_GetRecord needs to check
        // indices but not offsets.
        s_debugMapCount = mapCount;
        s_debugMap = body + 4;
        s_debugRecordCount = recordCount;
        s_debugRecords = table + 4;
    } else if (tag == Tag::INST) {
        if (size < 4 || !CountFits(U32(body), 4, size - 4)) {
            GameFile_Error("Damaged debug file: the instance-name table does not fit in its chunk");
            return false;
        }
        // Only the table's extent is checked here; the text offsets are checked one by one in
        // DebugInfo_GetInstanceName.
        g_DebugInstanceCount = U32(body);
        g_pDebugInstances = body + 4;
    } else if (tag == Tag::SCPT) {
        if (size < Debug::ScriptTableSkip) {
            GameFile_Error("Damaged debug file: the script-source table is too short");
            return false;
        }
        // This table stores no count, so the chunk size gives it: 22 bytes after the skipped part
        // make 5 entries, and the last 2 bytes are ignored.
        const uint32_t count = (size - Debug::ScriptTableSkip) / 4;
        const uint8_t* entries = body + Debug::ScriptTableSkip;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t entry = U32(entries + 4 * i);
            if (entry == 0) continue;
            // An entry is the offset of a word that in turn holds the offset of the text. Either
            // may be 0, meaning no source.
            if (!Fits(entry, 4, s_debugSize) || (U32(s_debugImage + entry) != 0 &&
                                                 !DebugTextFits(U32(s_debugImage + entry)))) {
                GameFile_Error("Damaged debug file: the source of code %u lies outside the file", i);
                return false;
            }
        }
        s_debugScripts = entries;
        s_debugScriptCount = count;
    }
    // Chunks with other tags are accepted and skipped.
    return true;
}

// Reads the debug file beside the game file, when the bundle has one. A
// damaged one fails the load.
}  // namespace

// A path without a dot, or a bundle without the file, counts as success.
bool Form_LoadDebugFile(const char* path) {
    ForgetDebugFileTables();
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr) return true;
    // For "game.dat" the stem is 4 characters and the name becomes "game.qbdebug". The sizeof
    // includes the terminating zero, so it is allocated and copied too.
    const size_t stem = static_cast<size_t>(dot - path);
    auto* name = static_cast<char*>(MemoryManager::Alloc(stem + sizeof(".qbdebug"), __FILE__, __LINE__, false));
    std::memcpy(name, path, stem);
    std::memcpy(name + stem, ".qbdebug", sizeof(".qbdebug"));
    bool ok = true;
    if (LoadSave_BundleFileExists(name)) {
        uint32_t size = 0;
        s_debugImage = static_cast<uint8_t*>(LoadSave_ReadBundleFile(name, &size));
        s_debugSize = s_debugImage != nullptr ? size : 0;
        if (s_debugImage != nullptr) {
            // The size word leaves out the first 8 bytes: a 1000-byte file must say 992. The sum
            // is made in 64 bits so that a huge word cannot wrap into a match.
            if (size < kContainerHeaderSize || static_cast<uint64_t>(U32(s_debugImage + 4)) + 8 != size) {
                GameFile_Error("Damaged debug file %s: its size word does not match its %u bytes", name, size);
                ok = false;
            }
            for (uint32_t offset = kContainerHeaderSize; ok && offset < size;) {
                // Comparing against the bytes left, instead of adding to offset, avoids overflow.
                if (size - offset < kChunkHeaderSize ||
                    U32(s_debugImage + offset + 4) > size - offset - kChunkHeaderSize) {
                    GameFile_Error("Damaged debug file %s: the chunk at offset %u runs past the end", name, offset);
                    ok = false;
                    break;
                }
                const uint32_t body = U32(s_debugImage + offset + 4);
                ok = ReadDebugChunk(U32(s_debugImage + offset), s_debugImage + offset + kChunkHeaderSize, body);
                offset += kChunkHeaderSize + body;
            }
            // One bad chunk discards the tables already taken from earlier chunks as well.
            if (!ok) ForgetDebugFileTables();
        }
    }
    MemoryManager::Free(name);
    return ok;
}

void Form_ForgetDebugFile() { ForgetDebugFileTables(); }

// The image stays owned here; without one the answer is null and the length 0.
const uint8_t* DebugInfo_GetFile(int32_t* length) {
    *length = static_cast<int32_t>(s_debugSize);
    return s_debugImage;
}

const uint8_t* DebugInfo_GetRecord(int32_t codeIndex) {
    if (s_debugMap == nullptr || codeIndex < 0 || static_cast<uint32_t>(codeIndex) >= s_debugMapCount)
        return nullptr;
    // Two steps lead to the record: if map entry 7 holds 2, record offset 2 is used. A negative
    // map entry means the code has no record.
    const int32_t j = FormView::I32(s_debugMap + 4 * static_cast<size_t>(codeIndex));
    if (j < 0 || static_cast<uint32_t>(j) >= s_debugRecordCount) return nullptr;
    const uint32_t offset = U32(s_debugRecords + 4 * static_cast<size_t>(j));
    return offset == 0 ? nullptr : s_debugImage + offset;
}

const char* DebugInfo_GetSource(int32_t codeIndex) {
    if (s_debugScripts == nullptr || codeIndex < 0 || static_cast<uint32_t>(codeIndex) >= s_debugScriptCount)
        return nullptr;
    const uint32_t entry = U32(s_debugScripts + 4 * static_cast<size_t>(codeIndex));
    if (entry == 0) return nullptr;
    // No bounds test is needed, because ReadDebugChunk checked both offsets for every entry.
    const uint32_t text = U32(s_debugImage + entry);
    return text == 0 ? nullptr : reinterpret_cast<const char*>(s_debugImage + text);
}

const char* DebugInfo_GetInstanceName(uint32_t index) {
    if (g_pDebugInstances == nullptr || index >= g_DebugInstanceCount) return nullptr;
    const uint32_t text = U32(g_pDebugInstances + 4 * static_cast<size_t>(index));
    return text != 0 && DebugTextFits(text) ? reinterpret_cast<const char*>(s_debugImage + text) : nullptr;
}
