// The fixture skeleton as the engine holds it: a CSkeletonSprite read from
// the writer's payload (pages bound to the sprite's entries when given).
#pragma once
#include "Animation/SkeletonAnimation_Class.h"
#include "Animation/SkeletonRuntime.h"
#include "Pack_Skeleton.h"
#include "Sprite/Sprite_Class.h"

#include <memory>
#include <string>
#include <vector>

namespace skeltest {

// The payload of the source as version 3, bound to the sprite's first entry
// when a sprite is given, else to no page (pages then look for files).
inline std::unique_ptr<CSkeletonSprite> Load(const Pack::SkeletonSource& source, CSprite* sprite = nullptr) {
    std::vector<uint8_t> payload = Pack::SkeletonPayload(
        3, source.json, source.atlas,
        sprite ? std::vector<std::pair<int32_t, int32_t>>{{source.page.width, source.page.height}}
               : std::vector<std::pair<int32_t, int32_t>>{});
    auto skeleton = std::make_unique<CSkeletonSprite>();
    skeleton->LoadEmbedded(payload.data() + 20, static_cast<int32_t>(source.json.size()),
                           static_cast<int32_t>(source.atlas.size()), sprite ? 1 : 0, sprite);
    return skeleton;
}

inline std::unique_ptr<CSkeletonSprite> LoadFixture(CSprite* sprite = nullptr) {
    return Load(Pack::MakeSkeletonFixture(), sprite);
}

inline float TrackTime(const CSkeletonInstance& s, int32_t track = 0) {
    const skel::TrackEntry* e = s.m_pAnimationState->GetCurrent(track);
    return e ? e->trackTime : -1.0f;
}

}  // namespace skeltest
