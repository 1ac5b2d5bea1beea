// Stands in until skeletal animation exists: skeletons have no bounds, no
// animations and never change pose.
#include "Animation/Animation_Skeleton.h"

CInstance* SkeletonPosedInstance = nullptr;

CSkeletonInstance::CSkeletonInstance(void* skeletonData) : m_pSkeletonData(skeletonData) {}
CSkeletonInstance::CSkeletonInstance(const CSkeletonInstance& other)
    : m_animationPosition(other.m_animationPosition), m_pSkeletonData(other.m_pSkeletonData) {}
CSkeletonInstance::~CSkeletonInstance() = default;

bool CSkeletonInstance::GetBounds(InstanceBBox*, float, float, float, float, float, float) { return false; }
bool CSkeletonInstance::UpdatePose(CSprite*, float, float, float, float, float, float) { return false; }
float CSkeletonInstance::GetTrackFrame(const CSprite*, int32_t) const { return 0.0f; }

#include "Run/Run_Services.h"

// Stand in until skeletons load: no loader errors.
int32_t Skeleton_ErrorCount() { return 0; }
const char* Skeleton_LastError() { return ""; }
