// Embedded images: the EMBI reader and look-ups (see Sprite_EmbeddedImage.h).
#include "Sprite/Sprite_EmbeddedImage.h"

#include "MemoryManager.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormLayout.h"
#include "Runner/Runner_FormView.h"

#include <cstring>

using namespace FormLayout;
using FormView::U32;

namespace {
struct EmbeddedImageTable {
    EmbeddedImage* images = nullptr;
    int32_t count = 0;
    EmbeddedImage* fallback = nullptr;
};
EmbeddedImageTable s_images;
}  // namespace

bool EmbeddedImage_Load(uint8_t* body, uint32_t size) {
    EmbeddedImage_Free();
    if (size < 8 || U32(body) != Embi::Version) return false;
    const uint32_t count = U32(body + 4);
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
        if (ok && entry != 0) {
            ok = GameFile_CheckRange(entry, Tpe::RecordSize, "embedded image page entry");
            images[i].entry = g_pGameFileBase + entry;
        }
    }
    if (!ok) {
        MM_FREE(images);
        return false;
    }
    s_images.images = images;
    s_images.count = static_cast<int32_t>(count);
    return true;
}

void EmbeddedImage_Free() {
    MM_FREE(s_images.images);
    s_images = EmbeddedImageTable{};
}

int32_t EmbeddedImage_Count() { return s_images.count; }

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

void EmbeddedImage_FindFallback() { s_images.fallback = EmbeddedImage_Find("fallbacktexture", true); }

EmbeddedImage* EmbeddedImage_Fallback() { return s_images.fallback; }
