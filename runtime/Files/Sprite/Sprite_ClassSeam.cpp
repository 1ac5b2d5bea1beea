// Stands in for the sprite table until sprites are loaded: a table of
// sprites added at run time; no nine-slice stretching and no sprite plays
// from its own sequence.
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

#include <cstddef>
#include <vector>

namespace {
std::vector<CSprite*>& Table() {
    static std::vector<CSprite*> table;
    return table;
}
}  // namespace

void CSprite::GetScaledBBox(float xscale, float yscale, float* left, float* top, float* right, float* bottom) const {
    *left = xscale * (m_bboxLeft - static_cast<float>(m_xOrigin));
    *right = xscale * (m_bboxRight - static_cast<float>(m_xOrigin));
    *top = yscale * (m_bboxTop - static_cast<float>(m_yOrigin));
    *bottom = yscale * (m_bboxBottom - static_cast<float>(m_yOrigin));
}

bool Sprite_Exists(int32_t index) { return Sprite_Data(index) != nullptr; }

CSprite* Sprite_Data(int32_t index) {
    auto& table = Table();
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : nullptr;
}

int32_t Sprite_AddEmpty() {
    Table().push_back(new CSprite());
    return static_cast<int32_t>(Table().size()) - 1;
}

bool Sprite_GetFirstFrameKeyStart(const CSprite*, float*) { return false; }

void Sprite_ResetAll() {
    for (CSprite* sprite : Table()) delete sprite;
    Table().clear();
}

#include "Animation/Animation_Skeleton.h"
#include "Debug/Debug_Console.h"
#include "MemoryManager.h"
#include "Sprite/Sprite_TextureLoader.h"

// Stands in until sprites have frames: no sprite has a first frame texture.
int32_t Sprite_FirstFrameTexture(int32_t) { return -1; }

// Stands in until run-time sprites are built from file requests: the sprite
// keeps what it had and what the request handed over is released (logged once).
bool Sprite_BuildFromFileRequest(FileRequest* request) {
    static bool s_logged = false;
    if (!s_logged) {
        s_logged = true;
        LogConsole.Output("Sprite_BuildFromFileRequest: sprites are not built from files yet\n");
    }
    MM_FREE(request->mainData.exchange(nullptr));
    MM_FREE(request->frameEntries);
    request->frameEntries = nullptr;
    for (int32_t i = 0; request->extraData != nullptr && i < request->extraCount; ++i) {
        MM_FREE(request->extraData[i]);
        request->extraData[i] = nullptr;
    }
    delete request->skeleton;
    request->skeleton = nullptr;
    return true;
}
