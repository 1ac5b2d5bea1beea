// Skeleton animation states as the instance code uses them.
#pragma once
#include <cstdint>

class CSprite;
struct InstanceBBox;

class CSkeletonInstance {
public:
    explicit CSkeletonInstance(void* skeletonData);
    CSkeletonInstance(const CSkeletonInstance& other);
    ~CSkeletonInstance();
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    // The posed skeleton's bounds; false when it has none.
    bool GetBounds(InstanceBBox* box, float frame, float x, float y, float xscale, float yscale, float angle);
    // Poses the skeleton; true when the pose changed.
    bool UpdatePose(CSprite* sprite, float frame, float x, float y, float xscale, float yscale, float angle);
    // Frames of the animation on a track (0 when none).
    float GetTrackFrame(const CSprite* sprite, int32_t track) const;

    float m_animationPosition = 0.0f;  // in frames
    void* m_pSkeletonData = nullptr;
};

class CInstance;
// The instance being posed while its skeleton's bounds are asked for.
extern CInstance* SkeletonPosedInstance;

// Skeleton sprite data built from a skeleton's files.
// Stands in until skeleton sprites exist: only its destructor is needed.
class CSkeletonSprite {
public:
    virtual ~CSkeletonSprite() = default;
};
