// Embedded images: the EMBI reader and look-ups (see Sprite_EmbeddedImage.h).
#include "Sprite/Sprite_EmbeddedImage.h"

#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"

#include <cstring>

using namespace FormLayout;
using FormView::U32;

namespace {
// The table owns the images array, and fallback points into that array, so the two must be dropped
// together.
struct EmbeddedImageTable {
    EmbeddedImage* images = nullptr;
    int32_t count = 0;
    EmbeddedImage* fallback = nullptr;
};
EmbeddedImageTable s_images;
}  // namespace

// The body holds a version, a count and then the records from byte 8. The old table is freed
// first, so after any failure the table is empty.
bool EmbeddedImage_Load(uint8_t* body, uint32_t size) {
    EmbeddedImage_Free();
    if (size < 8 || U32(body) != Embi::Version) return false;
    const uint32_t count = U32(body + 4);
    // The size check above keeps size - 8 from wrapping below zero, and this one bounds the count
    // before it sizes the allocation.
    if (!FormView::CountFits(count, Embi::RecordSize, size - 8)) {
        GameFile_Error("Damaged game file: embedded image count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    auto* images = static_cast<EmbeddedImage*>(MM_CALLOC(sizeof(EmbeddedImage) * (count ? count : 1)));
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint8_t* r = body + 8 + Embi::RecordSize * i;
        images[i].name = GameFile_Text(U32(r + Embi::Name), "embedded image name", &ok);
        const uint32_t entry = U32(r + Embi::Entry);
        // An offset of 0 means the image has no page entry. Other offsets are range checked before
        // they become pointers into the game file's memory, which this table does not own.
        if (ok && entry != 0) {
            ok = GameFile_CheckRange(entry, Tpe::RecordSize, "embedded image page entry");
            images[i].entry = g_pGameFileBase + entry;
        }
    }
    if (!ok) {
        MM_FREE(images);
        return false;
    }
    // The table is published after all records have passed, so look-ups never see a half-read one.
    s_images.images = images;
    s_images.count = static_cast<int32_t>(count);
    return true;
}

// Pointers handed out by EmbeddedImage_Find and EmbeddedImage_Fallback are invalid after this.
void EmbeddedImage_Free() {
    MM_FREE(s_images.images);
    s_images = EmbeddedImageTable{};
}

int32_t EmbeddedImage_Count() { return s_images.count; }

// Returns the first match in file order and passes over images without a name.
EmbeddedImage* EmbeddedImage_Find(const char* pattern, bool substring) {
    if (pattern == nullptr) return nullptr;
    for (int32_t i = 0; i < s_images.count; ++i) {
        const char* name = s_images.images[i].name;
        if (name == nullptr) continue;
        if (substring ? std::strstr(name, pattern) != nullptr : std::strcmp(name, pattern) == 0)
            return &s_images.images[i];
    }
    return nullptr;
}

// Run this after EmbeddedImage_Load, which clears the fallback along with the old table.
void EmbeddedImage_FindFallback() { s_images.fallback = EmbeddedImage_Find("fallbacktexture", true); }

EmbeddedImage* EmbeddedImage_Fallback() { return s_images.fallback; }

// ---------------------------------------------------------------------------
// The built-in image table

namespace {
struct BuiltinTable {
    const uint8_t* table = nullptr;
    int32_t count = 0;
    uint64_t total = 0;  // the header and the images' sizes added up
};
BuiltinTable s_builtin;
}  // namespace

void BuiltinImage_InstallTable(const uint8_t* table) {
    // Resetting first means that a null table uninstalls the previous one.
    s_builtin = BuiltinTable{};
    if (table == nullptr) return;
    s_builtin.table = table;
    s_builtin.count = static_cast<int32_t>(U32(table));
    // The header counts too, so that every byte of the last image is inside.
    s_builtin.total = 4 + 8 * static_cast<uint64_t>(s_builtin.count);
    // Two images of 100 and 50 bytes give 4 + 16 + 150 = 170.
    for (int32_t i = 0; i < s_builtin.count; ++i) s_builtin.total += U32(table + 4 + 8 * i);
}

int32_t BuiltinImage_Count() { return s_builtin.count; }

GPUTexture* BuiltinImage_CreateTexture(int32_t index) {
    if (index < 0 || index >= s_builtin.count)
        return Graphics::CreateTextureFromFile(nullptr, 0, nullptr, nullptr, 0, true);
    // Each pair is a size followed by an offset from the start of the table; the pair for index 2
    // begins at byte 20.
    const uint8_t* pair = s_builtin.table + 4 + 8 * index;
    return Graphics::CreateTextureFromFile(s_builtin.table + U32(pair + 4), static_cast<int32_t>(U32(pair)), nullptr,
                                           nullptr, 0, true);
}

bool BuiltinImage_Contains(const void* pointer) {
    const auto* p = static_cast<const uint8_t*>(pointer);
    // The end is exclusive: with a total of 170, byte 169 is inside and byte 170 is not.
    return s_builtin.table != nullptr && p >= s_builtin.table && p < s_builtin.table + s_builtin.total;
}

void EmbeddedImage_Init() { BuiltinImage_InstallTable(g_BuiltinImageTable); }
