// The one look-up of script texture values, over the known page entries: the
// data file's (kept sorted by address for a binary search) and the run-time
// ones registered while they live.
#include "Graphics/Graphics_TextureEntry.h"

#include "Base/Code_Value.h"
#include "Graphics/Graphics_Texture.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

// The addresses serve as identities here: they are compared or hashed, and look-ups don't read
// through them.
struct KnownEntries {
    std::vector<const uint8_t*> file;               // sorted
    std::unordered_set<const void*> runtime;
};
KnownEntries s_known;

}  // namespace

// Replaces the whole file list, leaving the run-time set alone; a null list just empties it.
void TextureEntry_SetFileEntries(const uint8_t* list, uint32_t size) {
    using namespace FormLayout;
    s_known.file.clear();
    if (list == nullptr || g_pGameFileBase == nullptr || size < kListCountSize) return;
    const uint32_t count = FormView::U32(list);
    // Offsets in the list count from the file base, so subtracting this gives a position within
    // the chunk.
    const uint64_t chunkStart = static_cast<uint64_t>(list - g_pGameFileBase);
    // The 64-bit sum cannot wrap, so a count too large for the chunk stops at the last offset that
    // fits.
    for (uint32_t i = 0; i < count && kListCountSize + static_cast<uint64_t>(kListEntrySize) * (i + 1) <= size; ++i) {
        const uint32_t offset = FormView::U32(list + kListCountSize + kListEntrySize * i);
        // Only entries that lie whole inside the chunk are ever trusted.
        if (offset < chunkStart || !FormView::Fits(offset - chunkStart, Tpe::RecordSize, size)) continue;
        s_known.file.push_back(g_pGameFileBase + offset);
    }
    // TextureEntry_IsKnown searches by halving, which needs address order; duplicates do no harm.
    std::sort(s_known.file.begin(), s_known.file.end());
}

void TextureEntry_AddRuntime(const void* entry) {
    if (entry != nullptr) s_known.runtime.insert(entry);
}

void TextureEntry_RemoveRuntime(const void* entry) { s_known.runtime.erase(entry); }

// Only an entry's exact start address matches; a pointer into its middle is unknown.
bool TextureEntry_IsKnown(const void* entry) {
    if (entry == nullptr) return false;
    const auto* p = static_cast<const uint8_t*>(entry);
    if (std::binary_search(s_known.file.begin(), s_known.file.end(), p)) return true;
    return s_known.runtime.count(entry) != 0;
}

// Reads through the pointer unchecked, so callers holding a script value must pass
// TextureEntry_IsKnown first.
int32_t TextureEntry_Page(const uint8_t* entry) { return FormView::I16(entry + FormLayout::Tpe::TexturePage); }

TextureValue TextureValue_Resolve(const RValue* value) {
    TextureValue none = {TEXTURE_VALUE_NONE, -1, nullptr};
    if (value == nullptr) return none;
    switch (KindOf(*value)) {
    case KIND_PTR: {
        const auto* entry = static_cast<const uint8_t*>(value->ptr);
        if (!TextureEntry_IsKnown(entry)) return none;
        return {TEXTURE_VALUE_ENTRY, TextureEntry_Page(entry), entry};
    }
    case KIND_NUMBER:
    case KIND_BOOL:
    case KIND_INT32:
    case KIND_INT64: {
        // A number is only ever a texture id.
        const double d = KindOf(*value) == KIND_INT32   ? value->v32
                         : KindOf(*value) == KIND_INT64 ? static_cast<double>(value->v64)
                                                        : value->val;
        // The negated test also turns away NaN, and both bounds come before the cast so that it
        // stays in range. With a count of 10, 9.7 gives id 9, while 10 and -0.5 give none.
        if (!(d >= 0.0) || d >= static_cast<double>(Texture_Count())) return none;
        return {TEXTURE_VALUE_ID, static_cast<int32_t>(std::trunc(d)), nullptr};
    }
    default:
        return none;
    }
}
